// The standard rule file as shipped: well-formed, and a small form converted with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "forms/ConvertEngine.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"
#include "forms/FormTree.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

// The path climbs from the fixtures directory to the shipped resources directory.
const std::string kStdFile = std::string(QAVI_FIXTURES_DIR) + "/../../resources/StdConvert.conv";

RuleSet StdRules() {
    ConvertRuleList list;
    // An empty user path loads only the standard file. EXPECT is used here because ASSERT cannot
    // appear in a function that returns a value.
    EXPECT_EQ(LoadConvertLists(list, "", kStdFile), "");
    return list.Parsed();
}

Lines Convert(const Lines& lines, const std::string& src, const std::string& dst) {
    ConvGrid g = FillConversionGrid(lines);
    // The rules are applied with the target's default minimum-IDE choice. StdRules reloads the
    // file on each call.
    ConvertFormLines(MakeMinIdeBox(dst, DefaultMinIde(dst)), g, src, dst, StdRules());
    Lines out;
    BuildConvertedText(g, out);
    return out;
}

// The match is exact, including indentation, so each expected line also fixes its nesting depth.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Classes of the objects below the root.
std::set<std::string> ChildClasses(const Lines& lines) {
    const FormTree tree = ParseFormLinesToTree(lines);
    std::set<std::string> out;
    // Node 0 is the root form and is skipped. The text after the ':' is the class name.
    for (int n = 1; n < tree.Count(); ++n) out.insert(Trim(GetToken(':', tree[n].LineText, 2)));
    return out;
}

// The fixture nests a button in a panel and gives the memo a multi-line string block whose first
// item contains " = ", which must survive conversion as text.
const Lines kVclForm = {
    "object Form1: TForm1",
    "  Left = 192",
    "  Top = 125",
    "  Caption = 'Adressen'",
    "  ClientHeight = 300",
    "  ClientWidth = 400",
    "  Color = clWhite",
    "  Font.Charset = DEFAULT_CHARSET",
    "  Font.Color = clWindowText",
    "  Font.Height = -11",
    "  Font.Name = 'Tahoma'",
    "  Font.Style = []",
    "  OldCreateOrder = False",
    "  PixelsPerInch = 96",
    "  TextHeight = 13",
    "  object Panel1: TPanel",
    "    Left = 8",
    "    Top = 8",
    "    Width = 385",
    "    Height = 41",
    "    Caption = 'Panel1'",
    "    Color = clBtnFace",
    "    ParentBackground = False",
    "    TabOrder = 0",
    "    object Button1: TButton",
    "      Left = 8",
    "      Top = 8",
    "      Width = 75",
    "      Height = 25",
    "      Caption = 'OK'",
    "      Font.Charset = DEFAULT_CHARSET",
    "      Font.Color = clRed",
    "      Font.Height = -13",
    "      Font.Name = 'Arial'",
    "      Font.Style = [fsBold]",
    "      ParentFont = False",
    "      TabOrder = 0",
    "    end",
    "  end",
    "  object Label1: TLabel",
    "    Left = 8",
    "    Top = 60",
    "    Width = 31",
    "    Height = 13",
    "    Caption = 'Name:'",
    "  end",
    "  object Edit1: TEdit",
    "    Left = 60",
    "    Top = 56",
    "    Width = 121",
    "    Height = 21",
    "    TabOrder = 1",
    "    Text = 'Edit1'",
    "    TextHint = 'Name'",
    "  end",
    "  object Memo1: TMemo",
    "    Left = 8",
    "    Top = 90",
    "    Width = 385",
    "    Height = 200",
    "    Lines.Strings = (",
    "      'Zeile = 1'",
    "      'Zeile 2')",
    "    ScrollBars = ssVertical",
    "    TabOrder = 2",
    "    WordWrap = False",
    "  end",
    "end",
};

}  // namespace

TEST(StdConvert, FileIsWellFormed) {
    const RuleSet rules = StdRules();
    // More than 50 rules guards against an empty or cut-off load passing the loop below with
    // nothing to check.
    ASSERT_GT(rules.Rules.size(), 50u);
    const std::set<std::string> fw = {"VCL", "FMX", "LCL"};
    std::set<std::string> seen;
    for (size_t i = 0; i < rules.Rules.size(); ++i) {
        const ConvRule& r = rules.Rules[i];
        SCOPED_TRACE("rule " + std::to_string(i) + ": " + FormatRuleLine(r));
        // Both frameworks must be among the three known ones and must differ.
        EXPECT_TRUE(fw.count(r.SourceFW) && fw.count(r.TargetFW) && r.SourceFW != r.TargetFW);
        const int a = r.ActionCode();
        // ASSERT ends the whole test at the first unknown action, since the checks below depend on
        // the action's range.
        ASSERT_TRUE(a >= caReplaceProp && a <= caIgnoreObj);
        // Property actions come before object actions in the enum. Only caReplaceProp carries a
        // target property name, and the other property actions must leave it empty.
        if (a <= caIgnoreProp) {
            EXPECT_FALSE(r.SourceData.empty());
            EXPECT_EQ(a == caReplaceProp, !r.TargetData.empty());
            if (!r.Value.empty()) { EXPECT_TRUE(StartsWith(r.Value, kValueRulePrefix)); }
        } else {
            // An object rule's condition: empty, "Name" or "Name = Value", "!" before it negates.
            if (!r.SourceData.empty()) {
                // A leading '!' is removed before the condition is checked. The part before '=' is
                // then the property name, which must be one word.
                const std::string c = StartsWith(r.SourceData, "!") ? r.SourceData.substr(1) : r.SourceData;
                const std::string name = Trim(GetToken('=', c, 1));
                EXPECT_FALSE(name.empty());
                EXPECT_EQ(name.find(' '), std::string::npos);
            }
            EXPECT_FALSE(r.SourceComp.empty());
            // An object rule must name exactly one class, so no comma is allowed.
            EXPECT_EQ(r.SourceComp.find(','), std::string::npos);  // object rules name one class
        }
        if (a == caReplaceObj) { EXPECT_FALSE(r.TargetComp.empty()); }
        if (a == caInsertProp) { EXPECT_FALSE(r.TargetData.empty()); }
        // No rule hides behind an earlier one of the same kind.
        const std::string key = r.SourceFW + r.TargetFW + r.SourceComp + "/" + r.SourceData + "/" +
                                (a <= caIgnoreProp ? "p" : r.Action) + r.TargetData;
        // insert returns false for a repeated key, which flags a rule that an earlier one already
        // covers.
        EXPECT_TRUE(seen.insert(key).second);
    }
    // Written as the rule editor writes: each line as FormatRuleLine gives it.
    std::string text, enc;
    // The encoding name written to enc is not checked here.
    LoadFileAsUtf8(text, kStdFile, enc);
    Lines lines = SplitRuleText(text);
    // Each line must survive a parse and format round trip unchanged. Each line therefore has
    // exactly ten fields and no stray separators or breaks.
    for (const std::string& l : lines) EXPECT_EQ(FormatRuleLine(ParseRuleLine(l)), l);
    // SplitRuleText drops a final empty line, so the trailing line break is checked on the raw
    // text.
    EXPECT_TRUE(EndsWith(text, "\n"));
}

TEST(StdConvert, VclFormToFmx) {
    const Lines out = Convert(kVclForm, "VCL", "FMX");
    const FormTree tree = ParseFormLinesToTree(out);
    // The tree holds the root plus five objects, so no object was dropped or added.
    ASSERT_EQ(tree.Count(), 6);
    EXPECT_EQ(ChildClasses(out), (std::set<std::string>{"TPanel", "TButton", "TLabel", "TEdit", "TMemo"}));
    for (const char* line : {
             // the form keeps its own names; its colour becomes the fill
             "  Left = 192", "  Caption = 'Adressen'", "  ClientWidth = 400", "  Fill.Color = claWhite",
             // controls
             "    Position.X = 8", "    Size.Width = 385", "      Text = 'OK'", "      Position.Y = 8",
             "      TextSettings.Font.Family = 'Arial'", "      TextSettings.Font.Size = 13",
             "      TextSettings.Font.Style = [fsBold]", "      TextSettings.FontColor = claRed",
             "      StyledSettings = []", "    AutoSize = True", "    Text = 'Name:'", "    Text = 'Edit1'",
             "    TextPrompt = 'Name'", "    Lines.Strings = (", "      'Zeile = 1'", "      'Zeile 2')",
             "    TextSettings.WordWrap = False", "    TabOrder = 2"})
        EXPECT_TRUE(Has(out, line)) << line;
    // Dropped: the form's font and VCL-only properties, the panel's caption and colour, and the
    // VCL names of positions and sizes of controls.
    for (const std::string& l : out) {
        // The text is trimmed so the prefix checks hold at any depth. "TextSettings.Font..." and
        // "Fill.Color" do not start with the listed prefixes and so pass.
        const std::string t = Trim(l);
        for (const char* gone : {"Font.", "OldCreateOrder", "PixelsPerInch", "TextHeight", "ParentBackground",
                                 "ScrollBars", "ParentFont", "Color =", "Caption = 'Panel1'", "Width =", "Height ="})
            EXPECT_FALSE(StartsWith(t, gone)) << l;
        // More than two blanks means a control below the root. Only there must Left and Top be
        // gone, because the form keeps "  Left = 192".
        if (CountLeadingBlanks(l) > 2) { EXPECT_FALSE(StartsWith(t, "Left =") || StartsWith(t, "Top =")) << l; }
    }
}

TEST(StdConvert, FmxFormToVcl) {
    const Lines fmx = {
        "object Form1: TForm1",
        "  Left = 0",
        "  Top = 0",
        "  Caption = 'Form1'",
        "  ClientHeight = 480",
        "  ClientWidth = 640",
        "  Position = ScreenCenter",
        "  FormFactor.Width = 320",
        "  FormFactor.Height = 480",
        "  FormFactor.Devices = [Desktop]",
        "  DesignerMasterStyle = 0",
        "  object TabControl1: TTabControl",
        "    Align = Client",
        "    Size.Width = 640.000000000000000000",
        "    Size.Height = 480.000000000000000000",
        "    Size.PlatformDefault = False",
        "    TabIndex = 0",
        "    TabOrder = 0",
        "    object TabItem1: TTabItem",
        "      CustomIcon = <",
        "        item",
        "        end>",
        "      IsSelected = True",
        "      Size.Width = 69.000000000000000000",
        "      Size.Height = 26.000000000000000000",
        "      Size.PlatformDefault = False",
        "      StyleLookup = ''",
        "      TabOrder = 0",
        "      Text = 'Seite 1'",
        "      ExplicitSize.cx = 69.000000000000000000",
        "      ExplicitSize.cy = 26.000000000000000000",
        "      object CheckBox1: TCheckBox",
        "        IsChecked = True",
        "        Position.X = 16.000000000000000000",
        "        Position.Y = 24.000000000000000000",
        "        TabOrder = 0",
        "        Text = 'Aktiv'",
        "        TextSettings.FontColor = claBlue",
        "        StyledSettings = [Family, Size, Style]",
        "      end",
        "    end",
        "  end",
        "end",
    };
    // The TTabControl and TTabItem become TPageControl and TTabSheet, and CheckBox1 keeps its
    // class.
    const Lines out = Convert(fmx, "FMX", "VCL");
    EXPECT_EQ(ChildClasses(out), (std::set<std::string>{"TPageControl", "TTabSheet", "TCheckBox"}));
    for (const char* line : {"  Position = poScreenCenter", "    Align = alClient", "    Width = 640", "    Height = 480",
                             "      Caption = 'Seite 1'", "        Checked = True", "        Left = 16",
                             "        Top = 24", "        Caption = 'Aktiv'", "        Font.Color = clBlue"})
        EXPECT_TRUE(Has(out, line)) << line;
    // ".000" catches any FMX floating-point value that was not reduced to an integer, such as
    // 640.000000000000000000 becoming 640.
    for (const char* gone : {"FormFactor", "DesignerMasterStyle", "PlatformDefault", "IsSelected", "StyleLookup",
                             "ExplicitSize", "StyledSettings", ".000"})
        for (const std::string& l : out) EXPECT_EQ(l.find(gone), std::string::npos) << l;
}

TEST(StdConvert, VclFormToLcl) {
    const Lines vcl = {
        "object Form1: TForm1",   "  Left = 0",          "  OldCreateOrder = False", "  TextHeight = 13",
        "  object Panel1: TPanel", "    Left = 8",        "    Width = 100",          "    ExplicitWidth = 90",
        "    DesignSize = (",      "      100",           "      41)",                "    AlignWithMargins = True",
        "    Margins.Left = 5",    "    Anchors = [akLeft, akTop, akRight]", "  end", "end",
    };
    // The whole output is compared. The DesignSize block goes together with its continuation lines
    // "100" and "41)", and AlignWithMargins, Margins.Left, ExplicitWidth, OldCreateOrder and
    // TextHeight are dropped as well.
    const Lines out = Convert(vcl, "VCL", "LCL");
    EXPECT_EQ(out, (Lines{"object Form1: TForm1", "  Left = 0", "  object Panel1: TPanel", "    Left = 8",
                          "    Width = 100", "    Anchors = [akLeft, akTop, akRight]", "  end", "end"}));
}
