/*
 * Checks the string and path helpers, one helper at a time, mostly through case tables of input
 * and expected output. Token indices are one-based throughout, and an index out of range yields an
 * empty string instead of an error. Text positions are one-based byte offsets into the string as
 * given, with 0 meaning not found. None of the tests share state or touch the file system.
 */
#include <gtest/gtest.h>

#include "common/uCommon.h"

using namespace qavi;

// A trailing separator adds no token, so "a;" has one token, but a lone ";" holds one empty token.
// An empty string has no tokens. Index 0, a negative index and an index past the count all give
// "". For example, "a;b;" has 2 tokens, and token 3 is "".
TEST(Tokens, CountAndGet) {
    struct Case { const char* s; int count; int index; const char* token; };
    const Case cases[] = {
        {"", 0, 1, ""},        {"a", 1, 1, "a"},       {"a;", 1, 1, "a"},
        {";", 1, 1, ""},       {"a;;b", 3, 2, ""},     {"a;;b", 3, 3, "b"},
        {"a;b;c", 3, 3, "c"},  {"a;b;c", 3, 4, ""},    {"a;b;c", 3, 0, ""},
        {"a;;c", 3, 2, ""},    {"a;b;", 2, 2, "b"},    {"a;b;", 2, 3, ""},
        {"a;b;c", 3, -1, ""},  {"a;b;c", 3, 1, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenCount(';', c.s), c.count) << c.s;
        EXPECT_EQ(GetToken(';', c.s, c.index), c.token) << c.s << " #" << c.index;
    }
}

// Writing past the end pads with empty tokens. In "a;b;c", index 5 adds separators for an empty
// token 4 and then "X". The trailing ";" of "a;b;" already closes token 2, so index 3 appends "X"
// without another separator.
TEST(Tokens, Replace) {
    struct Case { const char* s; int index; const char* result; };
    const Case cases[] = {
        {"a;b;c", 2, "a;X;c"}, {"a;b;c", 3, "a;b;X"}, {"a;b;c", 5, "a;b;c;;X"},
        {"a;b;", 3, "a;b;X"},  {"", 1, "X"},          {"", 3, ";;X"},
        {"a;b;", 4, "a;b;;X"}, {"a;b;", 1, "X;b;"},   {";", 1, "X;"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        ReplaceToken(';', s, "X", c.index);
        EXPECT_EQ(s, c.result) << c.s << " #" << c.index;
        // Every result must read "X" back at the same index. This ties the counting in
        // ReplaceToken to the counting in GetToken.
        EXPECT_EQ(GetToken(';', s, c.index), "X") << c.s;
    }
}

TEST(Tokens, JoinAndKeyValue) {
    // The separator goes only between items, so a single item or an empty list gets none.
    EXPECT_EQ(JoinStrings({"ab", "cd"}, "\x05"), "ab\x05" "cd");
    EXPECT_EQ(JoinStrings({"one"}, ";"), "one");
    EXPECT_EQ(JoinStrings({}, ";"), "");
    const std::string start = "File=/a.lfm,RunTimeView=True,ID=42";
    EXPECT_EQ(GetKeyValue("ID", start, false, ',', '='), "42");
    // With the flag set, the result is the whole key=value pair and not just the value.
    EXPECT_EQ(GetKeyValue("ID", start, true, ',', '='), "ID=42");
    EXPECT_EQ(GetKeyValue("File", start, false, ',', '='), "/a.lfm");
    EXPECT_EQ(GetKeyValue("RunTimeView", start, false, ',', '='), "True");
    EXPECT_EQ(GetKeyValue("Missing", start, false, ',', '='), "");
    // The key is found inside a longer word too.
    EXPECT_EQ(GetKeyValue("D", "XD=1,D=2", false, ',', '='), "1");
}

TEST(Strings, ReplaceAllAndFlags) {
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // inserted text is not rescanned
    // An empty search string leaves the text unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // Without rfReplaceAll, only the first match changes. Without rfIgnoreCase, "Ab" does not
    // match "ab", so only the second pair is replaced.
    EXPECT_EQ(ReplaceWithFlags("Abab", "ab", "x", rfIgnoreCase), "xab");
    EXPECT_EQ(ReplaceWithFlags("Abab", "ab", "x", rfIgnoreCase | rfReplaceAll), "xx");
    EXPECT_EQ(ReplaceWithFlags("Abab", "ab", "x", rfReplaceAll), "Abx");
}

TEST(Strings, IncludeSlashAndLeadingBlanks) {
    EXPECT_EQ(IncludeSlash("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeSlash("/tmp/"), "/tmp/");
    // An empty path stays empty and is not turned into "/".
    EXPECT_EQ(IncludeSlash(""), "");
    EXPECT_EQ(CountLeadingBlanks("    object Button1: TButton"), 4);
    EXPECT_EQ(CountLeadingBlanks(""), 0);
    EXPECT_EQ(CountLeadingBlanks("   "), 3);
    // Only spaces are counted, so a tab ends the count.
    EXPECT_EQ(CountLeadingBlanks("  \t x"), 2);
}

TEST(Strings, PosWholeWord) {
    // The search is without case, but both hits of "form" lie inside the longer words "TForm1" and
    // "TForm", so the result is 0.
    EXPECT_EQ(PosWholeWord("form", "TForm1 = class(TForm)"), 0);
    // One-based: the 'b' of "begin" is the ninth byte.
    EXPECT_EQ(PosWholeWord("begin", "x := 1; begin"), 9);
    EXPECT_EQ(PosWholeWord("end", "end;"), 1);
    EXPECT_EQ(PosWholeWord("END", "x_end"), 3);    // "_" ends a word
    EXPECT_EQ(PosWholeWord("end", "Legende end"), 0);  // first hit inside a word
    EXPECT_EQ(PosWholeWord("x", ""), 0);
    // Positions count bytes. The single code-page byte at position 2 moves "END" to position 4.
    EXPECT_EQ(PosWholeWord("end", "x\xE4 END y"), 4);  // a code-page byte before the word
}

TEST(Strings, PosWholeWordCountsBytesOfTheLineAsGiven) {
    // Letters whose lower case has another length must not move later positions; only A to Z
    // are compared without case.
    struct Case {
        const char* word;
        const char* line;
        int pos;
    };
    // "\xE1\xBA\x9E Licht" has three bytes and a space before 'L', so the match is at 5. The
    // positions are the same whatever the lower case of the first letter would be.
    const Case cases[] = {
        {"licht", "\xE1\xBA\x9E Licht", 5},         // "ẞ" (3 bytes, "ß" has 2)
        {"licht", "\xC4\xB0 Licht", 4},              // "İ" (2 bytes, its lower case has 3)
        {"LICHT", "\xE1\xBA\x9E\xE1\xBA\x9E licht x", 8},
        {"Licht", "\xC4\xB0\xC4\xB0 Licht", 6},
        {"\xC3\xA4nd", "x \xC3\xA4ND", 3},            // "ä" matches itself
        {"\xC3\xA4nd", "x \xC3\x84ND", 0},            // "Ä" is not "ä": ASCII folding only
    };
    for (const Case& c : cases) EXPECT_EQ(PosWholeWord(c.word, c.line), c.pos) << c.line;
}

TEST(Strings, XmlTagValue) {
    std::vector<std::string> lines = {"<FrameworkType>", "  <FrameworkType>VCL</FrameworkType>"};
    // The first line has no closing tag and is passed over. The value comes from the second line,
    // without its leading blanks.
    EXPECT_EQ(GetXmlTagValue(lines, "<FrameworkType>"), "VCL");
    // The closing tag must be on the same line. A close tag before the open tag gives "", and so
    // does a 1300-character value.
    EXPECT_EQ(GetXmlTagValue({"<A>x"}, "<A>"), "");
    EXPECT_EQ(GetXmlTagValue({"</x><A>y"}, "<A>"), "");
    std::string longValue(1300, 'v');
    EXPECT_EQ(GetXmlTagValue({"<A>" + longValue + "</A>"}, "<A>"), "");
}

TEST(Strings, FormatFileSize) {
    struct Case { int64_t size; const char* text; };
    // Below 1024 bytes, the size is shown in kb with two decimals. From 1024 bytes up to 1 MiB, it
    // is shown in whole kb, rounded so that 1.5 gives 2 and 2.5 also gives 2. Above that, it is MB
    // with two decimals up to exactly 1 GiB, then GB. A negative size gives "".
    const Case cases[] = {
        {0, "0.00 kb"},        {3, "0.01 kb"},           {512, "0.50 kb"},
        {1536, "2 kb"},        {2560, "2 kb"},           {1024, "1 kb"},
        {1048576, "1024 kb"},  {1048577, "1.00 MB"},     {1073741824, "1024.00 MB"},
        {1073741825, "1.00 GB"}, {5368709120LL, "5.00 GB"}, {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

TEST(Strings, GuidAndBoundaries) {
    std::string g = NewGuidString();
    // The GUID has 38 characters: braces, dashes at offsets 9, 14, 19 and 24, and only upper-case
    // hex digits. Each call gives a new value.
    ASSERT_EQ(g.size(), 38u);
    EXPECT_EQ(g.front(), '{');
    EXPECT_EQ(g.back(), '}');
    for (int i : {9, 14, 19, 24}) EXPECT_EQ(g[i], '-');
    for (char c : g) EXPECT_FALSE(c >= 'a' && c <= 'z');
    EXPECT_NE(g, NewGuidString());
    // "aä" is three bytes. A limit of 2 would split the two-byte ä, so the cut falls back to "a".
    EXPECT_EQ(CutAtCharBoundary("aä", 2), "a");  // never cuts inside a character
    EXPECT_EQ(CutAtCharBoundary("aä", 3), "aä");
}

// Valid UTF-8 is lowered across scripts, Greek and Cyrillic included. An incomplete last character
// is kept as it is. Input that is not UTF-8 has only its ASCII letters lowered, and every other
// byte is kept.
TEST(Strings, Utf8Lower) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"", ""},
        {"TForm1.Button1Click", "tform1.button1click"},
        {"ÄÖÜ Straße", "äöü straße"},
        {"ΑΒΓ Ж", "αβγ ж"},
        {"Ab\xC3", "ab\xC3"},                  // cut in the middle of a character
        {"A\xFF\xFEÄ", "a\xFF\xFE\xC3\x84"},  // no UTF-8: ASCII letters only, other bytes kept
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8Lower(c.in), c.out) << c.in;
}

TEST(Strings, ExtensionLists) {
    // The list is a run of extensions, each starting with '.'. The compare is without case and
    // only matches a whole entry, so ".c" is not found in ".com.exe" and ".i" is not found in
    // ".inc.pas". An empty extension never matches.
    EXPECT_TRUE(ExtInList(".pas", ".~pas.pas.dfm"));
    EXPECT_TRUE(ExtInList(".PAS", ".~pas.pas.dfm"));
    EXPECT_FALSE(ExtInList(".c", ".com.exe"));
    EXPECT_FALSE(ExtInList(".i", ".inc.pas"));
    EXPECT_FALSE(ExtInList("", ".pas"));
    // Only the last path component counts, so a dot in a folder name gives no extension. For
    // "c.tar.gz", only the part after the last dot is returned.
    EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ExtractFileExt("/a/c.tar.gz"), ".gz");
    EXPECT_EQ(ChangeFileExt("/a/u.pas", ".cofold"), "/a/u.cofold");
}

TEST(Strings, FitTextToWidth) {
    // One pixel a byte keeps the arithmetic plain.
    auto bytes = [](const std::string& t) { return static_cast<int>(t.size()); };
    EXPECT_EQ(FitTextToWidth(20, bytes, "short"), "short");
    EXPECT_EQ(FitTextToWidth(16, bytes, "0123456789"), "0123456789");  // 10 <= 16 - 6
    EXPECT_EQ(FitTextToWidth(15, bytes, "0123456789"), "0123...");      // first with 7 >= 7
    // "aä…" is cut only between whole characters, never inside the two-byte ä.
    EXPECT_EQ(FitTextToWidth(10, bytes, "aäöü"), "a...");              // whole characters only
    EXPECT_EQ(FitTextToWidth(200, [](const std::string& t) { return t == "abcdefgh" ? 1000 : 0; }, "abcdefgh"),
              "abcdefgh...");
    // When the measuring function throws, the text is returned unchanged.
    EXPECT_EQ(FitTextToWidth(5, [](const std::string&) -> int { throw 1; }, "abc"), "abc");
}
