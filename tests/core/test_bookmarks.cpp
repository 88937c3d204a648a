// Bookmark entries, the lines of PositionInfo, the position history and go to declaration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editor/Bookmarks.h"
#include "common/FileUtil.h"
#include "editor/Declarations.h"

using namespace qavi;

using Strings = std::vector<std::string>;

// An entry is "pos", the bookmark number, a \x02, the line, another \x02 and the text; the text
// loses \x01, \x02, \x03 and \r, but its blanks stay.
TEST(Bookmarks, EntryFormatStripsFormatCharacters) {
    EXPECT_EQ(MakeBookmarkEntry(3, 4, "  x := 1;"), "pos3\x02" "4\x02  x := 1;");
    EXPECT_EQ(MakeBookmarkEntry(1, 0, "a\x01" "b\x02" "c\x03" "d\re"), "pos1\x02" "0\x02" "abcde");
    const BookmarkEntry e = ParseBookmarkEntry("pos7\x02" "50\x02z");
    EXPECT_EQ(e.Number, 7);
    EXPECT_EQ(e.Line, 50);
    EXPECT_EQ(e.Text, "z");
    // Not a digit in place 4: no number; a line that is no number (or negative) counts as 0.
    EXPECT_EQ(ParseBookmarkEntry("posX\x02" "5\x02t").Number, -1);
    // Too short to hold a digit after "pos" gives the same -1 as a letter there.
    EXPECT_EQ(ParseBookmarkEntry("pos").Number, -1);
    EXPECT_EQ(ParseBookmarkEntry("pos2\x02zz\x02t").Line, 0);
    EXPECT_EQ(ParseBookmarkEntry("pos2\x02-9\x02t").Line, 0);
}

TEST(Bookmarks, PositionInfoLinesPerFile) {
    // Two files whose names share a prefix keep separate lines; the first line of a file counts.
    Strings info = {"/t/a.pas.bak\x01pos1\x02" "0\x02x\x03", "/t/a.pas\x01pos3\x02" "4\x02  x := 1;\x03pos5\x02" "9\x02y\x03",
                    "/t/a.pas\x01pos9\x02" "1\x02old\x03"};
    // Only a line whose name equals the file exactly counts, so "/t/a.pas.bak" is skipped and the
    // later "/t/a.pas" line with pos9 is ignored.
    EXPECT_EQ(BookmarksOfFile(info, "/t/a.pas"), (Strings{"pos3\x02" "4\x02  x := 1;", "pos5\x02" "9\x02y"}));
    // A name that is only a prefix of stored names matches nothing.
    EXPECT_EQ(BookmarksOfFile(info, "/t/a"), Strings{});
    // The name is followed by \x01 and each entry by \x03.
    EXPECT_EQ(PositionInfoLine("/t/a.pas", {"pos3\x02" "4\x02  x := 1;"}), "/t/a.pas\x01pos3\x02" "4\x02  x := 1;\x03");

    // Clearing rewrites only an existing line.
    EXPECT_TRUE(RewritePositionInfo(info, {"pos3\x02" "4\x02z"}, "/t/a.pas"));
    // The existing line is replaced where it stands; the .bak line beside it stays as it was.
    EXPECT_EQ(info[1], "/t/a.pas\x01pos3\x02" "4\x02z\x03");
    EXPECT_EQ(info[0], "/t/a.pas.bak\x01pos1\x02" "0\x02x\x03");
    // For a file without a line it returns false and adds nothing, as the unchanged size shows.
    EXPECT_FALSE(RewritePositionInfo(info, {}, "/t/new.pas"));
    EXPECT_EQ(info.size(), 3u);
    // Broken lines: no separator, empty pieces, nothing after the name.
    EXPECT_EQ(BookmarksOfFile({"/t/b.pas", "/t/b.pas\x01\x03\x03pos2\x02" "1\x02q"}, "/t/b.pas"),
              Strings{"pos2\x02" "1\x02q"});
}

TEST(Bookmarks, StorePositionInfo) {
    std::vector<std::string> info = {"/a/b.pas.bak\x01x\x03", "/c.pas\x01y\x03", "/a/b.pas\x01old\x03"};
    // The entries are stored as given, without checking for the "pos" form, and the old line for
    // the file is replaced at its index.
    StorePositionInfo(info, {"1\x02" "10", "2\x02" "20"}, "/a/b.pas");
    EXPECT_EQ(info, (std::vector<std::string>{"/a/b.pas.bak\x01x\x03", "/c.pas\x01y\x03",
                                              "/a/b.pas\x01" "1\x02" "10\x03" "2\x02" "20\x03"}));
    StorePositionInfo(info, {}, "/new.pas");
    // A new file is appended; with no entries its line is the name and \x01 alone.
    EXPECT_EQ(info.back(), "/new.pas\x01");
    EXPECT_EQ(info.size(), 4u);
}

TEST(Bookmarks, SetMoveAndClearEntries) {
    Strings work;
    PutBookmarkEntry(work, 3, MakeBookmarkEntry(3, 10, "three"));
    PutBookmarkEntry(work, 5, MakeBookmarkEntry(5, 20, "five"));
    // Setting a number that is already present replaces that entry at its index instead of
    // appending.
    PutBookmarkEntry(work, 3, MakeBookmarkEntry(3, 30, "moved"));  // keeps its place
    EXPECT_EQ(work, (Strings{"pos3\x02" "30\x02moved", "pos5\x02" "20\x02" "five"}));
    // The result is the entry's index in the list, not its number; -1 when no entry has the
    // number.
    EXPECT_EQ(FindBookmarkEntry(work, 5), 1);
    EXPECT_EQ(FindBookmarkEntry(work, 4), -1);
    EXPECT_TRUE(DeleteBookmarkEntry(work, 5));
    EXPECT_FALSE(DeleteBookmarkEntry(work, 5));
    EXPECT_EQ(work, Strings{"pos3\x02" "30\x02moved"});
}

TEST(Bookmarks, MenuCaptions) {
    const Strings entries = {"pos3\x02" "4\x02  x := 1;  ", "pos1\x02" "0\x02unit A;"};
    EXPECT_EQ(GotoBookmarkCaption(entries[0]), "[&3] x := 1; (Zeile 5)");
    EXPECT_EQ(SetBookmarkCaption(entries, 3), "&3 : x := 1; (5)");
    EXPECT_EQ(SetBookmarkCaption(entries, 1), "&1 : unit A; (1)");
    // For a number without an entry the caption stops after the colon and blank.
    EXPECT_EQ(SetBookmarkCaption(entries, 2), "&2 : ");
}

TEST(Bookmarks, RestoreOnAShorterText) {
    // A stored line beyond the end sets no mark, yet its button shows set; a jump stays inside.
    const Strings entries = {"pos7\x02" "50\x02z", "posX\x02" "1\x02q", "pos2\x02" "1\x02" "b"};
    const auto plan = RestorePlan(entries, 3);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].Number, 7);
    EXPECT_FALSE(plan[0].InText);
    EXPECT_EQ(plan[1].Number, 2);
    EXPECT_TRUE(plan[1].InText);
    EXPECT_EQ(ClampedBookmarkLine(50, 3), 2);
    EXPECT_EQ(ClampedBookmarkLine(1, 3), 1);
    EXPECT_EQ(ClampedBookmarkLine(5, 0), 0);
}

TEST(Bookmarks, NavHistoryTable) {
    struct Case {
        Strings lines;
        int index;
        Strings expected;
        int expectedIndex;
    };
    // In every row the index ends on the new last entry; from index 2 of three nothing is dropped,
    // from 0 or below only the new entry remains.
    const Case cases[] = {
        {{}, 0, {"7"}, 0},
        {{"1", "2", "3"}, 1, {"1", "7"}, 1},
        {{"1", "2", "3"}, 2, {"1", "2", "3", "7"}, 3},
        {{"1", "2", "3"}, 0, {"7"}, 0},
        {{"1", "2"}, -3, {"7"}, 0},
    };
    for (const Case& c : cases) {
        // Both lists start equally long, and the test checks they stay in step after the add.
        Strings lines = c.lines, files(c.lines.size(), "/f");
        int index = c.index;
        AddNavPosition(lines, files, index, "/g.pas", 7);
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(index, c.expectedIndex);
        ASSERT_EQ(files.size(), lines.size());
        EXPECT_EQ(files.back(), "/g.pas");
    }
}

TEST(Declarations, MatchingLines) {
    struct Case {
        Strings lines;
        const char* word;
        int line;  // -1: no hit
        int column;
    };
    // Lines count from 0; "FooBar" does not match "foo" while "Foo2" and "Foo_Bar" do, and an
    // empty or blank word never matches.
    const Case cases[] = {
        {{"unit u1;", "procedure Foo2;", "procedure FooBar;"}, "foo", 1, 12},
        {{"procedure Foo_Bar;"}, "Foo", 0, 12},
        {{"procedure FooBar;"}, "foo", -1, 0},
        {{"  function Foo: Integer;", "  x: Integer;"}, "FOO", 0, 14},
        {{"var foo: Integer;", "foo := 1;", "  foo : Byte;"}, "foo", 2, 14},
        {{"foo:Integer"}, "foo", -1, 0},
        {{"foo: Integer"}, "foo", 0, 12},
        {{"a := foo: b"}, "foo", -1, 0},
        {{"procedure ;", "x: integer"}, "", -1, 0},
        {{"procedure   Foo;"}, " ", -1, 0},
    };
    for (const Case& c : cases) {
        auto hit = FindDeclarationInLines(c.lines, c.word);
        if (c.line < 0) {
            EXPECT_FALSE(hit) << c.lines[0];
            continue;
        }
        ASSERT_TRUE(hit) << c.lines[0];
        EXPECT_EQ(hit->Line, c.line) << c.lines[0];
        EXPECT_EQ(hit->Column, c.column) << c.lines[0];
    }
}

TEST(Declarations, SearchesTheProjectUnitsInOrder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qavi-decl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("u0.pas", "unit u0;\nprocedure FooBar;\n");
    write("u1.pas", "unit u1;\ninterface\nuses u0;\nimplementation\nprocedure Foo2;\nbegin end;\n");
    write("u2.pas", "procedure Foo;\n");
    write("p.dpr", "procedure Foo;\n");
    write("bad.inc", "x");
    // gone.pas does not exist and bad.inc makes the reader throw.
    const Strings files = {"p.dpr", "gone.pas", "u0.pas", "bad.inc", "u1.pas", "u2.pas"};
    Strings failed;
    auto expand = [&](const std::string& n) { return (dir / n).string(); };
    auto read = [](const std::string& f) {
        if (f.ends_with("bad.inc")) throw std::runtime_error("unreadable");
        return ReadSourceLines(f);
    };
    // The reader, the name expansion and the failure callback are passed in, so the test can make
    // one file fail on purpose.
    auto hit = FindDeclaration(files, "Foo", expand, read, [&](const std::string& f) { failed.push_back(f); });
    ASSERT_TRUE(hit);
    // p.dpr comes first and holds "procedure Foo;", yet the hit is u1.pas at its "procedure Foo2;"
    // line, index 4.
    EXPECT_EQ(hit->File, (dir / "u1.pas").string());
    EXPECT_EQ(hit->Line, 4);
    // Only the file whose reader threw is reported; the missing gone.pas is not.
    EXPECT_EQ(failed, Strings{(dir / "bad.inc").string()});
    // A click on a blank searches nothing.
    failed.clear();
    EXPECT_FALSE(FindDeclaration(files, "", expand, read, [&](const std::string& f) { failed.push_back(f); }));
    EXPECT_TRUE(failed.empty());
    fs::remove_all(dir);
}

TEST(Declarations, FileNamedInQuotes) {
    // The first quoted text on the line is returned; a quote that is never closed gives nothing.
    EXPECT_EQ(QuotedName("{$I 'defs.inc'}"), std::optional<std::string>("defs.inc"));
    EXPECT_EQ(QuotedName("s := 'a' + 'b';"), std::optional<std::string>("a"));
    EXPECT_FALSE(QuotedName("{$I defs.inc}"));
    EXPECT_FALSE(QuotedName("x := 'open"));
    // A relative name is tried against the given folder first, then as AbsolutePath makes it; the
    // folder's trailing slash does not double.
    EXPECT_EQ(CursorFileCandidates("defs.inc", "/w/src/"),
              (Strings{"/w/src/defs.inc", AbsolutePath("defs.inc")}));
    EXPECT_EQ(CursorFileCandidates("/abs/defs.inc", "/w/src"), (Strings{"/abs/defs.inc", "/w/src/defs.inc"}));
    // Backslashes become slashes, and a third candidate is the bare file name in the given folder.
    EXPECT_EQ(CursorFileCandidates("inc\\defs.inc", "/w"),
              (Strings{"/w/inc/defs.inc", AbsolutePath("inc/defs.inc"), "/w/defs.inc"}));
    EXPECT_TRUE(CursorFileCandidates("", "/w").empty());
}
