// The rewriting passes of the form loader, text in and text out.
#include <gtest/gtest.h>

#include <functional>

#include "viewer/LfmPasses.h"
#include "viewer/uLoadLFM.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

// Runs one pass on the lines wrapped by MakeLfmLines and returns their texts, so a pass is tested
// as plain text in and plain text out.
Lines Apply(const std::function<void(LfmLines&)>& pass, const Lines& in) {
    LfmLines l = MakeLfmLines(in);
    pass(l);
    return LfmTexts(l);
}

// The class predicate handed to the passes. It registers the known classes first, so it works
// whichever test runs first.
bool Known(std::string_view c) {
    RegisterKnownClasses();
    return IsKnownClass(c);
}

// rule is printed when a row fails.
struct PassCase {
    const char* rule;
    std::function<void(LfmLines&)> pass;
    Lines in, out;
};

void RunTable(const std::vector<PassCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(Apply(c.pass, c.in), c.out) << c.rule;
}

}  // namespace

// Traced from the rows: DropRootVisibleTrue removes only the first root-level Visible = True.
// DropMdiFormStyle removes one FormStyle line, the first, so fsMDIForm survives after fsMDIChild.
// FixActionManagerStyle touches only the first StyleName inside the TActionManager object, never
// the root's. Enabled = False goes at any depth, while Enabled = True stays.
TEST(LfmPasses, SimplePassesOneRowPerRule) {
    const Lines root = {"object F: TF", "  Visible = True", "  Caption = 'x'", "  Visible = True",
                        "  object B: TButton", "    Visible = True", "  end", "end"};
    RunTable({
        {"every Enabled = False line goes", DropDisabledLines,
         {"object F: TF", "  Enabled = False", "  object B: TButton", "    Enabled = False",
          "    Enabled = True", "  end", "end"},
         {"object F: TF", "  object B: TButton", "    Enabled = True", "  end", "end"}},
        {"the first Visible = True of the root area goes", DropRootVisibleTrue, root,
         {"object F: TF", "  Caption = 'x'", "  Visible = True", "  object B: TButton",
          "    Visible = True", "  end", "end"}},
        {"Visible = True of a child stays", DropRootVisibleTrue,
         {"object F: TF", "  object B: TButton", "    Visible = True", "  end", "end"},
         {"object F: TF", "  object B: TButton", "    Visible = True", "  end", "end"}},
        {"the action manager's first StyleName becomes Platform Default", FixActionManagerStyle,
         {"object F: TF", "  StyleName = 'a'", "  object AM: TActionManager", "    x = 1",
          "    StyleName = 'XP Style'", "    StyleName = 'b'", "  end", "end"},
         {"object F: TF", "  StyleName = 'a'", "  object AM: TActionManager", "    x = 1",
          "    StyleName = 'Platform Default'", "    StyleName = 'b'", "  end", "end"}},
        {"an MDI child style of the root goes", DropMdiFormStyle,
         {"object F: TF", "  FormStyle = fsMDIChild", "  FormStyle = fsMDIForm", "end"},
         {"object F: TF", "  FormStyle = fsMDIForm", "end"}},
        {"an MDI form style of the root goes", DropMdiFormStyle,
         {"object F: TF", "  FormStyle = fsMDIForm", "end"}, {"object F: TF", "end"}},
        {"events, BeforeExecute and dialog events go; ' On' after ' = ' stays",
         [](LfmLines& l) { DropEventLines(l); },
         {"object F: TF", "  OnCreate = FormCreate", "  Caption = 'Turn On'", "  BeforeExecute = X",
          "  object A: TFileOpen", "    Dialog.OnAccept = Acc", "    OnlyText", "  end", "end"},
         {"object F: TF", "  Caption = 'Turn On'", "  object A: TFileOpen", "    OnlyText", "  end",
          "end"}},
    });
}

TEST(LfmPasses, CollectEventsNamesTheObject) {
    const Lines in = {"object F: TF",       "  OnCreate = FormCreate", "  object Button1: TButton",
                      "    Caption = 'Turn On'", "    OnClick = Button1Click", "  end",
                      "  inherited Edit1: TEdit", "    OnChange = Edit1Change", "  end", "end"};
    // Only property names count as events: "Turn On" inside a caption is not one. Objects declared
    // with inherited are named like the others, and the root's name is empty.
    EXPECT_EQ(CollectEvents(MakeLfmLines(in)),
              Lines({":OnCreate = FormCreate", "Button1:OnClick = Button1Click",
                     "Edit1:OnChange = Edit1Change"}));
}

TEST(LfmPasses, FilterRootPropertiesKeepsTheAllowList) {
    // Pins the list's length, so any edit to the allow list shows up here.
    EXPECT_EQ(std::string(kRootPropertyAllowList).size(), 196u);
    const Lines in = {
        "object F: TF",          "  Left = 1",           "  Visible = True",
        "  FormStyle = fsMDIChild", "  BorderStyle = bsDialog", "  Hint = 'a'#13",
        "    'b'",               "  Caption = 'C'",      "  Font.Height = -11",
        "  HorzScrollBar.Page = 5", "  VertScrollBar.Page = 6", "  Color = clRed",
        "  Icon.Data = {",       "    0000",             "    0101",
        "  }",                   "  LCLVersion = '2.0'", "  object B: TButton",
        "    BorderStyle = bsNone", "  end",              "end"};
    // Traced: Visible, FormStyle, BorderStyle, VertScrollBar.Page and LCLVersion go. The Hint goes
    // together with its continuation line. Icon.Data keeps its whole block, HorzScrollBar.Page
    // stays, and the child's BorderStyle is untouched because only root lines are filtered.
    const Lines out = {"object F: TF",      "  Left = 1",         "  Caption = 'C'",
                       "  Font.Height = -11", "  HorzScrollBar.Page = 5", "  Color = clRed",
                       "  Icon.Data = {",   "    0000",           "    0101",
                       "  }",               "  object B: TButton", "    BorderStyle = bsNone",
                       "  end",             "end"};
    EXPECT_EQ(Apply(FilterRootProperties, in), out);
    // A root without children keeps its closing line.
    EXPECT_EQ(Apply(FilterRootProperties, {"object F: TF", "  Hint = 'x'", "end"}),
              Lines({"object F: TF", "end"}));
}

TEST(LfmPasses, DropClassPropertyPairs) {
    const Lines in = {"object F: TF",          "  Caption = 'F'",     "  object P: TPageControl",
                      "    Caption = 'p'",     "    ClientWidth = 5", "    ClientHeight = 6",
                      "    object T: TTabSheet", "      Caption = 'Blatt'", "    end",
                      "  end",                 "  object R: TRadioButton", "    State = cbChecked",
                      "  end",                 "  object N: TNotebook", "    Font.Name = 'A'",
                      "    ParentFont = False", "    Font.Size = 2", "  end", "end"};
    // Each pair is removed only from objects of its class. The page control loses Caption and its
    // client sizes, but its tab sheet and the root keep their captions. The radio button loses
    // State. The notebook loses its font properties and ParentFont.
    const Lines out = {"object F: TF",        "  Caption = 'F'",      "  object P: TPageControl",
                       "    object T: TTabSheet", "      Caption = 'Blatt'", "    end",
                       "  end",               "  object R: TRadioButton", "  end",
                       "  object N: TNotebook", "  end",              "end"};
    EXPECT_EQ(Apply(
                  [](LfmLines& l) {
                      for (const auto& [c, p] : ClassPropertyPairs()) DropClassProperty(l, c, p);
                  },
                  in),
              out);
    EXPECT_EQ(ClassPropertyPairs().size(), 9u);
}

TEST(LfmPasses, ObjectLinePassOneRowPerRule) {
    // The bool given to ObjectLinePass is true for the design view and false for the run-time
    // view.
    auto design = [](LfmLines& l) {
        ObjectPassOut o;
        ObjectLinePass(l, true, Known, o);
    };
    auto runtime = [](LfmLines& l) {
        ObjectPassOut o;
        ObjectLinePass(l, false, Known, o);
    };
    const Lines hidden = {"object F: TF", "  object B: TButton", "    Visible = False", "  end", "end"};
    // Traced: an unknown object becomes a TPanel that keeps its order index, drops Color and its
    // children, and gets Caption '@TFoo' and a Tag equal to its 0-based line index (3). A nameless
    // one is named Foo plus that index. A reference to it by whole name goes, while Foo12 stays. A
    // kept Visible = False is moved below Left. An inherited object becomes a panel named AAA_
    // plus its name.
    RunTable({
        {"design view drops Visible = False", design, hidden,
         {"object F: TF", "  object B: TButton", "  end", "end"}},
        {"run-time view keeps Visible = False", runtime, hidden, hidden},
        {"DoubleBuffered, ShowCaption, DrawingStyle and OldCreateOrder go", runtime,
         {"object F: TF", "  DoubleBuffered = True", "  OldCreateOrder = False",
          "  object P: TPanel", "    ParentDoubleBuffered = False", "    ShowCaption = False",
          "    DrawingStyle = dsNormal", "  end", "end"},
         {"object F: TF", "  object P: TPanel", "  end", "end"}},
        {"inline becomes object", runtime,
         {"object F: TF", "  inline B: TButton", "  end", "end"},
         {"object F: TF", "  object B: TButton", "  end", "end"}},
        {"an inherited object becomes a top-aligned panel without its body", runtime,
         {"object F: TF", "  inherited Button1: TButton", "    Left = 3", "    object X: TEdit",
          "    end", "  end", "end"},
         {"object F: TF", "  object AAA_Button1: TPanel", "    Height = 30", "    Align = alTop",
          "    Caption = 'Inherited Button1: TButton'", "  end", "end"}},
        {"the action manager's body is not examined", runtime,
         {"object F: TF", "  object AM: TActionManager", "    object C: TFoo", "    end", "  end",
          "end"},
         {"object F: TF", "  object AM: TActionManager", "    object C: TFoo", "    end", "  end",
          "end"}},
        {"an unknown class becomes a placeholder; references to it go", runtime,
         {"object F: TF", "  PopupMenu = Foo1", "  Tag = Foo12", "  object Foo1: TFoo [2]",
          "    Left = 10", "    Color = clRed", "    Top = 20", "    object E: TEdit", "    end",
          "  end", "end"},
         {"object F: TF", "  Tag = Foo12", "  object Foo1: TPanel [2]", "    Left = 10",
          "    Top = 20", "    Caption = '@TFoo'", "    Tag = 3", "  end", "end"}},
        {"a hidden unknown object's placeholder stays hidden", runtime,
         {"object F: TF", "  object Foo1: TFoo", "    Visible = False", "    Left = 10", "  end", "end"},
         {"object F: TF", "  object Foo1: TPanel", "    Left = 10", "    Visible = False",
          "    Caption = '@TFoo'", "    Tag = 1", "  end", "end"}},
        {"the design view shows a hidden unknown object's placeholder", design,
         {"object F: TF", "  object Foo1: TFoo", "    Visible = False", "    Left = 10", "  end", "end"},
         {"object F: TF", "  object Foo1: TPanel", "    Left = 10", "    Caption = '@TFoo'", "    Tag = 1",
          "  end", "end"}},
        {"the class text is replaced after the colon", runtime,
         {"object F: TF", "  object TFooX: TFoo", "  end", "end"},
         {"object F: TF", "  object TFooX: TPanel", "    Caption = '@TFoo'", "    Tag = 1", "  end",
          "end"}},
        {"a nameless unknown object is named by its index", runtime,
         {"object F: TF", "  Left = 1", "  object TFoo", "    Width = 4", "  end", "end"},
         {"object F: TF", "  Left = 1", "  object Foo2: TPanel", "    Width = 4",
          "    Caption = '@TFoo'", "    Tag = 2", "  end", "end"}},
        {"a caption mentioning object is a property", runtime,
         {"object F: TF", "  Caption = 'the object here: x'", "  Hint = 'was inherited here: y'",
          "  Text = 'an inline here'", "end"},
         {"object F: TF", "  Caption = 'the object here: x'", "  Hint = 'was inherited here: y'",
          "  Text = 'an inline here'", "end"}},
    });
}

TEST(LfmPasses, ObjectLinePassReportsUnknownClassesOnce) {
    LfmLines l = MakeLfmLines({"object F: TF", "  object A: TFoo", "  end", "  object B: TFoo",
                               "  end", "  object C: TBar", "  end", "end"});
    ObjectPassOut o;
    ObjectLinePass(l, true, Known, o);
    // Each class is reported once, in order of first use. Unknown has one entry per object, paired
    // with its line index.
    EXPECT_EQ(o.Missing, Lines({"TFoo", "TBar"}));
    ASSERT_EQ(o.Unknown.size(), 3u);
    EXPECT_EQ(o.Unknown[1], std::make_pair(std::string("TFoo"), 3));
    EXPECT_EQ(o.Unknown[2], std::make_pair(std::string("TBar"), 5));
}

TEST(LfmPasses, ReferencesAreWholeIdentifiers) {
    const Lines in = {"object F: TF", "  A = Foo1", "  B = Foo12", "  C = Foo1.Items", "  D = Foo1Panel",
                      "end"};
    // Foo1 and Foo1.Items count as references, while Foo12 and Foo1Panel do not. An empty name
    // removes nothing.
    EXPECT_EQ(Apply([](LfmLines& l) { DropReferencesTo(l, "Foo1"); }, in),
              Lines({"object F: TF", "  B = Foo12", "  D = Foo1Panel", "end"}));
    EXPECT_EQ(Apply([](LfmLines& l) { DropReferencesTo(l, ""); }, in), in);
}

TEST(LfmPasses, FindPropertyLineStopsAtTheNextObject) {
    const LfmLines l = MakeLfmLines(
        {"object F: TF", "  object T: TTimer", "    left = 5", "  end", "  object U: TTimer",
         "    Top = 6", "  end", "end"});
    // The key carries its own surrounding blanks and matches regardless of case. The search starts
    // at the given line index and stops at the next object line, which is why Top is not found
    // from index 2.
    EXPECT_EQ(FindPropertyLine(l, " Left ", 2), "    left = 5");
    EXPECT_EQ(FindPropertyLine(l, " Top ", 2), "");
    EXPECT_EQ(FindPropertyLine(l, " Top ", 5), "    Top = 6");
    // An object line is never taken for a property, even when it holds the key.
    const LfmLines o = MakeLfmLines({"object F: TF", "  object A: TFoo", "  object Left : TFoo", "  end", "end"});
    EXPECT_EQ(FindPropertyLine(o, " Left ", 2), "");
    LfmLines p = o;
    ObjectPassOut out;
    // The blank before the colon still marks "Left" as an object name, so both objects get
    // placeholders, with Tags 1 and 2.
    ObjectLinePass(p, false, Known, out);
    EXPECT_EQ(LfmTexts(p), Lines({"object F: TF", "  object A: TPanel", "    Caption = '@TFoo'", "    Tag = 1",
                                  "  object Left : TPanel", "    Caption = '@TFoo'", "    Tag = 2", "  end", "end"}));
}

TEST(LfmPasses, MarkerPanelsOfTheDesignView) {
    // Thirteen lines; the event goes first, so the marker is written at line count 12.
    const Lines in = {"object F: TF",       "  Left = 1",           "  Top = 2",
                      "  Width = 300",      "  Height = 200",       "  Caption = 'M'",
                      "  object Timer1: TTimer", "    Interval = 500", "    OnTimer = Timer1Timer",
                      "    Left = 553",     "    Top = 65",          "  end",
                      "end"};
    LfmLines l = MakeLfmLines(in);
    ObjectPassOut o;
    // The width callback measures label text. With 40 the label is 52 wide, so the text width plus
    // 12. Its Left is the marker's Left + 17 − width / 2 (553 + 17 − 26 = 544), and the marker's
    // Top of 65 gives a label Top of 99. The OnTimer line is gone, while Interval stays.
    RewriteFormLines(l, false, Known, o, [](const std::string&) { return 40; });
    const Lines out = LfmTexts(l);
    const Lines expected = {
        "object F: TF", "  Left = 1", "  Top = 2", "  Width = 300", "  Height = 200",
        "  Caption = 'M'", "  object Timer1: TTimer", "    Interval = 500", "    Left = 553",
        "    Top = 65", "  end",
        "  Object Du_TTimer_12: TPanel", "    Left = 553", "    Top = 65", "    Caption = 'TIM'",
        "    Hint = 'Timer1: TTimer'", "    ShowHint = True", "    Width = 32", "    Height = 32",
        "    Color = clGray", "  end",
        "  Object HL_Label22: TPanel", "    Left = 544", "    Top = 99", "    Width = 52",
        "    Height = 16", "    Font.Height = -10", "    BevelOuter = bvNone",
        "    Caption = 'Timer1'", "  end",
        "end"};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out.size(), 31u);

    LfmLines rt = MakeLfmLines(in);
    // In the run-time view no marker panels are added.
    RewriteFormLines(rt, true, Known, o, [](const std::string&) { return 40; });
    for (const auto& t : LfmTexts(rt)) EXPECT_EQ(t.find("Du_"), std::string::npos) << t;
}

TEST(LfmPasses, PopupMenuMarkerNamesItsMenu) {
    LfmLines l = MakeLfmLines({"object F: TF", "  object PM1: TPopupMenu", "    left = 4",
                               "    top = 5", "  end", "end"});
    // Called alone, with a width of 0 the label is 12 wide. Indexes into out follow the inserted
    // marker lines.
    AddMarkerPanels(l, [](const std::string&) { return 0; });
    const Lines out = LfmTexts(l);
    EXPECT_EQ(out[5], "  Object Du_TPopupMenu_6: TPanel");
    EXPECT_EQ(out[6], "    left = 4");
    // The popup menu's marker gets a PopupMenu property naming the menu object.
    EXPECT_EQ(out[14], "    PopupMenu = PM1");
    EXPECT_EQ(out[16], "  Object HL_Label17: TPanel");
    EXPECT_EQ(out[17], "    left = 15");  // 4 + 17 - 12 / 2
    EXPECT_EQ(out.back(), "end");
}

// The whole design and run-time pipeline on one form.
TEST(LfmPasses, FixtureBothViews) {
    const Lines in = {"object Form1: TForm1",      // 0
                      "  Left = 10",               // 1
                      "  Height = 300",            // 2
                      "  Top = 20",                // 3
                      "  Width = 400",             // 4
                      "  BorderStyle = bsDialog",  // 5
                      "  Caption = 'Test'",        // 6
                      "  Visible = True",          // 7
                      "  OnCreate = FormCreate",   // 8
                      "  object Button1: TButton", // 9
                      "    Left = 8",              // 10
                      "    Top = 8",               // 11
                      "    Width = 75",            // 12
                      "    Height = 25",           // 13
                      "    Caption = 'Turn On'",   // 14
                      "    Enabled = False",       // 15
                      "    PopupMenu = Foo1",      // 16
                      "    OnClick = Button1Click",// 17
                      "  end",                     // 18
                      "  object Foo1: TFoo",       // 19
                      "    Left = 10",             // 20
                      "    Top = 20",              // 21
                      "    Width = 100",           // 22
                      "    Height = 50",           // 23
                      "    Color = clRed",         // 24
                      "    object Edit1: TEdit",   // 25
                      "    end",                   // 26
                      "  end",                     // 27
                      "end"};
    Lines texts = in;
    // The root line is rewritten before the passes, as the loader does for non-frames.
    SetRootLine(texts);
    // Traced: the root loses BorderStyle, Visible and OnCreate. Button1 loses OnClick and
    // PopupMenu = Foo1, since Foo1 is unknown. Foo1 becomes a placeholder with Tag 19, its line
    // index, and loses Color and Edit1.
    const Lines design = {"object frmDynaForm: TfrmDynaForm", "  Left = 10", "  Height = 300",
                          "  Top = 20", "  Width = 400", "  Caption = 'Test'",
                          "  object Button1: TButton", "    Left = 8", "    Top = 8",
                          "    Width = 75", "    Height = 25", "    Caption = 'Turn On'", "  end",
                          "  object Foo1: TPanel", "    Left = 10", "    Top = 20",
                          "    Width = 100", "    Height = 50", "    Caption = '@TFoo'",
                          "    Tag = 19", "  end", "end"};
    for (bool runTime : {false, true}) {
        LfmLines l = MakeLfmLines(texts);
        // Events are collected before the rewrite removes them, and the result is the same in both
        // views.
        EXPECT_EQ(CollectEvents(l), Lines({":OnCreate = FormCreate", "Button1:OnClick = Button1Click"}));
        ObjectPassOut o;
        RewriteFormLines(l, runTime, Known, o, {});
        Lines expected = design;
        // Only the run-time view keeps Button1's Enabled = False, after its Caption.
        if (runTime) expected.insert(expected.begin() + 12, "    Enabled = False");
        EXPECT_EQ(LfmTexts(l), expected) << runTime;
        EXPECT_EQ(o.Missing, Lines({"TFoo"}));
    }
}
