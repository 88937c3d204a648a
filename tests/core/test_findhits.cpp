// Hit entries of the find bar and its histories.
#include <gtest/gtest.h>

#include "editor/FindHits.h"

using namespace qavi;

// Entries hold file, position, "(line)", term and the text trimmed at both ends, split by \x01;
// ParseHitEntry reads them back.
TEST(FindHits, EntryFieldsShownTextAndRedRun) {
    const std::string e = MakeHitEntry("/t/f.txt", 9, 0, "abc", "  abc x abc \t");
    EXPECT_EQ(e, "/t/f.txt\x01" "9\x01(0)\x01" "abc\x01" "abc x abc");
    const HitEntry h = ParseHitEntry(e);
    EXPECT_EQ(h.File, "/t/f.txt");
    EXPECT_EQ(h.Position, 9);
    EXPECT_EQ(h.Line, 0);
    EXPECT_EQ(h.Term, "abc");
    EXPECT_EQ(h.Text, "abc x abc");
    EXPECT_EQ(HitShownText(e), "/t/f.txt : (1)  abc x abc");
    EXPECT_EQ(HitShownText(MakeHitEntry("/t/f.txt", 10, 1, "abc", "abc")), "/t/f.txt : (2)  abc");

    // Fields that are not numbers count as 0.
    const HitEntry bad = ParseHitEntry("/a\x01x1\x01(zz)\x01t\x01line");
    // "x1" and "(zz)" hold no numbers, so both read as 0.
    EXPECT_EQ(bad.Position, 0);
    EXPECT_EQ(bad.Line, 0);
    EXPECT_EQ(ParseHitEntry("only-a-name").Term, "");

    struct Red {
        const char* shown;
        const char* term;
        size_t at;
    } reds[] = {
        {"/x/u.pas : (1)  uses Pas;", "pas", 5},  // the first occurrence, in the file name
        {"/x/a.txt : (3)  BEGIN", "begin", 16},
        {"/x/Ärger.txt : (3)  ärger", "ÄRGER", 3},  // Latin-1 letters fold, offsets stay
        {"/x/a.txt : (3)  x", "", std::string::npos},
        {"/x/a.txt : (3)  x", "zz", std::string::npos},
    };
    // HitRedRun gives the byte offset of the term's first case-blind match in the shown text:
    // "/x/u." is 5 bytes, and "/x/a.txt : (3)  " is 16.
    for (const Red& r : reds) EXPECT_EQ(HitRedRun(r.shown, r.term), r.at) << r.shown;
}

TEST(FindHits, MarkupIsEscaped) {
    EXPECT_EQ(HitMarkup(MakeHitEntry("/x/<a>.pas", 0, 4, "if", "if a < b then")),
              "/x/&lt;a&gt;.pas : (5)  <span foreground=\"red\">if</span> a &lt; b then");
    EXPECT_EQ(HitMarkup(MakeHitEntry("/x/a&b", 0, 0, "q", "z")), "/x/a&amp;b : (1)  z");
    // Bytes that are no UTF-8 are made valid before they reach the list.
    EXPECT_EQ(HitMarkup(MakeHitEntry("/x/a", 0, 0, "q", "\xE4q")), "/x/a : (1)  \xEF\xBF\xBD<span foreground=\"red\">q</span>");
}

TEST(FindHits, Histories) {
    std::vector<std::string> file;
    for (int i = 0; i < 60; ++i) {
        file.push_back("r" + std::to_string(i));
        if (i == 20 || i == 40 || i == 59) file.push_back("  ");
    }
    // Blank items are dropped, leaving 60, and the last 50 are kept: r10..r59.
    std::vector<std::string> repl = ReplHistoryFromFile(file);
    ASSERT_EQ(repl.size(), 50u);
    EXPECT_EQ(repl.front(), "r10");
    EXPECT_EQ(repl.back(), "r59");

    // Blanks count here: of 63 items, the last 50 run from r13 to the blank after r59.
    std::vector<std::string> find = FindHistoryFromFile(file);
    ASSERT_EQ(find.size(), 50u);
    EXPECT_EQ(find.back(), "  ");  // blank items stay in the search history
    EXPECT_EQ(find.front(), "r13");

    std::vector<std::string> items{"a", "b"};
    // An item already held is refused; line breaks become spaces, so "\r\n" gives two.
    EXPECT_FALSE(AddToHistory(items, "a"));
    EXPECT_TRUE(AddToHistory(items, "qq"));
    EXPECT_TRUE(AddToHistory(items, "x\ny\r\nz"));
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "qq", "x y  z"}));
}
