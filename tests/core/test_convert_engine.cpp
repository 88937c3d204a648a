/*
 * Drives the engine that rewrites form-file lines from one framework to another under a rule list.
 * Rule lines are written with '|' between fields and parsed, user lines first, into a RuleSet. The
 * form lines are filled into a grid, ConvertFormLines changes that grid in place, and
 * BuildConvertedText writes the taken rows with their new names and values. Each row keeps a take
 * flag and columns such as new name, new value and a remark naming the list and rule that acted,
 * like " u 1" or " s 0".
 */
#include <gtest/gtest.h>

#include "common/uCommon.h"
#include "forms/ConvertEngine.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"
#include "forms/FormTree.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

// A rule line from its fields, '|' for character 1.
std::string R(std::string s) {
    // Every '|' becomes kRuleSep, so a field written through this helper cannot itself hold '|'.
    for (char& c : s)
        if (c == '|') c = kRuleSep;
    return s;
}

RuleSet Rules(const Lines& user, const Lines& standard) {
    Lines all;
    for (const auto& l : user) all.push_back(R(l));
    for (const auto& l : standard) all.push_back(R(l));
    // The user count lets the parser tell user rules from standard ones; remarks number each list
    // from 0 on its own.
    return ParseRuleList(all, static_cast<int>(user.size()));
}

// The defaults are VCL to FMX with the FMX minimum-IDE box set to "Delphi 10 Berlin". The grid is
// filled first, then converted in place.
ConvGrid Convert(const Lines& lines, const RuleSet& rules, const std::string& src = "VCL",
                 const std::string& dst = "FMX", const MinIdeBox& box = MakeMinIdeBox("FMX", "Delphi 10 Berlin")) {
    ConvGrid g = FillConversionGrid(lines);
    ConvertFormLines(box, g, src, dst, rules);
    return g;
}

Lines Output(const ConvGrid& g) {
    Lines out;
    BuildConvertedText(g, out);
    return out;
}

// The take flags of the rows as a string of '1' and '-'.
std::string Taken(const ConvGrid& g) {
    std::string s;
    // Rows inserted by rules appear in this string too, so its length can exceed the line count.
    for (const auto& r : g) s += r.Taken() ? '1' : '-';
    return s;
}

// Button1 has a Width and Timer1 has none, which decides whether Left is converted.
const Lines kButtonTimer = {
    "  object Button1: TButton",  // 0
    "    Left = 8",               // 1
    "    Width = 75",             // 2
    "  end",                      // 3
    "  object Timer1: TTimer",    // 4
    "    Left = 16",              // 5
    "  end",                      // 6
};

}  // namespace

TEST(ConvertEngine, LeftTopOnlyForControlsWithWidth) {
    // Only the first matching rule renames: Left in Button1 becomes Position.X with remark " s 0",
    // standard rule 0.
    const RuleSet rules = Rules({}, {"VCL|FMX||Left|Position.X||0|||", "VCL|FMX||Left|Other||0|||"});
    const ConvGrid g = Convert(kButtonTimer, rules);
    EXPECT_EQ(Taken(g), "1111111");
    EXPECT_EQ(g[1][ccNewName], "Position.X");
    EXPECT_EQ(g[1][ccRemark], " s 0");
    // No Width: the row is finished untouched, the second rule is not tried.
    EXPECT_EQ(g[5][ccNewName], "");
    EXPECT_EQ(g[5][ccRemark], "");
    EXPECT_EQ(Output(g), (Lines{"  object Button1: TButton", "    Position.X = 8", "    Width = 75",
                                "  end", "  object Timer1: TTimer", "    Left = 16", "  end"}));
    // Another direction, and rules of other frameworks, leave every row as it was.
    EXPECT_EQ(Output(Convert(kButtonTimer, rules, "VCL", "LCL")), kButtonTimer);
    EXPECT_EQ(Output(Convert(kButtonTimer, rules, "LCL", "FMX"))[1], "    Left = 8");
    // No rules at all: the grid stays as filled.
    EXPECT_EQ(Convert(kButtonTimer, RuleSet{}), FillConversionGrid(kButtonTimer));
}

TEST(ConvertEngine, ValueRules) {
    struct Case {
        std::string rule, value, newValue;  // newValue "" = no value step
    };
    // Pairs are split by ';' and each pair by ','; blanks around a pair are trimmed. The old text
    // replaces whole words only, in its exact case. A trailing '*' matches a word start and keeps
    // the rest, so "clBlack*,clWhite" turns "clBlackish" into "clWhiteish" and "-*," strips the
    // minus from "-11".
    const std::vector<Case> cases = {
        {"repl:clBlack,clWhite", " clBlack", " clWhite"},
        {"repl:clBlack,clWhite", " clBlackish", " clBlackish"},
        {"repl:clBlack*,clWhite", " clBlackish", " clWhiteish"},
        {"repl:clBlack,clWhite", " clBlackish clBlack", " clBlackish clWhite"},  // every whole word
        {"repl:clBlack,clWhite", " clblack", " clblack"},  // replaced as written
        {"repl:clRed,claRed;clBlue,claBlue", " clBlue", " claBlue"},
        {"repl: alTop,Top ;alClient,Client", " alClient", " Client"},
        {"repl:*,x", " abc", " abc"},   // an empty old text is skipped
        {"repl:,x;a,b", " a", " b"},
        {"repl:-*,", " -11", " 11"},
        {"repl:a,b:ignored;c,d", " a c", " b c"},  // the list ends at the second ":"
        {"Repl:a,b", " a", ""},        // not a value rule
        {"", " a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule + " on" + c.value);
        const RuleSet rules = Rules({}, {"VCL|FMX||Color|Fill.Color||0|||" + c.rule});
        const ConvGrid g = Convert({"object F: TForm1", "  Color =" + c.value, "end"}, rules);
        EXPECT_EQ(g[1][ccNewName], "Fill.Color");
        EXPECT_EQ(g[1][ccNewValue], c.newValue);
        // The remark is written even when the value rule changes nothing.
        EXPECT_EQ(g[1][ccRemark], " s 0");
    }
    // ApplyValueRule works on the value text alone, leading blank included.
    EXPECT_EQ(ApplyValueRule("repl:a,b", " a"), " b");
}

TEST(ConvertEngine, ClassLists) {
    struct Case {
        std::string comp, cls;
        bool renamed;
    };
    // An empty or blank class list matches every class. Otherwise each comma entry, with blanks
    // trimmed, is compared whole and without regard to case, so "tedit" matches TEdit and
    // TEditButton does not.
    const std::vector<Case> cases = {
        {"", "TEdit", true},
        {"TEdit", "TEdit", true},
        {"TEdit,TEditButton", "TEdit", true},
        {"TEditButton,TEdit", "TEdit", true},  // any whole-word entry counts
        {"TEditButton", "TEdit", false},
        {"tedit", "TEdit", true},
        {"TMemo, TEdit", "TEdit", true},
        {"TMemo", "TEdit", false},
        {"  ", "TEdit", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp + " / " + c.cls);
        const RuleSet rules = Rules({}, {"VCL|FMX|" + c.comp + "|Text|Text2||0|||"});
        const ConvGrid g = Convert({"  object E: " + c.cls, "    Text = 'x'", "  end"}, rules);
        EXPECT_EQ(g[1][ccNewName], c.renamed ? "Text2" : "");
    }
}

TEST(ConvertEngine, IgnoreProperty) {
    struct Case {
        std::string name;
        Lines lines;
        std::string taken;
        std::string remark;  // of row 1
    };
    // A closing ')' or '}' on a later line ends the dropped run, and row 1 then carries "i
    // Deactivate". A value closed on its own line drops one row. Data with no closing line drops
    // everything to the end and keeps the remark of the rename at index 3.
    const std::vector<Case> cases = {
        {"continuation lines",
         {"  object M: TMemo", "    Lines.Strings = (", "      'a'", "      'b = c')", "    Tag = 1", "  end"},
         "1---11", "i Deactivate"},
        {"one line", {"  object M: TMemo", "    Lines.Strings = ()", "    Tag = 1", "  end"}, "1-11", ""},
        {"design size", {"  object P: TPanel", "    DesignSize = (", "      185", "      41)", "    Tag = 1", "  end"},
         "1---11", "i Deactivate"},
        {"design size at the end", {"  object P: TPanel", "    DesignSize = ("}, "1-", ""},
        {"data", {"  object I: TImage", "    Picture.Data = {", "      0A0B", "      0C0D}", "    Tag = 1", "  end"},
         "1---11", "i Deactivate"},
        {"data on one line", {"  object I: TImage", "    Picture.Data = {}", "    Tag = 1", "  end"}, "1-11", " s 3"},
        {"data without end", {"  object I: TImage", "    Picture.Data = {", "    0A0B", "  end"}, "1---", " s 3"},
    };
    const RuleSet rules = Rules({}, {"VCL|FMX||Lines.Strings|||1|||", "VCL|FMX||DesignSize|||1|||",
                                     "VCL|FMX||Picture.Data|||1|||", "VCL|FMX||Picture.Data|Renamed||0|||"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvGrid g = Convert(c.lines, rules);
        EXPECT_EQ(Taken(g), c.taken);
        EXPECT_EQ(g[1][ccRemark], c.remark);
    }
    // Further rules still act on an ignored row (it stays dropped); the ignore rule itself
    // writes no remark.
    const ConvGrid g = Convert(cases[4].lines, rules);
    EXPECT_EQ(g[1][ccNewName], "Renamed");
    EXPECT_FALSE(g[1].Taken());
}

TEST(ConvertEngine, ObjectRules) {
    // Two inserts in rule order under the object line, two blanks deeper; no remark.
    const RuleSet ins = Rules({}, {"VCL|FMX|TButton||StyleLookup||2|||'a'", "VCL|FMX|TButton||Hint||2|||'b'"});
    // Each insert rule adds a row right under the object line, in rule order.
    ConvGrid g = Convert({"  object Button1: TButton", "    Left = 8", "  end"}, ins);
    EXPECT_EQ(Output(g), (Lines{"  object Button1: TButton", "    StyleLookup = 'a'", "    Hint = 'b'",
                                "    Left = 8", "  end"}));
    EXPECT_EQ(g[1][ccRemark], "");
    EXPECT_EQ(g[0][ccRemark], "");

    // Ignore: the whole block, and only the exact class.
    const RuleSet drop = Rules({}, {"VCL|FMX|TTimer||||4|||"});
    // The ignore-object rule drops Timer1 with its properties and its end, rows 4 to 6, and marks
    // the object row " s 0"; Button1 keeps all its rows.
    g = Convert(kButtonTimer, drop);
    EXPECT_EQ(Taken(g), "1111---");
    EXPECT_EQ(g[4][ccRemark], " s 0");

    // Replace an unnamed object's class: a name is made up from class and row.
    const RuleSet repl = Rules({}, {"VCL|FMX|TButton|||TSpeedButton|3|||"});
    // Seven plain rows put the unnamed object line at row 7, which gives the made-up name TButton7
    // and the remark suffix " orgobj: TButton" holding the old class.
    Lines unnamed(7, "  Tag = 1");
    unnamed.push_back("  object TButton");
    unnamed.push_back("  end");
    g = Convert(unnamed, repl);
    EXPECT_EQ(g[7][ccName], "  object TButton7: TSpeedButton");
    EXPECT_EQ(g[7][ccRemark], " s 0 orgobj: TButton");
    // The row as the grid counts it, with the rows inserted above.
    g = Convert({"  object E: TEdit", "  end", "  object TButton", "  end"},
                Rules({}, {"VCL|FMX|TEdit||Hint||2|||''", "VCL|FMX|TButton|||TSpeedButton|3|||"}));
    EXPECT_EQ(g[3][ccName], "  object TButton3: TSpeedButton");
    // Only the class is replaced, not a name that holds it.
    g = Convert({"  object TButtonOk: TButton", "  end"}, repl);
    EXPECT_EQ(g[0][ccName], "  object TButtonOk: TSpeedButton");
    // A position suffix such as "[0]" stays behind the new class.
    g = Convert({"  object B: TButton [0]", "  end"}, repl);
    EXPECT_EQ(g[0][ccName], "  object B: TSpeedButton [0]");
    // A comma list names no class for an object rule.
    EXPECT_EQ(Convert({"  object B: TButton", "  end"}, Rules({}, {"VCL|FMX|TButton,TEdit|||TX|3|||"}))[0][ccName],
              "  object B: TButton");
}

TEST(ConvertEngine, ObjectRulesAfterAnInsert) {
    // Replace and ignore act on the object line, also after an insert rule.
    const RuleSet rules = Rules({}, {"VCL|FMX|TBitBtn||StyleLookup||2|||'x'", "VCL|FMX|TBitBtn|||TButton|3|||"});
    // The class is replaced although the insert rule has already added a row under the object
    // line.
    ConvGrid g = Convert({"  object B: TBitBtn", "    Left = 1", "  end"}, rules);
    EXPECT_EQ(Output(g), (Lines{"  object B: TButton", "    StyleLookup = 'x'", "    Left = 1", "  end"}));
    const RuleSet gone = Rules({}, {"VCL|FMX|TBitBtn||StyleLookup||2|||'x'", "VCL|FMX|TBitBtn||||4|||"});
    // Ignoring the object drops its inserted row too, leaving only the form frame.
    g = Convert({"object F: TForm1", "  object B: TBitBtn", "    Left = 1", "  end", "end"}, gone);
    EXPECT_EQ(Output(g), (Lines{"object F: TForm1", "end"}));
}

TEST(ConvertEngine, Inline) {
    const Lines lines = {"object F: TForm1", "  inline Frame1: TFrame1", "    Left = 8", "    Width = 5", "  end",
                         "  object B: TButton", "  end", "end"};
    // The inline line is treated as an object: FMX to VCL turns it into "object Frame1: TFrame2"
    // with remark " i inline" and keeps every row.
    const RuleSet rules = Rules({}, {"FMX|VCL|TFrame1|||TFrame2|3|||", "VCL|FMX||Tag|Tag||0|||"});
    ConvGrid g = Convert(lines, rules, "FMX", "VCL");
    EXPECT_EQ(g[1][ccName], "  object Frame1: TFrame2");
    EXPECT_EQ(g[1][ccRemark], " i inline");
    EXPECT_EQ(Taken(g), "11111111");
    // VCL to FMX drops the inline block, rows 1 to 4, and keeps the button and the form.
    g = Convert(lines, rules, "VCL", "FMX");
    EXPECT_EQ(Taken(g), "1----111");
}

// A rule with a minimum IDE is held back unless the selected box entry is that IDE or a later one.
// Hint then stays unrenamed, and its row with the continuation line is dropped with "i
// Deactivate".
TEST(ConvertEngine, MinimumIde) {
    const RuleSet rules = Rules({}, {"VCL|FMX||Hint|NewHint||0||Delphi XE8|", "VCL|FMX||Tag|NewTag||0||Lazarus 1.6|"});
    const Lines lines = {"  object B: TButton", "    Hint = (", "      'a')", "    Tag = 1", "  end"};
    struct Case {
        std::string selected;
        std::string taken;
        std::string hintName;
    };
    const std::vector<Case> cases = {
        {"Delphi XE7", "1--11", ""},
        {"Delphi XE8", "11111", "NewHint"},
        {"Delphi 10 Berlin", "11111", "NewHint"},
        {"Alle", "1--11", ""},
        {"none such", "1--11", ""},  // no entry selected: every listed minimum drops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        const ConvGrid g = Convert(lines, rules, "VCL", "FMX", MakeMinIdeBox("FMX", c.selected));
        EXPECT_EQ(Taken(g), c.taken);
        EXPECT_EQ(g[1][ccNewName], c.hintName);
        EXPECT_EQ(g[1][ccRemark], c.hintName.empty() ? "i Deactivate" : "");
        // A name not in the list never drops.
        EXPECT_EQ(g[3][ccNewName], "NewTag");
    }
}

TEST(ConvertEngine, Exclusions) {
    // The exclusion field lists classes the rule must skip: Caption on TPanel or TForm, and Left
    // on TPanel.
    const RuleSet rules = Rules({}, {"VCL|FMX||Caption|Text||0|TPanel,TForm||", "VCL|FMX||Left|Position.X||0|TPanel||"});
    const Lines lines = {"  object P: TPanel", "    Left = 1", "    Width = 2", "    Caption = 'p'", "  end",
                         "  object B: TButton", "    Caption = 'b'", "  end"};
    // To FMX, the panel's excluded Caption row 3 is dropped while its Left row stays unrenamed;
    // the button's Caption becomes Text.
    ConvGrid g = Convert(lines, rules);
    // To FMX an excluded class loses the property; Left and Top are only held back.
    EXPECT_EQ(Taken(g), "111-1111");
    EXPECT_EQ(g[1][ccNewName], "");
    EXPECT_EQ(g[6][ccNewName], "Text");
    // Between other frameworks the rule is only held back.
    const RuleSet lcl = Rules({}, {"VCL|LCL||Caption|Text||0|TPanel||"});
    g = Convert(lines, lcl, "VCL", "LCL");
    EXPECT_EQ(Taken(g), "11111111");
    EXPECT_EQ(g[3][ccNewName], "");
    EXPECT_EQ(g[6][ccNewName], "Text");
}

// User rules are tried before standard ones. Tag takes the user rule, not StdTag, and reads " u
// 0"; Caption has only standard rule 1; Hint takes user rule 1.
TEST(ConvertEngine, UserRulesFirst) {
    const RuleSet rules = Rules({"VCL|FMX||Tag|UserTag||0|||", "VCL|FMX||Hint|UserHint||0|||"},
                                {"VCL|FMX||Tag|StdTag||0|||", "VCL|FMX||Caption|Text||0|||", "VCL|FMX||Hint|H||0|||"});
    const ConvGrid g = Convert({"  object B: TButton", "    Tag = 1", "    Caption = 'x'", "    Hint = 'h'", "  end"}, rules);
    EXPECT_EQ(g[1][ccNewName], "UserTag");
    EXPECT_EQ(g[1][ccRemark], " u 0");
    EXPECT_EQ(g[2][ccNewName], "Text");
    EXPECT_EQ(g[2][ccRemark], " s 1");
    EXPECT_EQ(g[3][ccRemark], " u 1");
}

TEST(ConvertEngine, RoundingOfFmxValues) {
    struct Case {
        std::string value, newValue;
    };
    // A value is rounded when it holds ".000" after its integer digits: 16.0005 becomes 16 and
    // -0.000 becomes 0. 16.5000 and 2.5000 stay as they are, as do comma decimals, quoted text and
    // exponents.
    const std::vector<Case> cases = {
        {" 16.000000000000000000", "16"},
        {" 16.5000", ""},  // holds no ".000": untouched
        {" 2.5000", ""},
        {" 16.0005", "16"},
        {" 2.000500", "2"},
        {" -3.000000000000000000", "-3"},
        {" -0.000", "0"},
        {" 16,000000000000000000", ""},  // no number with "." as separator
        {" 'v1.000'", ""},
        {" 1.000e3", ""},
    };
    const RuleSet rules = Rules({}, {"FMX|VCL||Other|Other2||0|||"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ConvGrid g = Convert({"  object L: TLabel", "    Position.X =" + c.value, "  end"}, rules, "FMX", "VCL");
        EXPECT_EQ(g[1][ccNewValue], c.newValue);
    }
    std::string n;
    // Halves round to even: 0.5 to 0, 1.5 to 2 and 2.5 to 2. A leading blank is accepted, and a
    // value too large to hold fails.
    ASSERT_TRUE(RoundFmxValue(" 0.5000", n));
    EXPECT_EQ(n, "0");
    ASSERT_TRUE(RoundFmxValue("1.5000", n));
    EXPECT_EQ(n, "2");
    ASSERT_TRUE(RoundFmxValue("2.5000", n));
    EXPECT_EQ(n, "2");
    EXPECT_FALSE(RoundFmxValue("99999999999999999999.000", n));
    // Only with a rule of the direction, and only from FMX.
    EXPECT_EQ(Convert({"  Left = 16.000"}, RuleSet{}, "FMX", "VCL")[0][ccNewValue], "");
    EXPECT_EQ(Convert({"  Left = 16.000"}, Rules({}, {"VCL|FMX||X|Y||0|||"}), "VCL", "FMX")[0][ccNewValue], "");
    // The output, and a value rule working on the rounded value.
    const RuleSet named = Rules({}, {"FMX|VCL||Position.X|Left||0|||", "FMX|VCL||Size.Width|Width||0|||repl:16,17"});
    const ConvGrid g = Convert({"  object L: TLabel", "    Position.X = 16.000000000000000000",
                                "    Size.Width = 16.000000000000000000", "  end"}, named, "FMX", "VCL");
    EXPECT_EQ(Output(g)[1], "    Left = 16");
    EXPECT_EQ(Output(g)[2], "    Width = 17");
}

// FMX to VCL drops images inside a button's own block, rows 3 to 5 and 9 to 10, while I3 at form
// level stays.
TEST(ConvertEngine, ButtonImagesInsideTheirOwnBlock) {
    const Lines lines = {
        "object F: TForm1",             // 0
        "  object B1: TButton",         // 1
        "    Text = 'a'",               // 2
        "    object I1: TImage",        // 3
        "      Size.Width = 5",         // 4
        "    end",                      // 5
        "  end",                        // 6
        "  object B2: TSpeedButton",    // 7
        "    Text = 'b'",               // 8
        "    object I2: TImage",        // 9
        "    end",                      // 10
        "  end",                        // 11
        "  object I3: TImage",          // 12
        "  end",                        // 13
        "end",                          // 14
    };
    const ConvGrid g = Convert(lines, Rules({}, {"FMX|VCL||Text|Caption||0|||"}), "FMX", "VCL");
    EXPECT_EQ(Taken(g), "111---111--1111");
    // The Text rows of both buttons carry "i Deactivate" instead of the rename's remark.
    EXPECT_EQ(g[2][ccRemark], "i Deactivate");
    EXPECT_EQ(g[8][ccRemark], "i Deactivate");
}

TEST(ConvertEngine, Helpers) {
    const ConvGrid g = FillConversionGrid({"  object B: TButton", "    Left = 8", "    Lines.Strings = (",
                                           "      'Width = 1')", "    object C: TEdit", "      Width = 3",
                                           "    end", "  end", "  Width = 9"});
    // Names are taken from the object's own rows up to its end. Each property name is kept up to
    // the "=" with its trailing blank, and continuation lines are skipped. A nested object appears
    // only by its first and last line, and "  Width = 9" after the end lies outside.
    const auto names = CollectPropertyNames(g, 0);
    EXPECT_EQ(names, (Lines{"  object B: TButton", "    Left ", "    Lines.Strings ", "    object C: TEdit", "    end"}));
    // HasProperty matches "left" to "    Left " without regard to case or blanks; Width appears
    // only in a nested object and inside a quoted continuation line.
    EXPECT_TRUE(HasProperty(names, "left"));
    EXPECT_FALSE(HasProperty(names, "Width"));
    // A row past the grid gives no names.
    EXPECT_TRUE(CollectPropertyNames(g, 99).empty());

    struct Case {
        std::string line, cls;
    };
    // The class is the word after the colon, or after the keyword when no name is given, without a
    // position suffix. "inherited" lines count, and a line with no class gives "".
    for (const Case& c : std::vector<Case>{{"  object B: TButton", "TButton"},
                                           {"object TButton", "TButton"},
                                           {"  object B:TButton", "TButton"},
                                           {"  object B: TButton [2]", "TButton"},
                                           {"  inherited B: TButton", "TButton"},
                                           {"  object B: ", ""},
                                           {"object", ""}})
        EXPECT_EQ(ObjectLineClass(c.line), c.cls) << c.line;
    EXPECT_TRUE(ClassInList("TEdit", "TEditButton,TEdit"));
    // An empty class never matches, even against a list that holds entries.
    EXPECT_FALSE(ClassInList("", "TEdit"));
}

TEST(ConvertEngine, ValueForms) {
    struct Case {
        std::string rule, value, newValue;
        bool dropped = false;
    };
    // $000080FF is read as $00BBGGRR with BB 00, GG 80 and RR FF, so it becomes the opaque
    // xFFFF8000. Decimal 15793151 is $F0FBFF and becomes xFFFFFBF0. 9.5 rounds to 10 before the
    // sign is added. {else} matches any value no earlier pair matched, and {drop} removes the row.
    const std::vector<Case> cases = {
        // VCL colour numbers ($00BBGGRR or decimal) to FMX (xAARRGGBB) and back
        {"repl:{bgr},{argb}", " $000080FF", " xFFFF8000"},
        {"repl:{bgr},{argb}", " 15793151", " xFFFFFBF0"},
        {"repl:{bgr},{argb}", " $80000005", " $80000005"},  // a system colour number is no RGB
        {"repl:{bgr},{argb};clRed,claRed", " clRed", " claRed"},
        {"repl:{argb},{bgr}", " xFF3060C0", " $00C06030"},
        {"repl:{argb},{bgr}", " x00FF0000", " clNone"},  // fully transparent
        {"repl:{argb},{bgr}", " claRed", " claRed"},
        // font sizes: VCL -13 is FMX 13, and back
        {"repl:{-n},{n}", " -13", " 13"},
        {"repl:{-n},{n}", " 16", " 16"},
        {"repl:{n},{-n}", " 13", " -13"},
        {"repl:{n},{-n}", " 9.5", " -10"},
        {"repl:{n},{-n}", " 0", " 0"},
        {"repl:{n},{-n}", " -3", " -3"},
        {"repl:{n},{-n}", " abc", " abc"},
        // drops, and a value no earlier pair matched
        {"repl:clBtnFace,{drop}", " clBtnFace", " clBtnFace", true},
        {"repl:clBtnFace,{drop}", " clBtnFaceX", " clBtnFaceX"},
        {"repl:cla*,{drop}", " claWhitesmoke", " claWhitesmoke", true},
        {"repl:True,Stretch;{else},{drop}", " True", " Stretch"},
        {"repl:True,Stretch;{else},{drop}", " Fit", " Fit", true},
        {"repl:{else},True", " '*'", " True"},
        // a value form in the middle of a list keeps the order of the pairs
        {"repl:a,1;{n},{-n};-1,b", " a", " b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule + " on" + c.value);
        const RuleSet rules = Rules({}, {"VCL|FMX||Color|Fill.Color||0|||" + c.rule});
        const ConvGrid g = Convert({"object F: TForm1", "  Color =" + c.value, "end"}, rules);
        EXPECT_EQ(g[1][ccNewValue], c.newValue);
        // Only a matching {drop} clears the take flag; the value column then still holds the old
        // value.
        EXPECT_EQ(g[1].Taken(), !c.dropped);
    }
    // An FMX value rounded first: the value form works on the whole number.
    const RuleSet fmx = Rules({}, {"FMX|VCL||TextSettings.Font.Size|Font.Height||0|||repl:{n},{-n}"});
    const ConvGrid g = Convert({"object F: TForm1", "  TextSettings.Font.Size = 13.000000000000000000", "end"}, fmx,
                               "FMX", "VCL");
    EXPECT_EQ(Output(g)[1], "  Font.Height = -13");
}

TEST(ConvertEngine, LongValueRulesKeepTheirOrder) {
    // 40,000 pairs, each taking the value one step further: applied once, in list order.
    const auto name = [](int k) {
        // name(k) writes k in base 26 with letters, lowest digit first, after a "v": name(0) is
        // "va", name(1) is "vb" and name(26) is "vab". Every name is therefore distinct, and "w"
        // matches none.
        std::string s = "v";
        do {
            s += static_cast<char>('a' + k % 26);
            k /= 26;
        } while (k > 0);
        return s;
    };
    std::string rule = "repl:";
    for (int k = 0; k < 40000; ++k) rule += (k ? ";" : "") + name(k) + "," + name(k + 1);
    const RuleSet rules = Rules({}, {"VCL|FMX||Tag|Tag||0|||" + rule});
    // Pairs are applied one after another to the running value, so name(0) passes through all
    // 40,000 steps to name(40000), and name(39999) is changed only by the last pair.
    const ConvGrid g =
        Convert({"object F: TForm1", "  Tag = " + name(0), "  Tag = " + name(39999), "  Tag = w", "end"}, rules);
    EXPECT_EQ(g[1][ccNewValue], " " + name(40000));
    EXPECT_EQ(g[2][ccNewValue], " " + name(40000));
    EXPECT_EQ(g[3][ccNewValue], " w");
}

TEST(ConvertEngine, PrefixRulesAndObjectConditions) {
    // In the condition field of object rules, "!Style" holds when the object has no Style, and
    // "Style = csSimple" when it has that value. "Touch.*" and "Font.*" drop every property with
    // that prefix, yet Font.Name, matched first, becomes Family.
    const RuleSet rules = Rules({}, {
        "VCL|FMX|TComboBox|!Style||TComboEdit|3|||",
        "VCL|FMX|TComboBox|Style = csSimple||TComboEdit|3|||",
        "VCL|FMX|TLabel|!AutoSize|AutoSize||2|||True",
        "VCL|FMX|TComboBox|Text|||1|TComboEdit||",  // the excluded new class keeps its text
        "VCL|FMX|TComboEdit|Items.Strings|Items.Strings||0|||",
        "VCL|FMX||Touch.*|||1|||",
        "VCL|FMX||Font.Name|Family||0|||",
        "VCL|FMX||Font.*|||1|||",
    });
    const Lines lines = {
        "  object A: TComboBox", "    Text = 'a'", "    Touch.InteractiveGestures = [igPan]", "  end",
        "  object B: TComboBox", "    Style = csDropDownList", "    Text = 'b'", "  end",
        "  object C: TComboBox", "    Style = csSimple", "    Text = 'c'", "    Items.Strings = (", "      'x')", "  end",
        "  object L: TLabel", "    Font.Name = 'Arial'", "    Font.Charset = ANSI_CHARSET", "  end",
        "  object M: TLabel", "    AutoSize = False", "  end",
    };
    // A and C become TComboEdit and keep their Text through the exclusion. B keeps its class and
    // loses Text. L gets AutoSize = True inserted because it has none, while M already has
    // AutoSize.
    EXPECT_EQ(Output(Convert(lines, rules)),
              (Lines{"  object A: TComboEdit", "    Text = 'a'", "  end", "  object B: TComboBox",
                     "    Style = csDropDownList", "  end", "  object C: TComboEdit", "    Style = csSimple",
                     "    Text = 'c'", "    Items.Strings = (", "      'x')", "  end", "  object L: TLabel",
                     "    AutoSize = True", "    Family = 'Arial'", "  end", "  object M: TLabel",
                     "    AutoSize = False", "  end"}));
    // Conditions on their own.
    const ConvGrid g = FillConversionGrid({"object F: TForm", "  Style = csSimple", "  object X: TEdit",
                                           "    Width = 3", "  end", "end"});
    // An empty condition always holds, a bare name only asks that the property exists, and "!"
    // negates the whole condition.
    EXPECT_TRUE(ObjectConditionHolds(g, 0, ""));
    EXPECT_TRUE(ObjectConditionHolds(g, 0, "Style = csSimple"));
    EXPECT_TRUE(ObjectConditionHolds(g, 0, "Style"));
    EXPECT_FALSE(ObjectConditionHolds(g, 0, "Style = csDropDown"));
    EXPECT_TRUE(ObjectConditionHolds(g, 0, "!Style = csDropDown"));
    EXPECT_FALSE(ObjectConditionHolds(g, 0, "Width"));  // a child's property is not the form's
    EXPECT_TRUE(ObjectConditionHolds(g, 2, "Width"));
}

// Class-bound rules pick their object. The TForm rules reach the form line F: TForm1, whose Left
// stays Left through its own rule. The TrackBar's Position becomes Value, and the ToolButton's
// Left becomes Position.X although it has no Width. Left in TMainMenu, which has no Width, stays
// as it is.
TEST(ConvertEngine, FormRulesAndNamedClassPositions) {
    const RuleSet rules = Rules({}, {
        "VCL|FMX|TForm|Position|Position||0|||repl:poScreenCenter,ScreenCenter",
        "VCL|FMX|TTrackBar|Position|Value||0|||",
        "VCL|FMX|TForm|Left|Left||0|||",
        "VCL|FMX|TToolButton|Left|Position.X||0|||",
        "VCL|FMX||Left|Position.X||0|||",
    });
    const Lines lines = {"object F: TForm1",          "  Left = 10",         "  Width = 300",
                         "  Position = poScreenCenter", "  object T: TTrackBar", "    Position = 4",
                         "    Width = 9",             "  end",               "  object B: TToolButton",
                         "    Left = 23",             "  end",               "  object M: TMainMenu",
                         "    Left = 8",              "  end",               "end"};
    EXPECT_EQ(Output(Convert(lines, rules)),
              (Lines{"object F: TForm1", "  Left = 10", "  Width = 300", "  Position = ScreenCenter",
                     "  object T: TTrackBar", "    Value = 4", "    Width = 9", "  end", "  object B: TToolButton",
                     "    Position.X = 23", "  end", "  object M: TMainMenu", "    Left = 8", "  end", "end"}));
    // A child of an inherited form with its position after the class, as Lazarus and Delphi
    // write it.
    const RuleSet obj = Rules({}, {"LCL|FMX|TCheckBox|||TSwitch|3|||", "LCL|FMX|TCheckBox|Checked|IsChecked||0|||"});
    // The suffix may follow the class directly, as in "TCheckBox[0]", and is kept after the new
    // class.
    EXPECT_EQ(Output(Convert({"  object A: TCheckBox[0]", "    Checked = True", "  end", "  object B: TCheckBox [1]",
                              "  end"},
                             obj, "LCL", "FMX")),
              (Lines{"  object A: TSwitch[0]", "    IsChecked = True", "  end", "  object B: TSwitch [1]", "  end"}));
    // A form rule does not reach a child of the selection.
    EXPECT_EQ(Output(Convert({"  object T: TTrackBar", "    Position = poScreenCenter", "  end"},
                             Rules({}, {"VCL|FMX|TForm|Position|Position||0|||repl:poScreenCenter,ScreenCenter"})))[1],
              "    Position = poScreenCenter");
}
