/*
 * Tests folder listing: how mask strings are split and matched, and that files and folders are
 * listed apart without entries whose names start with a dot. It also checks that a folder that
 * cannot be read reports Readable false with no names. The last test runs as a plain user through
 * plainuser::Run, whose failure text is empty on success.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "shell/FolderFiles.h"
#include "test_project_util.h"
#include "../plain_user.h"

using namespace qavi;
using projtest::TempDir;
using Names = std::vector<std::string>;

// "*.pas" takes b.PAS but not c.pas~, "*.p" takes f.p only, and blanks and the empty item after
// the last ';' are ignored.
TEST(FolderFiles, MasksAreWholeExtensionSets) {
    const Names all = {"a.pas", "b.PAS", "c.pas~", "d.dfm", "e.txt", "Makefile", "f.p", "g.dpr"};
    struct Case {
        const char* masks;
        Names shown;
    } cases[] = {
        {"*.*", all},
        {"", all},
        {"*.pas", {"a.pas", "b.PAS"}},
        {"*.pas;*.dfm;*.dpr;*.inc;*.fmx;*.lfm", {"a.pas", "b.PAS", "d.dfm", "g.dpr"}},
        {"*.txt;*.bat;", {"e.txt"}},
        {" *.dfm ; ", {"d.dfm"}},
        {"*.p", {"f.p"}},
        {"Make*", {"Makefile"}},
    };
    for (const Case& c : cases) {
        Names shown;
        const Names masks = SplitFileMasks(c.masks);
        for (const auto& n : all)
            if (MatchesFileMasks(n, masks)) shown.push_back(n);
        EXPECT_EQ(shown, c.shown) << c.masks;
    }
}

TEST(FolderFiles, ListsFilesAndFoldersWithoutHiddenOnes) {
    TempDir d;
    d.Write("b.txt");
    d.Write("A.pas");
    d.Write(".hidden.pas");
    d.Write("sub/x.pas");
    d.Write(".git/config");
    ::symlink((d / "sub").c_str(), (d / "link").c_str());
    ::symlink((d / "A.pas").c_str(), (d / "alias.pas").c_str());
    // A link counts as what it points to: alias.pas goes among the files and link among the
    // folders, while dot-entries such as .git are left out.
    EXPECT_EQ(ListFolderFiles(d.path.string(), {}).Names, (Names{"A.pas", "alias.pas", "b.txt"}));
    EXPECT_EQ(ListFolderFiles(d.path.string(), SplitFileMasks("*.txt")).Names, (Names{"b.txt"}));
    EXPECT_EQ(ListSubFolders(d.path.string()).Names, (Names{"link", "sub"}));
    const FolderListing none = ListSubFolders(d / "missing");
    EXPECT_FALSE(none.Readable);
    EXPECT_TRUE(none.Names.empty());
}

TEST(FolderFiles, AnUnreadableFolderHasNoEntries) {
    TempDir d;
    ::chmod(d.path.c_str(), 0755);  // the plain user reaches the locked folder
    d.Write("locked/inner/x.pas");
    d.Write("open/inner/x.pas");
    ::chmod((d / "locked").c_str(), 0);
    // Root could read the folder despite mode 0, so the check runs as a user without those rights.
    const auto outcome = plainuser::Run([&]() -> std::string {
        const FolderListing l = ListSubFolders(d / "locked");
        if (l.Readable) return "the locked folder was readable";
        if (!l.Names.empty()) return "the locked folder had entries";
        const FolderListing open = ListSubFolders(d / "open");
        if (!open.Readable || open.Names != Names{"inner"}) return "an open folder beside it was not listed";
        return "";
    });
    ::chmod((d / "locked").c_str(), 0755);
    if (!outcome.ran) GTEST_SKIP() << "no user without root's rights can be had here";
    EXPECT_EQ(outcome.failure, "");
}
