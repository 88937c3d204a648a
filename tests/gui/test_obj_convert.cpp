/*
 * Drives the object-conversion window through its handlers on the five lines of LabelLines and
 * checks the grid and what reaches the clipboard. SelectionHost supplies the selected text and the
 * rule store that each test hands to MakeConvertSession together with the source and target
 * frameworks. Dialogs the window opens are answered by a SetModalHook lambda or by AnswerInput,
 * and the hook is cleared before the locals it captures go away. Settings the window stores when
 * it is destroyed are read back from the INI file of the test's ScopedConfig.
 */
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/zq_input.h"
#include "forms/ConvertLists.h"
#include "forms/FConvertList.h"
#include "forms/FObjConvert.h"
#include "forms/FPropConvert.h"

using namespace qavi;
using namespace qavi::test;

namespace {

// The OnClick line is the one the window leaves out, so five lines give four grid rows: object,
// Left, Caption and end.
const std::vector<std::string> LabelLines = {"  object Label1: TLabel", "    Left = 8", "    Caption = 'Hallo'",
                                             "    OnClick = Label1Click", "  end"};

// The same host object also lends its ConvertRules() to the session, so a rule added through the
// editor shows up in host.ConvertRules().UserCount.
struct SelectionHost : ConvertHost {
    std::vector<std::string> lines = LabelLines;
    std::vector<std::string> SelectedObjectsText() override { return lines; }
};

// wait_for_text blocks until the clipboard hands over its text, so a check can follow a button
// click directly.
std::string ClipboardText() { return Gtk::Clipboard::get()->wait_for_text().raw(); }

// Finds the entry by comparing column 0 of each model row and activates it by its index. A missing
// entry fails the test, not the caller.
void Choose(Gtk::ComboBoxText& c, const std::string& text) {
    int i = 0;
    for (const auto& row : c.get_model()->children()) {
        Glib::ustring t;
        row.get_value(0, t);
        if (t == text) return c.set_active(i);
        ++i;
    }
    FAIL() << "no entry " << text;
}

}  // namespace

TEST(ObjConvertWindowGui, ADroppedRowIsMissingFromTheClipboard) {
    ScopedConfig cfg;
    SelectionHost host;
    // With both frameworks named, the type combo shows the pair and stays insensitive; an FMX
    // target defaults the minimum IDE to a Delphi version.
    TF_ObjConvert w(nullptr, host, MakeConvertSession(LabelLines, "VCL", "FMX", "", host.ConvertRules()));
    EXPECT_EQ(w.get_title(), "Objekte konvertieren...");
    EXPECT_EQ(w.cbConvertType.get_active_text(), "Von VCL zu FMX");
    EXPECT_FALSE(w.cbConvertType.get_sensitive());
    EXPECT_EQ(w.cbMinIDE.get_active_text(), "Delphi 10 Berlin");
    EXPECT_EQ(w.HeaderControl2.At(1).text, "Eigenschaft VCL");
    EXPECT_EQ(w.HeaderControl2.At(5).text, "Wert FMX");
    ASSERT_EQ(w.sgObj.RowCount(), 4);  // the event line is gone
    EXPECT_EQ(w.cbObjects.get_model()->children().size(), 1u);

    // Column 0 holds the take flag, so an empty cell means the Left row is left out of the output.
    w.sgObj.ClickCell(0, 1);  // column 0 toggles the Left row
    EXPECT_EQ(w.sgObj.Cell(0, 1), "");
    w.bnTakeOver.clicked();
    // Each taken line ends with a newline, the last one included; FOutput holds the same three
    // lines.
    EXPECT_EQ(ClipboardText(), "  object Label1: TLabel\n    Caption = 'Hallo'\n  end\n");
    EXPECT_EQ(w.FOutput.size(), 3u);

    // Toggling again takes it back; "Alle Abwählen" drops everything.
    w.sgObj.ClickCell(0, 1);
    w.cbTest.set_active(false);
    w.bnTest.clicked();
    EXPECT_EQ(ClipboardText(), "  object Label1: TLabel\n    Left = 8\n    Caption = 'Hallo'\n  end\n");
    // After deselecting all, only row 2 (Caption) is marked, so neither the object line nor end is
    // written.
    w.bnDEselectAll.clicked();
    w.sgObj.SetRow(2);
    w.bnSelectMarked.clicked();
    w.bnTest.clicked();
    EXPECT_EQ(ClipboardText(), "    Caption = 'Hallo'\n");

    // "Gehe zu Zeile:" and the search move the current row.
    w.bnSelectAll.clicked();
    w.edNr.set_text("3");
    w.edNr.activate();
    EXPECT_EQ(w.sgObj.Row(), 2);
    w.bnFind.set_text("end");
    w.bnFind.activate();
    EXPECT_EQ(w.sgObj.Row(), 3);
    w.sgObj.SetRow(1);
    // The copied values lose their quotes and are joined by a newline with none after the last
    // one.
    w.KopiereausgewhlteWerte1Click();
    EXPECT_EQ(ClipboardText(), "8\nHallo");
}

TEST(ObjConvertWindowGui, ANewUserRuleActsAndItsRuleIsShown) {
    ScopedConfig cfg;
    SelectionHost host;
    int editors = 0;
    // The list editor is opened twice: first by bnConvertListClick, where Add opens the property
    // editor, then by mnu_ShowRuleClick. editors tells the two apart.
    SetModalHook([&](Gtk::Dialog& d) {
        if (auto* p = dynamic_cast<TF_PropConvert*>(&d)) {
            EXPECT_EQ(p->cbSrcFrameW.get_active_text(), "VCL");  // the editor's filter
            EXPECT_EQ(p->cbDstFrameW.get_active_text(), "FMX");
            // Builds a user rule that renames TLabel.Caption to Text and confirms it with OK.
            p->cbSrcComp.get_entry()->set_text("TLabel");
            p->edSrcProp.set_text("Caption");
            p->edDstProp.set_text("Text");
            return static_cast<int>(Gtk::RESPONSE_OK);
        }
        if (auto* ed = dynamic_cast<TF_ConvertList*>(&d)) {
            ++editors;
            EXPECT_EQ(ed->cbRules.get_active_text(), "Anwender");
            EXPECT_EQ(ed->cbConvertType.get_active_text(), "Von VCL zu FMX");
            if (editors == 1) {
                ed->bnAddClick();
            } else {
                // "Verwendete Regel anzeigen": the timer selects user rule 0.
                EXPECT_TRUE(ed->AddNewTimer.Enabled());
                ed->AddNewTimerTimer();
                EXPECT_EQ(ed->CurrentRule(), 0);
            }
        }
        // Any other dialog, and the list editor once it has been handled, is closed.
        return static_cast<int>(Gtk::RESPONSE_CLOSE);
    });
    TF_ObjConvert w(nullptr, host, MakeConvertSession(LabelLines, "VCL", "FMX", "", host.ConvertRules()));
    EXPECT_EQ(w.Grid()[2][ccRemark], "");
    w.bnConvertListClick();
    ASSERT_EQ(host.ConvertRules().UserCount, 1);
    ASSERT_EQ(w.Grid().size(), 4u);
    // " u 0" marks row 2 as converted by user rule 0.
    EXPECT_EQ(w.Grid()[2][ccRemark], " u 0");
    EXPECT_EQ(w.Grid()[2][ccNewName], "Text");
    w.sgObj.SetRow(2);
    w.mnu_ShowRuleClick();
    EXPECT_EQ(editors, 2);
    // The hook captures editors by reference, so it is cleared before the test's locals end.
    SetModalHook(nullptr);

    w.bnTakeOver.clicked();
    // The rule changes only the property name; the value 'Hallo' stays.
    EXPECT_EQ(ClipboardText(), "  object Label1: TLabel\n    Left = 8\n    Text = 'Hallo'\n  end\n");
}

TEST(ObjConvertWindowGui, MinimumIdeRebuildsAndTheSettingsAreStored) {
    ScopedConfig cfg;
    SelectionHost host;
    {
        TF_ObjConvert w(nullptr, host, MakeConvertSession(LabelLines, "VCL", "LCL", "", host.ConvertRules()));
        // An LCL target gives "Alle" as the minimum IDE, unlike "Delphi 10 Berlin" for FMX.
        EXPECT_EQ(w.cbMinIDE.get_active_text(), "Alle");
        EXPECT_EQ(w.cbConvertType.get_active_text(), "Von VCL zu LCL");
        w.sgObj.ClickCell(0, 1);
        EXPECT_EQ(w.Grid()[1][ccTake], "");
        // Choosing a minimum IDE rebuilds the grid, which sets the take flag that was cleared on
        // row 1 again.
        Choose(w.cbMinIDE, LazarusVersionList().front());  // rebuilt: the take flag is back
        EXPECT_EQ(w.Grid()[1][ccTake], "1");
        w.HeaderControl2.SetWidth(1, 222);
        // Tracking header section 1 copies its width, 222, to grid column 1.
        w.HeaderControl2SectionTrack(1);
        EXPECT_EQ(w.sgObj.ColWidth(1), 222);
    }
    // The window is destroyed at the end of the block above, and that is when the IDE choice and
    // the header width are written to the INI file.
    IniFile ini(cfg.folders().IniFileName);
    // The IDE choice is stored under the target framework's key.
    EXPECT_EQ(ini.ReadString("LastToConvertIDE", "LCL", ""), LazarusVersionList().front());
    EXPECT_EQ(ini.ReadInteger("Head-ObjConvert", "Header1", 0), 222);
    TF_ObjConvert again(nullptr, host, MakeConvertSession(LabelLines, "VCL", "LCL", "", host.ConvertRules()));
    EXPECT_EQ(again.HeaderControl2.At(1).width, 222);
}

TEST(ObjConvertWindowGui, EditingACellByDoubleClick) {
    ScopedConfig cfg;
    SelectionHost host;
    TF_ObjConvert w(nullptr, host, MakeConvertSession(LabelLines, "VCL", "FMX", "", host.ConvertRules()));
    InputSeen seen;
    // The answer is queued before the double click; the call takes the column first, then the row.
    AnswerInput(seen, " 'Welt'", Gtk::RESPONSE_OK);
    w.sgObjDblClick(ccNewValue, 2);
    SetModalHook(nullptr);
    EXPECT_EQ(seen.title, "Bearbeiten: Wert FMX");
    EXPECT_EQ(seen.prompt, "Bitte neuen Wert eingeben");
    EXPECT_EQ(w.Grid()[2][ccNewValue], " 'Welt'");
    // Only edited columns open the input dialog; ccValue opens none.
    w.sgObjDblClick(ccValue, 2);  // not an edited column: no dialog
    w.bnTakeOver.clicked();
    EXPECT_EQ(ClipboardText(), "  object Label1: TLabel\n    Left = 8\n    Caption = 'Welt'\n  end\n");
}
