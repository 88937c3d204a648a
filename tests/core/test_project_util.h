// Temporary folders and small files for the project tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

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
};

inline void WriteText(const std::string& p, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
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

}  // namespace projtest
