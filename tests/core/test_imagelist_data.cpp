/*
 * Tests LoadImageListFromLines, which reads the hex Bitmap data of an image list object block into
 * one RGBA picture per image, and SaveImageAsPng. Block builds such blocks from a two-letter
 * signature, a count, width and height as little-endian 32-bit words, an optional 64-bit packed
 * size and the payload, which Zlib compresses for the compressed layout. Plain and compressed data
 * must give the same pictures, and malformed data must fail with a message and no pictures.
 * Fixture forms of the LCL must give exactly the pixels that OracleImages reads from the LCL's own
 * dumps.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include "common/FileUtil.h"
#include "forms/ImageListData.h"
#include "test_project_util.h"

using namespace qavi;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes upper-case hex, two digits per byte with the high nibble first, matching how form data is
// written.
std::string Hex(const Bytes& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (uint8_t c : b) s += {d[c >> 4], d[c & 15]};
    return s;
}

// Little-endian with the lowest byte first, so 2 is written as 02 00 00 00.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Makes one convert call with input-at-end into a buffer of the input size plus 256 bytes, then
// cuts out to what was written.
Bytes Zlib(const Bytes& in) {
    GZlibCompressor* z = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, -1);
    Bytes out(in.size() + 256);
    gsize read = 0, written = 0;
    g_converter_convert(G_CONVERTER(z), in.data(), in.size(), out.data(), out.size(), G_CONVERTER_INPUT_AT_END,
                        &read, &written, nullptr);
    g_object_unref(z);
    out.resize(written);
    return out;
}

// The object block of an image list whose data is sig + header + payload, hex in lines of 64.
// "Lz" data gets its compressed size (64 bits) after the header, as the LCL writes it, unless
// packedSize says otherwise (-1: none).
std::vector<std::string> Block(const std::string& sig, uint32_t count, uint32_t w, uint32_t h, const Bytes& payload,
                               int64_t packedSize = -2) {
    Bytes b(sig.begin(), sig.end());
    Put32(b, count);
    Put32(b, w);
    Put32(b, h);
    // The default -2 becomes the payload length for Lz and stays negative for other signatures, so
    // they get no size; an explicit -1 writes no size for Lz too.
    if (sig == "Lz" && packedSize == -2) packedSize = static_cast<int64_t>(payload.size());
    if (packedSize >= 0) {
        // The 64-bit size goes in as its low then its high 32-bit half, so the 2^32 + n case gets
        // 1 in the high half.
        Put32(b, static_cast<uint32_t>(packedSize));
        Put32(b, static_cast<uint32_t>(uint64_t(packedSize) >> 32));
    }
    b.insert(b.end(), payload.begin(), payload.end());
    const std::string hex = Hex(b);
    std::vector<std::string> lines = {"  object ImageList1: TImageList", "    Left = 8", "    Bitmap = {"};
    // Each data line holds at most 64 hex digits, that is 32 bytes, indented under the Bitmap
    // line, and the closing brace is added to the last one.
    for (size_t i = 0; i < hex.size(); i += 64) lines.push_back("      " + hex.substr(i, 64));
    lines.back() += "}";
    lines.push_back("  end");
    return lines;
}

// Two pictures of 2 x 1 pixels, stored blue, green, red, alpha.
const Bytes kPixels = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80,   // red, blue half
                       0x00, 0xFF, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x00};  // green, clear

}  // namespace

TEST(ImageListData, PlainAndCompressed) {
    // A count of 2 pictures of 2 x 1 pixels needs 2 * 1 * 4 = 8 bytes each, 16 in all, which is
    // exactly kPixels. block[3] is the first hex line; it differs between the two layouts and
    // names the case in a failure.
    for (const auto& block : {Block("Li", 2, 2, 1, kPixels), Block("Lz", 2, 2, 1, Zlib(kPixels))}) {
        SCOPED_TRACE(block[3]);
        std::vector<ImageListImage> images;
        std::string error;
        ASSERT_TRUE(LoadImageListFromLines(block, images, error)) << error;
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].Width, 2);
        EXPECT_EQ(images[0].Height, 1);
        // Bytes stored blue, green, red, alpha come back red, green, blue, alpha: 00 00 FF FF
        // becomes FF 00 00 FF, and alpha 0x80 passes through unchanged.
        EXPECT_EQ(images[0].Rgba, (Bytes{0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80}));
        EXPECT_EQ(images[1].Rgba, (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x30, 0x20, 0x10, 0x00}));
    }
}

TEST(ImageListData, UnreadableData) {
    struct Case {
        std::string name;
        std::vector<std::string> block;
    };
    // One byte short of the 16 bytes the header asks for.
    Bytes shortPixels(kPixels.begin(), kPixels.end() - 1);
    Bytes badZlib = Zlib(kPixels);
    // Flipping every bit of a middle byte breaks the compressed stream.
    badZlib[badZlib.size() / 2] ^= 0xFF;
    // Each block must be refused. Count 3 needs 24 bytes but only 16 are given, and count 1 needs
    // 8 bytes while the stream inflates to 16. The size cases make the stored length one too long,
    // put 1 in its high half, or end it four bytes early.
    const std::vector<Case> cases = {
        {"no data", {"  object ImageList1: TImageList", "  end"}},
        {"no end", {"  object I: TImageList", "    Bitmap = {", "      4C69"}},
        {"odd digits", {"  object I: TImageList", "    Bitmap = {4C6}", "  end"}},
        {"other format", Block("IL", 2, 2, 1, kPixels)},
        {"too short", Block("Li", 2, 2, 1, shortPixels)},
        {"too many", Block("Li", 3, 2, 1, kPixels)},
        {"huge", Block("Li", 100000, 1024, 1024, {})},
        {"broken zlib", Block("Lz", 2, 2, 1, badZlib)},
        {"zlib too long", Block("Lz", 1, 2, 1, Zlib(kPixels))},
        {"zlib without its size", Block("Lz", 2, 2, 1, Zlib(kPixels), -1)},
        {"size past the end", Block("Lz", 2, 2, 1, Zlib(kPixels), static_cast<int64_t>(Zlib(kPixels).size()) + 1)},
        {"size of 2^32 + n", Block("Lz", 2, 2, 1, Zlib(kPixels), (int64_t(1) << 32) + int64_t(Zlib(kPixels).size()))},
        {"size cuts the stream", Block("Lz", 2, 2, 1, Zlib(kPixels), static_cast<int64_t>(Zlib(kPixels).size()) - 4)},
        {"header only", {"  object I: TImageList", "    Bitmap = {4C7A0200000002000000010000000B00}", "  end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ImageListImage> images;
        std::string error;
        // On failure a message must be set and images must stay empty, so no partial list is kept.
        EXPECT_FALSE(LoadImageListFromLines(c.block, images, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(images.empty());
    }
    std::vector<ImageListImage> images;
    std::string error;
    // A count of 0 is valid and gives success with no pictures, even with 16 x 16 in the header.
    EXPECT_TRUE(LoadImageListFromLines(Block("Li", 0, 16, 16, {}), images, error));
    EXPECT_TRUE(images.empty());
}

namespace {

// The pictures the LCL itself reads from a fixture form (its image list dumped as rows of
// RRGGBBAA per picture).
std::vector<ImageListImage> OracleImages(const std::string& file) {
    // A line not starting with a space opens a new picture. Each indented line is one pixel row of
    // eight-digit hex values spaced nine characters apart from column 2, pushed high byte first,
    // so RRGGBBAA becomes R, G, B, A. Width is the number of values on the last row, and Height is
    // the number of rows.
    std::vector<ImageListImage> out;
    for (const std::string& line : SplitLines(projtest::ReadText(file))) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            out.emplace_back();
            continue;
        }
        ImageListImage& img = out.back();
        int w = 0;
        for (size_t p = 2; p + 8 <= line.size(); p += 9, ++w) {
            const uint32_t v = static_cast<uint32_t>(std::stoul(line.substr(p, 8), nullptr, 16));
            for (int k = 3; k >= 0; --k) img.Rgba.push_back(static_cast<uint8_t>(v >> (8 * k)));
        }
        img.Width = w;
        ++img.Height;
    }
    return out;
}

}  // namespace

// Image lists of the LCL's own forms, in both layouts it writes; the pixels are those the LCL
// reads from the same data.
TEST(ImageListData, ListsOfLazarusForms) {
    struct Case {
        std::string name;
        size_t count;
        int size;
    };
    // Each fixture name ends in the layout it uses, and each case gives the list's picture count
    // and square picture size.
    for (const Case& c : {Case{"registersdlg-lz", 1, 8}, Case{"lhelpcore-lz", 4, 16}, Case{"debugevents-li", 7, 16}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = QAVI_FIXTURES_DIR "/pictures/";
        std::vector<ImageListImage> images;
        std::string error;
        ASSERT_TRUE(LoadImageListFromLines(SplitLines(projtest::ReadText(dir + c.name + ".lfm")), images, error)) << error;
        const std::vector<ImageListImage> want = OracleImages(dir + c.name + ".rgba");
        ASSERT_EQ(images.size(), c.count);
        ASSERT_EQ(want.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(images[i].Width, c.size);
            EXPECT_EQ(images[i].Height, c.size);
            EXPECT_EQ(want[i].Width, c.size);
            // Compared with EXPECT_TRUE, so a mismatch prints the picture index rather than two
            // large byte vectors.
            EXPECT_TRUE(images[i].Rgba == want[i].Rgba) << "picture " << i;
        }
    }
}

TEST(ImageListData, Png) {
    projtest::TempDir dir;
    ImageListImage img{2, 1, {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80}};
    const std::string file = dir / "ImageList1_0.png";
    // The pixbuf read back must have alpha and the same eight bytes, so the PNG holds the RGBA
    // bytes unchanged.
    SaveImageAsPng(img, file);
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    ASSERT_TRUE(pb);
    EXPECT_EQ(gdk_pixbuf_get_width(pb), 2);
    EXPECT_EQ(gdk_pixbuf_get_height(pb), 1);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pb));
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    EXPECT_EQ(Bytes(p, p + 8), img.Rgba);
    g_object_unref(pb);
    // Three bytes cannot fill 2 * 2 * 4 = 16, and a file in a missing folder cannot be written;
    // both throw FileError.
    EXPECT_THROW(SaveImageAsPng(ImageListImage{2, 2, {1, 2, 3}}, dir / "bad.png"), FileError);
    EXPECT_THROW(SaveImageAsPng(img, dir / "no/such/folder/x.png"), FileError);
}
