#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/TabModel.h"
#include "test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {
struct FakePage {
    explicit FakePage(std::string n) : FFileName(std::move(n)) {}
    std::string FFileName;
};
using Pages = PageList<FakePage>;
}  // namespace

TEST(TabModel, TabsAndPages) {
    EXPECT_EQ(TabOfPage(0), 2);
    EXPECT_EQ(PageOfTab(2), 0);
    EXPECT_EQ(PageOfTab(5), 3);
    EXPECT_EQ(PageOfTab(1), -1);
    EXPECT_EQ(PageOfTab(0), -1);
    struct Case {
        int tab, pages;
        TabKind kind;
    } cases[] = {{0, 0, TabKind::Manager}, {1, 0, TabKind::Editor}, {2, 0, TabKind::None},
                 {2, 1, TabKind::Page},    {4, 3, TabKind::Page},   {5, 3, TabKind::None},
                 {-1, 3, TabKind::None}};
    for (const Case& c : cases) EXPECT_EQ(KindOfTab(c.tab, c.pages), c.kind) << c.tab << "/" << c.pages;
    EXPECT_EQ(PageTabCaption("/home/u/src/Unit1.pas"), "Unit1.pas");
    EXPECT_EQ(PageTabCaption("Unit1.pas"), "Unit1.pas");
}

TEST(TabModel, FindCloseAndCurrentPage) {
    Pages pages;
    FakePage* current = nullptr;
    const int a = pages.Add(std::make_unique<FakePage>("/p/a.pas"));
    const int b = pages.Add(std::make_unique<FakePage>("/p/b.txt"));
    const int a2 = pages.Add(std::make_unique<FakePage>("/p/a.pas"));
    EXPECT_EQ((std::vector<int>{a, b, a2}), (std::vector<int>{0, 1, 2}));
    // The first page that shows the file, compared with case.
    EXPECT_EQ(pages.FindFile("/p/a.pas"), 0);
    EXPECT_EQ(pages.FindFile("/p/A.pas"), -1);
    EXPECT_EQ(pages.FindFile("/p/b.txt"), 1);
    EXPECT_EQ(pages.FindFile(""), -1);

    // Only a page of the list can become the current one.
    FakePage stranger("/p/x");
    EXPECT_EQ(pages.Checked(&stranger), nullptr);
    current = pages.Checked(pages.At(1));
    ASSERT_EQ(current, pages.At(1));

    // Closing another page keeps the current one and moves later pages down.
    FakePage* third = pages.At(2);
    auto gone = pages.Take(0, current);
    EXPECT_EQ(gone->FFileName, "/p/a.pas");
    EXPECT_EQ(current->FFileName, "/p/b.txt");
    EXPECT_EQ(pages.IndexOf(third), 1);
    EXPECT_EQ(pages.FindFile("/p/a.pas"), 1);
    EXPECT_EQ(pages.Take(7, current), nullptr);
    EXPECT_EQ(pages.Count(), 2);

    // Closing the current page clears it.
    pages.Take(0, current);
    EXPECT_EQ(current, nullptr);
    // With no page left there is no current page whatever it pointed at.
    current = &stranger;
    pages.Take(0, current);
    EXPECT_TRUE(pages.Empty());
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(pages.At(0), nullptr);
}

TEST(TabModel, NewSourceFileNames) {
    projtest::TempDir d;
    const std::string dir = d.path.string();
    std::ofstream(dir + "/Unit1.pas") << "unit Unit1;";
    std::ofstream(dir + "/Unit4.pas") << "unit Unit4;";
    std::vector<std::string> open;
    auto held = [&](const std::string& n) { return std::find(open.begin(), open.end(), n) != open.end(); };
    int counter = 0;
    // Files on disk and names of open pages are skipped; nothing is written.
    for (const char* expected : {"Unit2.pas", "Unit3.pas", "Unit5.pas", "Unit6.pas"}) {
        const std::string n = NewSourceFileName(dir, counter, held);
        EXPECT_EQ(n, dir + "/" + expected);
        EXPECT_FALSE(fs::exists(n));
        open.push_back(n);
    }
    EXPECT_EQ(counter, 4);
    // Once a page is closed its name is free again, counted from the counter.
    open.clear();
    EXPECT_EQ(NewSourceFileName(dir + "/", counter, held), dir + "/Unit5.pas");
    fs::remove_all(dir);
}
