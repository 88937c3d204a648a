// Line mirror of the editor control: string-list rules and edits.
#include <gtest/gtest.h>

#include "platform/codeview/LineStore.h"

using namespace qavi::codeview;

// A lone CR, a lone LF and a CRLF each end a line, so "a\r\rb" has an empty middle line. A break
// at the very end adds no empty line but is kept, which is why Text() writes a final "\n" back for
// "a\r\nb\r\n" and not for "a\nb".
TEST(CodeViewLines, LoadFollowsStringListRules) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        const char* saved;  // Text() afterwards
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}, "a\nb\n"},
        {"a\nb", {"a", "b"}, "a\nb"},  // no final break: none added
        {"a\rb\r", {"a", "b"}, "a\nb\n"},
        {"a\r\rb", {"a", "", "b"}, "a\n\nb"},
        {"a\n\n", {"a", ""}, "a\n\n"},
        {"\r\n", {""}, "\n"},
        {"", {""}, ""},
    };
    for (const auto& c : cases) {
        LineStore s;
        s.SetText(c.text);
        EXPECT_EQ(s.Lines(), c.lines) << c.text;
        EXPECT_EQ(s.Text(), c.saved) << c.text;
        // ByteLength is checked against the saved text, so it counts one byte per line break
        // whatever break was loaded.
        EXPECT_EQ(s.ByteLength(), std::string(c.saved).size()) << c.text;
    }
    LineStore empty;
    empty.SetText("");
    // Empty() tells "" from "\n" although both hold the single line "".
    EXPECT_TRUE(empty.Empty());
    empty.SetText("\n");
    EXPECT_FALSE(empty.Empty());
}

TEST(CodeViewLines, EditsReportTheLinesTheyReplace) {
    LineStore s;
    s.SetText("alpha\nbeta\ngamma\n");
    EXPECT_EQ(s.Insert({1, 2}, "X"), (EditDelta{1, 1, 1}));
    EXPECT_EQ(s[1], "beXta");
    EXPECT_EQ(s.Insert({0, 5}, "\nnew\n"), (EditDelta{0, 1, 3}));
    EXPECT_EQ(s.Lines(), (std::vector<std::string>{"alpha", "new", "", "beXta", "gamma"}));
    EXPECT_EQ(s.Slice({0, 3}, {3, 2}), "ha\nnew\n\nbe");
    EXPECT_EQ(s.Erase({0, 3}, {3, 2}), (EditDelta{0, 4, 1}));
    EXPECT_EQ(s.Lines(), (std::vector<std::string>{"alpXta", "gamma"}));
    EXPECT_EQ(s.ByteLength(), s.Text().size());
    EXPECT_EQ(s.Erase({0, 6}, {1, 0}), (EditDelta{0, 2, 1}));
    EXPECT_EQ(s.Text(), "alpXtagamma\n");
    EXPECT_EQ(s.ByteLength(), s.Text().size());
}

// SpliceLines removes the delta's old count of entries at its first line and puts the new count of
// copies of the value there. For example, {1, 2, 3} drops entries 1 and 2 and inserts three 9s.
TEST(CodeViewLines, SpliceFollowsDelta) {
    std::vector<int> v{0, 1, 2, 3, 4};
    SpliceLines(v, {1, 2, 3}, 9);
    EXPECT_EQ(v, (std::vector<int>{0, 9, 9, 9, 3, 4}));
    SpliceLines(v, {0, 3, 1}, 7);
    EXPECT_EQ(v, (std::vector<int>{7, 9, 3, 4}));
    SpliceLines(v, {2, 1, 1}, 5);
    EXPECT_EQ(v, (std::vector<int>{7, 9, 5, 4}));
}

TEST(CodeViewLines, Utf8Positions) {
    // Utf8Length counts code points: 5 for the 7 bytes of "Grüße". Code point 3 starts at byte 4
    // because ü takes two bytes, and an index past the end yields the byte length 7.
    EXPECT_EQ(Utf8Length("Grüße"), 5);
    EXPECT_EQ(Utf8ByteIndex("Grüße", 3), 4);
    EXPECT_EQ(Utf8ByteIndex("Grüße", 9), 7);
}
