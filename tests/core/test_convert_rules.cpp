/*
 * Checks how rule lines are parsed into fields and written back, how rule files are loaded and
 * numbered, and how form lines are split into grid cells and rebuilt. Loading puts the user file's
 * lines before the standard file's lines, and UserCount marks where they meet; RuleRemark numbers
 * a rule within its own file from that boundary. FillConversionGrid fills the rows, a caller may
 * set new names, new values or Taken, and BuildConvertedText appends the resulting lines. Tests
 * that change the application folders put them back, and the unreadable-file test runs as a plain
 * user and is skipped when no such user exists.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/uCommon.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"
#include "forms/ConvertRules.h"
#include "test_project_util.h"
#include "../plain_user.h"

using namespace qavi;

namespace {

// A rule line from its fields, '|' for character 1.
std::string R(std::string s) {
    // The string is taken by value, so each '|' is swapped in the copy and the caller's literal
    // stays unchanged.
    for (char& c : s)
        if (c == '|') c = kRuleSep;
    return s;
}

}  // namespace

TEST(ConvertRules, ParseAndFormat) {
    // The field order is source framework, target framework, source component, source data, target
    // data, target component, action, excepted component, minimum IDE and value. "TEdit,TMemo"
    // stays one field, so a comma does not split fields.
    const ConvRule r = ParseRuleLine(R("VCL|FMX|TEdit,TMemo|Caption|Text|TX|0|TLabel|Delphi XE8|repl:a,b"));
    EXPECT_EQ(r.SourceFW, "VCL");
    EXPECT_EQ(r.TargetFW, "FMX");
    EXPECT_EQ(r.SourceComp, "TEdit,TMemo");
    EXPECT_EQ(r.SourceData, "Caption");
    EXPECT_EQ(r.TargetData, "Text");
    EXPECT_EQ(r.TargetComp, "TX");
    EXPECT_EQ(r.Action, "0");
    // The action field holds the code as text, and "0" maps to caReplaceProp.
    EXPECT_EQ(r.ActionCode(), caReplaceProp);
    EXPECT_EQ(r.ExceptComp, "TLabel");
    EXPECT_EQ(r.MinIDE, "Delphi XE8");
    EXPECT_EQ(r.Value, "repl:a,b");
    EXPECT_EQ(FormatRuleLine(r), R("VCL|FMX|TEdit,TMemo|Caption|Text|TX|0|TLabel|Delphi XE8|repl:a,b"));

    // Missing fields are empty, more than ten are ignored; the written line has ten fields.
    struct Case {
        std::string line;
        std::string written;
    };
    // An empty line gives nine separators, which is ten empty fields. Twelve fields are cut to
    // ten, so "k" and "l" are lost. A trailing separator after "FMX" is padded out to ten fields
    // like a missing one.
    const std::vector<Case> cases = {
        {"", R("|||||||||")},
        {"VCL", R("VCL|||||||||")},
        {R("VCL|FMX||Left|Position.X||0|||"), R("VCL|FMX||Left|Position.X||0|||")},
        {R("a|b|c|d|e|f|g|h|i|j|k|l"), R("a|b|c|d|e|f|g|h|i|j")},
        {R("VCL|FMX|"), R("VCL|FMX||||||||")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FormatRuleLine(ParseRuleLine(c.line)), c.written);
    }
    // "x" lands in the first field and leaves the action empty, which gives -1. In "||||||4" the 4
    // is the seventh field, the action, which gives caIgnoreObj.
    EXPECT_EQ(ParseRuleLine("x").ActionCode(), -1);
    EXPECT_EQ(ParseRuleLine(R("||||||4")).ActionCode(), caIgnoreObj);

    // A field never carries a separator or a line break into the file.
    ConvRule bad;
    bad.SourceFW = "VCL";
    bad.SourceData = "Cap\x01tion";
    bad.Value = "repl:a,b\r\nVCL";
    // The separator inside SourceData and the CR LF inside Value are removed rather than escaped.
    // The written line therefore stays a single line with ten fields, and parsing it again puts
    // "Caption" back in the fourth field.
    EXPECT_EQ(FormatRuleLine(bad), R("VCL|||Caption||||||repl:a,bVCL"));
    EXPECT_EQ(ParseRuleLine(FormatRuleLine(bad)).SourceData, "Caption");
}

TEST(ConvertRules, FieldsAndRemarks) {
    ConvRule r;
    // Field is 1-based: Field(1) is SourceFW and Field(10) is Value.
    for (int k = 1; k <= kRuleFieldCount; ++k) r.Field(k) = std::to_string(k);
    EXPECT_EQ(r.Value, "10");
    EXPECT_EQ(r.SourceFW, "1");
    const ConvRule& c = r;
    // The const overload returns an empty string for an index outside 1..10, while the non-const
    // one throws std::out_of_range.
    EXPECT_EQ(c.Field(0), "");
    EXPECT_EQ(c.Field(11), "");
    EXPECT_THROW(r.Field(11), std::out_of_range);
    // The header table is 0-based, so index 0 names field 1 and index 9 names field 10.
    EXPECT_STREQ(kRuleFieldHeaders[0], "Quell-FW");
    EXPECT_STREQ(kRuleFieldHeaders[9], "Wert");
    EXPECT_STREQ(kConvActionTexts[caIgnoreObj], "Objekt ignorieren");

    // The position within its own file.
    EXPECT_EQ(RuleRemark(0, 0), " s 0");
    // RuleRemark(index, userCount) gives " u index" while index < userCount, else " s
    // index-userCount". So 2 with 3 gives " u 2", and 5 with 3 gives " s 2".
    EXPECT_EQ(RuleRemark(2, 3), " u 2");
    EXPECT_EQ(RuleRemark(3, 3), " s 0");
    EXPECT_EQ(RuleRemark(5, 3), " s 2");
}

TEST(ConvertLists, SplitLines) {
    using V = std::vector<std::string>;
    // CR LF, a lone CR and a lone LF each end a line. A final line break adds no empty line, so
    // "\n" alone yields exactly one empty line and "" yields none.
    EXPECT_EQ(SplitRuleText(""), V{});
    EXPECT_EQ(SplitRuleText("a"), V{"a"});
    EXPECT_EQ(SplitRuleText("a\n"), V{"a"});
    EXPECT_EQ(SplitRuleText("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitRuleText("a\n\nb\n"), (V{"a", "", "b"}));  // an empty line keeps its place
    EXPECT_EQ(SplitRuleText("\n"), V{""});
}

TEST(ConvertLists, LoadOrderAndCount) {
    projtest::TempDir dir;
    ConvertRuleList rules;
    // The user file mixes LF and CR LF endings; its three lines become indices 0 to 2.
    const std::string user = dir.Write("UserConvert.conv", R("VCL|FMX|u0\nVCL|FMX|u1\r\nVCL|FMX|u2\n"));
    // The standard file has no final line break and three extra bytes before its first rule. Its
    // first line still parses with SourceComp "s0", so those bytes do not end up in the first
    // field.
    const std::string std_ = dir.Write("StdConvert.conv", "\xEF\xBB\xBF" + R("VCL|FMX|s0\nVCL|FMX|s1"));
    EXPECT_EQ(LoadConvertLists(rules, user, std_), "");
    ASSERT_EQ(rules.Lines.size(), 5u);
    EXPECT_EQ(rules.UserCount, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ParseRuleLine(rules.Lines[i]).SourceComp,
                  (i < 3 ? "u" : "s") + std::to_string(i < 3 ? i : i - 3));
    // Index 4 with UserCount 3 is the second standard rule, " s 1".
    EXPECT_EQ(RuleRemark(4, rules.UserCount), " s 1");

    // Missing files: an empty list, also after a full one.
    EXPECT_EQ(LoadConvertLists(rules, dir / "none1", dir / "none2"), "");
    EXPECT_TRUE(rules.Lines.empty());
    EXPECT_EQ(rules.UserCount, 0);
    // Only the standard file.
    EXPECT_EQ(LoadConvertLists(rules, dir / "none", std_), "");
    EXPECT_EQ(rules.Lines.size(), 2u);
    EXPECT_EQ(rules.UserCount, 0);
    // A folder is no file.
    EXPECT_EQ(LoadConvertLists(rules, dir.str(), dir.str()), "");
    EXPECT_TRUE(rules.Lines.empty());
}

TEST(ConvertLists, UnreadableFileIsReported) {
    projtest::TempDir dir;
    ::chmod(dir.path.c_str(), 0755);  // the plain user reaches the files
    const std::string user = dir.Write("UserConvert.conv", R("VCL|FMX|u0\n"));
    const std::string std_ = dir.Write("StdConvert.conv", R("VCL|FMX|s0\n"));
    ::chmod(user.c_str(), 0);
    ::chmod(std_.c_str(), 0644);
    // The load runs as a plain user because root could read a mode-0 file anyway. The lambda
    // returns an empty string on success, or a description of the first mismatch.
    const auto outcome = plainuser::Run([&]() -> std::string {
        ConvertRuleList rules;
        const std::string err = LoadConvertLists(rules, user, std_);
        // The message must contain both the German text and the path of the failed file.
        if (err.find("konnte nicht gelesen werden") == std::string::npos || err.find(user) == std::string::npos)
            return "message: " + err;
        // The readable standard file is still loaded, and the failed user file counts no rules.
        if (rules.Lines.size() != 1u) return "standard rules: " + std::to_string(rules.Lines.size());
        if (rules.UserCount != 0) return "user rules: " + std::to_string(rules.UserCount);
        return "";
    });
    if (!outcome.ran) GTEST_SKIP() << "no user without root's rights can be had here";
    EXPECT_EQ(outcome.failure, "");
}

TEST(ConvertLists, FilesOfTheFolders) {
    // The folders are global, so they are saved here and restored at the end for later tests.
    const Folders saved = AppFolders();
    projtest::TempDir dir;
    ConvertRuleList rules;
    Folders f = saved;
    f.AppDataDir = dir.str() + "data/";
    // ProgramDir has no trailing '/', yet the expected standard file name has one, so
    // StdConvertFileName inserts it.
    f.ProgramDir = dir.str() + "prog";
    SetAppFolders(f);
    dir.Write("data/UserConvert.conv", R("LCL|FMX|u0\n"));
    dir.Write("prog/StdConvert.conv", R("VCL|FMX|s0\nVCL|LCL|s1\n"));
    EXPECT_EQ(UserConvertFileName(), dir.str() + "data/UserConvert.conv");
    EXPECT_EQ(StdConvertFileName(), dir.str() + "prog/StdConvert.conv");
    // The overload without paths loads the two files named above: 1 user rule plus 2 standard
    // rules.
    EXPECT_EQ(LoadConvertLists(rules), "");
    EXPECT_EQ(rules.Lines.size(), 3u);
    EXPECT_EQ(rules.UserCount, 1);
    SetAppFolders(saved);
}

TEST(ConvertGrid, FillAndBuild) {
    struct Case {
        std::string line;
        std::string name, eq, value;
    };
    // A line is cut at the '=' of the first " = ": the blank before it stays with the name and the
    // blank after it stays with the value. A line without " = " goes whole into the name cell. The
    // 'x=1 = 2' case shows that an '=' without blanks is skipped.
    const std::vector<Case> cases = {
        {"    Left = 8", "    Left ", "=", " 8"},
        {"  object Button1: TButton", "  object Button1: TButton", "", ""},
        {"  end", "  end", "", ""},
        {"    Caption = 'a = b'", "    Caption ", "=", " 'a = b'"},
        {"      'x=1 = 2'", "      'x=1 ", "=", " 2'"},      // cut at " = ", not the first "="
        {"    Hint = 'x=y'", "    Hint ", "=", " 'x=y'"},
        {"    Tag=1", "    Tag=1", "", ""},                 // no " = ": no property row
        {"  X = ", "  X ", "=", " "},
        {"", "", "", ""},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(c.line);
    const ConvGrid grid = FillConversionGrid(lines);
    ASSERT_EQ(grid.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        // Every filled row starts as Taken, with empty new-name, new-value and remark cells.
        EXPECT_TRUE(grid[i].Taken());
        EXPECT_EQ(grid[i][ccName], cases[i].name);
        EXPECT_EQ(grid[i][ccEq], cases[i].eq);
        EXPECT_EQ(grid[i][ccValue], cases[i].value);
        EXPECT_EQ(grid[i][ccNewName], "");
        EXPECT_EQ(grid[i][ccNewValue], "");
        EXPECT_EQ(grid[i][ccRemark], "");
    }
    // Rows as filled give their lines back byte for byte.
    std::vector<std::string> out;
    // With nothing changed, name, eq and value are joined back in order, so the output equals the
    // input.
    BuildConvertedText(grid, out);
    EXPECT_EQ(out, lines);

    // A long value is kept whole.
    const std::string longValue = "    Hint = '" + std::string(3000, 'x') + "'";
    // A 3000-character value passes through MakeConvRow and ConvertedLine without being cut.
    EXPECT_EQ(ConvertedLine(MakeConvRow(longValue)), longValue);
}

TEST(ConvertGrid, ChangedRows) {
    struct Case {
        std::string line, newName, newValue;
        bool taken;
        std::string out;  // "" = no output line
    };
    // A new name replaces the name but keeps its indentation and blank. A new value of "16" gets a
    // leading blank added, while " claBlack" keeps its single blank. A row that is not Taken
    // writes nothing. A row without " = " ignores its new cells.
    const std::vector<Case> cases = {
        {"    Left = 8", "Position.X", "", true, "    Position.X = 8"},
        {"    Left = 16.000", "", "16", true, "    Left = 16"},  // a value without its blank
        {"    Color = clBlack", "Fill.Color", " claBlack", true, "    Fill.Color = claBlack"},
        {"    Left = 8", "", "", false, ""},
        {"  object B: TButton", "ignored", "ignored", true, "  object B: TButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ConvGrid g{MakeConvRow(c.line)};
        g[0][ccNewName] = c.newName;
        g[0][ccNewValue] = c.newValue;
        g[0].SetTaken(c.taken);
        // The output starts with "before" to show that BuildConvertedText appends rather than
        // replacing.
        std::vector<std::string> out{"before"};
        BuildConvertedText(g, out);
        if (c.out.empty())
            EXPECT_EQ(out, std::vector<std::string>{"before"});
        else
            EXPECT_EQ(out, (std::vector<std::string>{"before", c.out}));
    }
}

TEST(ConvertGrid, ObjectCombo) {
    // Only rows starting "object " are offered, at any indentation; "inline", "end" and property
    // rows are not. Text drops the keyword and its leading blanks, and Row is the grid index.
    ConvGrid g = FillConversionGrid({"  object Button1: TButton", "    Left = 8", "  end",
                                     "object F: TForm", "  inline Fr: TFrame1",
                                     "  object " + std::string(300, 'a') + "\xC3\xA4"});
    const auto items = FillObjectCombo(g);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (ObjectComboItem{"Button1: TButton", 0}));
    EXPECT_EQ(items[1], (ObjectComboItem{"F: TForm", 3}));
    // The 300-character name is cut to 255 characters, so the two bytes after it are dropped as
    // well.
    EXPECT_EQ(items[2].Text, std::string(255, 'a'));
    EXPECT_EQ(items[2].Row, 5);
}

TEST(ConvertGrid, MinIdeBox) {
    // For FMX the default minimum IDE selects "Delphi 10 Berlin" at an index above 0.
    const MinIdeBox d = MakeMinIdeBox("FMX", DefaultMinIde("FMX"));
    ASSERT_EQ(d.Items.size(), 24u);  // "Alle" + the 23 Delphi names
    EXPECT_EQ(d.Items[0], "Alle");
    ASSERT_GE(d.ItemIndex, 1);
    EXPECT_EQ(d.Items[d.ItemIndex], "Delphi 10 Berlin");
    const MinIdeBox l = MakeMinIdeBox("LCL", DefaultMinIde("LCL"));
    // The LCL default selects index 0, "Alle".
    EXPECT_EQ(l.ItemIndex, 0);
    EXPECT_EQ(l.Items.back(), "Lazarus 1.6");
    // An unknown name selects nothing (-1), and "lazarus 1.6" still matches, so matching ignores
    // case.
    EXPECT_EQ(MakeMinIdeBox("VCL", "Delphi 99").ItemIndex, -1);
    EXPECT_EQ(MakeMinIdeBox("LCL", "lazarus 1.6").ItemIndex, static_cast<int>(l.Items.size()) - 1);
}
