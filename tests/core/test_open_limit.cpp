#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileUtil.h"
#include "common/OpenLimit.h"
#include "forms/FormTree.h"
#include "test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;
using projtest::TempDir;

namespace {

// A file of size bytes that takes no room on disk: nothing of it may be read.
std::string Sparse(const TempDir& d, const std::string& name, std::int64_t size) {
    const std::string p = d.Write(name, "");
    fs::resize_file(p, static_cast<std::uintmax_t>(size));
    return p;
}

}  // namespace

TEST(OpenLimit, RefusesOnlyFilesAboveTheLimitAndSaysSizeAndLimit) {
    TempDir d;
    const std::string limit = "5.00 MB";
    struct Case {
        std::int64_t size;
        std::string message;  // "" when the file may be read
    } cases[] = {
        {0, ""},
        {kOpenLimitBytes - 1, ""},
        {kOpenLimitBytes, ""},
        // Sizes that would read alike are given in bytes.
        {kOpenLimitBytes + 1, " ist 5242881 Bytes groß; Qavi öffnet nur Dateien bis 5242880 Bytes."},
        {kOpenLimitBytes + 1024 * 1024, " ist 6.00 MB groß; Qavi öffnet nur Dateien bis " + limit + "."},
        {2LL * 1024 * 1024 * 1024, " ist 2.00 GB groß; Qavi öffnet nur Dateien bis " + limit + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string f = Sparse(d, "huge.pas", c.size);
        EXPECT_EQ(TooLargeToOpen(f), c.message.empty() ? "" : "Die Datei " + f + c.message);
    }
    // Not a regular file, or none: left to the reader, which tells why it cannot read it.
    EXPECT_EQ(TooLargeToOpen(d.str()), "");
    EXPECT_EQ(TooLargeToOpen(d / "missing.pas"), "");
    // A link counts with the size of its file.
    fs::create_symlink(d / "huge.pas", d / "link.pas");
    EXPECT_NE(TooLargeToOpen(d / "link.pas"), "");
    // A name that is not UTF-8 is shown readable.
    EXPECT_EQ(TooLargeText("/x/\xE4.pas", 3LL << 30, kOpenLimitBytes),
              "Die Datei /x/\xEF\xBF\xBD.pas ist 3.00 GB groß; Qavi öffnet nur Dateien bis 5.00 MB.");
}

TEST(OpenLimit, AFormFileAboveItIsNotReadAndReadsAreBounded) {
    TempDir d;
    std::string why;
    const std::string dfm = Sparse(d, "Big.dfm", kOpenLimitBytes + 1);
    try {
        ReadFormFileText(dfm);
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), TooLargeToOpen(dfm));
    }
    // The bounded read itself: up to the bound, and not a byte past it.
    const std::string ten = d.Write("ten.txt", "0123456789");
    std::string bytes = "old";
    EXPECT_FALSE(ReadFileBytes(ten, bytes, &why, 9));
    EXPECT_EQ(why, "Datei zu groß");
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(ReadFileBytes(ten, bytes, &why, 10));
    EXPECT_EQ(bytes, "0123456789");
}
