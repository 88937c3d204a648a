/*
 * Turns icons into PNG pictures for project entries through gdk-pixbuf. Icons come from an icon
 * file, whose directory is read directly, or from a Windows executable, whose resource tree
 * PeImage walks to the first icon group and then to the single icon images. BestEntry picks the
 * candidate nearest 32 by 32, and EntryToPng decodes it, wrapping a bare bitmap in a one-image
 * icon file first. MakeEntryPicture scales any picture down to fit 32 by 32 on a white canvas.
 */
#include "projects/EntryPicture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// An icon resource whose size field exceeds this cap (16 MiB) makes Resource return nothing.
constexpr size_t kMaxIconData = 16u << 20;

// Little-endian reads with no bounds check of their own; callers first make sure the bytes read
// lie inside b.
uint32_t U16(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8);
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// Holds one pixbuf reference and drops it on scope exit; copying is deleted so the reference is
// dropped exactly once.
struct PixbufRef {
    GdkPixbuf* p = nullptr;
    explicit PixbufRef(GdkPixbuf* x = nullptr) : p(x) {}
    ~PixbufRef() {
        if (p) g_object_unref(p);
    }
    PixbufRef(const PixbufRef&) = delete;
    PixbufRef& operator=(const PixbufRef&) = delete;
};

// Decodes bytes with the given loader type (null: by content); null when they do not decode.
GdkPixbuf* Decode(std::string_view bytes, const char* type) {
    GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : gdk_pixbuf_loader_new();
    if (!loader) return nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                      nullptr);
    // Close runs even after a failed write, so the loader is finished either way.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The pixbuf belongs to the loader, so a reference is taken before the loader is released; the
    // caller owns that reference.
    if (pb) g_object_ref(pb);
    g_object_unref(loader);
    return pb;
}

std::string SavePng(GdkPixbuf* pb) {
    gchar* buf = nullptr;
    gsize len = 0;
    if (!gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, nullptr)) return {};
    std::string out(buf, len);
    g_free(buf);
    return out;
}

// Width and height read 0 from a directory as 256; data stays empty for executables until the icon
// resource is fetched by id.
struct IconEntry {
    int width, height, bitCount;
    std::string_view data;
    uint32_t id;  // resource id (executables)
};

// Score is |w-32|+|h-32|, lower wins; a tie goes to the higher bit depth, a full tie to the
// earlier entry. Example: 16x16 and 48x48 both score 32, so the deeper one wins; 24x24 (16) beats
// both. Needs at least one entry.
size_t BestEntry(const std::vector<IconEntry>& entries) {
    size_t best = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        const IconEntry& a = entries[i];
        const IconEntry& b = entries[best];
        int da = std::abs(a.width - 32) + std::abs(a.height - 32);
        int db = std::abs(b.width - 32) + std::abs(b.height - 32);
        if (da < db || (da == db && a.bitCount > b.bitCount)) best = i;
    }
    return best;
}

// One icon image (PNG or a device-independent bitmap with its mask) as PNG.
std::string EntryToPng(const IconEntry& e) {
    if (e.data.substr(0, kPngSignature.size()) == kPngSignature) {
        PixbufRef pb(Decode(e.data, "png"));
        return pb.p ? SavePng(pb.p) : std::string();
    }
    // A one-image icon file around the bitmap, for the icon loader.
    std::string ico;
    auto put16 = [&](uint32_t v) {
        ico += static_cast<char>(v & 0xFF);
        ico += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // Header: reserved 0, type 1, one image. The 16-byte entry writes 256 as 0, planes 1, the bit
    // depth, the data size and offset 22, which is the 6-byte header plus this entry.
    put16(0);
    put16(1);
    put16(1);
    ico += static_cast<char>(e.width >= 256 ? 0 : e.width);
    ico += static_cast<char>(e.height >= 256 ? 0 : e.height);
    ico += '\0';
    ico += '\0';
    put16(1);
    put16(static_cast<uint32_t>(e.bitCount));
    put32(static_cast<uint32_t>(e.data.size()));
    put32(22);
    ico += e.data;
    PixbufRef pb(Decode(ico, "ico"));
    return pb.p ? SavePng(pb.p) : std::string();
}

// ---- Windows executables: the resource tree ----
class PeImage {
public:
    explicit PeImage(std::string_view b) : b_(b) {}

    // Follows the pointer at 0x3C to the PE signature, reads the section count and optional header
    // size from the COFF header, and takes the resource address from the third data directory (96
    // bytes into a PE32, 112 into a PE32+ header). Open must succeed before Resource gives
    // anything.
    bool Open() {
        if (b_.size() < 0x40 || b_.substr(0, 2) != "MZ") return false;
        size_t pe = U32(b_, 0x3C);
        if (!Fits(pe, 24) || b_.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
        size_t coff = pe + 4;
        size_t sections = U16(b_, coff + 2);
        size_t optSize = U16(b_, coff + 16);
        size_t opt = coff + 20;
        if (!Fits(opt, optSize) || optSize < 2) return false;
        uint32_t magic = U16(b_, opt);
        size_t dirs = magic == 0x20B ? opt + 112 : magic == 0x10B ? opt + 96 : 0;
        if (!dirs || dirs + 3 * 8 > opt + optSize) return false;
        resRva_ = U32(b_, dirs + 2 * 8);
        size_t table = opt + optSize;
        if (!Fits(table, sections * 40)) return false;
        for (size_t i = 0; i < sections; ++i) {
            size_t s = table + i * 40;
            // The larger of virtual and raw size decides whether an address falls in the section;
            // Offset still limits reads to the raw size.
            secs_.push_back({U32(b_, s + 12), std::max(U32(b_, s + 8), U32(b_, s + 16)), U32(b_, s + 20),
                             U32(b_, s + 16)});
        }
        // File offset of the root resource directory with room for its 16-byte header; SIZE_MAX
        // when no section holds the address.
        resBase_ = Offset(resRva_, 16);
        return resRva_ != 0 && resBase_ != SIZE_MAX;
    }

    // Data of the first resource of a type (any name when id is 0, else that id), first language.
    std::string_view Resource(uint32_t type, uint32_t id) const {
        // Walks type, name, then language; the returned view points into the bytes given to the
        // constructor and lives only as long as they do.
        size_t typeDir = Child(resBase_, type);
        if (typeDir == SIZE_MAX) return {};
        size_t nameDir = id ? Child(typeDir, id) : FirstChild(typeDir);
        if (nameDir == SIZE_MAX) return {};
        size_t langEntry = FirstChildEntry(nameDir);
        if (langEntry == SIZE_MAX) return {};
        uint32_t off = U32(b_, langEntry + 4);
        if (off & 0x80000000u) return {};
        size_t data = resBase_ + off;
        if (!Fits(data, 16)) return {};
        uint32_t rva = U32(b_, data), size = U32(b_, data + 4);
        if (size > kMaxIconData) return {};
        size_t at = Offset(rva, size);
        if (at == SIZE_MAX) return {};
        return b_.substr(at, size);
    }

private:
    struct Section {
        uint32_t va, vsize, raw, rawSize;
    };
    bool Fits(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    // Example: rva 0x3010 in a section at 0x3000 with raw offset 0x400 gives 0x410, provided the n
    // bytes stay within the raw size and the file.
    size_t Offset(uint32_t rva, size_t n) const {
        for (const Section& s : secs_)
            if (rva >= s.va && rva - s.va < s.vsize) {
                size_t in = rva - s.va;
                if (in + n > s.rawSize) return SIZE_MAX;
                size_t at = static_cast<size_t>(s.raw) + in;
                return Fits(at, n) ? at : SIZE_MAX;
            }
        return SIZE_MAX;
    }
    // Entries of a directory: (offset of first entry, count).
    bool Entries(size_t dir, size_t& first, size_t& count) const {
        if (dir == SIZE_MAX || !Fits(dir, 16)) return false;
        // Named and id entry counts together give the number of 8-byte entries after the 16-byte
        // header.
        count = U16(b_, dir + 12) + U16(b_, dir + 14);
        first = dir + 16;
        return Fits(first, count * 8);
    }
    size_t SubDir(size_t entry) const {
        uint32_t off = U32(b_, entry + 4);
        if (!(off & 0x80000000u)) return SIZE_MAX;
        size_t dir = resBase_ + (off & 0x7FFFFFFFu);
        return dir > entry ? dir : SIZE_MAX;  // directories lie after their parents
    }
    size_t Child(size_t dir, uint32_t id) const {
        size_t first = 0, count = 0;
        if (!Entries(dir, first, count)) return SIZE_MAX;
        for (size_t i = 0; i < count; ++i) {
            size_t e = first + i * 8;
            uint32_t name = U32(b_, e);
            if (!(name & 0x80000000u) && name == id) return SubDir(e);
        }
        return SIZE_MAX;
    }
    size_t FirstChild(size_t dir) const {
        size_t e = FirstChildEntry(dir);
        return e == SIZE_MAX ? SIZE_MAX : SubDir(e);
    }
    size_t FirstChildEntry(size_t dir) const {
        size_t first = 0, count = 0;
        if (!Entries(dir, first, count) || count == 0) return SIZE_MAX;
        return first;
    }

    std::string_view b_;
    std::vector<Section> secs_;
    uint32_t resRva_ = 0;
    size_t resBase_ = SIZE_MAX;
};

}  // namespace

std::string IconBestImage(const std::string& ico) {
    const IconError bad("Die Datei ist keine gültige Icon-Datei.");
    // Each entry must point at data inside the file; off and size are compared so their sum cannot
    // overflow.
    if (ico.size() < 6 || U16(ico, 0) != 0 || U16(ico, 2) != 1) throw bad;
    size_t count = U16(ico, 4);
    if (count == 0 || 6 + count * 16 > ico.size()) throw bad;
    std::vector<IconEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        size_t e = 6 + i * 16;
        uint32_t size = U32(ico, e + 8), off = U32(ico, e + 12);
        if (off > ico.size() || size > ico.size() - off) throw bad;
        int w = static_cast<uint8_t>(ico[e]), h = static_cast<uint8_t>(ico[e + 1]);
        entries.push_back({w ? w : 256, h ? h : 256, static_cast<int>(U16(ico, e + 6)),
                           std::string_view(ico).substr(off, size), 0});
    }
    // Only the best image is tried; if it does not decode, the whole file is rejected with
    // IconError.
    std::string png = EntryToPng(entries[BestEntry(entries)]);
    if (png.empty()) throw bad;
    return png;
}

std::string ExeIconBestImage(const std::string& exe) {
    PeImage pe(exe);
    if (!pe.Open()) return {};
    std::string_view group = pe.Resource(14, 0);  // the first icon group
    // Group entries are 14 bytes and carry the icon resource id at 12 in place of a file offset;
    // the images are fetched by that id as type 3 resources.
    if (group.size() < 6 || U16(group, 2) != 1) return {};
    size_t count = U16(group, 4);
    if (count == 0 || 6 + count * 14 > group.size()) return {};
    std::vector<IconEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        size_t e = 6 + i * 14;
        int w = static_cast<uint8_t>(group[e]), h = static_cast<uint8_t>(group[e + 1]);
        entries.push_back({w ? w : 256, h ? h : 256, static_cast<int>(U16(group, e + 6)), {}, U16(group, e + 12)});
    }
    // Best fit first; an image whose resource is missing or broken gives way to the next best.
    while (!entries.empty()) {
        size_t best = BestEntry(entries);
        IconEntry e = entries[best];
        e.data = pe.Resource(3, e.id);
        if (!e.data.empty()) {
            std::string png = EntryToPng(e);
            if (!png.empty()) return png;
        }
        // Dropping the failed entry ends the loop after at most count tries, with "" when none
        // decodes.
        entries.erase(entries.begin() + static_cast<ptrdiff_t>(best));
    }
    return {};
}

std::string LoadIconPicture(const std::string& fileName) {
    std::string bytes, why;
    if (!ReadFileBytes(fileName, bytes, &why))
        throw IconError("Die Datei " + fileName + " konnte nicht gelesen werden: " + why);
    // The extension is compared in lower case, so ".EXE" also goes through the resource tree.
    if (AsciiLower(ExtractFileExt(fileName)) == ".exe") {
        std::string png = ExeIconBestImage(bytes);
        if (png.empty()) throw IconError("Die Datei " + fileName + " enthält kein Icon.");
        return png;
    }
    return IconBestImage(bytes);
}

bool PictureSize(const std::string& imageBytes, int& width, int& height) {
    PixbufRef pb(Decode(imageBytes, nullptr));
    if (!pb.p) return false;
    width = gdk_pixbuf_get_width(pb.p);
    height = gdk_pixbuf_get_height(pb.p);
    return true;
}

std::string MakeEntryPicture(const std::string& imageBytes) {
    PixbufRef src(Decode(imageBytes, nullptr));
    if (!src.p) return {};
    int w = gdk_pixbuf_get_width(src.p), h = gdk_pixbuf_get_height(src.p);
    // Only larger pictures shrink, keeping the aspect ratio: 64x48 gives f = min(0.5, 0.667) =
    // 0.5, so 32x24; each side stays at least 1.
    if (w > 32 || h > 32) {
        double f = std::min(32.0 / w, 32.0 / h);
        int nw = std::max(1, static_cast<int>(w * f)), nh = std::max(1, static_cast<int>(h * f));
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(src.p, nw, nh, GDK_INTERP_BILINEAR);
        if (!scaled) return {};
        // The scaled pixbuf replaces the source in src, so src still releases exactly one
        // reference.
        g_object_unref(src.p);
        src.p = scaled;
        w = nw;
        h = nh;
    }
    // The canvas has no alpha, so transparent parts land on white; the picture sits top left, so a
    // 16x16 icon leaves the right and bottom 16 pixels white.
    PixbufRef dst(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 32));
    if (!dst.p) return {};
    gdk_pixbuf_fill(dst.p, 0xFFFFFFFF);
    gdk_pixbuf_composite(src.p, dst.p, 0, 0, w, h, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255);
    return SavePng(dst.p);
}

}  // namespace qavi
