// Placement, colours, fonts and captions of loaded components.
#include <gtest/gtest.h>

#include "viewer/FormLayout.h"
#include "viewer/LfmReader.h"

using namespace qavi;

namespace {

Placement Place(LayoutRect r, AlignKind a = AlignKind::None) {
    Placement s;
    s.design = r;
    s.align = a;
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
        {false, false, false, false, {15, 20, 20, 20}},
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
    // Sizes the text leaves out are the class's own.
    EXPECT_EQ(PlacementOf(*root->Children[1]).design.h, 23);
    const auto tb = ParseLfm("object F: TF\n  object T: TToolBar\n    ButtonWidth = 30\n"
                             "    object B: TToolButton\n    end\n  end\n  object P: TPanel\n  end\nend\n");
    EXPECT_EQ(PlacementOf(*tb->Children[0]->Children[0]).design, (LayoutRect{0, 0, 30, 22}));
    EXPECT_EQ(PlacementOf(*tb->Children[1]).design, (LayoutRect{0, 0, 170, 50}));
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
