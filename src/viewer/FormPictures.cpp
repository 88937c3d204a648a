/*
 * Turns the graphic data held in form text into RGBA pictures and finds the picture a control
 * shows. BMP and ICO are parsed here: both read their header with ReadDibHeader and then fill
 * pixels with DecodeDibPixels. PNG, JPEG, GIF, TIFF and XPM go through a GdkPixbuf loader.
 * PictureOf first tries an image list, through ImageListNameFor, ImageIndexOf and the
 * FormImageLists cache, and otherwise decodes the control's own data property through PayloadOf
 * and DecodeGraphicFile. Bytes reads little-endian values and gives 0 for any byte past the end,
 * so short data decodes as zeros instead of reading out of range.
 */
#include "viewer/FormPictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "common/uCommon.h"
#include "forms/ImageListData.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerClasses.h"

namespace qavi {

namespace {

// Picture limits used by SizeOk: each side at most 8192 and at most 16M pixels in all, so
// 4096x4096 passes but 8192x8192 fails.
constexpr int64_t kMaxSide = 8192;
constexpr int64_t kMaxPixels = 16 * 1024 * 1024;

// The side checks run before w * h, so the product stays small and cannot overflow int64.
bool SizeOk(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// Little-endian view of a byte range; reads at or past n yield 0, so U32 two bytes before the end
// keeps only the last two bytes in its low half.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint32_t U8(size_t at) const { return at < n ? p[at] : 0; }
    uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
    uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

Bytes Of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// substr clamps to the string, so a shorter s just compares unequal.
bool HasPrefix(std::string_view s, std::string_view with) { return s.substr(0, with.size()) == with; }

// The value of a pixel under a channel mask, scaled to 0..255; def for an empty mask.
uint8_t Channel(uint32_t v, uint32_t mask, uint8_t def) {
    // The mask is shifted down to its lowest set bit, and the field is scaled by 255 over the
    // shifted mask. For example, mask 0x7C00 gives shift 10 and mask 31, and a field of 16 becomes
    // 16*255/31 = 131.
    if (!mask) return def;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    const uint64_t x = (v >> shift) & mask;
    return static_cast<uint8_t>(x * 255 / mask);
}

// Header facts of a device-independent bitmap: headerEnd is an offset within the header bytes,
// where the pixel rows start unless a file says otherwise.
struct Dib {
    int64_t w = 0, h = 0;
    bool topDown = false;
    uint32_t bpp = 0, compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::vector<uint32_t> palette;     // 0xRRGGBB
    size_t headerEnd = 0;              // after header, masks and palette
};

// The header of a device-independent bitmap at the start of b (a BMP file without its file
// header, or an icon entry). rowsFactor 2: an icon's height counts the mask too.
bool ReadDibHeader(Bytes b, int rowsFactor, Dib& d) {
    // A header size of 12 is the core layout with 16-bit fields and 3-byte palette entries; 40 or
    // more has 32-bit fields and a compression word; anything else, or a size past the data, is
    // refused.
    const uint32_t size = b.U32(0);
    if (size > b.n) return false;
    size_t palEntry = 4;
    if (size == 12) {
        d.w = b.U16(4);
        d.h = static_cast<int16_t>(b.U16(6));
        d.bpp = b.U16(10);
        palEntry = 3;
    } else if (size >= 40) {
        d.w = static_cast<int32_t>(b.U32(4));
        d.h = static_cast<int32_t>(b.U32(8));
        d.bpp = b.U16(14);
        d.compression = b.U32(16);
    } else {
        return false;
    }
    // A negative height means the rows are stored top row first.
    if (d.h < 0) {
        d.topDown = true;
        d.h = -d.h;
    }
    // For an icon, height 64 with rowsFactor 2 gives 32 rows, because the stored height includes
    // the mask.
    d.h /= rowsFactor;
    if (!SizeOk(d.w, d.h)) return false;
    size_t at = size;
    // Bit-field compressions (3 and 6): the masks sit inside a header of at least 52 or 56 bytes,
    // otherwise they follow it directly and headerEnd moves past them.
    if (d.compression == 3 || d.compression == 6) {
        const int n = d.compression == 6 ? 4 : 3;
        if (size >= 40 + 4u * n) {
            for (int i = 0; i < n; ++i) d.masks[i] = b.U32(40 + 4 * i);
            if (size >= 56) d.masks[3] = b.U32(52);
        } else {
            if (at + 4u * n > b.n) return false;
            for (int i = 0; i < n; ++i) d.masks[i] = b.U32(at + 4 * i);
            at += 4u * n;
        }
    } else if (d.compression != 0 && d.compression != 1 && d.compression != 2) {
        return false;
    }
    // Default masks for plain data: 5-5-5 for 16 bits, and 8-8-8 for 24 and 32 bits, where 32 bits
    // also takes its top byte as alpha; 24 bits keeps no alpha mask and decodes opaque.
    if (d.bpp == 16 && d.compression == 0) {
        d.masks[0] = 0x7C00;
        d.masks[1] = 0x03E0;
        d.masks[2] = 0x001F;
    }
    if (d.compression == 0 && d.bpp == 32) d.masks[3] = 0xFF000000u;
    if (d.compression == 0 && (d.bpp == 24 || d.bpp == 32)) {
        d.masks[0] = 0xFF0000;
        d.masks[1] = 0xFF00;
        d.masks[2] = 0xFF;
    }
    // Depth and compression must match: RLE8 needs 8 bits, RLE4 needs 4 bits, and bit fields need
    // 16 or 32 bits.
    if ((d.compression == 1 && d.bpp != 8) || (d.compression == 2 && d.bpp != 4)) return false;
    if ((d.compression == 3 || d.compression == 6) && d.bpp != 16 && d.bpp != 32) return false;
    if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32) return false;
    // The palette count comes from the header's used-colours word; zero or more than 1 << bpp
    // means the full 2, 16 or 256 entries. Entries stored blue, green, red become 0xRRGGBB. The
    // offset skips the full count even when the data ends early.
    if (d.bpp <= 8) {
        uint32_t used = size >= 40 ? b.U32(32) : 0;
        const uint32_t most = 1u << d.bpp;
        if (used == 0 || used > most) used = most;
        for (uint32_t i = 0; i < used; ++i) {
            const size_t e = at + i * palEntry;
            if (e + palEntry > b.n) break;
            d.palette.push_back(b.U8(e + 2) << 16 | b.U8(e + 1) << 8 | b.U8(e));
        }
        at += used * palEntry;
    }
    d.headerEnd = at;
    return true;
}

// No bounds check: callers keep x below Width and y below Height of a buffer already sized to
// Width*Height*4.
void Put(RgbaPicture& p, int64_t x, int64_t y, uint32_t rgb, uint8_t a) {
    uint8_t* px = &p.Rgba[static_cast<size_t>((y * p.Width + x) * 4)];
    px[0] = static_cast<uint8_t>(rgb >> 16);
    px[1] = static_cast<uint8_t>(rgb >> 8);
    px[2] = static_cast<uint8_t>(rgb);
    px[3] = a;
}

// An index the palette does not hold paints black.
uint32_t PaletteColour(const Dib& d, uint32_t i) { return i < d.palette.size() ? d.palette[i] : 0; }

// Run-length coded indices (RLE8, RLE4) into rows from the bottom.
bool DecodeRle(const Dib& d, Bytes px, RgbaPicture& out) {
    // Indices start at zero, so pixels a delta or an early end skips take palette entry 0, and set
    // drops anything outside the grid.
    std::vector<uint8_t> idx(static_cast<size_t>(d.w * d.h), 0);
    int64_t x = 0, y = 0;
    size_t at = 0;
    const bool four = d.compression == 2;
    auto set = [&](uint32_t v) {
        if (x < d.w && y < d.h) idx[static_cast<size_t>(y * d.w + x)] = static_cast<uint8_t>(v);
        ++x;
    };
    while (at + 1 < px.n && y < d.h) {
        const uint32_t count = px.U8(at), value = px.U8(at + 1);
        at += 2;
        if (count > 0) {
            // A repeat run; RLE4 alternates the high nibble, then the low one.
            for (uint32_t i = 0; i < count; ++i) set(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += px.U8(at);
            y += px.U8(at + 1);
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > px.n) return false;
            for (uint32_t i = 0; i < value; ++i) {
                const uint32_t b = px.U8(at + (four ? i / 2 : i));
                set(four ? (i % 2 ? b & 15 : b >> 4) : b);
            }
            // Absolute runs are padded to two bytes: an RLE4 run of 5 takes 3 bytes, and the read
            // skips 4.
            at += (bytes + 1) & ~size_t(1);
        }
    }
    // Rows were gathered bottom first, so they are flipped unless the header said top-down; every
    // pixel is opaque.
    for (int64_t row = 0; row < d.h; ++row)
        for (int64_t col = 0; col < d.w; ++col)
            Put(out, col, d.topDown ? row : d.h - 1 - row, PaletteColour(d, idx[static_cast<size_t>(row * d.w + col)]), 255);
    return true;
}

// The pixels of a DIB whose header has been read; px starts at its first row.
bool DecodeDibPixels(const Dib& d, Bytes px, RgbaPicture& out) {
    out.Width = static_cast<int>(d.w);
    out.Height = static_cast<int>(d.h);
    // The buffer is allocated and zeroed before either path, which DecodeRle and Put rely on.
    out.Rgba.assign(static_cast<size_t>(d.w * d.h * 4), 0);
    out.HasAlpha = false;
    if (d.compression == 1 || d.compression == 2) return DecodeRle(d, px, out);
    // Rows are padded to 4 bytes: 10 pixels at 24 bits is 240 bits, (240+31)/32*4 = 32 bytes.
    const size_t stride = static_cast<size_t>((d.w * d.bpp + 31) / 32 * 4);
    // Every row must be present, or decoding fails.
    if (stride * static_cast<size_t>(d.h) > px.n) return false;
    bool anyAlpha = false;
    for (int64_t row = 0; row < d.h; ++row) {
        const size_t r = static_cast<size_t>(row) * stride;
        const int64_t y = d.topDown ? row : d.h - 1 - row;
        for (int64_t x = 0; x < d.w; ++x) {
            const size_t xs = static_cast<size_t>(x);
            if (d.bpp <= 8) {
                const size_t bit = xs * d.bpp;
                const uint32_t byte = px.U8(r + bit / 8);
                // Packed indices put the leftmost pixel in the high bits: at 4 bits, x = 1 is bit
                // 4, shift 8-4-4 = 0, the low nibble.
                const uint32_t v = (byte >> (8 - d.bpp - bit % 8)) & ((1u << d.bpp) - 1);
                Put(out, x, y, PaletteColour(d, v), 255);
                continue;
            }
            uint32_t v = 0;
            if (d.bpp == 16) v = px.U16(r + xs * 2);
            else if (d.bpp == 24) v = px.U8(r + xs * 3) | px.U8(r + xs * 3 + 1) << 8 | px.U8(r + xs * 3 + 2) << 16;
            else v = px.U32(r + xs * 4);
            const uint32_t rgb = uint32_t(Channel(v, d.masks[0], 0)) << 16 | uint32_t(Channel(v, d.masks[1], 0)) << 8 |
                                 Channel(v, d.masks[2], 0);
            const uint8_t a = Channel(v, d.masks[3], 255);
            if (d.masks[3] && a) anyAlpha = true;
            Put(out, x, y, rgb, a);
        }
    }
    // If an alpha mask existed but gave zero everywhere, the picture is made fully opaque and
    // HasAlpha stays false.
    if (d.masks[3]) {
        if (anyAlpha) {
            out.HasAlpha = true;
        } else {
            for (size_t i = 3; i < out.Rgba.size(); i += 4) out.Rgba[i] = 255;
        }
    }
    return true;
}

// PNG, JPEG, GIF, TIFF and XPM through GdkPixbuf's loader of that type.
bool DecodeWithPixbuf(std::string_view file, const char* type, RgbaPicture& out) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
    if (!loader) return false;
    bool tooBig = false;
    // Unguarded: nothing in it can throw.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint w, gint h, gpointer big) {
                         if (!SizeOk(w, h)) {
                             *static_cast<bool*>(big) = true;
                             gdk_pixbuf_loader_set_size(l, 1, 1);
                         }
                     }),
                     &tooBig);
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(file.data()), file.size(), nullptr);
    // Close runs even after a failed write; success needs both.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pb = ok && !tooBig ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // Only 8-bit RGB results are copied; rows are walked by rowstride into packed RGBA, and alpha
    // is 255 without an alpha channel.
    if (pb && gdk_pixbuf_get_colorspace(pb) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(pb) == 8 &&
        SizeOk(gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb))) {
        const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
        const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
        const guchar* src = gdk_pixbuf_get_pixels(pb);
        out.Width = w;
        out.Height = h;
        out.HasAlpha = gdk_pixbuf_get_has_alpha(pb);
        out.Rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const guchar* s = src + size_t(y) * stride + size_t(x) * n;
                uint8_t* d = &out.Rgba[(size_t(y) * w + x) * 4];
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = out.HasAlpha && n == 4 ? s[3] : 255;
            }
    } else {
        ok = false;
    }
    // The pixbuf belongs to the loader, so releasing the loader is the only cleanup.
    g_object_unref(loader);
    return ok;
}

// Chooses the GdkPixbuf loader type from the file's standard signature, or nullptr for none.
const char* PixbufType(std::string_view f) {
    if (HasPrefix(f, "\x89PNG\r\n\x1a\n")) return "png";
    if (HasPrefix(f, "\xFF\xD8\xFF")) return "jpeg";
    if (HasPrefix(f, "GIF87a") || HasPrefix(f, "GIF89a")) return "gif";
    if (HasPrefix(f, std::string_view("II*\0", 4)) || HasPrefix(f, std::string_view("MM\0*", 4))) return "tiff";
    if (HasPrefix(f, "/* XPM */")) return "xpm";
    return nullptr;
}

bool IsIco(std::string_view f) {
    const Bytes b = Of(f);
    // Icon directory: reserved word 0, type 1 or 2, and at least one entry.
    return b.n >= 6 && b.U16(0) == 0 && (b.U16(2) == 1 || b.U16(2) == 2) && b.U16(4) > 0;
}

bool Known(std::string_view f) { return HasPrefix(f, "BM") || IsIco(f) || PixbufType(f); }

// The graphic file in a bitmap's or picture's data: after a 32-bit size that fits, or the
// whole rest (formats written without the size).
std::string_view PayloadOf(std::string_view d) {
    const Bytes b = Of(d);
    if (b.n > 4) {
        const uint32_t size = b.U32(0);
        if (size > 0 && size <= b.n - 4 && Known(d.substr(4, size))) return d.substr(4, size);
    }
    return Known(d) ? d : std::string_view();
}

}  // namespace

bool DecodeBmp(std::string_view file, RgbaPicture& out) {
    const Bytes b = Of(file);
    // 26 bytes is the 14-byte file header plus the smallest (12-byte) DIB header.
    if (b.n < 26 || !HasPrefix(file, "BM")) return false;
    const Bytes info{b.p + 14, b.n - 14};
    Dib d;
    if (!ReadDibHeader(info, 1, d)) return false;
    size_t off = b.U32(10);
    // A pixel offset inside the headers or past the end is replaced by the spot right after
    // header, masks and palette.
    if (off < 14 + d.headerEnd || off >= b.n) off = 14 + d.headerEnd;
    if (off >= b.n) return false;
    return DecodeDibPixels(d, Bytes{b.p + off, b.n - off}, out);
}

bool DecodeIco(std::string_view file, RgbaPicture& out) {
    if (!IsIco(file)) return false;
    const Bytes b = Of(file);
    const uint32_t count = b.U16(4);
    if (6 + size_t(count) * 16 > b.n) return false;
    int best = -1;
    uint64_t bestArea = 0;
    uint32_t bestBits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = 6 + size_t(i) * 16;
        // The largest area wins, and ties go to more bits per pixel; a size byte of 0 means 256.
        const uint64_t w = b.U8(e) ? b.U8(e) : 256, h = b.U8(e + 1) ? b.U8(e + 1) : 256;
        const uint32_t bits = b.U16(e + 6);
        if (best < 0 || w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            best = static_cast<int>(i);
            bestArea = w * h;
            bestBits = bits;
        }
    }
    const size_t e = 6 + size_t(best) * 16;
    const size_t size = b.U32(e + 8), off = b.U32(e + 12);
    // Each entry's size is at +8 and its offset at +12; it must lie in the file and hold at least
    // a core header.
    if (off >= b.n || size > b.n - off || size < 12) return false;
    const std::string_view entry = file.substr(off, size);
    if (PixbufType(entry)) return DecodeWithPixbuf(entry, PixbufType(entry), out);
    const Bytes dib{b.p + off, size};
    Dib d;
    // Icon DIBs are read with halved height, and run-length entries are refused.
    if (!ReadDibHeader(dib, 2, d) || d.compression == 1 || d.compression == 2 || d.headerEnd >= dib.n) return false;
    const Bytes px{dib.p + d.headerEnd, dib.n - d.headerEnd};
    if (!DecodeDibPixels(d, px, out)) return false;
    // A 32-bit entry with real alpha skips the mask.
    if (out.HasAlpha) return true;
    // The AND mask below the colours: a set bit is clear.
    const size_t stride = static_cast<size_t>((d.w * d.bpp + 31) / 32 * 4), maskStride = static_cast<size_t>((d.w + 31) / 32 * 4);
    const size_t at = stride * static_cast<size_t>(d.h);
    if (at + maskStride * static_cast<size_t>(d.h) > px.n) return true;
    for (int64_t row = 0; row < d.h; ++row) {
        const int64_t y = d.topDown ? row : d.h - 1 - row;
        for (int64_t x = 0; x < d.w; ++x) {
            const uint32_t byte = px.U8(at + static_cast<size_t>(row) * maskStride + static_cast<size_t>(x) / 8);
            if (byte >> (7 - x % 8) & 1) out.Rgba[static_cast<size_t>((y * d.w + x) * 4 + 3)] = 0;
        }
    }
    out.HasAlpha = true;
    return true;
}

bool DecodeGraphicFile(std::string_view file, RgbaPicture& out) {
    out = {};
    bool ok = false;
    // The format is picked by signature: BMP, then icon, then the GdkPixbuf types.
    if (HasPrefix(file, "BM")) ok = DecodeBmp(file, out);
    else if (IsIco(file)) ok = DecodeIco(file, out);
    else if (const char* type = PixbufType(file)) ok = DecodeWithPixbuf(file, type, out);
    // On failure the output is reset, so callers never see a partial picture.
    if (!ok) out = {};
    return ok;
}

bool DecodePictureData(std::string_view data, RgbaPicture& out) {
    out = {};
    const Bytes b = Of(data);
    if (b.n < 2) return false;
    // The first byte is the length of a leading name; the name and its length byte are skipped, so
    // n = 7 starts the bitmap data at byte 8.
    const size_t n = b.U8(0);
    if (n == 0 || n + 1 > b.n) return false;
    return DecodeBitmapData(data.substr(n + 1), out);
}

bool DecodeBitmapData(std::string_view data, RgbaPicture& out) {
    out = {};
    const std::string_view file = PayloadOf(data);
    return !file.empty() && DecodeGraphicFile(file, out);
}

void MaskCornerColour(RgbaPicture& p) {
    // Skipped for pictures with alpha or a buffer that does not match Width and Height.
    if (p.HasAlpha || p.Width <= 0 || p.Height <= 0 || p.Rgba.size() != size_t(p.Width) * p.Height * 4) return;
    // Row Height-1 of the top-down buffer is the bottom row, so the key is the bottom-left pixel;
    // every pixel of its colour becomes clear.
    const size_t corner = size_t(p.Height - 1) * p.Width * 4;
    uint8_t key[3];
    std::memcpy(key, &p.Rgba[corner], 3);
    for (size_t i = 0; i < p.Rgba.size(); i += 4)
        if (std::memcmp(&p.Rgba[i], key, 3) == 0) p.Rgba[i + 3] = 0;
    p.HasAlpha = true;
}

RgbaPicture GlyphPart(const RgbaPicture& p, int64_t numGlyphs, int index) {
    // A strip of 2 to 4 glyphs lies side by side; other counts, or a strip narrower than its
    // count, return the whole picture.
    if (numGlyphs <= 1 || numGlyphs > 4 || p.Width < numGlyphs) return p;
    if (index < 0 || index >= numGlyphs) index = 0;
    RgbaPicture part;
    // For example, width 64 with 4 glyphs gives slices 16 wide, and index 1 copies from column 16;
    // a bad index takes the first.
    part.Width = static_cast<int>(p.Width / numGlyphs);
    part.Height = p.Height;
    part.HasAlpha = p.HasAlpha;
    part.Rgba.resize(size_t(part.Width) * part.Height * 4);
    for (int y = 0; y < p.Height; ++y)
        std::memcpy(&part.Rgba[size_t(y) * part.Width * 4], &p.Rgba[(size_t(y) * p.Width + size_t(index) * part.Width) * 4],
                    size_t(part.Width) * 4);
    return part;
}

bool LoadDelphiImageList(std::string_view data, std::vector<RgbaPicture>& out) {
    const Bytes b = Of(data);
    // A 28-byte header tagged "IL" holds the count at 4, the image size at 10 and 12, and flags at
    // 18. Then come a BMP of colours and, when flags bit 0 is set, a BMP mask of the same size.
    if (b.n < 28 + 26 || !HasPrefix(data, "IL")) return false;
    const uint32_t count = b.U16(4), cx = b.U16(10), cy = b.U16(12), flags = b.U16(18);
    // An empty list succeeds and adds nothing.
    if (count == 0) return true;
    if (!SizeOk(cx, cy) || count > 4096) return false;
    auto fileAt = [&](size_t at, RgbaPicture& p, size_t& end) {
        // The BMP's own file size field at offset 2 marks where the next file starts.
        const uint32_t size = b.U32(at + 2);
        if (at >= b.n || size < 26 || size > b.n - at) return false;
        end = at + size;
        return DecodeBmp(data.substr(at, size), p);
    };
    RgbaPicture colours, mask;
    size_t end = 0;
    if (!fileAt(28, colours, end)) return false;
    const bool masked = flags & 1;
    if (masked && (!fileAt(end, mask, end) || mask.Width != colours.Width || mask.Height != colours.Height)) return false;
    const int64_t cols = colours.Width / cx;
    // Images fill rows of Width/cx: width 64 and cx 16 give 4 columns, and 6 images need 2 rows,
    // so a Height of at least 32.
    if (cols < 1 || (int64_t(count) + cols - 1) / cols * cy > colours.Height) return false;
    for (uint32_t i = 0; i < count; ++i) {
        RgbaPicture p{static_cast<int>(cx), static_cast<int>(cy), std::vector<uint8_t>(size_t(cx) * cy * 4), true};
        const int64_t ox = (i % cols) * cx, oy = (i / cols) * cy;
        for (int64_t y = 0; y < cy; ++y)
            for (int64_t x = 0; x < cx; ++x) {
                const size_t src = static_cast<size_t>(((oy + y) * colours.Width + ox + x) * 4);
                uint8_t* d = &p.Rgba[static_cast<size_t>((y * cx + x) * 4)];
                std::memcpy(d, &colours.Rgba[src], 4);
                // A mask pixel with a non-zero first byte makes that pixel clear.
                if (masked && mask.Rgba[src] != 0) d[3] = 0;
            }
        out.push_back(std::move(p));
    }
    return true;
}

// Keeps a reference to root, which must outlive this object.
FormImageLists::FormImageLists(const LfmComponent& root) : root_(root) {}
FormImageLists::~FormImageLists() = default;

const LfmComponent* FormImageLists::Component(const std::string& name) {
    // The name index over root and all its components is built once, on the first lookup, keyed by
    // lower-case name.
    if (!indexed_) {
        indexed_ = true;
        const_cast<LfmComponent&>(root_).ForEach([&](LfmComponent& c) { byName_.emplace(AsciiLower(c.Name), &c); });
    }
    const auto it = byName_.find(AsciiLower(name));
    return it == byName_.end() ? nullptr : it->second;
}

const RgbaPicture* FormImageLists::Image(const std::string& list, int64_t index) {
    if (list.empty() || index < 0) return nullptr;
    const std::string key = AsciiLower(list);
    auto it = lists_.find(key);
    // Every looked-up list is cached by lower-case name, empty when it is missing, is not a
    // TImageList or fails to decode, so failures are not retried.
    if (it == lists_.end()) {
        std::vector<RgbaPicture> pictures;
        const LfmComponent* found = Component(list);
        if (found && SameTextNoCase(found->ClassName, "TImageList")) {
            const LfmValue* v = found->Prop("Bitmap");
            std::vector<ImageListImage> images;
            std::string error;
            if (v && v->kind == LfmValue::kBinary && LoadImageListFromBytes(v->Str, images, error)) {
                for (ImageListImage& img : images)
                    pictures.push_back(RgbaPicture{img.Width, img.Height, std::move(img.Rgba), true});
            } else if (v && v->kind == LfmValue::kBinary && !LoadDelphiImageList(v->Str, pictures)) {
                pictures.clear();
            }
        }
        it = lists_.emplace(key, std::move(pictures)).first;
    }
    // An index past the list gives nullptr.
    if (index >= static_cast<int64_t>(it->second.size())) return nullptr;
    return &it->second[static_cast<size_t>(index)];
}

namespace {

PictureFrom PictureFromOf(const LfmComponent& c) {
    const ViewerClass* row = FindViewerClass(c.ClassName, true);
    // A class without a row takes pictures from nowhere.
    return row ? row->picture : PictureFrom::None;
}

}  // namespace

std::string ImageListNameFor(const LfmComponent& c) {
    const PictureFrom from = PictureFromOf(c);
    // The list is named on the parent, in its Images.
    if (from == PictureFrom::ParentList) return c.Parent ? c.Parent->IdentProp("Images") : std::string();
    if (from == PictureFrom::MenuBitmap) {
        // Walks up the menu items: the nearest SubMenuImages wins, otherwise the Images of the
        // first ancestor that is not a TMenuItem.
        for (const LfmComponent* p = c.Parent; p; p = p->Parent) {
            if (!SameTextNoCase(p->ClassName, "TMenuItem")) return p->IdentProp("Images");
            if (const std::string sub = p->IdentProp("SubMenuImages"); !sub.empty()) return sub;
        }
        return {};
    }
    if (from == PictureFrom::Glyph) return c.IdentProp("Images");
    return {};
}

int64_t ImageIndexOf(const LfmComponent& c, FormImageLists& lists) {
    const int64_t own = c.IntProp("ImageIndex", -1);
    // An own ImageIndex of 0 or more wins; otherwise the Action component's index is used, and -1
    // when neither gives one.
    if (own >= 0) return own;
    const std::string action = c.IdentProp("Action");
    const LfmComponent* a = action.empty() ? nullptr : lists.Component(action);
    return a ? a->IntProp("ImageIndex", -1) : own;
}

bool PictureOf(const LfmComponent& c, FormImageLists& lists, RgbaPicture& out) {
    out = {};
    const std::string list = ImageListNameFor(c);
    // The image list comes first; an empty list name or an index it lacks falls through to the
    // control's own data.
    if (!list.empty()) {
        if (const RgbaPicture* p = lists.Image(list, ImageIndexOf(c, lists))) {
            out = *p;
            return true;
        }
    }
    const PictureFrom from = PictureFromOf(c);
    const LfmValue* v = nullptr;
    const bool picture = from == PictureFrom::Picture;
    if (picture) v = c.Prop("Picture.Data");
    else if (from == PictureFrom::Glyph) v = c.Prop("Glyph.Data");
    else if (from == PictureFrom::MenuBitmap) v = c.Prop("Bitmap.Data");
    if (!v || v->kind != LfmValue::kBinary) return false;
    if (!(picture ? DecodePictureData(v->Str, out) : DecodeBitmapData(v->Str, out))) return false;
    // Glyphs and menu bitmaps always lose their corner colour, and pictures only when Transparent;
    // MaskCornerColour leaves pictures with alpha untouched.
    if (!picture || c.BoolProp("Transparent", false)) MaskCornerColour(out);
    // A disabled button shows the second glyph of its strip.
    if (!picture && from != PictureFrom::MenuBitmap)
        out = GlyphPart(out, c.IntProp("NumGlyphs", 1), c.BoolProp("Enabled", true) ? 0 : 1);
    return true;
}

}  // namespace qavi
