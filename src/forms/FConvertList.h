// The rule list editor: one of the two rule files as a list, with filter, search and the
// commands that add, change and reorder rules. Every change is written to the file at once.
#pragma once

#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>

#include "forms/ConvertHost.h"
#include "forms/ConvertListModel.h"
#include "platform/widgets/DrawGrid.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/MenuTable.h"

namespace qavi {

class TF_PropConvert;

// The INI switch that locks the standard list against changes ("Optionen", default unlocked).
extern const char* const StdListLockedKey;
bool StandardListLocked();

class TF_ConvertList : public Gtk::Dialog {
public:
    TF_ConvertList(Gtk::Window* owner, ConvertHost& host);
    ~TF_ConvertList() override;

    // Shows the editor modally (position restored first); the response.
    int ShowModal();

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void cbRulesClick();
    void cbConvertTypeClick();
    void bnFindChange();
    void bnFindRightButtonClick();
    void sgConvClick();
    void hcLSectionResize();
    void bnAddClick();
    void btnAddConvertClick();
    void bnDuplicateClick();
    void bnEditClick();
    void bnDeleteClick();
    void MenuItem1Click();
    void sbUpClick();
    void sbDownClick();
    void AddNewTimerTimer();
    void Button1Click();

    void SetupDB();
    // Writes the rules to the file; a failure is shown. False then.
    bool SaveClientDataSetToStringList();

    // Chooses a filter or list entry by its text (no change for an unknown text).
    void SelectConvertType(const std::string& text);
    void SelectRules(const std::string& text);
    bool StandardShown() const;
    // The rule of the current row; -1 on the "no match" row.
    int CurrentRule() const;

    const ConvertListModel& Model() const { return model_; }

    // Set before the editor is shown; used once when the timer fires.
    ConvertListPresets Presets;
    bool FEditing = false;

    Gtk::Label Label3{"Regelbereich:"}, Label1{"Framework-Filter:"}, Label2{"Suche nach:"}, lbFile,
        lblList{"Liste:"}, lbNr, Label4;
    Gtk::ComboBoxText cbRules, cbConvertType;
    Gtk::Entry bnFind;
    THeaderControl hcL;
    TDrawGrid sgConv{10};
    Gtk::HBox pnEdits;
    Gtk::Button bnAdd{"Hinzufügen"}, btnAddConvert{"Umgekehrt hinzufügen"}, bnDuplicate{"Duplizieren"},
        bnEdit{"Bearbeiten"}, bnDelete{"Löschen"}, sbUp, sbDown, btn2{"Schließen"}, Button1{"Button1"};
    Gtk::Menu PopupMenu1;
    NamedItems Items;
    Timer AddNewTimer;

    // Runs a rule dialog that the editor has filled (tests answer it through the modal hook).
    int RunRuleDialog(TF_PropConvert& dlg);

private:
    void FillGrid();
    void DrawCell(GridPainter& p, int col, int row, TDrawGrid::CellState st);
    bool CanChange() const;  // the shown list may be changed
    // After a change: save, filter and search again, make the row of rule current.
    void Changed(int rule);
    void AppendFromDialog(TF_PropConvert& dlg);
    ConvertHost& host_;
    ConvertListModel model_;
};

// The editor while it is open (else nullptr).
extern TF_ConvertList* F_ConvertList;

// The main window's command: the editor on all rules, then the rules loaded again.
void ShowConvertListEditor(Gtk::Window* owner, ConvertHost& host);

// The header's sections fitted over the grid (every caption whole, the last section to the
// grid's right end) and the grid's columns given their widths.
void FitHeaderToGrid(THeaderControl& header, TDrawGrid& grid);

}  // namespace qavi
