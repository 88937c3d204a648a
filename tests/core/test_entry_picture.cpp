/*
 * Builds icon files and minimal PE32 executables byte by byte, passes them to IconBestImage and
 * ExeIconBestImage, then decodes the returned bytes with gdk-pixbuf to check the chosen image's
 * width and first pixel. Put16 and Put32 write little-endian fields that Dib, Ico and Exe combine.
 * Img holds one image's size, bit depth and encoded bytes, so the same list can be packed both as
 * an icon file and as an executable's resources. Damaged inputs must make icon parsing throw
 * IconError, while executable parsing must give an empty string. MakeEntryPicture must give a
 * 32x32 picture on white.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <fstream>

#include "projects/EntryPicture.h"
#include "test_project_util.h"

using namespace qavi;

namespace {

// Appends the low two bytes of v, least significant first, so 0x1234 adds 0x34 then 0x12; higher
// bits are dropped.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// A 32-bit little-endian field written as two Put16 calls, low half first: 0x1000 gives 00 10 00
// 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

using projtest::Png;

// A 32-bit bitmap image as icon files hold it: header with doubled height, pixels, mask.
std::string Dib(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    std::string s;
    // The header is its own size, width, doubled height, one plane, 32 bits per pixel and six zero
    // fields, 4+4+4+2+2+6*4 = 40 bytes in all.
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    Put32(s, static_cast<uint32_t>(h * 2));
    Put16(s, 1);
    Put16(s, 32);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    // Each pixel is stored as blue, green, red, then alpha 0xFF, so Dib(16, 16, 0, 0, 255) is
    // opaque red; with one colour, row order cannot change the first pixel.
    for (int i = 0; i < w * h; ++i) s += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xFF'};
    // Mask rows are padded to whole 32-bit words: width 16 or 32 needs 4 bytes per row and width
    // 48 needs 8; all mask bits stay zero.
    int maskRow = ((w + 31) / 32) * 4;
    s += std::string(static_cast<size_t>(maskRow * h), '\0');
    return s;
}

// w and h go into the directory bytes, bits into the bit-count field, and data holds the encoded
// image, either a Dib or a Png.
struct Img {
    int w, h, bits;
    std::string data;
};

std::string Ico(const std::vector<Img>& imgs) {
    std::string s;
    Put16(s, 0);
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(imgs.size()));
    // The image data starts right after the 6-byte header and the 16-byte entries, so with three
    // images the first one begins at 6 + 48 = 54.
    uint32_t off = 6 + 16 * static_cast<uint32_t>(imgs.size());
    for (const Img& i : imgs) {
        // Width and height get one byte each, so 256 is written as 0; the 256-pixel PNG case
        // depends on this.
        s += static_cast<char>(i.w >= 256 ? 0 : i.w);
        s += static_cast<char>(i.h >= 256 ? 0 : i.h);
        s += '\0';
        s += '\0';
        Put16(s, 1);
        Put16(s, static_cast<uint32_t>(i.bits));
        Put32(s, static_cast<uint32_t>(i.data.size()));
        Put32(s, off);
        off += static_cast<uint32_t>(i.data.size());
    }
    for (const Img& i : imgs) s += i.data;
    return s;
}

// A minimal PE32 image with one resource section holding an icon group and its icons.
std::string Exe(const std::vector<Img>& imgs) {
    // The section is mapped at RVA 0x1000 and stored at file offset 0x200, so a data entry's RVA
    // is 0x1000 plus the byte's offset inside rs.
    const uint32_t secRva = 0x1000, fileAlign = 0x200;
    // Resource section: root -> type dirs -> id dirs -> language entries -> data entries -> data.
    std::string rs;
    auto dir = [&](std::string& s, uint16_t ids) {
        Put32(s, 0); Put32(s, 0); Put16(s, 0); Put16(s, 0); Put16(s, 0); Put16(s, ids);
    };
    // Layout offsets computed up front.
    const uint32_t n = static_cast<uint32_t>(imgs.size());
    // Each directory is a 16-byte header written by dir plus 8 bytes per entry. With two images:
    // root at 0, group type dir at 32, icon type dir at 56, group id dir at 88, icon id dirs at
    // 112, data entries at 160 and the payload at 208.
    const uint32_t rootSize = 16 + 2 * 8;
    const uint32_t typeGroup = rootSize, typeGroupSize = 16 + 8;
    const uint32_t typeIcon = typeGroup + typeGroupSize, typeIconSize = 16 + 8 * n;
    const uint32_t nameGroup = typeIcon + typeIconSize;  // one id dir with one language entry
    const uint32_t nameIcons = nameGroup + 24;           // n such dirs
    const uint32_t dataEntries = nameIcons + 24 * n;     // n + 1 data entries of 16 bytes
    const uint32_t payload = dataEntries + 16 * (n + 1);
    std::string group;
    // The group resource repeats the icon directory, but each 14-byte entry ends in a 2-byte id, i
    // + 1, instead of a file offset; these ids match the icon id directories built below.
    Put16(group, 0); Put16(group, 1); Put16(group, static_cast<uint16_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        group += static_cast<char>(imgs[i].w >= 256 ? 0 : imgs[i].w);
        group += static_cast<char>(imgs[i].h >= 256 ? 0 : imgs[i].h);
        group += '\0'; group += '\0';
        Put16(group, 1); Put16(group, static_cast<uint32_t>(imgs[i].bits));
        Put32(group, static_cast<uint32_t>(imgs[i].data.size()));
        Put16(group, i + 1);
    }
    dir(rs, 2);
    // An entry with the high bit set points to a subdirectory at that offset in the section: type
    // 3 leads to the icon ids and type 14 to the group.
    Put32(rs, 3); Put32(rs, 0x80000000u | typeIcon);
    Put32(rs, 14); Put32(rs, 0x80000000u | typeGroup);
    // The icon type is listed first by id order, but the group directory was laid out first.
    std::string groupDir, iconDir, names;
    dir(groupDir, 1);
    Put32(groupDir, 1); Put32(groupDir, 0x80000000u | nameGroup);
    dir(iconDir, static_cast<uint16_t>(n));
    for (uint32_t i = 0; i < n; ++i) { Put32(iconDir, i + 1); Put32(iconDir, 0x80000000u | (nameIcons + 24 * i)); }
    // Language entries lack the high bit, so they point at 16-byte data entries: the group's comes
    // first, then icon i's at dataEntries + 16 * (i + 1), in the order addData is called.
    dir(names, 1); Put32(names, 1031); Put32(names, dataEntries);
    for (uint32_t i = 0; i < n; ++i) { dir(names, 1); Put32(names, 1031); Put32(names, dataEntries + 16 * (i + 1)); }
    rs += groupDir + iconDir + names;
    std::string entries, data;
    uint32_t at = payload;
    auto addData = [&](const std::string& d) {
        Put32(entries, secRva + at); Put32(entries, static_cast<uint32_t>(d.size())); Put32(entries, 0); Put32(entries, 0);
        data += d;
        at += static_cast<uint32_t>(d.size());
    };
    addData(group);
    for (const Img& i : imgs) addData(i.data);
    rs += entries + data;

    std::string f(0x40, '\0');
    f[0] = 'M'; f[1] = 'Z';
    f[0x3C] = 0x40;
    f += std::string("PE\0\0", 4);
    Put16(f, 0x14C); Put16(f, 1); Put32(f, 0); Put32(f, 0); Put32(f, 0); Put16(f, 224); Put16(f, 0x102);
    std::string opt(224, '\0');
    opt[0] = 0x0B; opt[1] = 0x01;
    std::string rsrcDir; Put32(rsrcDir, secRva); Put32(rsrcDir, static_cast<uint32_t>(rs.size()));
    // The data directories start 96 bytes into the optional header, so offset 112 is the third
    // 8-byte slot; it gets the resource section's RVA and size.
    opt.replace(96 + 16, 8, rsrcDir);
    f += opt;
    std::string sec(".rsrc\0\0\0", 8);
    Put32(sec, static_cast<uint32_t>(rs.size())); Put32(sec, secRva);
    Put32(sec, static_cast<uint32_t>(rs.size())); Put32(sec, fileAlign);
    sec += std::string(16, '\0');
    f += sec;
    // The headers end at 0x40 + 4 + 20 + 224 + 40 = 0x160 bytes; padding to 0x200 puts rs where
    // the section header says its raw data starts.
    f.resize(fileAlign, '\0');
    f += rs;
    return f;
}

struct Info {
    int w = 0, h = 0;
    uint32_t firstPixel = 0;  // RGB
};
// Errors are ignored, so input that does not decode leaves Info at 0x0 with first pixel 0, which
// fails the size checks. The first three buffer bytes are packed as 0xRRGGBB, for RGB and RGBA
// layouts alike.
Info Look(const std::string& png) {
    Info i;
    GdkPixbufLoader* l = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    gdk_pixbuf_loader_close(l, nullptr);
    if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(l)) {
        i.w = gdk_pixbuf_get_width(pb);
        i.h = gdk_pixbuf_get_height(pb);
        const guchar* p = gdk_pixbuf_get_pixels(pb);
        i.firstPixel = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    g_object_unref(l);
    return i;
}

}  // namespace

TEST(EntryPicture, IconFileGivesTheImageThatFits32Best) {
    struct Case {
        const char* name;
        std::vector<Img> imgs;
        int w;
        uint32_t color;
    };
    // In the nearest-size case, 16 and 48 are both 16 away from 32, and the case expects the 16.
    // Colours are written 0xRRGGBB, while Dib takes blue, green, red.
    const Case cases[] = {
        {"exact size among others", {{16, 16, 32, Dib(16, 16, 0, 0, 255)}, {32, 32, 32, Dib(32, 32, 0, 255, 0)},
                                     {48, 48, 32, Dib(48, 48, 255, 0, 0)}}, 32, 0x00FF00},
        {"nearest size", {{16, 16, 32, Dib(16, 16, 0, 0, 255)}, {48, 48, 32, Dib(48, 48, 255, 0, 0)}}, 16, 0xFF0000},
        {"png image of 256", {{256, 256, 32, Png(256, 256, 0x112233FF)}}, 256, 0x112233},
        {"png image of 32", {{16, 16, 32, Dib(16, 16, 0, 0, 255)}, {32, 32, 32, Png(32, 32, 0xABCDEFFF)}}, 32, 0xABCDEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info i = Look(IconBestImage(Ico(c.imgs)));
        EXPECT_EQ(i.w, c.w);
        EXPECT_EQ(i.firstPixel, c.color);
        Info fromExe = Look(ExeIconBestImage(Exe(c.imgs)));
        EXPECT_EQ(fromExe.w, c.w);
        EXPECT_EQ(fromExe.firstPixel, c.color);
    }
}

TEST(EntryPicture, DamagedIconsAreRefusedAndExecutablesWithoutIconGiveNone) {
    std::string good = Ico({{32, 32, 32, Dib(32, 32, 1, 2, 3)}});
    std::string pastEnd = good;
    // Byte 18 is the low byte of the first entry's offset, which becomes 127; 127 plus the
    // 4264-byte image passes the file's 4286 bytes.
    pastEnd[6 + 12] = '\x7F';  // image offset far past the end
    std::string cut = good.substr(0, good.size() / 2);
    std::string garbage = Ico({{32, 32, 32, std::string(200, 'x')}});
    // The inputs are: empty, a header of type 2, the moved offset, a file cut in half, 200 bytes
    // that are no image, and a header with zero images.
    for (const std::string& bad : {std::string(), std::string("\0\0\2\0\1\0", 6), pastEnd, cut, garbage,
                                   std::string("\0\0\1\0\0\0", 6)}) {
        EXPECT_THROW(IconBestImage(bad), IconError);
    }
    std::string exe = Exe({{32, 32, 32, Dib(32, 32, 1, 2, 3)}});
    EXPECT_EQ(ExeIconBestImage("MZ"), "");
    // 0x230 keeps only the first 0x30 bytes of the resource section, while its section header
    // still gives the full size.
    EXPECT_EQ(ExeIconBestImage(exe.substr(0, 0x230)), "");  // resource section cut off
    EXPECT_EQ(ExeIconBestImage(std::string(4096, '\0')), "");
    EXPECT_NE(ExeIconBestImage(exe), "");
}

TEST(EntryPicture, EntryPictureIs32x32OnWhite) {
    struct Case {
        std::string src;
        uint32_t topLeft;
    };
    // A fully transparent source must come out white, so the picture is composed onto white; the
    // 64x32 source checks that a non-square input also ends up 32x32.
    for (const Case& c : {Case{Png(16, 16, 0xFF0000FF), 0xFF0000}, Case{Png(32, 32, 0x00000000), 0xFFFFFF},
                          Case{Png(64, 32, 0x0000FFFF), 0x0000FF}}) {
        std::string pic = MakeEntryPicture(c.src);
        Info i = Look(pic);
        EXPECT_EQ(i.w, 32);
        EXPECT_EQ(i.h, 32);
        EXPECT_EQ(i.firstPixel, c.topLeft);
    }
    // Bytes that no decoder reads give an empty string instead of an exception.
    EXPECT_EQ(MakeEntryPicture("kein Bild"), "");
}
