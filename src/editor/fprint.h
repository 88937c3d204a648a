// Tf_Print: the print settings (printer, paper, orientation, preview, file name in the footer),
// kept in the INI section "Drucken".
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/table.h>

namespace qavi {

class Tf_Print : public Gtk::Dialog {
public:
    explicit Tf_Print(Gtk::Window* owner = nullptr);

    // Shows the dialog modally; true for "OK" (the settings are then stored).
    bool Execute();

    void FormCreate();
    void cbPrinterClick();
    void bnOkClick();

    Gtk::Table pnMain{6, 2};
    Gtk::Label Label1, Label2;  // "Drucker", "Seitenformat" (bold)
    Gtk::Label Label3{"Größe:", Gtk::ALIGN_LEFT}, Label4{"Ausrichtung:", Gtk::ALIGN_LEFT};
    Gtk::ComboBoxText cbPrinter, cbPaperSize, cbOrientation;
    Gtk::CheckButton cbPreview{"_Vorschau zeigen", true}, cbPrintFilename{"_Dateiname drucken", true};
    Gtk::Label lbFont{"", Gtk::ALIGN_LEFT};  // the font the text is printed in
    Gtk::Button bnOk{"_OK", true}, bnESC{"_Abbrechen", true};

private:
    // Fills cbPrinter with the printers known now (more may come in while the dialog is open).
    void FillPrinters();
    bool FFilling = false;
    bool FPicked = false;        // a printer was picked in this dialog
    std::string FStoredPrinter;  // "ActivePrinter" as read
};

}  // namespace qavi
