/*
 * Checks how form text, written as nested object blocks indented two spaces per level, becomes a
 * FormTree whose nodes carry display text, class image, source line, level, parent and children,
 * and how the same lines give the property and event rows of one object. kForm is the shared
 * sample form. ExpectShape compares nodes field by field in node order, and RowsOf flattens grid
 * rows into tuples so whole row lists compare at once. Further tests cover class image lookup,
 * decoding of text and binary form files, search, finding a unit's form file, and cutting a large
 * tree either with LimitTree or with the line-at-a-time FormTreeParser, which must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/FileUtil.h"
#include "forms/FormTree.h"
#include "platform/streaming/BinaryForm.h"

using namespace qavi;
using namespace std::string_literals;

namespace {

// A form with a page control holding a captioned page with a button, a collection, binary
// data, a list of strings and an object indented with tabs.
const std::vector<std::string> kForm = {
    "object Form1: TForm1",                 // 0
    "  Left = 0",                           // 1
    "  Caption = 'Haupt'",                  // 2
    "  OnCreate = FormCreate",              // 3
    "  object PageControl1: TPageControl",  // 4
    "    Left = 8",                         // 5
    "    ActivePage = Page1",               // 6
    "    object Page1: TPage",              // 7
    "      Left = 0",                       // 8
    "      Top = 0",                        // 9
    "      Caption = 'Seite 1'",            // 10
    "      object Button1: TButton",        // 11
    "        Caption = 'OK'",               // 12
    "        OnClick = Button1Click",       // 13
    "      end",                            // 14
    "    end",                              // 15
    "  end",                                // 16
    "  object ListView1: TListView",        // 17
    "    Columns = <",                      // 18
    "      item",                           // 19
    "        Caption = 'A'",                // 20
    "      end",                            // 21
    "      item",                           // 22
    "      end>",                           // 23
    "    Left = 4",                         // 24
    "  end",                                // 25
    "  object Image1: TImage",              // 26
    "    Picture.Data = {",                 // 27
    "      0A544A504547",                   // 28
    "      FFD9}",                          // 29
    "    Stretch = True",                   // 30
    "  end",                                // 31
    "  object Memo1: TMemo",                // 32
    "    Lines.Strings = (",                // 33
    "      'a'",                            // 34
    "      'b')",                           // 35
    "    OnChange = Memo1Change",           // 36
    "  end",                                // 37
    "\tobject Label1: TLabel",              // 38
    "\t\tCaption = 'Tab'",                  // 39
    "\t\tOnClick = Label1Click",            // 40
    "\tend",                                // 41
    "end",                                  // 42
};

// One node reduced to the four fields the tree tests compare, so an expected tree can be written
// as a brace list.
struct Shape {
    std::string text;
    int image, line, level;
};

// Copies the nodes in their stored order, which is the order of their lines in the form.
std::vector<Shape> ShapeOf(const FormTree& t) {
    std::vector<Shape> out;
    for (const FormNode& n : t.Nodes) out.push_back({n.Text, n.Image, n.Line, n.Level});
    return out;
}

// Stops on a size mismatch before any indexing, and the trace names the node index so a failing
// field points at one node.
void ExpectShape(const FormTree& t, const std::vector<Shape>& want) {
    auto got = ShapeOf(t);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].image, want[i].image);
        EXPECT_EQ(got[i].line, want[i].line);
        EXPECT_EQ(got[i].level, want[i].level);
    }
}

using Rows = std::vector<std::tuple<std::string, std::string, int>>;
// Gives one name, value and source line tuple per row, in order, so expected rows compare as a
// whole vector and print on failure.
Rows RowsOf(const std::vector<GridRow>& rows) {
    Rows out;
    for (const GridRow& r : rows) out.emplace_back(r.Name, r.Value, r.Line);
    return out;
}

}  // namespace

TEST(FormTree, TextsImagesLinesAndLevels) {
    const FormTree t = ParseFormLinesToTree(kForm);
    ExpectShape(t, {
                       {"Form1: TForm1", 0, 0, 0},
                       {"PageControl1: TPageControl", 34, 4, 1},
                       {"Page1: TPage (Seite 1)", 34, 7, 2},
                       {"Button1: TButton", 3, 11, 3},
                       {"ListView1: TListView", 20, 17, 1},
                       {"Image1: TImage", 2, 26, 1},
                       {"Memo1: TMemo", 10, 32, 1},
                       // One tab is less than one level: the object lands at the root.
                       {"Label1: TLabel", 7, 38, 0},
                       {"end", 1, 41, 0},
                       {"end", 1, 42, 0},
                   });
    // Label1 at node 7 is a root, so the form's children stop at Memo1 (node 6), and Button1 (3)
    // hangs under Page1 (2).
    EXPECT_EQ(t[0].Children, (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(t[3].Parent, 2);
    EXPECT_EQ(t[7].LineText, kForm[38]);
    // Siblings are the neighbours in the parent's Children list, with -1 past either end: Image1
    // (5) sits between ListView1 (4) and Memo1 (6).
    EXPECT_EQ(t.PrevSibling(5), 4);
    EXPECT_EQ(t.NextSibling(5), 6);
    EXPECT_EQ(t.PrevSibling(1), -1);
    EXPECT_EQ(t.NextSibling(6), -1);
    EXPECT_EQ(t.NextSibling(0), 7);  // roots are siblings too
    EXPECT_EQ(t.NodeAtLine(26), 5);
    EXPECT_EQ(t.NodeAtLine(27), -1);
}

TEST(FormTree, GridRowsOfEachObject) {
    struct Case {
        int line;
        Rows props, events;
    };
    const std::vector<Case> cases = {
        {0, {{"Left", "0", 1}, {"Caption", "'Haupt'", 2}}, {{"OnCreate", "FormCreate", 3}}},
        {4, {{"Left", "8", 5}, {"ActivePage", "Page1", 6}}, {}},
        {7, {{"Left", "0", 8}, {"Top", "0", 9}, {"Caption", "'Seite 1'", 10}}, {}},
        {11, {{"Caption", "'OK'", 12}}, {{"OnClick", "Button1Click", 13}}},
        {17,
         {{"Columns", "<", 18}, {"item", "", 19}, {"Caption", "'A'", 20}, {"item", "", 22},
          {"end>", "", 23}, {"Left", "4", 24}},
         {}},
        {26, {{"Picture.Data", " { }", 27}, {"Stretch", "True", 30}}, {}},
        {32, {{"Lines.Strings", " ( )", 33}}, {{"OnChange", "Memo1Change", 36}}},
        {38, {{"Caption", "'Tab'", 39}}, {{"OnClick", "Label1Click", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("object line " + std::to_string(c.line));
        // ReadObjectRows takes the whole line list and the index of the object line, and splits
        // the block into Props and Events.
        const ObjectRows rows = ReadObjectRows(kForm, c.line);
        EXPECT_EQ(RowsOf(rows.Props), c.props);
        EXPECT_EQ(RowsOf(rows.Events), c.events);
    }
    // The events tab caption shows the count only when it is above zero: Button1 has one event,
    // PageControl1 has none.
    EXPECT_EQ(EventsPageCaption(ReadObjectRows(kForm, 11).Events.size()), "Ereignisse (1)");
    EXPECT_EQ(EventsPageCaption(ReadObjectRows(kForm, 4).Events.size()), "Ereignisse");
    EXPECT_EQ(ObjectCountText(10), "10 obj");
}

TEST(FormTree, GridRowsOfSpecialValues) {
    struct Case {
        const char* what;
        std::vector<std::string> body;  // lines after "object X: TX"
        Rows props;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"a list closed by a bare number line does not hide what follows",
         {"  DesignSize = (", "    120", "    40)", "  Caption = 'x'", "  OnClick = XClick", "end"},
         {{"DesignSize", " ( )", 1}, {"Caption", "'x'", 4}},
         {"OnClick"}},
        {"a list closed on a line of its own",
         {"  Items.Strings = (", "    'a'", "  )", "  Tag = 1", "end"},
         {{"Items.Strings", " ( )", 1}, {"Tag", "1", 4}},
         {}},
        {"values that open and close on their line",
         {"  EmptyList = (  )", "  Data = {00FF}", "  Tag = 2", "end"},
         {{"EmptyList", "(  )", 1}, {"Data", "{00FF}", 2}, {"Tag", "2", 3}},
         {}},
        {"a value is cut at its first '='",
         {"  Caption = 'a=b'", "end"}, {{"Caption", "'a", 1}}, {}},
        {"names beginning with On count as events, values do not",
         {"  OnlyNumbers = True", "  Hint = 'Turn  On'", "end"},
         {{"Hint", "'Turn  On'", 2}},
         {"OnlyNumbers"}},
        {"a property mentioning an object ends the walk",
         {"  Caption = 'object list'", "  Tag = 3", "end"}, {}, {}},
        {"an inherited child ends the walk",
         {"  Tag = 4", "  inherited Frame1: TFrame1", "    Left = 9", "  end", "end"},
         {{"Tag", "4", 1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines{"object X: TX"};
        lines.insert(lines.end(), c.body.begin(), c.body.end());
        const ObjectRows rows = ReadObjectRows(lines, 0);
        EXPECT_EQ(RowsOf(rows.Props), c.props);
        std::vector<std::string> events;
        // Only event names are compared here; their values and lines are covered by
        // GridRowsOfEachObject.
        for (const GridRow& r : rows.Events) events.push_back(r.Name);
        EXPECT_EQ(events, c.events);
    }
}

TEST(FormTree, TreeRules) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::pair<std::string, int>> nodes;  // text, level
    };
    // Each case gives the node texts and levels of a small form. A value mentioning object becomes
    // a level-1 child whose text drops that word and the space after it, so the tree and the row
    // walk treat that line differently. An object two levels below the current node gives no node.
    // A page's caption is read only from the third line below its object line, and a page with
    // fewer lines keeps its plain text.
    const std::vector<Case> cases = {
        {"a form without children ends in an 'end' root",
         {"object Form1: TForm1", "  Left = 1", "end"},
         {{"Form1: TForm1", 0}, {"end", 0}}},
        {"a property mentioning an object becomes a child",
         {"object Form1: TForm1", "  Caption = 'object list'", "end"},
         {{"Form1: TForm1", 0}, {"Caption = 'list'", 1}}},
        {"an inline object one level down is not added, at the same level it is",
         {"object Form1: TForm1", "  inline Frame1: TFrame1", "  end", "  object B: TButton",
          "  end", "  inline Frame2: TFrame2", "  end", "end"},
         {{"Form1: TForm1", 0}, {"B: TButton", 1}, {"inline Frame2: TFrame2", 1}}},
        {"an empty line after the objects is a root",
         {"object Form1: TForm1", "  object B: TButton", "  end", "end", ""},
         {{"Form1: TForm1", 0}, {"B: TButton", 1}, {"", 0}}},
        {"deeper lines are skipped",
         {"object Form1: TForm1", "      object Far: TButton", "end"},
         {{"Form1: TForm1", 0}, {"end", 0}}},
        {"a page caption three lines down only",
         {"object P: TPage", "  Left = 0", "  Caption = 'zu früh'", "  Top = 0", "end"},
         {{"P: TPage", 0}, {"end", 0}}},
        {"a page caption beyond the text",
         {"object P: TPage", "end"},
         {{"P: TPage", 0}, {"end", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormTree t = ParseFormLinesToTree(c.lines);
        std::vector<std::pair<std::string, int>> got;
        for (const FormNode& n : t.Nodes) got.emplace_back(n.Text, n.Level);
        EXPECT_EQ(got, c.nodes);
    }
    // An empty line list gives an empty tree, while a single line becomes the root with its
    // leading spaces removed.
    EXPECT_TRUE(ParseFormLinesToTree({}).Empty());
    // The first line is the root whatever it holds.
    EXPECT_EQ(ParseFormLinesToTree({"  end"})[0].Text, "end");
}

TEST(FormTree, ClassImagesLastHitWins) {
    // ClassImageOf returns start when no known class name is found, and otherwise the image of the
    // last one found. Matching ignores case, so tlight counts, but a longer name such as
    // TLightning does not count as TLight and falls back to 1.
    const std::vector<std::tuple<std::string, int, int>> cases = {
        {"Form1: TForm1", 0, 0},
        {"Thing: TThing", 1, 1},
        {"SpeedButton1: TSpeedButton", 1, 21},
        {"Edit1: TEdit TButton", 1, 3},  // " TEdit" hits first, " TButton" later
        {"Tabs: TPageControl", 1, 34},
        {"Anim: TFloatAnimation", 1, 40},
        {"Lamp: tlight", 1, 42},
        {"Lamp: TLightning", 1, 1},
        {"Glow: TGlowEffect", 1, 41},
    };
    for (const auto& [text, start, image] : cases) EXPECT_EQ(ClassImageOf(text, start), image) << text;
}

TEST(FormTree, BytesFromFiles) {
    // A mark stays at the start of the root text; code page 1252 becomes valid UTF-8.
    const FormTree bom = ParseFormTextToTree("\xEF\xBB\xBFobject F: TForm\r\nend\r\n");
    // The UTF-8 mark is not stripped and stays in front of the first node's text, while CRLF line
    // ends still split the lines.
    EXPECT_EQ(bom[0].Text, "\xEF\xBB\xBF" "F: TForm");
    // Byte 0xE4 alone is not valid UTF-8, so the text is read as code page 1252, and both the node
    // text and its LineText come back as UTF-8.
    const FormTree ansi = ParseFormTextToTree("object Fenster: TForm\n  object B\xE4r: TButton\n  end\nend\n");
    ASSERT_EQ(ansi.Count(), 2);
    EXPECT_EQ(ansi[1].Text, "Bär: TButton");
    EXPECT_EQ(ansi[1].LineText, "  object Bär: TButton");
}

TEST(FormTree, BinaryFormGivesTheTreeOfItsTextForm) {
    const std::string dir = QAVI_FIXTURES_DIR "/binary-forms/";
    std::string expected;
    ASSERT_TRUE(ReadFileBytes(dir + "all-values.expected.txt", expected));
    // ReadFormFileText turns the binary form into text, and the tree built from it must match the
    // tree of the fixture's expected text node by node in text, image and line.
    const FormTree fromBinary = ParseFormTextToTree(ReadFormFileText(dir + "all-values.dfm"));
    const FormTree fromText = ParseFormTextToTree(expected);
    ASSERT_EQ(fromBinary.Count(), fromText.Count());
    for (int i = 0; i < fromText.Count(); ++i) {
        EXPECT_EQ(fromBinary[i].Text, fromText[i].Text);
        EXPECT_EQ(fromBinary[i].Image, fromText[i].Image);
        EXPECT_EQ(fromBinary[i].Line, fromText[i].Line);
    }
    ExpectShape(fromText, {
                              {"Form1: TForm1", 0, 0, 0},
                              {"Panel1: TPanel", 6, 36, 1},
                              {"Button1: TButton", 3, 38, 2},
                              {"inherited Frame1: TFrame1", 1, 43, 1},
                              {"inline Frame2: TFrame2", 1, 46, 1},
                          });
    // The list closed by ")" on its own line does not hide the rows after it.
    const ObjectRows rows = ReadObjectRows(SplitLines(expected), 0);
    std::vector<std::string> names;
    for (const GridRow& r : rows.Props) names.push_back(r.Name);
    // Guards the slice below, so that end() - 3 stays inside the vector.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"end>", "Empties", "EmptyList"}));
    EXPECT_EQ(rows.Events.size(), 1u);
}

TEST(FormTree, Search) {
    const FormTree t = ParseFormLinesToTree({"object Form1: TForm1", "  object Button1: TButton",
                                             "  end", "  object SpeedButton1: TSpeedButton",
                                             "  end", "  object Label1: TLabel", "  end", "end"});
    // Search matches any case-insensitive part of the node text and returns node indexes in tree
    // order, so "bu" and "BUTTON1" both find Button1 (1) and SpeedButton1 (2).
    EXPECT_EQ(SearchNodes(t, "bu"), (std::vector<int>{1, 2}));
    EXPECT_EQ(SearchNodes(t, "BUTTON1"), (std::vector<int>{1, 2}));
    EXPECT_EQ(SearchNodes(t, "xyz"), std::vector<int>{});
    // Here SelectAllObjects gives every object node below the root, Label1 (3) included, and
    // leaves out the root 0.
    EXPECT_EQ(SelectAllObjects(t), (std::vector<int>{1, 2, 3}));
}

TEST(FormTree, FormFileOfAndReading) {
    const std::string dir = QAVI_FIXTURES_DIR "/projects/";
    // FormFileOf finds the form file beside the unit with the same base name, whichever of .dfm,
    // .fmx or .lfm the fixture folder holds, keeping the unit's lower case for unit1.lfm.
    EXPECT_EQ(FormFileOf(dir + "delphi/app/Main.pas"), dir + "delphi/app/Main.dfm");
    EXPECT_EQ(FormFileOf(dir + "fmx/Unit1.pas"), dir + "fmx/Unit1.fmx");
    EXPECT_EQ(FormFileOf(dir + "lazarus/app/unit1.pas"), dir + "lazarus/app/unit1.lfm");
    // A unit with no form file next to it, and an empty path, both give an empty string.
    EXPECT_EQ(FormFileOf(dir + "delphi/app/lib/Helpers.pas"), "");
    EXPECT_EQ(FormFileOf(""), "");
    // Reading tells apart a file whose binary header is wrong (StreamFormatError) from a file that
    // cannot be opened (FileError).
    EXPECT_THROW(ReadFormFileText(QAVI_FIXTURES_DIR "/binary-forms/bad-nohdr.dfm"), StreamFormatError);
    EXPECT_THROW(ReadFormFileText(QAVI_FIXTURES_DIR "/binary-forms/missing.dfm"), FileError);
}

// The structure tree of a very large or deep form keeps its first nodes, none below the last
// level, as a tree again (parents and children numbered anew).
TEST(FormTree, LimitTreeKeepsTheStartDownToTheLastLevel) {
    std::vector<std::string> lines;
    // P0 to P5 form a chain, each two spaces deeper than the one before, so P5 sits at level 5; Q
    // at two spaces becomes a second child of P0 at level 1.
    for (int i = 0; i < 6; ++i) lines.push_back(std::string(2 * i, ' ') + "object P" + std::to_string(i) + ": TPanel");
    lines.push_back("  object Q: TPanel");
    const FormTree all = ParseFormLinesToTree(lines);
    ASSERT_EQ(all.Count(), 7);
    struct Case {
        int maxNodes, maxLevel, leftOut;
        std::vector<std::string> texts;
    };
    // With maxLevel 2, P3 to P5 go and Q stays, so 3 are left out. With maxNodes 3, the first
    // three in order stay and 4 go. With both limits, only P0, P1 and Q are at level 1 or less,
    // under the five allowed, so 7 - 3 = 4 are left out.
    const Case cases[] = {
        {100, 100, 0, {"P0: TPanel", "P1: TPanel", "P2: TPanel", "P3: TPanel", "P4: TPanel", "P5: TPanel", "Q: TPanel"}},
        {100, 2, 3, {"P0: TPanel", "P1: TPanel", "P2: TPanel", "Q: TPanel"}},
        {3, 100, 4, {"P0: TPanel", "P1: TPanel", "P2: TPanel"}},
        {5, 1, 4, {"P0: TPanel", "P1: TPanel", "Q: TPanel"}},
    };
    for (const Case& c : cases) {
        // Takes a copy, since LimitTree changes the tree in place and each case starts from the
        // full tree.
        FormTree t = all;
        EXPECT_EQ(LimitTree(t, c.maxNodes, c.maxLevel), c.leftOut);
        std::vector<std::string> texts;
        for (const FormNode& n : t.Nodes) texts.push_back(n.Text);
        EXPECT_EQ(texts, c.texts);
        // Checks that the renumbered tree is consistent: each parent comes before its child, sits
        // one level above it and lists it among its Children, and each listed child points back.
        for (int i = 0; i < t.Count(); ++i) {
            const FormNode& n = t[i];
            if (n.Parent >= 0) {
                EXPECT_LT(n.Parent, i);
                EXPECT_EQ(t[n.Parent].Level + 1, n.Level);
                const auto& kids = t[n.Parent].Children;
                EXPECT_NE(std::find(kids.begin(), kids.end(), i), kids.end());
            }
            for (int k : n.Children) EXPECT_EQ(t[k].Parent, i);
        }
    }
    // TreeLimitText takes the left-out count, the node limit and the level limit in that order, as
    // 3, 100 and 2 appear in the message.
    EXPECT_EQ(TreeLimitText(3, 100, 2), "Die Struktur zeigt h\xC3\xB6" "chstens 100 Objekte bis zur Ebene 2; 3 weitere sind weggelassen.");
}

// Read a line at a time and cut to what the structure tree shows, a form gives the nodes, images
// and page captions that the whole tree cut afterwards has.
TEST(FormTree, ParserCutToTheShownTreeGivesTheCutTree) {
    std::vector<std::string> big = {"object Form1: TForm1"};
    // kShownTreeNodes + 10 pages push the form past the shown node limit. Each page has its
    // Caption three lines below its object line; even pages also hold a button B and close after
    // it, while odd pages close right after the caption.
    for (int i = 0; i < kShownTreeNodes + 10; ++i) {
        big.push_back("  object Page" + std::to_string(i) + ": TPage");
        big.push_back("    Left = 0");
        big.push_back("    Top = 0");
        big.push_back("    Caption = 'S" + std::to_string(i) + "'");
        big.push_back(i % 2 ? "  end" : "    object B: TButton");
        if (i % 2 == 0) big.insert(big.end(), {"    end", "  end"});
    }
    big.push_back("end");
    std::vector<std::string> deep;
    // A chain of kShownTreeLevel + 5 labels, each one level deeper, passes the shown level limit.
    for (int i = 0; i < kShownTreeLevel + 5; ++i) deep.push_back(std::string(2 * i, ' ') + "object L" + std::to_string(i) + ": TLabel");
    // The empty list checks that both ways also agree on a form with no lines.
    for (const std::vector<std::string>& lines : {big, deep, std::vector<std::string>{}}) {
        FormTree whole = ParseFormLinesToTree(lines);
        // LimitTree with its default limits is the reference that the parser's result must equal.
        const int wholeLeftOut = LimitTree(whole);
        FormTreeParser parser;
        // Lines are fed one by one, the parser counts them, and Finish then gets the full list as
        // well.
        for (const std::string& line : lines) parser.Add(line);
        EXPECT_EQ(parser.LineCount(), static_cast<int>(lines.size()));
        int leftOut = -1;
        // Finish reports the left-out count through the pointer; the -1 set beforehand shows that
        // it is really written.
        const FormTree cut = parser.Finish(lines, &leftOut);
        EXPECT_EQ(leftOut, wholeLeftOut);
        ASSERT_EQ(cut.Count(), whole.Count());
        for (int i = 0; i < cut.Count(); ++i) {
            EXPECT_EQ(cut[i].Text, whole[i].Text);
            EXPECT_EQ(cut[i].Image, whole[i].Image);
            EXPECT_EQ(cut[i].Line, whole[i].Line);
            EXPECT_EQ(cut[i].Parent, whole[i].Parent);
        }
        // After Finish the parser's line count is back to 0.
        EXPECT_EQ(parser.LineCount(), 0);  // empty again
    }
}
