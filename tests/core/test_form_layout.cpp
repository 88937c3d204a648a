// Placement, colours, fonts and captions of loaded components.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "viewer/FormLayout.h"
#include "viewer/LfmReader.h"

using namespace qavi;

namespace {

Placement Place(LayoutRect r, AlignKind a = AlignKind::None) {
    Placement s;
    s.design = r;
    s.align = a;
    if (a != AlignKind::None && a != AlignKind::Custom) {
        // The anchors an Align gives: all but the far side.
        s.akLeft = a != AlignKind::Right;
        s.akTop = a != AlignKind::Bottom;
        s.akRight = a != AlignKind::Left;
        s.akBottom = a != AlignKind::Top;
    }
    return s;
}

}  // namespace

TEST(FormLayout, AlignInTheClassLibrarysOrder) {
    // Written out of order: top and bottom are stacked first, then left and right, then client.
    std::vector<Placement> ch = {
        Place({0, 0, 10, 50}, AlignKind::Client), Place({0, 0, 30, 10}, AlignKind::Left),
        Place({0, 40, 10, 20}, AlignKind::Top),   Place({0, 0, 10, 25}, AlignKind::Top),
        Place({0, 90, 10, 15}, AlignKind::Bottom), Place({0, 0, 12, 10}, AlignKind::Right),
    };
    const auto r = LayoutChildren(ch, 200, 100, 200, 100);
    EXPECT_EQ(r[3], (LayoutRect{0, 0, 200, 25}));
    EXPECT_EQ(r[2], (LayoutRect{0, 25, 200, 20}));
    EXPECT_EQ(r[4], (LayoutRect{0, 85, 200, 15}));
    EXPECT_EQ(r[1], (LayoutRect{0, 45, 30, 40}));
    EXPECT_EQ(r[5], (LayoutRect{188, 45, 12, 40}));
    EXPECT_EQ(r[0], (LayoutRect{30, 45, 158, 40}));
    // Insets and border spacing.
    Placement pl = Place({0, 0, 10, 10}, AlignKind::Client);
    pl.spL = pl.spT = pl.spR = pl.spB = 3;
    EXPECT_EQ(LayoutChildren({pl}, 50, 50, 50, 50, {1, 1, 1, 1})[0], (LayoutRect{4, 4, 42, 42}));
}

TEST(FormLayout, AnchorsKeepTheirDistances) {
    struct Case {
        bool l, t, r, b;
        LayoutRect want;
    } cases[] = {
        {true, true, false, false, {10, 10, 20, 20}},
        {false, true, true, false, {20, 10, 20, 20}},
        {true, true, true, false, {10, 10, 30, 20}},
        {true, false, false, true, {10, 30, 20, 20}},
        {true, true, true, true, {10, 10, 30, 40}},
        // Held on neither side: the centre in proportion, (10 + 10) * 110 / 100 - 10.
        {false, false, false, false, {12, 14, 20, 20}},
    };
    for (const auto& c : cases) {
        Placement s = Place({10, 10, 20, 20});
        s.akLeft = c.l, s.akTop = c.t, s.akRight = c.r, s.akBottom = c.b;
        EXPECT_EQ(LayoutChildren({s}, 100, 100, 110, 120)[0], c.want) << c.l << c.t << c.r << c.b;
    }
}

TEST(FormLayout, AutoSizedControlsTakeTheirContentSize) {
    Placement s = Place({10, 10, 50, 20});
    s.autoSize = true;
    s.natW = 30;
    s.natH = 12;
    EXPECT_EQ(LayoutChildren({s}, 100, 100, 100, 100)[0], (LayoutRect{10, 10, 30, 12}));
    s.akLeft = false;
    s.akRight = true;
    EXPECT_EQ(LayoutChildren({s}, 100, 100, 110, 100)[0], (LayoutRect{40, 10, 30, 12}));
    const auto root = ParseLfm("object F: TF\n  object L: TLabel\n  end\n  object M: TLabel\n    AutoSize = False\n"
                               "  end\n  object B: TButton\n  end\nend\n");
    EXPECT_TRUE(PlacementOf(*root->Children[0]).autoSize);
    EXPECT_FALSE(PlacementOf(*root->Children[1]).autoSize);
    EXPECT_FALSE(PlacementOf(*root->Children[2]).autoSize);
}

TEST(FormLayout, PlacementFromTheFormTextClampsOutsideValues) {
    const auto root = ParseLfm(
        "object F: TF\n  object A: TButton\n    Left = -99999\n    Width = 99999\n"
        "    Anchors = [akRight]\n    BorderSpacing.Around = 2\n    BorderSpacing.Left = 1\n  end\n"
        "  object S: TStatusBar\n  end\n  object T: TToolBar\n  end\n  object P: TSplitter\n  end\nend\n");
    const Placement a = PlacementOf(*root->Children[0]);
    EXPECT_EQ(a.design.x, -kMaxCoord);
    EXPECT_EQ(a.design.w, kMaxCoord);
    EXPECT_FALSE(a.akLeft);
    EXPECT_TRUE(a.akRight);
    EXPECT_EQ(a.spL, 3);
    EXPECT_EQ(a.spT, 2);
    EXPECT_EQ(PlacementOf(*root->Children[1]).align, AlignKind::Bottom);
    EXPECT_EQ(PlacementOf(*root->Children[2]).align, AlignKind::Top);
    EXPECT_EQ(PlacementOf(*root->Children[3]).align, AlignKind::Left);
    // Sizes the text leaves out are those the class library loads.
    EXPECT_EQ(PlacementOf(*root->Children[1]).design.h, 21);
    const auto tb = ParseLfm("object F: TF\n  object T: TToolBar\n    ButtonWidth = 30\n"
                             "    object B: TToolButton\n    end\n  end\n  object P: TPanel\n  end\nend\n");
    EXPECT_EQ(PlacementOf(*tb->Children[0]->Children[0]).design, (LayoutRect{0, 0, 30, 22}));
    EXPECT_EQ(PlacementOf(*tb->Children[1]).design, (LayoutRect{0, 0, 1, 1}));
}

TEST(FormLayout, ColoursFontsAndCaptions) {
    uint32_t rgb = 0;
    EXPECT_TRUE(ColorToRgb(LfmValue::MakeIdent("clSkyBlue"), rgb));
    EXPECT_EQ(rgb, 0xA6CAF0u);
    EXPECT_TRUE(ColorToRgb(LfmValue::MakeInt(0x00332211), rgb));
    EXPECT_EQ(rgb, 0x112233u);
    EXPECT_FALSE(ColorToRgb(LfmValue::MakeIdent("clBtnFace"), rgb));
    EXPECT_FALSE(ColorToRgb(LfmValue::MakeInt(static_cast<int64_t>(0x8000000F)), rgb));

    const auto root = ParseLfm(
        "object F: TF\n  Font.Height = -15\n  Font.Name = 'Sans'\n  object P: TPanel\n"
        "    object L: TLabel\n    end\n    object M: TLabel\n      Font.Style = [fsBold]\n"
        "      Font.Color = clRed\n    end\n  end\n  object Q: TPanel\n    ParentFont = False\n  end\nend\n");
    const FontChoice inherited = ResolveFont(*root->Children[0]->Children[0]);
    EXPECT_EQ(inherited.PixelHeight, 15);
    EXPECT_EQ(inherited.Name, "Sans");
    const FontChoice own = ResolveFont(*root->Children[0]->Children[1]);
    EXPECT_TRUE(own.Bold);
    EXPECT_EQ(own.PixelHeight, 0);
    EXPECT_TRUE(own.HasColor);
    EXPECT_EQ(own.Rgb, 0xFF0000u);
    EXPECT_TRUE(ResolveFont(*root->Children[1]).IsDefault());

    EXPECT_EQ(CaptionMarkup("&Datei"), "<u>D</u>atei");
    EXPECT_EQ(CaptionMarkup("A && B <c>"), "A &amp; B &lt;c&gt;");
    EXPECT_EQ(CaptionMarkup("&\xC3\x96l"), "<u>\xC3\x96</u>l");
    EXPECT_EQ(CaptionText("&Datei && mehr"), "Datei & mehr");
}

TEST(FormLayout, GraphicBytesOfPictureAndGlyphData) {
    const std::string png = "\x89PNG-data";
    std::string size = {static_cast<char>(png.size()), 0, 0, 0};
    EXPECT_EQ(GraphicFileBytes(std::string(1, 7) + "TBitmap" + size + png), png);
    EXPECT_EQ(GraphicFileBytes(size + png), png);
    EXPECT_EQ(GraphicFileBytes(""), "");
    // A size larger than the data: the rest is tried as it is.
    EXPECT_EQ(GraphicFileBytes(std::string("\xFF\xFF\x00\x00", 4) + "ab"), std::string("\xFF\xFF\x00\x00", 4) + "ab");
}

// The rules of the class library's layout, each on a small form the LCL 2.2.6 laid out (its
// rectangles in fixtures/lcl-layout-rules, taken with the LCL oracle). Text sizes are filled in
// as the widget toolkit measured them for the oracle's fonts.
namespace {

struct OracleForm {
    std::unique_ptr<LfmComponent> root;
    std::map<std::string, LayoutRect> rects;
    int clientW = 0, clientH = 0;
};

OracleForm LoadOracleForm(const std::string& name) {
    const std::string dir = std::string(QAVI_FIXTURES_DIR) + "/lcl-layout-rules/";
    OracleForm f;
    std::ifstream lfm(dir + name + ".lfm");
    std::stringstream text;
    text << lfm.rdbuf();
    f.root = ParseLfm(text.str());
    std::ifstream geom(dir + name + ".txt");
    std::string line;
    while (std::getline(geom, line)) {
        std::istringstream ls(line);
        std::string a, b;
        ls >> a >> b;
        if (a == "FORM") {
            ls >> f.clientW >> f.clientH;
        } else if (a != "SOURCE" && !a.empty()) {
            LayoutRect r;
            ls >> r.x >> r.y >> r.w >> r.h;
            f.rects[a] = r;
        }
    }
    return f;
}

// Caption widths as Pango gives them in the oracle's default font (17 px high).
std::pair<int, int> FakeText(const LfmComponent&, const std::string& text) {
    static const std::map<std::string, int> widths = {
        {"Schließen", 70}, {"Öffnen", 48}, {"Öffnen aus der Aktion", 154}, {"Neu", 28}, {"Ein ziemlich langer Knopf", 180},
        {"", 0},
    };
    const auto it = widths.find(text);
    return {it == widths.end() ? 7 * static_cast<int>(text.size()) : it->second, 17};
}

// The children of c placed as its client area of w x h shows them; natural sizes of widgets
// from the table.
std::vector<LayoutRect> LayOut(const LfmComponent& c, int w, int h, const std::map<std::string, std::pair<int, int>>& nat,
                               std::vector<Placement>* out = nullptr, Insets in = {}) {
    std::vector<Placement> ps;
    for (const auto& ch : c.Children) {
        if (ch->ClassName == "TActionList" || ch->ClassName == "TMainMenu") continue;
        Placement p = PlaceChild(*ch, FakeText);
        if (const auto it = nat.find(ch->Name); it != nat.end() && !p.natGiven && !p.toolButton)
            p.natW = it->second.first, p.natH = it->second.second;
        ps.push_back(p);
    }
    int dw = 0, dh = 0;
    DesignClientSize(c, dw, dh);
    auto r = LayoutChildren(ps, dw, dh, w, h, in, c.Parent ? ChildSizingOf(c) : ChildSizing{});
    if (out) *out = ps;
    return r;
}

}  // namespace

TEST(FormLayout, RulesAsTheLclAppliesThem) {
    struct Row {
        const char* rule;
        const char* form;
        const char* container;  // "" the form
        const char* control;
        Insets frame{};  // the container's border and caption, where the widget toolkit sets them
    } rows[] = {
        {"AutoSize keeps the width two anchors hold", "anchors", "", "CheckBox1"},
        {"an edit is as high as its font", "anchors", "", "Edit1"},
        {"a tie to a sibling's centre", "anchors", "", "Label1"},
        {"centred: half the sibling's width less half the control's, each rounded down", "centrerounding", "",
         "OnWide"},
        {"centred on a narrower sibling, over its left edge", "centrerounding", "", "OnNarrow"},
        {"centred in the form, odd sizes rounded down", "centrerounding", "", "OnForm"},
        {"ties to the form's sides with BorderSpacing.Around", "anchors", "", "ComboBox1"},
        {"a combo box and a spin edit sized to the font, Constraints.MinWidth", "anchors", "", "SpinEdit1"},
        {"an AutoSize button tied to the right and bottom", "anchors", "", "Button1"},
        {"a tool button with its action's caption", "toolbar", "ToolBar1", "ToolButton1"},
        {"a separator is 8 px", "toolbar", "ToolBar1", "ToolButton2"},
        {"a drop-down button has its arrow", "toolbar", "ToolBar1", "ToolButton3"},
        {"a divider is 5 px", "toolbar", "ToolBar1", "ToolButton4"},
        {"a full row starts the next", "toolbar", "ToolBar1", "ToolButton5"},
        {"ChildSizing: cells as wide as their column", "childsizing", "Panel1", "Label1"},
        {"ChildSizing: spacing between the columns", "childsizing", "Panel1", "CheckBox1"},
        {"ChildSizing: spacing between the rows", "childsizing", "Panel1", "Label2"},
        {"Align with BorderSpacing", "childsizing", "", "Button1"},
        {"a cell's control at its right and centre", "cells", "Panel1", "NameLabel"},
        {"a cell's control filling its width, centred in its height", "cells", "Panel1", "TextLabel"},
        {"an edit asks for 83 px in a cell, its column is as wide as the widest", "cells", "Panel1", "Edit1"},
        {"a combo box asks for 104 px in a cell; a list with rows is 4 px lower", "cells", "Panel1", "ComboBox1"},
        {"a drop-down list with rows is 25 px high", "cells", "", "ComboBox2"},
        {"a colour box is as high as a list with rows", "cells", "", "ColorBox1"},
        {"scaled cells: each its part of the room", "cellresize", "Panel1", "ScaleEdit"},
        {"scaled cells: the pixels left over go to the first", "cellresize", "Panel1", "ScaleComboBox"},
        {"scaled cells: the last ends at the spacing", "cellresize", "Panel1", "ScaleSpinEdit"},
        {"cells enlarged each by the same", "cellresize", "Panel2", "EvenEdit"},
        {"a button in a cell asks for its caption's size", "cellbuttons", "ButtonPanel", "LongButton"},
        {"a button in a cell fills its column", "cellbuttons", "ButtonPanel", "NewButton"},
        {"a button with a drop-down arrow beside it has the arrow's 13 px", "buttondrop", "DropBar", "DropButton"},
        {"a horizontal track bar with tick marks is at least 39 px high", "trackbar", "", "DelayTrackBar"},
        {"a control tied below a track bar", "trackbar", "", "DelayLabel"},
        {"a radio button in a cell asks for its box and caption, AutoSize or not", "cellradios", "OriginBox",
         "ScopeRadio", Insets{2, 17, 2, 2}},
        {"a label aligned left in a tool bar takes its place in the row, at the bar's top", "toolbarrows",
         "LabelBar", "MoveLabel"},
        {"ButtonWidth and ButtonHeight in the text size a tool button, below 24 x 23 too", "toolbarrows",
         "LabelBar", "SmallButton"},
        {"an edit in a tool bar keeps its own height", "toolbarrows", "LabelBar", "NameEdit"},
        {"a panel in a tool bar is as high as the buttons", "toolbarrows", "LabelBar", "PlainPanel"},
        {"a label aligned to the top of a tool bar stays where the text puts it", "toolbarrows", "LabelBar",
         "TopLabel"},
        {"a speed button in a cell asks for its frame, whatever its size", "speedbuttons", "CellPanel", "PlainCell"},
        {"a speed button in a cell asks for its glyph", "speedbuttons", "CellPanel", "GlyphCell"},
        {"a speed button in a cell asks for its caption, up to its MaxWidth", "speedbuttons", "CellPanel",
         "WideCell"},
        {"a tool bar aligned left is a column: a button ButtonWidth wide, its caption below", "verticalbar",
         "SideBar", "OpenButton"},
        {"a separator lies across a column", "verticalbar", "SideBar", "Separator"},
        {"a panel in a column is ButtonWidth wide and keeps its height", "verticalbar", "SideBar", "BoxPanel"},
        {"a column goes by Left, then by Top", "verticalbar", "SideBar", "LaterButton"},
        {"a tool bar higher than wide is a column too", "verticalbar", "TallBar", "TallSeparator"},
        {"a cool bar's band puts its control after the grabber, in the middle of its row", "coolbands",
         "ToolCoolBar", "FilePanel"},
        {"a band without Break follows the one before it in its row", "coolbands", "ToolCoolBar", "EditPanel"},
        {"a band with Break starts a row", "coolbands", "ToolCoolBar", "SearchPanel"},
        {"an alBottom control anchored at the top keeps its designed top", "alignedkeep", "", "A"},
        {"an alTop control anchored at the bottom keeps its distance to the bottom", "alignedkeep", "", "C"},
        {"an alLeft control anchored at the right keeps its distance to the right", "alignedkeep", "", "D"},
        {"an alRight control anchored at the left keeps its designed left", "alignedkeep", "", "E"},
        {"the client control takes what the kept sides leave", "alignedkeep", "", "G"},
        {"the kept top is the designed one inside a border, the bottom at the spacing", "alignedkeep", "Framed",
         "FramedBottom", Insets{5, 5, 5, 5}},
        {"the kept distance to the bottom is from the client area's edge, not the border's", "alignedkeep",
         "Framed", "FramedTop", Insets{5, 5, 5, 5}},
        {"of alTop controls at the same Top the later one comes first", "alignorder", "", "T1"},
        {"three at the same Top in the reverse of their order", "alignorder", "", "T2"},
        {"a lower Top after all those above it", "alignorder", "", "T4"},
        {"of alBottom controls with the same bottom the later one is nearest the edge", "alignorder", "", "B1"},
        {"the last of them at the edge", "alignorder", "", "B3"},
        {"of alLeft controls at the same Left the later one comes first", "alignorder", "", "L1"},
        {"of alRight controls with the same right the later one is nearest the edge", "alignorder", "", "R1"},
        {"an alTop splitter's own BorderSpacing does not count", "splitterspacing", "", "TopSplitter"},
        {"nor an alLeft splitter's", "splitterspacing", "", "LeftSplitter"},
        {"the client control right after a splitter", "splitterspacing", "", "Box"},
        {"nor an alBottom splitter's", "splitterspacing", "", "BottomSplitter"},
        {"a splitter keeps its parent's ChildSizing spacing", "splitterspacing", "Box", "BoxSplitter",
         Insets{1, 1, 1, 1}},
        {"a splitter tied below a sibling sits right at it", "splitterspacing", "Box", "TiedSplitter",
         Insets{1, 1, 1, 1}},
        {"an alTop splitter without a Height is 1 px high", "splitterspacing", "", "ThinSplitter"},
        {"the control below it starts 1 px down", "splitterspacing", "", "BelowThin"},
    };
    const std::map<std::string, std::pair<int, int>> nat = {
        {"CheckBox1", {98, 21}}, {"CheckBox2", {70, 21}}, {"Edit1", {17, 25}}, {"Label1", {35, 17}},
        {"Label2", {95, 17}},    {"ComboBox1", {44, 27}}, {"SpinEdit1", {31, 25}},
        {"NameLabel", {42, 17}}, {"TextLabel", {117, 17}}, {"ComboBox2", {40, 29}}, {"ColorBox1", {75, 29}},
        {"ScaleEdit", {17, 25}}, {"ScaleComboBox", {44, 27}}, {"ScaleSpinEdit", {31, 25}},
        {"EvenEdit", {17, 25}},  {"EvenComboBox", {44, 27}},  {"EvenSpinEdit", {31, 25}},
        {"NameCheckBox", {65, 21}}, {"PathCheckBox", {54, 21}}, {"DelayLabel", {44, 17}},
        {"NameEdit", {17, 25}}, {"TopLabel", {33, 17}}, {"HintLabel", {14, 17}},
    };
    for (const auto& row : rows) {
        const OracleForm f = LoadOracleForm(row.form);
        const LfmComponent* box = f.root.get();
        LayoutRect at{0, 0, f.clientW, f.clientH};
        if (*row.container) {
            for (const auto& ch : f.root->Children)
                if (ch->Name == row.container) box = ch.get();
            at = f.rects.at(row.container);
        }
        const Insets in = box->ClassName == "TToolBar" ? ToolBarInsets(*box) : row.frame;
        std::vector<Placement> ps;
        const auto r = LayOut(*box, at.w, at.h, nat, &ps, in);
        size_t i = 0;
        while (i < ps.size() && ps[i].name != row.control) ++i;
        ASSERT_LT(i, ps.size()) << row.rule;
        LayoutRect want = f.rects.at(row.control);
        want.x -= at.x;
        want.y -= at.y;
        EXPECT_EQ(r[i], want) << row.rule;
    }
}

// What an AutoSize panel without a border asks for, as the builder asks it: the children at
// what they ask for, laid out in the designed size, the freely placed ones moved, then measured.
TEST(FormLayout, AutoSizeContentAsTheLclMeasuresIt) {
    const struct {
        const char* rule;
        const char* form;
        const char* host;
        std::map<std::string, std::pair<int, int>> nat;  // what the widgets ask for (their text)
    } rows[] = {
        {"free controls move across before the free ones, down before the tied ones too", "autosizeshift",
         "TiedHost", {{"TiedLabel", {28, 17}}}},
        {"a centred tie down still bounds the move up", "autosizeshift", "CentredHost", {{"SideLabel", {36, 17}}}},
        {"what is centred across asks for no width, what hangs on it neither", "autosizecentred", "CentreHost",
         {{"MidLabel", {1, 1}}, {"MidCombo", {44, 27}}, {"FreeLabel", {95, 17}}}},
        {"a control centred down counts with its spacing", "autosizecentred", "DownHost",
         {{"SelectionCheck", {111, 21}}}},
        {"a chain tied at the right asks for every link", "xchain", "RowHost", {{"PathEdit", {17, 25}}}},
        {"a control hanging at the right of a sibling asks from the left edge", "xchain", "LabelHost",
         {{"NameLabel", {42, 17}}, {"NameEdit", {17, 25}}}},
    };
    for (const auto& row : rows) {
        const OracleForm f = LoadOracleForm(row.form);
        const LfmComponent* host = nullptr;
        for (const auto& ch : f.root->Children)
            if (ch->Name == row.host) host = ch.get();
        ASSERT_TRUE(host) << row.rule;
        int dw = 0, dh = 0;
        DesignClientSize(*host, dw, dh);
        std::vector<Placement> ps;
        LayOut(*host, dw, dh, row.nat, &ps);
        ps = AskedPlacements(ps);
        const ChildSizing cs = ChildSizingOf(*host);
        auto r = LayoutChildren(ps, dw, dh, dw, dh, {}, cs);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, cs, w, h, dx, dy);
        if (dx || dy) {
            r = LayoutChildren(ps, dw, dh, dw, dh, {}, cs, dx, dy);
            int ignoreX = 0, ignoreY = 0;
            ContentSize(ps, r, cs, w, h, ignoreX, ignoreY);
        }
        EXPECT_EQ(w, f.rects.at(row.host).w) << row.rule;
        EXPECT_EQ(h, f.rects.at(row.host).h) << row.rule;
    }
}

TEST(FormLayout, AutoSizeContainersTakeTheirContentSize) {
    // A panel with ChildSizing rows: 4 + 21 + 3 + 21 + 4.
    {
        const OracleForm f = LoadOracleForm("childsizing");
        const LfmComponent& panel = *f.root->Children[0];
        const std::map<std::string, std::pair<int, int>> nat = {
            {"CheckBox1", {98, 21}}, {"CheckBox2", {70, 21}}, {"Label1", {35, 17}}, {"Label2", {95, 17}}};
        std::vector<Placement> ps;
        const auto r = LayOut(panel, f.rects.at("Panel1").w, f.rects.at("Panel1").h, nat, &ps);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, ChildSizingOf(panel), w, h, dx, dy);
        EXPECT_EQ(h, f.rects.at("Panel1").h);
    }
    // An AutoSize form moves its freely placed controls to its edge and shrinks to them; the
    // group box is as large as its check box with its spacing and the frame (2, 17, 2, 2).
    {
        const OracleForm f = LoadOracleForm("autosizeform");
        std::vector<Placement> ps;
        const std::map<std::string, std::pair<int, int>> nat = {{"GroupBox1", {74, 52}}};
        auto r = LayOut(*f.root, 300, 400, nat, &ps);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, {}, w, h, dx, dy);
        EXPECT_EQ(dx, -8);
        EXPECT_EQ(dy, -8);
        r = LayoutChildren(ps, 400, 300, 400, 300, {}, {}, dx, dy);
        ContentSize(ps, r, {}, w, h, dx, dy);
        EXPECT_EQ(w, f.clientW);
        EXPECT_EQ(h, f.clientH);
        EXPECT_EQ(r[0], f.rects.at("GroupBox1"));
        EXPECT_EQ(r[1], f.rects.at("ScrollBox1"));
    }
    // Between two anchors an empty panel asks for no width and a list box for 104 px.
    {
        const OracleForm f = LoadOracleForm("stretched");
        const LfmComponent& panel = *f.root->Children[0];
        std::vector<Placement> ps;
        const auto r = LayOut(panel, 450, 250, {}, &ps);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, ChildSizingOf(panel), w, h, dx, dy);
        EXPECT_EQ(w, f.rects.at("OuterPanel").w);
        EXPECT_EQ(h, f.rects.at("OuterPanel").h);
    }
    // A button held at the bottom and stretched between the sides asks for its caption's width.
    {
        const OracleForm f = LoadOracleForm("farbutton");
        const LfmComponent& panel = *f.root->Children[0];
        std::vector<Placement> ps;
        const auto r = LayOut(panel, 117, 200, {}, &ps);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, ChildSizingOf(panel), w, h, dx, dy);
        EXPECT_EQ(w, f.rects.at("ButtonsPanel").w);
    }
    // Empty panels held between their tie and their distance to the bottom ask for their
    // 1 px each, one below the other, not for the room the designed size gives them.
    {
        const OracleForm f = LoadOracleForm("onepixel");
        const LfmComponent& host = *f.root->Children[0];
        std::vector<Placement> ps;
        LayOut(host, 200, 150, {}, &ps);
        ps = AskedPlacements(ps);
        const auto r = LayoutChildren(ps, 200, 150, 200, 150);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, {}, w, h, dx, dy);
        EXPECT_EQ(w, f.rects.at("StackHost").w);
        EXPECT_EQ(h, f.rects.at("StackHost").h);
    }
    // Buttons anchored to the bottom of an AutoSize panel keep their spacing on both sides.
    {
        const auto root = ParseLfm(
            "object F: TF\n  object P: TPanel\n    Height = 38\n    Width = 300\n    AutoSize = True\n"
            "    object B: TButton\n      AnchorSideRight.Control = P\n      AnchorSideRight.Side = asrBottom\n"
            "      AnchorSideBottom.Control = P\n      AnchorSideBottom.Side = asrBottom\n      Left = 200\n"
            "      Height = 26\n      Top = 6\n      Width = 80\n      Anchors = [akRight, akBottom]\n"
            "      BorderSpacing.Around = 6\n      Height = 30\n    end\n  end\nend\n");
        std::vector<Placement> ps;
        const auto r = LayOut(*root->Children[0], 300, 38, {}, &ps);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentSize(ps, r, {}, w, h, dx, dy);
        EXPECT_EQ(h, 42);
    }
}

TEST(FormLayout, AutoSizeToolBarsTakeTheirRows) {
    const OracleForm f = LoadOracleForm("toolbarrows");
    auto content = [&](const char* bar, int& w, int& h) {
        const LfmComponent* c = nullptr;
        for (const auto& ch : f.root->Children)
            if (ch->Name == bar) c = ch.get();
        int dw = 0, dh = 0, dx = 0, dy = 0;
        DesignClientSize(*c, dw, dh);
        std::vector<Placement> ps;
        const auto r = LayOut(*c, dw, dh, {}, &ps, ToolBarInsets(*c));
        ContentSize(ps, r, ChildSizingOf(*c), w, h, dx, dy);
    };
    // A bar that nothing holds in its width takes one row, longer than the bar was.
    int w = 0, h = 0;
    content("FreeBar", w, h);
    EXPECT_EQ(w, f.rects.at("FreeBar").w);
    EXPECT_EQ(h, f.rects.at("FreeBar").h);
    // A bar without controls keeps its size.
    content("EmptyBar", w, h);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

// A speed button is its caption and glyph in a frame of 2 px, Spacing between them; the
// caption "Sortieren" is 65 x 17 in the oracle's font.
TEST(FormLayout, SpeedButtonsTakeTheirCaptionAndGlyph) {
    const OracleForm f = LoadOracleForm("speedbuttons");
    for (const char* name : {"EmptyAuto", "CaptionAuto", "GlyphAuto", "GlyphCaption", "GlyphAbove"}) {
        const LfmComponent* c = nullptr;
        for (const auto& ch : f.root->Children)
            if (ch->Name == name) c = ch.get();
        ASSERT_TRUE(c) << name;
        const bool caption = !c->StrProp("Caption").empty();
        int w = 0, h = 0;
        ButtonContentSize(*c, caption ? 65 : 0, 17, w, h);
        EXPECT_EQ(w, f.rects.at(name).w) << name;
        EXPECT_EQ(h, f.rects.at(name).h) << name;
    }
}

// An AutoSize cool bar is as high as its edges and its bands' rows.
TEST(FormLayout, AutoSizeCoolBarsTakeTheirBands) {
    const OracleForm f = LoadOracleForm("coolbars");
    for (const auto& bar : f.root->Children) EXPECT_EQ(CoolBarHeight(*bar), f.rects.at(bar->Name).h) << bar->Name;
    // A band with a control 40 px high: 3 px above and below it (the LCL gives 50).
    const auto root = ParseLfm(
        "object F: TF\n  object C: TCoolBar\n    Height = 60\n    Width = 400\n    AutoSize = True\n"
        "    Bands = <\n      item\n        Control = P\n      end>\n    object P: TPanel\n      Height = 40\n"
        "    end\n  end\n  object V: TCoolBar\n    Vertical = True\n  end\nend\n");
    EXPECT_EQ(CoolBarHeight(*root->Children[0]), 50);
    EXPECT_EQ(CoolBarHeight(*root->Children[1]), -1);
}

// A tool button's picture counts with an ImageIndex (in range or not) at its list's Width;
// beside the caption in a List bar.
TEST(FormLayout, ToolButtonsTakeTheirPicture) {
    const OracleForm f = LoadOracleForm("toolimages");
    int n = 0;
    for (const auto& bar : f.root->Children)
        for (const auto& b : bar->Children) {
            const Placement p = PlaceChild(*b, FakeText);
            EXPECT_EQ(p.natW, f.rects.at(b->Name).w) << b->Name;
            EXPECT_EQ(p.natH, f.rects.at(b->Name).h) << b->Name;
            ++n;
        }
    EXPECT_EQ(n, 8);
}

TEST(FormLayout, WhatTheRewritingTakesAwayIsKeptForTheLayout) {
    // The object pass drops ShowCaption lines, the loader sets every Kind to bkCustom. A
    // placeholder gets nothing back, nor do ties to it: the layout is that of the kept text.
    auto root = ParseLfm("object F: TF\n  object P: TPanel\n    Caption = '@TDividerBevel'\n  end\n"
                         "  object C: TCheckBox\n  end\n  object B: TBitBtn\n    Kind = bkOK\n  end\n"
                         "  object T: TToolBar\n    object TB: TToolButton\n    end\n  end\nend\n");
    KeepLayoutFacts(*root, "object F: TF\n  object P: TDividerBevel\n    BorderSpacing.Top = 4\n"
                           "    Anchors = [akTop, akLeft, akRight]\n  end\n  object C: TCheckBox\n"
                           "    AnchorSideTop.Control = P\n    AnchorSideTop.Side = asrBottom\n  end\n"
                           "  object B: TBitBtn\n    Kind = bkOK\n  end\n  object T: TToolBar\n"
                           "    object TB: TToolButton\n      ShowCaption = False\n    end\n  end\nend\n");
    EXPECT_FALSE(root->Children[1]->Has("AnchorSideTop.Control"));
    EXPECT_FALSE(root->Children[0]->Has("BorderSpacing.Top"));
    EXPECT_FALSE(root->Children[0]->Has("Anchors"));
    EXPECT_FALSE(root->Children[3]->Children[0]->BoolProp("ShowCaption", true));
    EXPECT_TRUE(root->Children[2]->BoolProp("LayoutGlyph", false));
    EXPECT_EQ(ButtonCaption(*root->Children[2]), "&OK");
    // A text that does not parse changes nothing.
    auto other = ParseLfm("object F: TF\n  object C: TCheckBox\n  end\nend\n");
    KeepLayoutFacts(*other, "object F: TF\n  object C: TCheckBox\n    AnchorSideTop.Control = P\n");
    EXPECT_FALSE(other->Children[0]->Has("AnchorSideTop.Control"));
    // Action captions, and a tool button's size from it.
    auto actions = ParseLfm("object F: TF\n  object T: TToolBar\n    ShowCaptions = True\n"
                            "    object B: TToolButton\n      Action = A1\n    end\n  end\n"
                            "  object L: TActionList\n    object A1: TAction\n      Caption = 'Aus der Aktion'\n"
                            "      Hint = 'Tipp'\n    end\n  end\nend\n");
    const LfmComponent& b = *actions->Children[0]->Children[0];
    EXPECT_EQ(ActionCaption(b), "Aus der Aktion");
    EXPECT_EQ(ActionProp(b, "Hint"), "Tipp");
    int w = 0, h = 0;
    ToolButtonSize(b, 100, w, h);
    EXPECT_EQ(w, 108);
    EXPECT_EQ(h, 23);
}

// An AutoSize radio group is as high as its items in ChildSizing rows: the LCL gives 117 to
// four items (imagelisteditor.lfm) and 19 to a group without items.
// The items of radio and check groups in their client area (rectangles from the oracle, with
// the captions' sizes there: "Eins", "Zwei", "Drei" and "Zwei lang" 29, 34, 29 and 69 x 17 px).
TEST(FormLayout, ChoiceItemsShareTheGroupsRoom) {
    const std::string three = "  Items.Strings = (\n    'Eins'\n    'Zwei'\n    'Drei'\n  )\nend\n";
    struct Case {
        std::string text;
        int w, h;
        std::vector<int> textW;
        int textH;
        std::vector<LayoutRect> want;
    } cases[] = {
        // Rows share the height, each item centred in its row.
        {"object R: TRadioGroup\n" + three, 196, 101, {29, 34, 29}, 17, {{6, 6, 52, 21}, {6, 40, 57, 21}, {6, 74, 52, 21}}},
        // Columns as wide as their widest item, sharing the rest.
        {"object R: TRadioGroup\n  Columns = 2\n" + three, 216, 101, {29, 69, 29}, 17,
         {{6, 15, 52, 21}, {88, 15, 92, 21}, {6, 65, 52, 21}}},
        // Too little room: the rows shrink, the items keep their height.
        {"object R: TRadioGroup\n" + three, 196, 31, {29, 34, 29}, 17, {{6, -5, 52, 21}, {6, 5, 57, 21}, {6, 15, 52, 21}}},
        // A check group keeps 6 px above and below.
        {"object C: TCheckGroup\n  Columns = 2\n" + three, 216, 101, {29, 69, 29}, 17,
         {{6, 18, 52, 21}, {88, 18, 92, 21}, {6, 62, 52, 21}}},
        // Its ChildSizing written out as the defaults are; ControlsPerLine follows Columns.
        {"object R: TRadioGroup\n  ChildSizing.LeftRightSpacing = 6\n  ChildSizing.EnlargeHorizontal = crsHomogenousChildResize\n"
         "  ChildSizing.EnlargeVertical = crsHomogenousChildResize\n  ChildSizing.Layout = cclLeftToRightThenTopToBottom\n"
         "  ChildSizing.ControlsPerLine = 3\n  Items.Strings = (\n    'Eins'\n    'Zwei'\n  )\nend\n",
         196, 101, {29, 34}, 17, {{6, 15, 52, 21}, {6, 65, 57, 21}}},
        // A larger font: the items are 4 px higher than their text.
        {"object C: TCheckGroup\n  ChildSizing.TopBottomSpacing = 3\n" + three, 152, 75, {54, 38, 117}, 19,
         {{6, 3, 77, 23}, {6, 26, 61, 23}, {6, 49, 140, 23}}},
    };
    for (const auto& c : cases) {
        const auto g = ParseLfm(c.text);
        std::vector<Placement> items;
        for (int w : c.textW) items.push_back(ChoiceItemPlacement(w, c.textH));
        EXPECT_EQ(LayoutChildren(items, c.w, c.h, c.w, c.h, {}, ChoiceItemSizing(*g)), c.want) << c.text;
    }
}

TEST(FormLayout, AutoSizeRadioGroupsFitTheirItems) {
    // With a caption its height is the frame's top, else 2 px (heights from the oracle).
    for (const bool caption : {true, false}) {
        const std::string cap = caption ? "    Caption = 'Titel'\n" : "";
        const auto root = ParseLfm(
            "object F: TF\n  object R: TRadioGroup\n    AutoSize = True\n" + cap + "    ChildSizing.LeftRightSpacing = 6\n"
            "    ChildSizing.TopBottomSpacing = 4\n    ChildSizing.VerticalSpacing = 2\n"
            "    Items.Strings = (\n      'None'\n      'Stretch'\n      'Crop'\n      'Center'\n    )\n  end\n"
            "  object E: TCheckGroup\n    AutoSize = True\n" + cap + "    ChildSizing.TopBottomSpacing = 6\n  end\nend\n");
        const Placement r = PlaceChild(*root->Children[0], FakeText);
        EXPECT_TRUE(r.natGiven);
        EXPECT_EQ(r.natH, caption ? 117 : 102);
        EXPECT_EQ(r.natW, 4 + 12 + 7 * 7 + 23);
        EXPECT_EQ(PlaceChild(*root->Children[1], FakeText).natH, caption ? 19 : 4);
    }
    // Each column as wide as its widest item, in rows or (ColumnLayout) in columns; the group's
    // LeftRightSpacing is 6 by default; InnerBorder on each side.
    const OracleForm f = LoadOracleForm("radiocolumns");
    for (const auto& g : f.root->Children) {
        const Placement p = PlaceChild(*g, FakeText);
        EXPECT_EQ(p.natW, f.rects.at(g->Name).w) << g->Name;
        EXPECT_EQ(p.natH, f.rects.at(g->Name).h) << g->Name;
    }
}

// A wrapping AutoSize label whose width is held is as high as its lines at that width: broken
// at spaces before the word that does not fit, and at line ends; a word wider than the label
// starts a line and is broken between its characters.
TEST(FormLayout, WrappingLabelsAreAsHighAsTheirLines) {
    const struct {
        const char* caption;
        int width, h;
    } rows[] = {
        {"'aaa bbb ccc'", 50, 34},
        {"'aaa bbb ccc'", 77, 17},
        {"'aaaaaaaaaa bb'", 30, 68},
        {"'aa'#10'bb'", 200, 34},
        {"'aaa bbb ccc ddd eee'", 50, 51},
    };
    for (const auto& row : rows) {
        const auto root = ParseLfm("object F: TF\n  object L: TLabel\n    Left = 10\n    Width = " + std::to_string(row.width) +
                                   "\n    Anchors = [akTop, akLeft, akRight]\n    Caption = " + row.caption +
                                   "\n    WordWrap = True\n  end\nend\n");
        const Placement p = PlaceChild(*root->Children[0], FakeText);
        const auto r = LayoutChildren({p}, 400, 300, 400, 300);
        EXPECT_EQ(r[0].w, row.width) << row.caption;
        EXPECT_EQ(r[0].h, row.h) << row.caption;
    }
}

TEST(FormLayout, SizesTheTextLeavesOutAreThoseTheLclLoads) {
    // One control of each class at 10,10 without Width and Height: most are 1 x 1, graphic
    // controls 0 x 0, grids and tree views keep the size they are made with, edits, tool bars
    // and status bars have their own height.
    const OracleForm f = LoadOracleForm("defaultsizes");
    ASSERT_GT(f.root->Children.size(), 30u);
    for (const auto& c : f.root->Children) {
        const LayoutRect want = f.rects.at(c->Name);
        const LayoutRect got = PlacementOf(*c).design;
        EXPECT_EQ(got.w, want.w) << c->ClassName;
        EXPECT_EQ(got.h, want.h) << c->ClassName;
    }
}

// Where the lines break: at the spaces before a word that does not fit, and at line ends; a
// word wider than the label on lines of its own, broken between its characters.
TEST(FormLayout, WrapCaptionBreaksAtSpacesThenBetweenCharacters) {
    const auto root = ParseLfm("object F: TF\n  object L: TLabel\n  end\nend\n");
    const LfmComponent& l = *root->Children[0];
    EXPECT_EQ(WrapCaption(l, "aaa bbb ccc", 50, FakeText), "aaa bbb\nccc");
    EXPECT_EQ(WrapCaption(l, "aaaaaaaaaa bb", 30, FakeText), "aaaa\naaaa\naa\nbb");
    EXPECT_EQ(WrapCaption(l, "aa\nbb cc", 200, FakeText), "aa\nbb cc");
    EXPECT_EQ(WrapCaption(l, "Cols/Rows ab", 70, FakeText), "Cols/Rows\nab");
}
