// Shared test helpers: temporary folders, small files, fixtures, line lists.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdlib.h>

namespace projtest {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "qavi-proj-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& n) const { return (path / n).string(); }
    std::string str() const { return path.string() + "/"; }
    // Writes `text` to `name` inside the folder (making sub-folders); returns the path.
    std::string Write(const std::string& name, const std::string& text = "x") const;
};

inline void WriteText(const std::string& p, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string TempDir::Write(const std::string& name, const std::string& text) const {
    std::string p = *this / name;
    WriteText(p, text);
    return p;
}

inline std::string ReadText(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Fixture(const std::string& rel) {
    return std::string(QAVI_FIXTURES_DIR) + "/projects/" + rel;
}

// A copy of a fixture folder (so a test may add files or change dates).
inline void CopyFixture(const std::string& rel, const std::string& to) {
    std::filesystem::copy(Fixture(rel), to, std::filesystem::copy_options::recursive);
}

// A PNG file of w x h pixels filled with rgba (0xRRGGBBAA).
inline std::string Png(int w, int h, uint32_t rgba) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    gdk_pixbuf_fill(pb, rgba);
    gchar* buf = nullptr;
    gsize len = 0;
    gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, nullptr);
    std::string out(buf, len);
    g_free(buf);
    g_object_unref(pb);
    return out;
}

// Pieces of the binary list files, built by hand: little-endian 32-bit integers and UTF-16LE
// strings with their byte length in front (ASCII text or UTF-16).
inline std::string I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
}
inline std::string W(std::u16string_view s) {
    std::string out = I32(static_cast<int32_t>(s.size() * 2));
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}
inline std::string W(std::string_view ascii) {
    std::string out = I32(static_cast<int32_t>(ascii.size() * 2));
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Bytes as upper-case hex digits, as form texts write binary data.
inline std::string Hex(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Lines split at each '\n'; a final break gives a last empty line.
inline std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    size_t b = 0;
    for (size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) lines.push_back(text.substr(b, e - b));
    lines.push_back(text.substr(b));
    return lines;
}

inline std::vector<std::string> Slice(const std::vector<std::string>& v, int first, int count) {
    return {v.begin() + first, v.begin() + first + count};
}

inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace projtest
