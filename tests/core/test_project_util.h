// Shared test helpers: temporary folders, small files, fixtures, line lists.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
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
