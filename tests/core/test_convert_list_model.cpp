/*
 * Tests the rule-line helpers and ConvertListModel. Rule lines are joined with the 0x01 separator,
 * built from RuleDialogFields, read back and reversed. The model shows a filtered subset of its
 * Lines as rows, moves rules and gives cell looks and status text. Presets fill the dialog fields
 * once, and the model loads and saves a rule file. The helpers build ten-field lines, make models
 * that show every line, and give each process its own scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "forms/ConvertListModel.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

// One 0x01 byte, the field separator of a rule line; GetToken('\x01', ...) below splits on the
// same byte.
const std::string S(1, '\x01');

// Pads or cuts the fields to ten and joins them with S, so missing fields are empty;
// Rule({"VCL","FMX"}) gives "VCL", S, "FMX" and then eight more S.
std::string Rule(std::vector<std::string> f) {
    f.resize(10);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? S : "") + f[i];
    return out;
}

// Lines is set before ShowAll so the rows cover every line; without ShowAll the rows would not
// reflect the new list.
ConvertListModel Model(std::vector<std::string> lines) {
    ConvertListModel m;
    m.Lines = std::move(lines);
    m.ShowAll();
    return m;
}

// The folder name carries the process id; the constructor creates it and the destructor removes it
// with all its contents.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("qavi-convlist-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
    std::string File(const std::string& n) const { return (dir / n).string(); }
};

}  // namespace

TEST(RuleLine, BuildStoresAlleEmptyAndTheActionAsDigit) {
    RuleDialogFields f{"VCL", "FMX", "Alle", "Caption", "Text", "Alle", 0, "", "Alle", ""};
    // A field that is exactly "Alle" is stored empty, Action 0 is written as "0", and the three
    // trailing fields stay empty but keep their separators.
    EXPECT_EQ(BuildRuleLine(f), "VCL" + S + "FMX" + S + S + "Caption" + S + "Text" + S + S + "0" + S + S + S);
    EXPECT_EQ(BuildRuleLine(ReverseRule(f)),
              "FMX" + S + "VCL" + S + S + "Text" + S + "Caption" + S + S + "0" + S + S + S);
}

TEST(RuleLine, OnlyAWholeAlleIsEmptiedAndSeparatorsAreStripped) {
    RuleDialogFields f{"VCL", "LCL", "TAllegro,TEdit", "Cap\x01tion", "Te\r\nxt", "TAlle", 9,
                       "TMemo", "Lazarus 1.6", "repl:a,b\n"};
    // Only an exact "Alle" is emptied, so "TAllegro,TEdit" and "TAlle" survive; the 0x01 inside
    // "Cap\x01tion", the CR LF in "Te\r\nxt" and the trailing LF of the value are removed so the
    // line keeps ten fields.
    const std::string line = BuildRuleLine(f);
    // Action 9 is written as "4", the top of the allowed range.
    EXPECT_EQ(line, Rule({"VCL", "LCL", "TAllegro,TEdit", "Caption", "Text", "TAlle", "4", "TMemo",
                          "Lazarus 1.6", "repl:a,b"}));
    // Below the range, -3 is written as "0"; field 7 of the line (token index 7) holds the action.
    f.Action = -3;
    EXPECT_EQ(GetToken('\x01', BuildRuleLine(f), 7), "0");
}

TEST(RuleLine, FieldsReadBackAndReverseKeepsActionExceptionsIdeAndValue) {
    const std::string line = Rule({"VCL", "FMX", "TButton", "Left", "Position.X", "", "0", "TTimer",
                                   "Delphi XE8", "repl:a,b"});
    const RuleDialogFields f = RuleLineToFields(line);
    EXPECT_EQ(BuildRuleLine(f), line);
    const RuleDialogFields r = ReverseRule(f);
    EXPECT_EQ(r.SrcFW, "FMX");
    EXPECT_EQ(r.DstFW, "VCL");
    EXPECT_EQ(r.SrcComp, "TButton");
    // The reversed rule clears DstComp here, while the action, exception class, minimum IDE and
    // value come through; the value's repl pair is swapped from a,b to b,a.
    EXPECT_EQ(r.DstComp, "");
    EXPECT_EQ(r.SrcProp, "Position.X");
    EXPECT_EQ(r.DstProp, "Left");
    EXPECT_EQ(r.Action, 0);
    EXPECT_EQ(r.ExceptComp, "TTimer");
    EXPECT_EQ(r.MinIDE, "Delphi XE8");
    EXPECT_EQ(r.Value, "repl:b,a");
    // A short line reads its missing fields empty; an action that is no number is 0.
    const RuleDialogFields s = RuleLineToFields("FMX" + S + "LCL" + S + "TEdit" + S + "x" + S + S + S + "zwei");
    EXPECT_EQ(s.Action, 0);
    EXPECT_EQ(s.Value, "");
}

TEST(RuleLine, ReverseKeepsTheClassLimit) {
    // "Umgekehrt hinzufügen" on TLabel Caption -> Text gives FMX -> VCL TLabel Text -> Caption,
    // not a rule for every class (which would also rename TEdit.Text).
    const std::vector<std::string> list = {
        Rule({"VCL", "FMX", "TPageControl", "", "", "TTabControl", "3"}),
        Rule({"VCL", "FMX", "TLabel", "Caption", "Text", "", "0"}),
        Rule({"VCL", "FMX", "TPageControl,TLabel", "ActivePage", "ActiveTab", "", "0", "", "", "repl:x,y;clRed,claRed"}),
        Rule({"VCL", "FMX", "TComboBox", "", "", "TComboEdit", "3"}),
        Rule({"VCL", "FMX", "TButton", "Font.Height", "TextSettings.Font.Size", "", "0", "", "", "repl:{-n},{n};-*,"}),
    };
    // rule indexes into list, and reversed is the line expected after reversing that rule with
    // list as context.
    struct Case {
        int rule;
        std::string reversed;
    };
    const std::vector<Case> cases = {
        {1, Rule({"FMX", "VCL", "TLabel", "Text", "Caption", "", "0", "", "", ""})},
        {2, Rule({"FMX", "VCL", "TTabControl,TLabel", "ActiveTab", "ActivePage", "", "0", "", "",
                  "repl:y,x;claRed,clRed"})},
        {3, Rule({"FMX", "VCL", "TComboEdit", "", "", "TComboBox", "3", "", "", ""})},
        {4, Rule({"FMX", "VCL", "TButton", "TextSettings.Font.Size", "Font.Height", "", "0", "", "",
                  "repl:{-n},{n};-*,"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // list[0] is an object rule (action 3) that maps TPageControl to TTabControl, so reversing
        // rule 2 turns its class list into "TTabControl,TLabel" and swaps both repl pairs; rule
        // 4's value "repl:{-n},{n};-*," is expected to stay unchanged.
        EXPECT_EQ(BuildRuleLine(ReverseRule(RuleLineToFields(list[static_cast<size_t>(c.rule)]), list)), c.reversed);
    }
    // An object rule only among the loaded lists gives the class name too.
    EXPECT_EQ(BuildRuleLine(ReverseRule(RuleLineToFields(list[2]), {}, {list[0]})), cases[1].reversed);
}

TEST(RuleList, FilterAndSearch) {
    const std::string a = Rule({"VCL", "FMX", "", "Caption", "Text", "", "0"});
    const std::string b = Rule({"FMX", "VCL", "", "Text", "Caption", "", "0"});
    const std::string c = Rule({"VCL", "FMX", "", "Left", "Position.X", "", "0"});
    ConvertListModel m = Model({a, b, c});
    EXPECT_EQ(m.Rows(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m.Unfiltered());

    // SetFilter reads the frameworks out of the filter text; the rows only change after Apply.
    m.SetFilter("Von VCL zu FMX");
    EXPECT_EQ(m.SrcFW, "VCL");
    EXPECT_EQ(m.DstFW, "FMX");
    m.Apply();
    EXPECT_EQ(m.Rows(), (std::vector<int>{0, 2}));
    m.Search = "caption";
    m.Apply();
    // The search matches any field without regard to case, so only rule 0 with "Caption" remains
    // under the VCL to FMX filter.
    EXPECT_EQ(m.Rows(), (std::vector<int>{0}));
    // Status reads as shown position, [rule index], "von", shown count, [total rules]: row 0 is
    // rule 0, first of one shown, out of three rules.
    EXPECT_EQ(m.Status(0), "1 [0] von 1 [3]");

    m.SetFilter("Alle");
    EXPECT_FALSE(m.FilterActive());
    m.Apply();
    EXPECT_EQ(m.Rows(), (std::vector<int>{0, 1}));  // any case, any field
    // With the filter gone, rule b also matches "caption"; row 1 is rule 1, second of two shown.
    EXPECT_EQ(m.Status(1), "2 [1] von 2 [3]");

    m.Search = "gibt es nicht";
    m.Apply();
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.RuleOfRow(0), -1);  // the empty "no match" row
    // The no-match row counts as zero shown.
    EXPECT_EQ(m.Status(0), "0 von 0 [3]");
}

TEST(RuleList, SearchIgnoresCaseOfUmlautsToo) {
    // The second rule has no property fields at all, so it cannot match.
    ConvertListModel m = Model({Rule({"VCL", "FMX", "", "Überschrift", "Text"}), Rule({"VCL", "FMX"})});
    m.Search = "überSCHRIFT";
    m.Apply();
    // "überSCHRIFT" finds "Überschrift", so case folding covers umlauts as well as ASCII.
    EXPECT_EQ(m.Rows(), (std::vector<int>{0}));
}

TEST(RuleList, EmptyListShowsTheFrameworksRowWhichIsNoRule) {
    ConvertListModel m = Model({});
    EXPECT_TRUE(m.Lines.empty());
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_TRUE(m.ShowsPlaceholder());
    EXPECT_EQ(m.RuleOfRow(0), -1);
    // The placeholder line shows the frameworks VCL and FMX in columns 0 and 1.
    EXPECT_EQ(RuleListCellLook(ConvertListModel::PlaceholderLine(), 0).Text, "VCL");
    EXPECT_EQ(RuleListCellLook(ConvertListModel::PlaceholderLine(), 1).Text, "FMX");
    // The first rule added is rule 0.
    EXPECT_EQ(m.Append("VCL" + S + "FMX" + S + "TLabel"), 0);
    m.ShowAll();
    EXPECT_FALSE(m.ShowsPlaceholder());
}

TEST(RuleList, MoveRefusesWhatIsNoPosition) {
    ConvertListModel m = Model({"a", "b", "c"});
    std::string msg;
    int n = -1;
    // MoveTo takes the rule, the position answer as text, a message and the new position out;
    // moving rule 2 to 0 shifts "a" and "b" down by one.
    ASSERT_TRUE(m.MoveTo(2, "0", msg, n));
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(n, 0);
    // Whitespace around the answer is accepted.
    ASSERT_TRUE(m.MoveTo(0, " 2 ", msg, n));
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"a", "b", "c"}));

    struct Case {
        std::string answer, message;
    };
    // Positions run from 0 to the last index (2 for three rules); anything outside, or any text
    // that is not a whole number, gives a message and leaves Lines unchanged.
    for (const Case& c : {Case{"7", "Die Position muss zwischen 0 und 2 liegen."},
                          Case{"-1", "Die Position muss zwischen 0 und 2 liegen."},
                          Case{"3", "Die Position muss zwischen 0 und 2 liegen."},
                          Case{"zwei", "'zwei' ist kein gültiger Integerwert."},
                          Case{"", "'' ist kein gültiger Integerwert."}}) {
        // Cleared each time so each case checks only its own message.
        msg.clear();
        EXPECT_FALSE(m.MoveTo(1, c.answer, msg, n)) << c.answer;
        EXPECT_EQ(msg, c.message);
        EXPECT_EQ(m.Lines, (std::vector<std::string>{"a", "b", "c"})) << c.answer;
    }
}

TEST(RuleList, UpDownOnlyUnfilteredAndNotPastTheEnds) {
    ConvertListModel m = Model({"VCLa", "VCLb", "FMXc"});
    std::string msg;
    // Exchange returns the rule's new row or -1; at either end it refuses without a message.
    EXPECT_EQ(m.Exchange(0, -1, msg), -1);  // first row up
    EXPECT_EQ(m.Exchange(2, +1, msg), -1);  // last row down
    EXPECT_TRUE(msg.empty());
    EXPECT_EQ(m.Exchange(0, +1, msg), 1);
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"VCLb", "VCLa", "FMXc"}));
    EXPECT_EQ(m.Exchange(2, -1, msg), 1);
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"VCLb", "FMXc", "VCLa"}));

    // A search shows a subset: row 1 is rule 2 there, so an exchange would hit the wrong rules.
    m.Search = "vcl";
    m.Apply();
    EXPECT_EQ(m.Exchange(0, +1, msg), -1);
    // In a searched view rows and rule indexes may differ, so Exchange refuses with this message.
    EXPECT_EQ(msg, "Diese Funktion ist nur in der Ansicht \"Alle\" möglich.");
    m.Search.clear();
    m.SetFilter("Von VCL zu FMX");
    m.Apply();
    msg.clear();
    // An active framework filter refuses the same way even without a search, and Lines stay
    // unchanged.
    EXPECT_EQ(m.Exchange(0, +1, msg), -1);
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"VCLb", "FMXc", "VCLa"}));
}

TEST(RuleList, TheNoMatchRowTakesNoCommand) {
    ConvertListModel m = Model({"a", "b"});
    m.Search = "zzz";
    m.Apply();
    // The no-match row maps to rule -1, and Delete, Replace and MoveTo each return false for it.
    const int rule = m.RuleOfRow(0);
    EXPECT_EQ(rule, -1);
    EXPECT_FALSE(m.Delete(rule));
    EXPECT_FALSE(m.Replace(rule, "x"));
    std::string msg;
    int n = 0;
    EXPECT_FALSE(m.MoveTo(rule, "0", msg, n));
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"a", "b"}));
}

TEST(RuleList, CellLooks) {
    const std::string r = Rule({"VCL", "FMX", "", "Caption", "Text", "TLabel", "3", "TMemo", "", "repl:a,b"});
    struct Case {
        int col;
        std::string text;
        RuleInk ink;
        int image;
    };
    // Expected text, ink and image per column: empty class fields show "Alle", and action 3 shows
    // "Obj" with image 88.
    for (const Case& c : {Case{0, "VCL", RuleInk::Blue, -1}, Case{2, "Alle", RuleInk::Default, -1},
                          Case{3, "Caption", RuleInk::Red, -1}, Case{4, "Text", RuleInk::Red, -1},
                          Case{5, "TLabel", RuleInk::Blue, -1}, Case{6, "Obj", RuleInk::Default, 88},
                          Case{7, "TMemo", RuleInk::Default, -1}, Case{8, "Alle", RuleInk::Default, -1},
                          Case{9, "repl:a,b", RuleInk::Blue, -1}}) {
        const RuleCellLook l = RuleListCellLook(r, c.col);
        EXPECT_EQ(l.Text, c.text) << c.col;
        EXPECT_EQ(l.Ink, c.ink) << c.col;
        EXPECT_EQ(l.Image, c.image) << c.col;
    }
    // A class in column 2 with action 2 is drawn green.
    EXPECT_EQ(RuleListCellLook(Rule({"VCL", "FMX", "TEdit", "", "", "", "2"}), 2).Ink, RuleInk::Green);
    EXPECT_EQ(RuleListCellLook(Rule({"VCL", "FMX", "", "", "", "", "2"}), 6).Text, "Prop");
    // Action 2 shows "Prop" and action 1 shows image 86 in the action column.
    EXPECT_EQ(RuleListCellLook(Rule({"VCL", "FMX", "", "", "", "", "1"}), 6).Image, 86);
    EXPECT_EQ(RuleListCellLook(Rule({"VCL", "FMX", "", "", "", "", "0", "", "Delphi XE8"}), 8).Text, "Delphi XE8");
}

TEST(RuleList, PresetsAreUsedOnce) {
    ConvertListPresets p;
    p.Class = "TButton";
    p.IgnoreProp = "Glyph.Data";
    RuleDialogFields f;
    // ApplyTo fills the fields and clears the presets, so Any() is false afterwards; a class with
    // an ignored property gives action 1.
    p.ApplyTo(f);
    EXPECT_EQ(f.SrcComp, "TButton");
    EXPECT_EQ(f.SrcProp, "Glyph.Data");
    EXPECT_EQ(f.Action, 1);
    EXPECT_FALSE(p.Any());
    p.IgnoreObj = "TTimer";
    RuleDialogFields g;
    p.ApplyTo(g);
    EXPECT_EQ(g.SrcComp, "TTimer");
    // An ignored object puts its class into SrcComp with action 4.
    EXPECT_EQ(g.Action, 4);
    p.ReplaceObj = "?";
    RuleDialogFields h;
    p.ApplyTo(h);
    // A replaced object gives action 3 and leaves SrcProp empty.
    EXPECT_EQ(h.Action, 3);
    EXPECT_EQ(h.SrcProp, "");
}

TEST(RuleList, FileRoundTripAndAFailedSaveKeepsTheFile) {
    TempDir t;
    const std::string file = t.File("UserConvert.conv");
    ConvertListModel m;
    // A missing file loads as an empty list; Load also keeps the name that Save writes to next.
    m.Load(file);  // missing: empty
    EXPECT_TRUE(m.Lines.empty());
    m.Lines = {"a" + S + "b", "c"};
    m.Save();
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    // The file has no byte-order mark, and each rule is followed by LF, including the last.
    EXPECT_EQ(bytes, "a" + S + "b\nc\n");  // no mark, LF after each rule

    ConvertListModel back;
    back.Load(file);
    EXPECT_EQ(back.Lines, m.Lines);
    // Each Delete(0) removes the current first rule, so two calls empty the list and the saved
    // file is empty.
    back.Delete(0), back.Delete(0);
    back.Save();
    ASSERT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, "");

    // A folder of that name cannot be replaced: the save fails and the folder stays.
    ConvertListModel blocked = m;
    blocked.FileName = t.File("Blocked.conv");
    fs::create_directories(fs::path(blocked.FileName) / "inner");
    // Save throws FileError when a directory stands at the target path.
    EXPECT_THROW(blocked.Save(), FileError);
    EXPECT_TRUE(fs::is_directory(fs::path(blocked.FileName) / "inner"));
}
