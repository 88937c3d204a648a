// Search engine of the editor control.
#include <gtest/gtest.h>

#include "platform/codeview/SearchEngine.h"

using namespace qavi::codeview;

// Columns are byte offsets. In "ÄRGER ärger" the two-byte Ä, then RGER and the blank, put the
// second word at 7, and in "xärger ärger" the hit lands at 8. The ssoWholeWord row keeps only
// columns 0 and 30, because every other "foo" there touches a letter, a digit or an underscore.
TEST(CodeViewSearch, CaseAndWholeWordTable) {
    struct Case {
        const char* line;
        const char* pattern;
        SearchOptions options;
        std::vector<int> cols;
    } cases[] = {
        {"Foo foo FOO", "foo", 0, {0, 4, 8}},
        {"Foo foo FOO", "foo", ssoMatchCase, {4}},
        {"foo foobar barfoo foo_x foo2 (foo)", "foo", ssoWholeWord, {0, 30}},
        {"foo foobar barfoo", "foo", 0, {0, 4, 14}},
        {"ÄRGER ärger", "ärger", 0, {0, 7}},
        {"ÄRGER ärger", "ärger", ssoMatchCase, {7}},
        {"xärger ärger", "ärger", ssoWholeWord, {8}},  // a non-ASCII letter is a word character
        {"aaaa", "aa", 0, {0, 2}},                       // hits do not overlap
        {"abc", "", 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<SearchHit> hits;
        // FindInLine is called with line index 0 and start column 0, on a fresh vector for each
        // row, so each row's hits are compared on their own.
        FindInLine(c.line, 0, 0, c.pattern, c.options, hits);
        std::vector<int> cols;
        for (const auto& h : hits) cols.push_back(h.col);
        EXPECT_EQ(cols, c.cols) << c.line << " / " << c.pattern << " / " << c.options;
    }
}

TEST(CodeViewSearch, FindNextGoesForwardWithoutWrap) {
    std::vector<std::string> lines{"begin x", "  x := x + 1;", "end x"};
    auto h = FindNext(lines, {0, 0}, "x", ssoWholeWord);
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, (SearchHit{0, 6, 1}));
    h = FindNext(lines, {0, 7}, "x", ssoWholeWord);
    EXPECT_EQ(*h, (SearchHit{1, 2, 1}));
    h = FindNext(lines, {1, 3}, "x", ssoWholeWord);
    EXPECT_EQ(*h, (SearchHit{1, 7, 1}));
    EXPECT_FALSE(FindNext(lines, {2, 5}, "x", 0));  // after the last hit: nothing, no wrap
    EXPECT_EQ(FindAll(lines, {1, 3}, "X", 0).size(), 2u);
    // A pattern that holds a line break gives no hits.
    EXPECT_TRUE(FindAll(lines, {0, 0}, "x\ny", 0).empty());
}

TEST(CodeViewSearch, WordAtPosition) {
    struct Case {
        const char* line;
        int col;
        const char* word;
        int start;
    } cases[] = {
        {"  Form1.Show;", 4, "Form1", 2},
        {"  Form1.Show;", 7, "Form1", 2},  // just after the word
        {"  Form1.Show;", 8, "Show", 8},
        {"a_b2 := 3", 0, "a_b2", 0},
        {"x := y", 2, "", 2},
        {"Größe", 3, "Größe", 0},
    };
    for (const auto& c : cases) {
        int start = -1;
        // WordAt writes a start column even when it returns an empty word. At the blank in "x :=
        // y" it returns "" with start 2, the column asked for.
        EXPECT_EQ(WordAt(c.line, c.col, &start), c.word) << c.line << " @" << c.col;
        EXPECT_EQ(start, c.start) << c.line << " @" << c.col;
    }
}
