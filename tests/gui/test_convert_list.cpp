/*
 * Exercises the conversion-rule list editor TF_ConvertList and the rule dialog TF_PropConvert with
 * scripted answers. Answers installs a modal hook that fills the rule dialog or types into the
 * input dialog, while MessageRecorder supplies yes/no replies and keeps every message shown. Each
 * editor test runs in its own ScopedConfig, builds rule lines with Rule, and after each command
 * compares the exact text of the list file on disk, the current rule and the row count. Further
 * tests cover filtered views, the lock setting of the standard list, a save that cannot write, and
 * how the dialog stores the minimum IDE.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/zq_input.h"
#include "forms/FConvertList.h"
#include "forms/FPropConvert.h"

using namespace qavi;
using namespace qavi::test;

namespace {

// The one-character separator placed between the fields of a rule line.
const std::string S(1, '\x01');

// Pads or cuts the fields to ten and joins them with S. For example, {"VCL", "FMX"} becomes VCL,
// S, FMX followed by eight more S characters, one before each empty field.
std::string Rule(std::vector<std::string> f) {
    f.resize(10);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? S : "") + f[i];
    return out;
}

// Answers the rule dialog through fill (OK unless it returns false) and the input dialog with typed.
struct Answers {
    std::function<bool(TF_PropConvert&)> fill;
    std::string typed;
    std::vector<std::string> seenTitles;
    Answers() {
        SetModalHook([this](Gtk::Dialog& d) {
            seenTitles.push_back(d.get_title());
            if (auto* p = dynamic_cast<TF_PropConvert*>(&d)) {
                // A rule dialog whose OK button is disabled is cancelled without calling fill, so
                // a locked list cannot be changed through it.
                if (!p->bnOK.get_sensitive()) return static_cast<int>(Gtk::RESPONSE_CANCEL);
                return static_cast<int>(fill && fill(*p) ? Gtk::RESPONSE_OK : Gtk::RESPONSE_CANCEL);
            }
            if (auto* in = dynamic_cast<TzqInput*>(&d)) {
                in->SetText(typed);
                return static_cast<int>(Gtk::RESPONSE_OK);
            }
            // Any other dialog is cancelled.
            return static_cast<int>(Gtk::RESPONSE_CANCEL);
        });
    }
    ~Answers() { SetModalHook(nullptr); }
};

// Sets the text of the combo's entry rather than choosing a list item, so the value need not
// already be in the list.
void Type(Gtk::ComboBoxEntryText& c, const std::string& s) { c.get_entry()->set_text(s); }

// Compares column 0 of each model row with text and activates the first match by its index. When
// nothing matches, it fails the test and leaves the active entry unchanged.
void Choose(Gtk::ComboBoxText& c, const std::string& text) {
    int i = 0;
    for (const auto& row : c.get_model()->children()) {
        Glib::ustring t;
        row.get_value(0, t);
        if (t == text) {
            c.set_active(i);
            return;
        }
        ++i;
    }
    FAIL() << "no entry " << text;
}

}  // namespace

TEST(ConvertListEditor, AddReverseMoveDeleteWriteTheFileEachTime) {
    ScopedConfig cfg;
    MessageRecorder msgs;
    Answers answers;
    const std::string file = cfg.DataFile("UserConvert.conv");
    TF_ConvertList ed(nullptr, NoConvertHost());
    EXPECT_EQ(ed.get_title(), "Konvertierungs-Token");
    // With no stored choice, the user list "Anwender" is active, and lbFile shows its path.
    EXPECT_EQ(ed.cbRules.get_active_text(), "Anwender");  // the default list
    EXPECT_EQ(ed.lbFile.get_text(), file);
    ASSERT_EQ(ed.sgConv.RowCount(), 1);  // the frameworks row of an empty list, no rule
    // Opening the editor does not create the file; the first change writes it.
    EXPECT_FALSE(FileExists(file));

    // A new user rule: VCL -> FMX, TLabel, Caption -> Text.
    answers.fill = [](TF_PropConvert& p) {
        EXPECT_EQ(p.cbSrcFrameW.get_active_text(), "VCL");  // first entries chosen
        EXPECT_EQ(p.cbAction.get_active_text(), "Eigenschaft ersetzen");
        Choose(p.cbDstFrameW, "FMX");
        Type(p.cbSrcComp, "TLabel");
        p.edSrcProp.set_text("Caption");
        p.edDstProp.set_text("Text");
        return true;
    };
    ed.bnAddClick();
    // The rule line written from the dialog; every later check compares the whole file with it.
    const std::string label = Rule({"VCL", "FMX", "TLabel", "Caption", "Text", "", "0", "", "", ""});
    EXPECT_EQ(ReadText(file), label + "\n");
    EXPECT_EQ(ed.CurrentRule(), 0);
    EXPECT_EQ(ed.lbNr.get_text(), "1 [0] von 1 [1]");

    // Reversed: FMX -> VCL, Text -> Caption, appended; still only for TLabel.
    answers.fill = [](TF_PropConvert& p) {
        EXPECT_EQ(p.cbSrcFrameW.get_active_text(), "FMX");
        EXPECT_EQ(p.edSrcProp.get_text(), "Text");
        return true;
    };
    // The dialog opens prefilled with the current rule reversed. Accepting it appends the result
    // as rule 1 and selects it.
    ed.btnAddConvertClick();
    const std::string back = Rule({"FMX", "VCL", "TLabel", "Text", "Caption", "", "0", "", "", ""});
    EXPECT_EQ(ReadText(file), label + "\n" + back + "\n");
    EXPECT_EQ(ed.CurrentRule(), 1);

    // Moved to the top.
    answers.typed = "0";
    ed.MenuItem1Click();
    EXPECT_EQ(answers.seenTitles.back(), "Reihenfolge der Bearbeitungsfolge ändern");
    EXPECT_EQ(ReadText(file), back + "\n" + label + "\n");
    EXPECT_EQ(ed.CurrentRule(), 0);

    // Deleted (after "Ja").
    msgs.Answer(MsgResult::Yes);
    ed.bnDeleteClick();
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().second, "Soll der aktuelle Eintrag wirklich gelöscht werden?");
    EXPECT_EQ(ReadText(file), label + "\n");
    // "Nein" keeps it.
    msgs.Answer(MsgResult::No);
    ed.bnDeleteClick();
    EXPECT_EQ(ReadText(file), label + "\n");
    // Deleting the last rule writes an empty file; the frameworks row is shown again.
    msgs.Answer(MsgResult::Yes);
    ed.bnDeleteClick();
    // Deleting the last rule leaves an empty file rather than removing it; CurrentRule becomes -1.
    EXPECT_EQ(ReadText(file), "");
    EXPECT_EQ(ed.sgConv.RowCount(), 1);
    EXPECT_EQ(ed.CurrentRule(), -1);
}

TEST(ConvertListEditor, RefusedMovesAndFilteredUpDownLoseNothing) {
    ScopedConfig cfg;
    MessageRecorder msgs;
    Answers answers;
    const std::string file = cfg.DataFile("UserConvert.conv");
    const std::string a = Rule({"VCL", "FMX", "", "Caption", "Text", "", "0"});
    const std::string b = Rule({"FMX", "VCL", "", "Text", "Caption", "", "0"});
    const std::string c = Rule({"VCL", "FMX", "", "Left", "Position.X", "", "0"});
    WriteText(file, a + "\n" + b + "\n" + c + "\n");
    TF_ConvertList ed(nullptr, NoConvertHost());
    ASSERT_EQ(ed.sgConv.RowCount(), 3);
    ed.sgConv.SetRow(1);
    // With three rules the valid positions are 0 to 2. Seven, minus one and a non-number are each
    // refused with a message, and the file stays the same.
    for (const char* typed : {"7", "-1", "eins"}) {
        answers.typed = typed;
        ed.MenuItem1Click();
        EXPECT_EQ(ReadText(file), a + "\n" + b + "\n" + c + "\n") << typed;
    }
    ASSERT_EQ(msgs.shown.size(), 3u);
    EXPECT_EQ(msgs.shown[0].second, "Die Position muss zwischen 0 und 2 liegen.");
    EXPECT_EQ(msgs.shown[2].second, "'eins' ist kein gültiger Integerwert.");

    // Up on the first row and down on the last do nothing.
    ed.sgConv.SetRow(0);
    // Moving up from row 0 or down from the last row changes nothing. Moving up from row 2 swaps c
    // and b, and the selection follows to row 1.
    ed.sbUpClick();
    ed.sgConv.SetRow(2);
    ed.sbDownClick();
    EXPECT_EQ(ReadText(file), a + "\n" + b + "\n" + c + "\n");
    ed.sbUpClick();
    EXPECT_EQ(ReadText(file), a + "\n" + c + "\n" + b + "\n");
    EXPECT_EQ(ed.sgConv.Row(), 1);

    // Filtered: refused with the message.
    Choose(ed.cbConvertType, "Von VCL zu FMX");
    ASSERT_EQ(ed.sgConv.RowCount(), 2);
    ed.sgConv.SetRow(0);
    ed.sbDownClick();
    EXPECT_EQ(msgs.shown.back().second, "Diese Funktion ist nur in der Ansicht \"Alle\" möglich.");
    Choose(ed.cbConvertType, "Alle");
    ed.bnFind.set_text("left");
    ASSERT_EQ(ed.sgConv.RowCount(), 1);
    const size_t before = msgs.shown.size();
    ed.sbDownClick();
    EXPECT_EQ(msgs.shown.size(), before + 1);
    EXPECT_EQ(ReadText(file), a + "\n" + c + "\n" + b + "\n");

    // The "no match" row takes no command.
    ed.bnFind.set_text("nichts dergleichen");
    ASSERT_EQ(ed.sgConv.RowCount(), 1);
    EXPECT_EQ(ed.CurrentRule(), -1);
    answers.fill = [](TF_PropConvert&) { return true; };
    answers.seenTitles.clear();
    msgs.Answer(MsgResult::Yes);
    ed.bnDeleteClick();
    ed.bnEditClick();
    ed.bnDuplicateClick();
    ed.btnAddConvertClick();
    ed.MenuItem1Click();
    EXPECT_TRUE(answers.seenTitles.empty());
    EXPECT_EQ(ReadText(file), a + "\n" + c + "\n" + b + "\n");
    ed.bnFindRightButtonClick();
    EXPECT_EQ(ed.sgConv.RowCount(), 3);
}

TEST(ConvertListEditor, StandardListLockIsASetting) {
    ScopedConfig cfg;
    MessageRecorder msgs;
    Answers answers;
    Folders f = cfg.folders();
    f.ProgramDir = cfg.Dir() + "/prog";
    ForceDirectories(f.ProgramDir);
    SetAppFolders(f);
    // A standard list with a single rule is placed in the program folder, and the LastPropEdit
    // setting makes the editor open on it.
    const std::string std = f.ProgramDir + "/StdConvert.conv";
    const std::string rule = Rule({"VCL", "FMX", "", "Caption", "Text", "", "0"});
    WriteText(std, rule + "\n");
    {
        // Each IniFile lives in its own block and calls UpdateFile, so the setting is on disk
        // before the next editor reads it.
        IniFile ini(f.IniFileName);
        ini.WriteString("Optionen", "LastPropEdit", "Standard");
        ini.UpdateFile();
    }
    {
        TF_ConvertList ed(nullptr, NoConvertHost());
        EXPECT_EQ(ed.cbRules.get_active_text(), "Standard");
        EXPECT_TRUE(ed.pnEdits.get_sensitive());  // unlocked by default
    }
    {
        IniFile ini(f.IniFileName);
        ini.WriteBool("Optionen", StdListLockedKey, true);
        ini.UpdateFile();
    }
    {
        TF_ConvertList ed(nullptr, NoConvertHost());
        // Once StdListLockedKey is true, the edit panel is disabled, and neither delete nor add
        // changes the standard file, even with "Yes" and a filling answer ready.
        EXPECT_FALSE(ed.pnEdits.get_sensitive());
        msgs.Answer(MsgResult::Yes);
        ed.bnDeleteClick();
        answers.fill = [](TF_PropConvert&) { return true; };
        ed.bnAddClick();  // its "Ok" is disabled
        EXPECT_EQ(ReadText(std), rule + "\n");
        // Switching to the user list enables editing again. By the time the editor is destroyed,
        // LastPropEdit holds "Anwender" and the Conv-List-Headers section exists.
        ed.SelectRules("Anwender");
        EXPECT_TRUE(ed.pnEdits.get_sensitive());
    }
    EXPECT_EQ(IniFile(f.IniFileName).ReadString("Optionen", "LastPropEdit", ""), "Anwender");
    EXPECT_TRUE(IniFile(f.IniFileName).SectionExists("Conv-List-Headers"));

}

TEST(ConvertListEditor, AFailedSaveIsShownAndTheListKeepsTheRule) {
    ScopedConfig cfg;
    MessageRecorder msgs;
    Answers answers;
    // A folder where the user file belongs: nothing can replace it.
    const std::string file = cfg.DataFile("UserConvert.conv");
    // A directory sits where the user list file belongs, so saving cannot replace it.
    ForceDirectories(file + "/inner");
    TF_ConvertList ed(nullptr, NoConvertHost());
    answers.fill = [](TF_PropConvert& p) {
        p.edSrcProp.set_text("Caption");
        return true;
    };
    ed.bnAddClick();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].first, MsgKind::Error);
    EXPECT_TRUE(DirectoryExists(file + "/inner"));
    // The failed save shows one error message, but the new rule stays in the editor's model.
    EXPECT_EQ(ed.Model().Lines.size(), 1u);  // the list keeps the new rule
}

TEST(RuleDialog, MinimumIdeListFollowsTheTargetFramework) {
    ScopedConfig cfg;
    TF_PropConvert dlg(nullptr, NoConvertHost());
    EXPECT_EQ(dlg.get_title(), "Konvertierungseintrag erstellen oder bearbeiten");
    std::vector<std::string> items = dlg.MinIdeEntries();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], "Alle");
    // Before any rule is loaded, the entries are "Alle" plus the DelphiVersionList names.
    EXPECT_EQ(items.size(), DelphiVersionList().size() + 1);  // nothing chosen yet: Delphi

    const std::string lcl = LazarusVersionList().back();
    const std::string line = Rule({"VCL", "LCL", "TEdit", "Text", "Caption", "", "0", "", lcl, ""});
    // A rule aimed at LCL switches the entries to "Alle" plus the LazarusVersionList names and
    // selects the rule's stored minimum IDE.
    LineToRuleDialog(dlg, line);
    items = dlg.MinIdeEntries();
    EXPECT_EQ(items.size(), LazarusVersionList().size() + 1);
    EXPECT_EQ(dlg.cbMinIDE.get_active_text(), lcl);
    EXPECT_EQ(BuildRuleLine(dlg), line);  // the Lazarus minimum IDE is kept

    // An unknown name stays too; "Alle" is stored empty.
    const std::string odd = Rule({"VCL", "FMX", "", "Left", "Position.X", "", "0", "", "Delphi 99", ""});
    LineToRuleDialog(dlg, odd);
    // A name not in either list is kept unchanged through LineToRuleDialog and BuildRuleLine.
    // Choosing entry 0, "Alle", leaves the minimum-IDE field empty.
    EXPECT_EQ(BuildRuleLine(dlg), odd);
    dlg.cbMinIDE.set_active(0);
    EXPECT_EQ(GetToken('\x01', BuildRuleLine(dlg), 9), "");
}
