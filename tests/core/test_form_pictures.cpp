// Pictures of a form's controls from the form's own data, checked against what the LCL reads
// from the same data (fixtures/pictures/*.rgba: the LCL's pixels of each glyph and picture).
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/FileUtil.h"
#include "viewer/FormPictures.h"
#include "viewer/LfmReader.h"
#include "test_project_util.h"

using namespace qavi;

namespace {

const std::string kDir = QAVI_FIXTURES_DIR "/pictures/";

struct Expected {
    bool none = false;
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // RRGGBBAA
    std::vector<bool> masked;  // drawn clear by the LCL's mask
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; in >> f;) out.push_back(f);
    return out;
}

// The LCL's dump: "XX Name ..." starts an entry, "glyph/picture W H ..." its size, rows of pixels follow.
std::map<std::string, Expected> Oracle(const std::string& file) {
    std::map<std::string, Expected> out;
    Expected* cur = nullptr;
    for (const std::string& line : SplitLines(projtest::ReadText(file))) {
        if (line.size() < 4) continue;
        if (line[0] == ' ') {
            for (size_t p = 2; p + 8 <= line.size(); ++p) {
                cur->px.push_back(static_cast<uint32_t>(std::stoul(line.substr(p, 8), nullptr, 16)));
                p += 8;
                cur->masked.push_back(p < line.size() && line[p] == 'm');
                if (cur->masked.back()) ++p;
            }
        } else if (line[2] == ' ') {
            const auto fields = Fields(line);
            cur = &out[fields[1]];
            cur->none = fields.size() > 2 && fields[2] == "none";
        } else {
            const auto fields = Fields(line);
            cur->w = std::stoi(fields[1]);
            cur->h = std::stoi(fields[2]);
        }
    }
    return out;
}

std::unique_ptr<LfmComponent> Form(const std::string& file) { return ParseLfm(projtest::ReadText(kDir + file)); }

uint32_t Pixel(const RgbaPicture& p, size_t i) {
    return uint32_t(p.Rgba[i * 4]) << 24 | uint32_t(p.Rgba[i * 4 + 1]) << 16 | uint32_t(p.Rgba[i * 4 + 2]) << 8 |
           p.Rgba[i * 4 + 3];
}

// Every glyph and picture of the form against the LCL's pixels; a pixel the LCL masks must be clear.
void CompareWithOracle(const std::string& name, const std::set<std::string>& skip) {
    auto root = Form(name + ".lfm");
    const auto oracle = Oracle(kDir + name + ".rgba");
    FormImageLists lists(*root);
    int compared = 0;
    for (const auto& c : root->Children) {
        if (skip.count(c->Name)) continue;
        SCOPED_TRACE(c->Name);
        const auto it = oracle.find(c->Name);
        ASSERT_NE(it, oracle.end());
        const Expected& e = it->second;
        RgbaPicture p;
        const bool ok = PictureOf(*c, lists, p);
        if (e.none) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(p.Width, e.w);
        ASSERT_EQ(p.Height, e.h);
        ASSERT_EQ(e.px.size(), size_t(e.w) * e.h);
        for (size_t i = 0; i < e.px.size(); ++i) {
            if (e.masked[i]) EXPECT_EQ(Pixel(p, i) & 0xFF, 0u) << "pixel " << i;
            else EXPECT_EQ(Pixel(p, i), e.px[i]) << "pixel " << i;
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace

// Made bitmaps of every depth and coding, PNG and icons, as glyphs and as pictures.
TEST(FormPictures, MadeDataAsTheLclReadsIt) {
    // Where this reader differs on purpose (see CornerCases): 1-bit and 16-bit colours, a
    // top-down glyph's clear colour, an icon with a PNG entry, an icon without its size.
    CompareWithOracle("made", {"G_b1", "P_b1", "G_b16", "P_b16", "G_b24td", "P_ico", "P_icoraw"});
}

// Glyphs and a picture of the LCL's own forms.
TEST(FormPictures, LazarusFormsAsTheLclReadsThem) { CompareWithOracle("lazarus", {}); }

TEST(FormPictures, CornerCases) {
    auto root = Form("made.lfm");
    FormImageLists lists(*root);
    auto pic = [&](const std::string& name) {
        for (const auto& c : root->Children)
            if (c->Name == name) {
                RgbaPicture p;
                EXPECT_TRUE(PictureOf(*c, lists, p)) << name;
                return p;
            }
        ADD_FAILURE() << name;
        return RgbaPicture{};
    };
    // 1 bit: the palette's colours (fuchsia, red); the glyph's clear colour is the bottom-left one.
    RgbaPicture b1 = pic("P_b1");
    ASSERT_EQ(b1.Rgba.size(), 24u);
    EXPECT_EQ(Pixel(b1, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b1, 1), 0xFF00FFFFu);
    b1 = pic("G_b1");
    EXPECT_EQ(Pixel(b1, 1) & 0xFF, 0u);
    EXPECT_EQ(Pixel(b1, 0), 0xFF0000FFu);
    // 16 bits (5 each): 31 is full.
    const RgbaPicture b16 = pic("P_b16");
    EXPECT_EQ(Pixel(b16, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(b16, 4), 0x081018FFu);
    // A top-down glyph: its bottom-left pixel gives the clear colour too.
    const RgbaPicture td = pic("G_b24td");
    EXPECT_EQ(Pixel(td, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(td, 3) & 0xFF, 0u);
    EXPECT_EQ(Pixel(td, 5) & 0xFF, 0u);
    // Icons with a PNG entry, and written without the size in front (as Delphi does).
    for (const char* name : {"P_ico", "P_icoraw"}) {
        const RgbaPicture ico = pic(name);
        EXPECT_EQ(ico.Width, 3) << name;
        EXPECT_EQ(Pixel(ico, 0), 0xFF0000FFu) << name;
    }
}

TEST(FormPictures, GlyphStripsAndImageLists) {
    const std::string il = projtest::ReadText(kDir + "lhelpcore-lz.lfm");
    const std::string list = il.substr(il.find("\n") + 1, il.rfind("end") - il.find("\n") - 1);
    const std::string text = "object F: TF\n" + list +
                             "  object ToolBar1: TToolBar\n    Images = ImageList1\n"
                             "    object B0: TToolButton\n      ImageIndex = 0\n    end\n"
                             "    object B3: TToolButton\n      ImageIndex = 3\n    end\n"
                             "    object B4: TToolButton\n      ImageIndex = 4\n    end\n"
                             "    object BNone: TToolButton\n    end\n"
                             "    object BAct: TToolButton\n      Action = Act1\n    end\n"
                             "    object BOwn: TToolButton\n      Action = Act1\n      ImageIndex = 0\n    end\n"
                             "    object BNoAct: TToolButton\n      Action = Nowhere\n    end\n  end\n"
                             "  object Actions: TActionList\n    object Act1: TAction\n      ImageIndex = 2\n    end\n  end\n"
                             "  object Pages: TPageControl\n    Images = imagelist1\n"
                             "    object Tab1: TTabSheet\n      ImageIndex = 2\n    end\n  end\n"
                             "  object Menu: TMainMenu\n    Images = Missing\n"
                             "    object M1: TMenuItem\n      ImageIndex = 1\n"
                             "      SubMenuImages = ImageList1\n"
                             "      object M2: TMenuItem\n        ImageIndex = 1\n      end\n    end\n  end\n"
                             "  object Other: TToolBar\n    Images = Missing\n"
                             "    object B5: TToolButton\n      ImageIndex = 0\n    end\n  end\n"
                             "  object Sb: TSpeedButton\n    Images = ImageList1\n    ImageIndex = 1\n  end\n"
                             "end\n";
    auto root = ParseLfm(text);
    FormImageLists lists(*root);
    std::map<std::string, const LfmComponent*> byName;
    root->ForEach([&](LfmComponent& c) { byName[c.Name] = &c; });
    const RgbaPicture* first = lists.Image("ImageList1", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width, 16);
    struct Case {
        const char* name;
        const char* list;
        int index;  // -1: no picture
    };
    for (const Case& c : {Case{"B0", "ImageList1", 0}, Case{"B3", "ImageList1", 3}, Case{"B4", "ImageList1", -1},
                          Case{"BNone", "ImageList1", -1},
                          Case{"BAct", "ImageList1", 2}, Case{"BOwn", "ImageList1", 0}, Case{"BNoAct", "ImageList1", -1}, Case{"Tab1", "imagelist1", 2}, Case{"M1", "Missing", -1},
                          Case{"M2", "ImageList1", 1}, Case{"B5", "Missing", -1}, Case{"Sb", "ImageList1", 1}}) {
        SCOPED_TRACE(c.name);
        const LfmComponent& comp = *byName.at(c.name);
        EXPECT_EQ(ImageListNameFor(comp), c.list);
        RgbaPicture p;
        EXPECT_EQ(PictureOf(comp, lists, p), c.index >= 0);
        if (c.index >= 0) {
            EXPECT_TRUE(p.Rgba == lists.Image("ImageList1", c.index)->Rgba);
        }
    }
    // A strip of two glyphs: the first one.
    RgbaPicture strip{4, 1, {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255}, true};
    const RgbaPicture part = GlyphPart(strip, 2);
    EXPECT_EQ(part.Width, 2);
    EXPECT_EQ(part.Rgba, (std::vector<uint8_t>{1, 0, 0, 255, 2, 0, 0, 255}));
    EXPECT_EQ(GlyphPart(strip, 2, 1).Rgba, (std::vector<uint8_t>{3, 0, 0, 255, 4, 0, 0, 255}));
    EXPECT_EQ(GlyphPart(strip, 2, 3).Rgba, part.Rgba);
    EXPECT_EQ(GlyphPart(strip, 5).Width, 4);
    EXPECT_EQ(GlyphPart(strip, 0).Width, 4);
}

// A button's glyph strip: the first glyph, the second one when the button is disabled.
TEST(FormPictures, DisabledButtonsShowTheirSecondGlyph) {
    // A 4 x 1 24-bit strip: red, green | blue, white; the clear colour is red.
    const std::string bmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\4\0\0\0\1\0\0\0\1\0\x18\0", 30) +
                            std::string(24, '\0') + std::string("\0\0\xFF\0\xFF\0\xFF\0\0\xFF\xFF\xFF", 12) +
                            std::string(4, '\0');
    const std::string data = std::string("\x46\0\0\0", 4) + bmp;
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        auto root = ParseLfm("object F: TF\n  object B: TSpeedButton\n    NumGlyphs = 2\n" +
                             std::string(enabled ? "" : "    Enabled = False\n") + "    Glyph.Data = {" +
                             projtest::Hex(data) + "}\n  end\nend\n");
        FormImageLists lists(*root);
        RgbaPicture p;
        ASSERT_TRUE(PictureOf(*root->Children[0], lists, p));
        ASSERT_EQ(p.Width, 2);
        EXPECT_EQ(Pixel(p, 0), enabled ? 0xFF000000u : 0x0000FFFFu);
        EXPECT_EQ(Pixel(p, 1), enabled ? 0x00FF00FFu : 0xFFFFFFFFu);
    }
}

// Data that does not decode gives no picture, and no crash.
TEST(FormPictures, BrokenData) {
    auto root = Form("made.lfm");
    const LfmValue* v = nullptr;
    for (const auto& c : root->Children)
        if (c->Name == "P_b8") v = c->Prop("Picture.Data");
    ASSERT_NE(v, nullptr);
    const std::string good = v->Str;  // "\x07TBitmap", size, BMP file
    RgbaPicture p;
    ASSERT_TRUE(DecodePictureData(good, p));
    auto with = [&](size_t at, char byte) {
        std::string s = good;
        s[at] = byte;
        return s;
    };
    const size_t bmp = 12;  // the file's first byte
    struct Case {
        const char* name;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"class name only", good.substr(0, 8)},
        {"class name past the end", "\x40TBitmap"},
        {"cut file", good.substr(0, good.size() - 3)},
        {"not a graphic", "\x07TBitmap" + std::string("\x04\0\0\0abcd", 8)},
        {"width 0", with(bmp + 18, 0)},
        {"negative width", with(bmp + 21, '\x80')},
        {"huge height", with(bmp + 25, '\x7F')},
        {"bits 7", with(bmp + 28, 7)},
        {"compression 4 (JPEG)", with(bmp + 30, 4)},
        {"RLE with 24 bits", with(bmp + 30, 1).replace(bmp + 28, 1, 1, 24)},
        {"header size 20", with(bmp + 14, 20)},
        {"broken PNG", "\x17TPortableNetworkGraphic" + std::string("\x08\0\0\0\x89PNG\r\n\x1a\n", 12)},
        {"icon without entries", "\x05TIcon" + std::string("\x06\0\0\0\0\0\1\0\0\0", 10)},
        {"icon entry past the end", "\x05TIcon" + std::string("\x16\0\0\0\0\0\1\0\1\0\2\2\0\0\1\0\x20\0\xFF\0\0\0\x16\0\0\0", 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodePictureData(c.data, p));
        EXPECT_TRUE(p.Rgba.empty());
    }
    // A picture whose data is not binary, or a glyph that does not decode: no picture.
    auto bad = ParseLfm("object F: TF\n  object G: TBitBtn\n    Glyph.Data = {0400000042400000}\n  end\n"
                        "  object I: TImage\n    Picture.Data = 'x'\n  end\nend\n");
    FormImageLists lists(*bad);
    for (const auto& c : bad->Children) EXPECT_FALSE(PictureOf(*c, lists, p)) << c->Name;
}

// Delphi image lists ("IL": header, colour bitmap, mask bitmap) as the LCL reads them.
TEST(FormPictures, DelphiImageLists) {
    auto root = Form("delphi-il.lfm");
    FormImageLists lists(*root);
    // The LCL's dump: "IL Name ..." then per picture "imgN W H ..." and its rows.
    std::map<std::string, std::vector<std::vector<uint32_t>>> want;
    std::vector<std::vector<uint32_t>>* list = nullptr;
    for (const std::string& line : SplitLines(projtest::ReadText(kDir + "delphi-il.rgba"))) {
        if (line.rfind("IL ", 0) == 0) list = &want[Fields(line)[1]];
        else if (line.rfind("img", 0) == 0) list->emplace_back();
        else
            for (const std::string& px : Fields(line)) list->back().push_back(static_cast<uint32_t>(std::stoul(px, nullptr, 16)));
    }
    for (const char* name : {"IL24", "IL32", "IL600"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(want[name].size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            const RgbaPicture* p = lists.Image(name, static_cast<int64_t>(i));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->Width, 2);
            ASSERT_EQ(p->Height, 2);
            for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Pixel(*p, k), want[name][i][k]) << i << "/" << k;
        }
        EXPECT_EQ(lists.Image(name, 5), nullptr);
    }
    // Without the mask flag (and no mask data) every pixel is opaque; the LCL reads past the end.
    const RgbaPicture* p = lists.Image("IL24nomask", 4);
    ASSERT_NE(p, nullptr);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Pixel(*p, k), 0xC86432FFu);
    // Cut data, a bitmap too small for the count: no pictures.
    for (const std::string& cut : {std::string("IL"), root->Children[0]->Prop("Bitmap")->Str.substr(0, 100)}) {
        auto bad = ParseLfm("object F: TF\n  object L: TImageList\n    Bitmap = {" + projtest::Hex(cut) + "}\n  end\nend\n");
        FormImageLists badLists(*bad);
        EXPECT_EQ(badLists.Image("L", 0), nullptr);
    }
    std::string many = root->Children[0]->Prop("Bitmap")->Str;
    many[4] = 9;  // nine pictures in a bitmap of two rows of four
    auto bad = ParseLfm("object F: TF\n  object L: TImageList\n    Bitmap = {" + projtest::Hex(many) + "}\n  end\nend\n");
    FormImageLists badLists(*bad);
    EXPECT_EQ(badLists.Image("L", 0), nullptr);
}
