/*
 * Builds the print settings dialog. FormCreate reads the stored settings from the INI file into
 * the combo boxes and the global print values. It then fills the printer list and fills it again
 * each time PrintersChanged fires. A printer picked in the combo becomes current at once through
 * ChoosePrinter. The paper, orientation and file-name choices are written back only when Execute
 * ends with OK: to the INI file, and to PrintOrientation, PrintPaperSize and PrintFileName.
 */
#include "editor/fprint.h"

#include <algorithm>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/uCommon.h"
#include "editor/PrintJob.h"
#include "editor/PrintLayout.h"
#include "editor/PrintRender.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {

// Selects the row whose text equals text, or clears the selection (-1) when text is not in items.
// This only works if the combo holds items in the same order as the list.
void SelectItem(Gtk::ComboBoxText& box, const std::vector<std::string>& items, const std::string& text) {
    const auto it = std::find(items.begin(), items.end(), text);
    box.set_active(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

// These lists are appended to the combos in this order, so an index into them is also the combo
// row.
const std::vector<std::string> PaperItems = {"DIN A4", "DIN A5"};
const std::vector<std::string> OrientationItems = {"Hoch", "Quer"};

}  // namespace

Tf_Print::Tf_Print(Gtk::Window* owner) {
    set_title("Bild drucken...");
    set_modal(true);
    set_resizable(false);
    PlaceOverOwner(*this, owner, true);
    set_position(Gtk::WIN_POS_CENTER);  // centred on the screen, also with an owner
    Label1.set_markup("<b>Drucker</b>");
    Label2.set_markup("<b>Seitenformat</b>");
    Label1.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    Label2.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    cbPrinter.set_tooltip_text(" Drucker für die Druckausgabe festlegen. ");
    for (const std::string& s : PaperItems) cbPaperSize.append_text(s);
    for (const std::string& s : OrientationItems) cbOrientation.append_text(s);
    cbPreview.set_active(true);
    cbPrintFilename.set_active(true);
    lbFont.set_text("Schrift: " + PrintFontFamily());

    pnMain.set_border_width(8);
    pnMain.set_row_spacings(4);
    pnMain.set_col_spacings(8);
    const auto fill = Gtk::FILL | Gtk::EXPAND;
    pnMain.attach(Label1, 0, 2, 0, 1, Gtk::FILL, Gtk::SHRINK);
    pnMain.attach(cbPrinter, 0, 2, 1, 2, fill, Gtk::SHRINK);
    pnMain.attach(Label2, 0, 2, 2, 3, Gtk::FILL, Gtk::SHRINK);
    pnMain.attach(Label3, 0, 1, 3, 4, Gtk::FILL, Gtk::SHRINK);
    pnMain.attach(cbPaperSize, 1, 2, 3, 4, fill, Gtk::SHRINK);
    pnMain.attach(Label4, 0, 1, 4, 5, Gtk::FILL, Gtk::SHRINK);
    pnMain.attach(cbOrientation, 1, 2, 4, 5, fill, Gtk::SHRINK);
    Gtk::VBox* checks = Gtk::manage(new Gtk::VBox(false, 2));
    checks->pack_start(cbPreview, Gtk::PACK_SHRINK);
    checks->pack_start(cbPrintFilename, Gtk::PACK_SHRINK);
    checks->pack_start(lbFont, Gtk::PACK_SHRINK);
    pnMain.attach(*checks, 0, 2, 5, 6, fill, Gtk::SHRINK);
    get_vbox()->pack_start(pnMain, Gtk::PACK_EXPAND_WIDGET);
    AddCancelOk(*this, bnESC, bnOk);
    show_all_children();

    cbPrinter.signal_changed().connect(Guarded([this] { cbPrinterClick(); }));
    bnOk.grab_focus();
    // Runs once the combos exist, because it selects rows in them.
    FormCreate();
}

void Tf_Print::FormCreate() {
    const IniFile ini(AppFolders().IniFileName);
    const PrintSettings s = ReadPrintSettings(ini);
    FStoredPrinter = s.ActivePrinter;
    PrintPaperSize = s.PaperSize;
    PrintOrientation = s.Orientation;
    SelectItem(cbPaperSize, PaperItems, PrintPaperSize);
    SelectItem(cbOrientation, OrientationItems, PrintOrientation);
    cbPrintFilename.set_active(s.FileName);
    FillPrinters();
    // Keeps the list current while the dialog is open, since printers can appear after it opens.
    PrintersChanged().connect(Guarded(sigc::mem_fun(*this, &Tf_Print::FillPrinters)));
}

void Tf_Print::FillPrinters() {
    const PrinterList printers = ListPrinters();
    // The stored printer becomes the current one once it is listed, unless one was picked.
    if (!FPicked && !FStoredPrinter.empty() &&
        std::find(printers.Names.begin(), printers.Names.end(), FStoredPrinter) != printers.Names.end())
        ChoosePrinter(FStoredPrinter);
    // FFilling stays true until the function returns. Clearing and refilling cbPrinter raises
    // changed signals, and this flag stops cbPrinterClick from treating them as a user pick.
    const auto filling = SetForScope(FFilling, true);
    cbPrinter.clear_items();
    for (const std::string& name : printers.Names) cbPrinter.append_text(MakeValidUtf8(name));
    // The combo shows the current printer, or nothing when that printer is not listed.
    SelectItem(cbPrinter, printers.Names, CurrentPrinter());
}

void Tf_Print::cbPrinterClick() {
    if (FFilling || cbPrinter.get_active_row_number() < 0) return;
    // Rows follow the order of ListPrinters().Names. The list is read again and the index checked
    // against it, because it may have changed since the fill.
    const std::vector<std::string> names = ListPrinters().Names;
    const size_t i = static_cast<size_t>(cbPrinter.get_active_row_number());
    if (i < names.size()) ChoosePrinter(names[i]);
    // Set even when the row is past the new list; after that, a refill no longer switches back to
    // the stored printer.
    FPicked = true;
}

void Tf_Print::bnOkClick() {
    PrintSettings s;
    s.ActivePrinter = CurrentPrinter();
    // An unselected combo gives an empty text, and that empty text is what gets stored.
    s.PaperSize = cbPaperSize.get_active_text();
    s.Orientation = cbOrientation.get_active_text();
    s.FileName = cbPrintFilename.get_active();
    try {
        IniFile ini(AppFolders().IniFileName);
        WritePrintSettings(ini, s);
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
    PrintOrientation = s.Orientation;
    PrintPaperSize = s.PaperSize;
    PrintFileName = s.FileName;
}

// bnOkClick runs only for the OK response. Any other close leaves the INI file and the global
// values as they were, but a printer picked in the combo is already current.
bool Tf_Print::Execute() {
    const int r = RunModal(*this);
    if (r != Gtk::RESPONSE_OK) return false;
    bnOkClick();
    return true;
}

}  // namespace qavi
