// Tf_IMportFunc: chooses Pascal source files and imports their routines and classes into the
// method database.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>

#include "editor/MethodLists.h"
#include "platform/widgets/ListBox.h"

namespace qavi {

class Tf_IMportFunc : public Gtk::Dialog {
public:
    // The filter of the open dialog Od1 (a file dialog, SetChooserHook answers it in tests).
    static constexpr const char* OpenFilter =
        "Alle Dateien (*.*)|*.*|Text-Dateien (*.txt;*.rtf)|*.txt;*.rtf|Programmdateien (*.pas;*.dpr)|*.pas;*.dpr";

    // db: what the import adds to; startFolder: where the file choice starts; a choice sets it
    // to its folder.
    Tf_IMportFunc(Gtk::Window* owner, MethodDatabase& db, std::string& startFolder);
    ~Tf_IMportFunc() override;

    void FormCreate();
    void FormCloseQuery();
    void SpeedButton1Click();
    // The import; the dialog then ends with OK.
    void bnOkClick();
    const ImportOutcome& Outcome() const { return outcome_; }

    Gtk::VBox Body;
    Gtk::HBox FileRow;
    Gtk::Label Label1{"Quelldatei:"};
    TListBox lbFiles;
    Gtk::Button SpeedButton1{"Hinzufügen"};
    Gtk::Label Label2;
    Gtk::Button bnOk{"Starten"}, BitBtn2{"Abbbrechen"};

private:
    ImportOutcome outcome_;
    MethodDatabase& db_;
    std::string& startFolder_;
};

// "Zur Datenbank hinzufügen": the dialog, shown modally. True when the import ran.
bool RunImportDialog(Gtk::Window* owner, MethodDatabase& db, std::string& startFolder);

}  // namespace qavi
