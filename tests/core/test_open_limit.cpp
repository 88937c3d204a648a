#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileUtil.h"
#include "common/OpenLimit.h"
#include "common/TextEncoding.h"
#include "forms/FormTree.h"
#include "projects/ProjectReaders.h"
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
    const std::string limit = "2.00 MB";
    struct Case {
        std::int64_t size;
        std::string message;  // "" when the file may be read
    } cases[] = {
        {0, ""},
        {kOpenLimitBytes - 1, ""},
        {kOpenLimitBytes, ""},
        // Sizes that would read alike are given in bytes.
        {kOpenLimitBytes + 1, " ist 2097153 Bytes groß; Qavi öffnet nur Dateien bis 2097152 Bytes."},
        {kOpenLimitBytes + 1024 * 1024, " ist 3.00 MB groß; Qavi öffnet nur Dateien bis " + limit + "."},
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
              "Die Datei /x/\xEF\xBF\xBD.pas ist 3.00 GB groß; Qavi öffnet nur Dateien bis 2.00 MB.");
}

TEST(OpenLimit, WholeFileReadersReadNothingAboveIt) {
    TempDir d;
    const std::string pas = Sparse(d, "Big.pas", kOpenLimitBytes + 1);
    std::string text, encoding, why;
    try {
        LoadFileAsUtf8(text, pas, encoding);
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), TooLargeToOpen(pas));
    }
    const std::string dfm = Sparse(d, "Big.dfm", kOpenLimitBytes + 1);
    try {
        ReadFormFileText(dfm);
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), TooLargeToOpen(dfm));
    }
    // A project reader refuses a project file or an option file beside it that is too large.
    Sparse(d, "Big.dpr", kOpenLimitBytes + 1);
    EXPECT_THROW(ReadDelphiProject(d / "Big.dpr"), ProjectReadError);
    d.Write("Small.dpr", "program Small;\nbegin\nend.\n");
    Sparse(d, "Small.dproj", kOpenLimitBytes + 1);
    EXPECT_THROW(ReadDelphiProject(d / "Small.dpr"), ProjectReadError);

    // The bounded read itself: up to the bound, and not a byte past it.
    const std::string ten = d.Write("ten.txt", "0123456789");
    std::string bytes = "old";
    EXPECT_FALSE(ReadFileBytes(ten, bytes, &why, 9));
    EXPECT_EQ(why, "Datei zu groß");
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(ReadFileBytes(ten, bytes, &why, 10));
    EXPECT_EQ(bytes, "0123456789");
}
