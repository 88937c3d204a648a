/*
 * Reads the picture strip of an image list, either from a form's "Bitmap = {" hex block or from
 * raw bytes, splits it into RGBA pictures, and writes one of them as PNG. BitmapBytes turns hex
 * digits into bytes, and LoadImageListFromBytes checks the 14-byte header, inflates packed data
 * with GIO's zlib decompressor, checks the total size and reorders each pixel's bytes.
 * SaveImageAsPng copies the pixels into a GdkPixbuf, encodes it in memory and writes the file
 * through WriteFileAtomic.
 */
#include "forms/ImageListData.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstring>

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

// Returns -1 for any other character, so blanks and line breaks between the digits are skipped.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of the "Bitmap = {" value: hex digits up to the closing "}".
bool BitmapBytes(const std::vector<std::string>& block, std::vector<uint8_t>& bytes) {
    bool inside = false;
    int high = -1;
    for (const std::string& line : block) {
        size_t i = 0;
        if (!inside) {
            const std::string t = Trim(line);
            if (!StartsWith(t, "Bitmap = {")) continue;
            inside = true;
            i = line.find('{') + 1;
        }
        for (; i < line.size(); ++i) {
            if (line[i] == '}') return high < 0;
            const int v = HexValue(line[i]);
            if (v < 0) continue;
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<uint8_t>(high * 16 + v));
                high = -1;
            }
        }
    }
    return false;
}

// Little-endian: bytes 10 00 00 00 give 16.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// zlib data inflated; false when it is not whole zlib data or gives more than limit bytes.
bool Inflate(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out) {
    GZlibDecompressor* z = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB);
    bool ok = false;
    std::vector<uint8_t> buf(64 * 1024);
    size_t pos = 0;
    for (;;) {
        gsize read = 0, written = 0;
        GError* err = nullptr;
        const GConverterResult r = g_converter_convert(G_CONVERTER(z), data + pos, size - pos, buf.data(),
                                                       buf.size(), G_CONVERTER_INPUT_AT_END, &read, &written, &err);
        if (err) {
            g_error_free(err);
            break;
        }
        pos += read;
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(written));
        // Stopping at limit keeps a bad stream from filling memory; it counts as a failure even if
        // the stream would have finished.
        if (out.size() > limit) break;
        if (r == G_CONVERTER_FINISHED) {
            ok = true;
            break;
        }
        // Without progress another call would do the same, so the loop ends here instead of
        // spinning.
        if (read == 0 && written == 0) break;
    }
    g_object_unref(z);
    return ok;
}

}  // namespace

bool LoadImageListFromLines(const std::vector<std::string>& block, std::vector<ImageListImage>& images,
                            std::string& error) {
    images.clear();
    std::vector<uint8_t> bytes;
    if (!BitmapBytes(block, bytes)) {
        error = "Die Bilderliste enthält keine lesbaren Bilddaten.";
        return false;
    }
    return LoadImageListFromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), images,
                                  error);
}

bool LoadImageListFromBytes(std::string_view data, std::vector<ImageListImage>& images, std::string& error) {
    images.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    const size_t size = data.size();
    // The header is 14 bytes: two marker bytes, then count, width and height as 32-bit numbers;
    // "Li" means the pixels follow as they are and "Lz" means they are packed.
    if (size < 14 || bytes[0] != 'L' || (bytes[1] != 'i' && bytes[1] != 'z')) {
        error = "Das Format der Bilddaten wird nicht unterstützt.";
        return false;
    }
    const uint32_t count = Le32(&bytes[2]), width = Le32(&bytes[6]), height = Le32(&bytes[10]);
    // At most 4096 pictures of 1024 x 1024 pixels.
    if (count > 4096 || width > 1024 || height > 1024) {
        error = "Die Bilderliste ist zu groß.";
        return false;
    }
    // Four bytes per pixel, e.g. 3 pictures of 16 x 16 need 3072 bytes.
    const size_t need = size_t(count) * width * height * 4;
    std::vector<uint8_t> pixels;
    if (bytes[1] == 'i') {
        // Every byte after the header is pixel data; the size check below rejects any surplus or
        // shortfall.
        pixels.assign(bytes + 14, bytes + size);
    } else {
        // "Lz": the compressed size as a 64-bit number, then the zlib data.
        if (size < 22) {
            error = "Die komprimierten Bilddaten sind beschädigt.";
            return false;
        }
        // The packed size is read as two 32-bit halves at offsets 14 and 18 and must fit in the
        // bytes after offset 22.
        const uint64_t packed = Le32(&bytes[14]) | (uint64_t(Le32(&bytes[18])) << 32);
        // need is given as Inflate's limit, so output larger than the pictures can hold fails
        // early.
        if (packed > size - 22 || !Inflate(bytes + 22, static_cast<size_t>(packed), need, pixels)) {
            error = "Die komprimierten Bilddaten sind beschädigt.";
            return false;
        }
    }
    if (pixels.size() != need) {
        error = "Die Bilddaten passen nicht zur Anzahl und Größe der Bilder.";
        return false;
    }
    const size_t per = size_t(width) * height * 4;
    // The pictures lie one after the other, per bytes each.
    for (uint32_t i = 0; i < count; ++i) {
        ImageListImage img;
        img.Width = static_cast<int>(width);
        img.Height = static_cast<int>(height);
        img.Rgba.resize(per);
        const uint8_t* src = pixels.data() + i * per;
        for (size_t p = 0; p < per; p += 4) {
            // Bytes 0 and 2 of each pixel swap places; bytes 1 and 3 stay where they are.
            img.Rgba[p] = src[p + 2];
            img.Rgba[p + 1] = src[p + 1];
            img.Rgba[p + 2] = src[p];
            img.Rgba[p + 3] = src[p + 3];
        }
        images.push_back(std::move(img));
    }
    return true;
}

// Rejects a picture whose size does not match its pixel data, copies it row by row because a
// pixbuf row can be wider than Width * 4 bytes, and writes the PNG bytes only after encoding in
// memory has succeeded.
void SaveImageAsPng(const ImageListImage& image, const std::string& fileName) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != size_t(image.Width) * size_t(image.Height) * 4)
        throw FileError("Das Bild hat keine gültige Größe: " + fileName);
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.Width, image.Height);
    if (!pb) throw FileError("Das Bild kann nicht angelegt werden: " + fileName);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    guchar* dst = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(dst + size_t(y) * stride, image.Rgba.data() + size_t(y) * image.Width * 4,
                    size_t(image.Width) * 4);
    gchar* buf = nullptr;
    gsize len = 0;
    GError* err = nullptr;
    const gboolean ok = gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", &err, nullptr);
    g_object_unref(pb);
    if (!ok) {
        // The message is copied before the error is freed.
        const std::string why = err ? err->message : "";
        if (err) g_error_free(err);
        throw FileError("Das Bild kann nicht als PNG gespeichert werden: " + fileName + "\n" + why);
    }
    const std::string data(reinterpret_cast<const char*>(buf), len);
    g_free(buf);
    WriteFileAtomic(fileName, data);
}

}  // namespace qavi
