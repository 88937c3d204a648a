// The object conversion window: the converted lines of the selected objects, one per row,
// to take or drop, edit, look up the rule that acted, and copy to the clipboard.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>

#include "forms/ConvertCommands.h"
#include "forms/ConvertHost.h"
#include "forms/ObjConvertModel.h"
#include "platform/widgets/DrawGrid.h"
#include "platform/widgets/MenuTable.h"

namespace qavi {

class Tchild_Source;

class TF_ObjConvert : public Gtk::Dialog {
public:
    // session: what copy-and-convert prepared (frameworks, minimum IDE, converted grid).
    TF_ObjConvert(Gtk::Window* owner, ConvertHost& host, ConvertSession session);
    ~TF_ObjConvert() override;

    int ShowModal();

    // Rebuilds the grid from the objects selected now and the rules loaded now.
    void UpdateConverting();

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormResize();
    void HeaderControl2SectionTrack(int section);
    void cbMinIDECloseUp();
    void cbObjectsCloseUp();
    void edNrKeyPress();  // Enter
    void bnFindKeyPress();  // Enter: from the first row
    void bnFindRightButtonClick();  // from the current row
    void sgObjDblClick(int col, int row);
    bool sgObjMouseDown(int col, int row, unsigned button);
    void bnSelectAllClick();
    void bnDEselectAllClick();
    void bnSelectMarkedClick();
    void UnselectMarkedClick();
    void bnTakeOverClick();
    void bnTestClick();
    void bnConvertListClick(RuleEditorPreset preset = RuleEditorPreset::None);
    void KopiereausgewhlteWerte1Click();
    void KopiereaktuellenEinzelwert1Click();
    void mnu_ShowRuleClick() { bnConvertListClick(RuleEditorPreset::ShowRule); }
    void mnu_IgnorePropClick() { bnConvertListClick(RuleEditorPreset::IgnoreProp); }
    void mnu_ReplacePropClick() { bnConvertListClick(RuleEditorPreset::ReplaceProp); }
    void mnu_IgnoreObjClick() { bnConvertListClick(RuleEditorPreset::IgnoreObj); }
    void mnu_ReplaceObjClick() { bnConvertListClick(RuleEditorPreset::ReplaceObj); }

    const ConvGrid& Grid() const { return session_.Grid; }
    const ConvertSession& Session() const { return session_; }

    std::vector<std::string> FOutput;   // the output lines of the last copy
    Tchild_Source* FSourceChild = nullptr;  // its form text sizes the test form

    Gtk::Label Label1{"Konvertieren:"}, Label4{"Ziel-IDE (Alle oder Mindestens):"}, Label3{"Gehe zu Object:"},
        Label5{"Suchen:"}, Label6{"Gehe zu Zeile:"}, Label2{"Objekteigenschaften:"};
    Gtk::ComboBoxText cbConvertType, cbMinIDE, cbObjects;
    Gtk::Entry bnFind, edNr;
    THeaderControl HeaderControl2;
    TDrawGrid sgObj{kConvColumnCount};
    Gtk::Button bnSelectAll{"Alle Auswählen"}, bnDEselectAll{"Alle Abwählen"},
        bnSelectMarked{"Selektierte Auswählen"}, UnselectMarked{"Selektierte Abwählen"}, BitBtn1{"Abbrechen"},
        bnTakeOver{"In Zw.Abl.+ schließen"}, bnTest{"_In Zw.Abl. kopieren :", true},
        bnConvertList{"Konvertierungsliste..."};
    Gtk::CheckButton cbTest{"und externes Testprogramm starten"};
    Gtk::Menu PopConvert;
    NamedItems Items;

private:
    void ShowGrid();      // the grid's rows from the session
    void FillObjects();   // "Gehe zu Object:" from the session
    void GoToRow(int row);
    void CopyToClipboard();
    void RunTestForm();
    void DrawCell(GridPainter& p, int col, int row, TDrawGrid::CellState st);
    ConvertHost& host_;
    ConvertSession session_;
    std::vector<int> numbers_;
    std::vector<int> objectRows_;  // row of each "Gehe zu Object:" entry
    bool filling_ = false;
};

// Opens the conversion window modally on a prepared session, then frees it.
void ShowObjConvert(Gtk::Window* owner, ConvertHost& host, Tchild_Source* source, ConvertSession session);

}  // namespace qavi
