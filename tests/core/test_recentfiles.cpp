#include <gtest/gtest.h>

#include "shell/RecentFiles.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::TempDir;

TEST(RecentFiles, RemovingKeepsASensibleSelection) {
    // [a,b,c]: removing c (index 2) selects a; removing b (index 1) selects c at index 1.
    EXPECT_EQ(SelectionAfterRemove(2, 2), 0);
    EXPECT_EQ(SelectionAfterRemove(1, 2), 1);
    EXPECT_EQ(SelectionAfterRemove(0, 2), 0);
    EXPECT_EQ(SelectionAfterRemove(0, 0), -1);  // nothing left to select
}

TEST(RecentFiles, FilterLooksAtTheNameOnlyInLowerCase) {
    const std::vector<std::string> items = {"/tmp/x.pas", "/src/Unit1.pas", "/src/unit2.dfm", "/src/Ärger.pas",
                                            "/src/Main.pas"};
    using Hits = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(RecentFilterAction(""), FilterAction::Off);
    EXPECT_EQ(RecentFilterAction("u"), FilterAction::Keep);
    EXPECT_EQ(RecentFilterAction("\xC3\xA4"), FilterAction::Show);  // "ä" is two bytes
    EXPECT_EQ(FilterRecentFiles(items, "Unit"), (Hits{{"/src/Unit1.pas", 1}, {"/src/unit2.dfm", 2}}));
    EXPECT_EQ(FilterRecentFiles(items, "unit"), FilterRecentFiles(items, "Unit"));
    EXPECT_TRUE(FilterRecentFiles(items, "tmp").empty());  // the folder does not count
    EXPECT_EQ(FilterRecentFiles(items, "\xC3\xA4rg"), (Hits{{"/src/\xC3\x84rger.pas", 3}}));
}

TEST(RecentFiles, MissingEntriesAndNetworkNames) {
    TempDir d;
    const std::string here = d.Write("here.pas");
    std::filesystem::create_directory(d / "folder.pas");
    const std::vector<std::string> items = {d / "gone.pas", "\\\\srv\\s\\a.pas", here, d / "folder.pas"};
    EXPECT_TRUE(IsMissingRecentFile(items[0]));
    EXPECT_FALSE(IsMissingRecentFile(items[1]));
    EXPECT_FALSE(IsMissingRecentFile(items[2]));
    EXPECT_TRUE(IsMissingRecentFile(items[3]));  // a folder is no file
    // Drawn red only while selected; network names never.
    EXPECT_EQ(RecentFileMarkup(items[0], true), "<span foreground=\"red\">gone.pas</span>");
    EXPECT_EQ(RecentFileMarkup(items[0], false), "gone.pas");
    EXPECT_EQ(RecentFileMarkup(items[2], true), "here.pas");
    EXPECT_EQ(RecentFileMarkup(items[1], true), "\\\\srv\\s\\a.pas");
    EXPECT_EQ(RecentFileMarkup("/x/a<b>&c.pas", false), "a&lt;b&gt;&amp;c.pas");
    // Last first, so that removing them one by one keeps the other indexes.
    EXPECT_EQ(MissingRecentEntries(items), (std::vector<int>{3, 0}));
}

TEST(RecentFiles, ImagesPathInfoModesAndTheStoredList) {
    const std::pair<const char*, int> images[] = {
        {"/a/F.DFM", 56}, {"/a/f.fmx", 67}, {"/a/f.lfm", 66}, {"/a/p.dpr", 60}, {"/a/p.dproj", 60},
        {"/a/p.dpk", 66}, {"/a/p.lpr", 65}, {"/a/u.pas", 39}, {"/a.dpr/Makefile", 39},
    };
    for (const auto& [name, image] : images) EXPECT_EQ(RecentFileImage(name), image) << name;
    EXPECT_EQ(RecentPathInfo("/src/a/Unit1.pas"), " /src/a/");

    const std::pair<int, const char*> modes[] = {{0, "UTF-8"}, {1, "UTF-16L"}, {2, "UTF-16B"}, {3, "ANSI"},
                                                 {4, "DEFAULT"}, {10, "PAS"}, {11, "INI"}};
    for (const auto& [tag, mode] : modes) EXPECT_EQ(RecentOpenMode(tag), mode);
    EXPECT_EQ(RecentOpenMode(5), std::nullopt);

    std::vector<std::string> items = {"/a", "/b", "/c"};
    MoveRecentToTop(items, 2);
    EXPECT_EQ(items, (std::vector<std::string>{"/c", "/a", "/b"}));
    MoveRecentToTop(items, 3);  // out of range: nothing
    EXPECT_EQ(items.size(), 3u);

    // A name with a line break would forge a second entry; it is never stored.
    EXPECT_EQ(RecentFilesToStore({"/a/x.pas", "/a/evil\n/etc/passwd", "", "/a/cr\r.pas", "/b/y.pas"}),
              (std::vector<std::string>{"/a/x.pas", "/b/y.pas"}));
}
