// The search in project files: file selection, the option rules, results and node texts.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>

#include "common/TextEncoding.h"
#include "editor/FindAllSearch.h"
#include "findall_reference.h"
#include "../plain_user.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::TempDir;

namespace {

std::vector<int> HitLines(const std::string& path, const std::string& term, FindAllOptions o) {
    std::string buffer;
    std::vector<int> out;
    for (const LineHit& h : SearchFile(path, TermMatcher(term, o), buffer).Hits) out.push_back(h.Index);
    return out;
}

std::string Describe(const std::vector<LineHit>& hits) {
    std::string s;
    for (const LineHit& h : hits) s += std::to_string(h.Index) + ":" + std::to_string(h.Column) + ":" + h.Text + "|";
    return s;
}

std::vector<LineHit> FastHits(std::string_view bytes, const std::string& term, FindAllOptions o) {
    FileResult r;
    SearchBytes(bytes, TermMatcher(term, o), r);
    return r.Hits;
}

}  // namespace

TEST(FindAllSearch, ExtensionRule) {
    struct Case {
        const char* name;
        bool searched;
    } cases[] = {
        {"u.pas", true},   {"p.dpr", true},   {"p.lpr", true},  {"x.inc", true},  {"U.PAS", true},
        {"x.in", true},    {"x.p", true},     {"x.", true},     {"y.pp", false},  {"p.dproj", false},
        {"u.dfm", false},  {"noext", false},  {"a.pas/b", false}, {"dir.pas/u.lfm", false},
        {"x.as", false},   {".pas", true},    {"x.c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSearchedFile(c.name), c.searched) << c.name;
    // The project list in order, expanded; the others dropped.
    const std::vector<std::string> entries = {"p.dpr", "p.dproj", "x.in", "y.pp", "gone.pas", "u.inc"};
    EXPECT_EQ(SearchedFiles(entries, [](const std::string& e) { return "/p/" + e; }),
              (std::vector<std::string>{"/p/p.dpr", "/p/x.in", "/p/gone.pas", "/p/u.inc"}));
}

TEST(FindAllSearch, OptionRulesOnLines) {
    struct Case {
        const char* line;
        const char* term;
        bool matchCase, words;
        bool hit;
    } cases[] = {
        // neither box: folded substring
        {"  Begin", "begin", false, false, true},
        {"BEGINNING", "begin", false, false, true},
        {"x := Größe;", "GRÖSSE", false, false, false},
        {"x := GRÖSSE;", "größe", false, false, false},  // ß has no one-byte upper case here
        {"x := ÄRGER;", "ärger", false, false, true},
        {"x := Ärger;", "ÄRGER", false, false, true},
        // case only
        {"  Begin", "begin", true, false, false},
        {"  begin", "begin", true, false, true},
        {"Ärger", "ärger", true, false, false},
        // words only: letters on either side stop a hit, digits and "_" do not
        {"beginX", "begin", false, true, false},
        {"x := beginX; begin", "begin", false, true, true},  // a later occurrence counts
        {"x := beginX; beginY", "begin", false, true, false},
        {"begin1", "begin", false, true, true},
        {"_begin_", "begin", false, true, true},
        {"übegin", "begin", false, true, false},
        {"begin·", "begin", false, true, true},
        {"  Begin", "begin", false, true, true},
        // both: the case box is honoured
        {"  Begin", "begin", true, true, false},
        {"Begin begin", "begin", true, true, true},
        {"beginX begin", "begin", true, true, true},
        // nothing to find
        {"anything", "", false, false, false},
        {"a\nb", "a\nb", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TermMatcher(c.term, {c.matchCase, c.words}).LineMatches(c.line), c.hit)
            << c.line << " / " << c.term << " case " << c.matchCase << " words " << c.words;
}

TEST(FindAllSearch, HorspoolFindsEveryOffset) {
    // Hits at the very start and end, overlapping candidates, one-character terms.
    const TermMatcher m("aab", {});
    EXPECT_EQ(m.Find("aaab"), 1u);
    EXPECT_EQ(m.Find("AAB"), 0u);
    EXPECT_EQ(m.Find("xxaAb"), 2u);
    EXPECT_EQ(m.Find("aa"), std::string_view::npos);
    EXPECT_EQ(TermMatcher("Q", {}).Find("abcq"), 3u);
    EXPECT_EQ(TermMatcher("q", {true, false}).Find("abcQq"), 4u);
    std::string big(5000, 'x');
    big += "Needle";
    EXPECT_EQ(TermMatcher("nEEDLE", {}).Find(big), 5000u);
    EXPECT_EQ(TermMatcher("needle", {}).Find(big, 5001), std::string_view::npos);
}

TEST(FindAllSearch, FileHitsLinesAndNodeTexts) {
    TempDir d;
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += i == 3 ? "  begin x begin\n" : i == 10 ? "begin\n" : "line " + std::to_string(i) + "\n";
    const std::string a = d.Write("a.pas", text);
    std::string buffer;
    const FileResult r = SearchFile(a, TermMatcher("begin", {}), buffer);
    ASSERT_EQ(r.Hits.size(), 2u);  // the line with two hits gives one node
    EXPECT_EQ(FileNodeText(r), a + " (2)");
    EXPECT_EQ(LineNodeText(a, r.Hits[0]), "a.pas(2):   begin x begin");
    EXPECT_EQ(LineNodeText(a, r.Hits[1]), "a.pas(9): begin");
    EXPECT_FALSE(r.Failed);

    // CR LF, lone CR and a last line without break count lines alike.
    const std::string b = d.Write("b.pas", "x\r\nfind\rx\r\n\r\nfind");
    EXPECT_EQ(HitLines(b, "find", {}), (std::vector<int>{1, 4}));
    EXPECT_EQ(SearchFile(b, TermMatcher("find", {}), buffer).Hits[1].Text, "find");
}

TEST(FindAllSearch, EncodingsAreSearchedAsText) {
    TempDir d;
    // Code page 1252 bytes of "Größe" and "Übersicht"; the hit line is shown as UTF-8.
    const std::string ansi = d.Write("ansi.pas", "const\r\n  Gr\xf6\xdf" "e = 1; // \xdc" "bersicht\r\n");
    EXPECT_EQ(HitLines(ansi, "Größe", {}), (std::vector<int>{1}));
    EXPECT_EQ(HitLines(ansi, "übersicht", {}), (std::vector<int>{1}));
    EXPECT_EQ(HitLines(ansi, "größe", {true, false}), (std::vector<int>{}));
    std::string buffer;
    EXPECT_EQ(SearchFile(ansi, TermMatcher("gr", {}), buffer).Hits.at(0).Text, "  Größe = 1; // Übersicht");
    // An ASCII term next to a 1252 letter: the letter counts for the word rule.
    const std::string word = d.Write("w.pas", "x\xfc" "begin; begin\xe9\n");
    EXPECT_EQ(HitLines(word, "begin", {false, true}), (std::vector<int>{}));
    EXPECT_EQ(HitLines(word, "begin", {false, false}), (std::vector<int>{0}));

    // UTF-16 with its mark.
    const std::string utf16 = d / "wide.inc";
    SaveTextWithEncoding(utf16, "unit W;\nvar Größe: Integer;\n", kEncUcs2Le);
    EXPECT_EQ(HitLines(utf16, "GRÖßE", {}), (std::vector<int>{1}));
    EXPECT_EQ(HitLines(utf16, "var", {false, true}), (std::vector<int>{1}));
    SaveTextWithEncoding(utf16, "x\nbegin\n", kEncUcs2Be);
    EXPECT_EQ(HitLines(utf16, "BEGIN", {}), (std::vector<int>{1}));
}

TEST(FindAllSearch, ManyFilesInListOrderMissingAndFailedFiles) {
    TempDir d;
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(d.Write("u" + std::to_string(i) + ".pas", i % 3 == 0 ? "x\nFoo;\nfoo foo\n" : "bar\n"));
    files.insert(files.begin() + 5, d / "gone.pas");  // missing: skipped without a word
    std::filesystem::create_directories(d / "dir.pas");
    files.push_back(d / "dir.pas");  // a folder is no file
    for (unsigned threads : {1u, 3u, 8u}) {
        const std::vector<FileResult> r = SearchFiles(files, "foo", {}, threads);
        ASSERT_EQ(r.size(), 14u) << threads;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].File, d / ("u" + std::to_string(3 * i) + ".pas"));
            EXPECT_EQ(r[i].Hits.size(), 2u);
        }
        EXPECT_EQ(TotalHits(r), 28);
        EXPECT_EQ(LoadErrorText(r), "");
    }
    EXPECT_TRUE(SearchFiles({}, "foo", {}, 4).empty());
    EXPECT_TRUE(SearchFiles(files, "", {}, 4).empty());

    // A file that cannot be read is reported once and the others are still searched.
    ::chmod(d.path.c_str(), 0755);
    const std::string locked = d.Write("locked.pas", "foo\n");
    ::chmod(locked.c_str(), 0);
    const std::string after = d.Write("z.pas", "foo\n");
    const plainuser::Outcome o = plainuser::Run([&]() -> std::string {
        const std::vector<FileResult> r = SearchFiles({locked, after}, "foo", {}, 2);
        if (r.size() != 2 || !r[0].Failed || r[1].Hits.size() != 1) return "wrong results";
        if (LoadErrorText(r) != "Fehler beim Laden der Datei " + locked) return LoadErrorText(r);
        return "";
    });
    if (!o.ran) GTEST_SKIP() << "no plain user here";
    EXPECT_EQ(o.failure, "");
}

TEST(FindAllSearch, ErrorTextIsCapped) {
    std::vector<FileResult> r(25);
    for (size_t i = 0; i < r.size(); ++i) r[i] = {"/f" + std::to_string(i), {}, true};
    const std::string t = LoadErrorText(r);
    EXPECT_EQ(t.rfind("Fehler beim Laden der Datei /f0\n", 0), 0u);
    EXPECT_NE(t.find("Fehler beim Laden der Datei /f19\n... und 5 weitere"), std::string::npos);
}

TEST(FindAllSearch, ASecondStartWaitsForTheFirst) {
    TempDir d;
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i) files.push_back(d.Write("u" + std::to_string(i) + ".pas", "foo\n"));
    ProjectSearch s;
    std::atomic<int> ends{0};
    ASSERT_TRUE(s.Start(files, "foo", {}, 4, [&] { ++ends; }));
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(s.Start(files, "bar", {}, 4));
    const std::vector<FileResult> r = s.Finish();
    EXPECT_EQ(r.size(), 200u);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(s.FilesDone(), 200u);
    EXPECT_FALSE(s.Running());
    EXPECT_TRUE(s.Start({}, "bar", {}, 4, [&] { ++ends; }));  // nothing to do: ends at once
    EXPECT_EQ(ends.load(), 2);
    EXPECT_TRUE(s.Finish().empty());
}

TEST(FindAllSearch, FastPathEdgesInBothEncodings) {
    // Each text in UTF-8 and, where it holds only 1252 characters, in code page 1252 with
    // CR LF; hits at the very start and end of the buffer, across the 16-byte blocks of the
    // scan, umlauts and their case, the word rule at either end, every option set.
    const std::string pad(13, '.');
    const char* texts[] = {
        "Größe",
        "xGröße",
        "Größex",
        "GRÖßE = größe; gröSSe",
        "Fenstergröße\nGrößen\n Größe ",
        "counter",
        "Counter1 FCounter counter_x",
        "a\r\ncounter\r\n\r\ncounters\rCOUNTER",
        "übercounter counterä éCounter",
        "ŠŠ šš Šš",
        "€uro EURO €",
        "...............counter",
        "..............Größe..",
        "begin\nbeginX; begin",
    };
    const char* terms[] = {"Größe", "größe", "GRÖSSE", "counter", "COUNTER", "ß", "e", "š", "Š", "€", "begin", "r x"};
    for (std::string t : texts) {
        for (const std::string& text : {t, pad + t, t + pad, pad + t + pad + t}) {
            std::vector<std::string> forms = {text};
            const std::string ansi = ConvertFromUtf8(text, kEncCp1252);
            std::string crlf;
            for (char c : ansi) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            if (ConvertToUtf8(ansi, kEncCp1252) == text && !ansi.empty()) forms.push_back(crlf);
            for (const std::string& bytes : forms)
                for (const char* term : terms)
                    for (FindAllOptions o : {FindAllOptions{false, false}, FindAllOptions{true, false},
                                             FindAllOptions{false, true}, FindAllOptions{true, true}})
                        EXPECT_EQ(Describe(FastHits(bytes, term, o)), Describe(findallref::Hits(bytes, term, o)))
                            << "text \"" << bytes << "\" term " << term << " case " << o.MatchCase << " words "
                            << o.WholeWords;
        }
    }
    // A term of broken UTF-8 (overlong, cut, a lone continuation byte) finds only its own bytes,
    // and each hit is as long as the term.
    for (const std::string& term : {std::string("\xc1~"), std::string("\xe0\x81\xbe"), std::string("a\xe2\x82"),
                                   std::string("\x80x")})
        for (const std::string& text : {std::string("~ \xec~ ~"), "zz " + term + " ~ a\xe2\x82\xac", term})
            for (FindAllOptions o : {FindAllOptions{false, false}, FindAllOptions{true, false}}) {
                const TermMatcher m(term, o);
                for (size_t p = m.Find(text); p != std::string::npos; p = m.Find(text, p + 1)) {
                    ASSERT_LE(p + term.size(), text.size()) << term;
                    EXPECT_EQ(text.substr(p, term.size()), term);
                }
            }
    // The column of a line's first hit counts characters.
    EXPECT_EQ(Describe(FastHits("ÄÖ counter counter", "counter", {})), "0:3:ÄÖ counter counter|");
    EXPECT_EQ(Describe(FastHits("\xc4\xd6 counter", "counter", {})), "0:3:ÄÖ counter|");
}

TEST(FindAllSearch, FastPathAgreesWithThePlainSearchOnMixedTexts) {
    // Random texts of pieces that the fast path treats apart: umlauts, 1252-only letters,
    // line breaks of each kind, word letters and digits next to the terms.
    const char* pieces[] = {"Größe", "GRÖßE", "größe", "counter", "Counter", "COUNTER", "x", " ", "\r\n", "\n",
                            "\r", "ä", "Ä", "ü", "ß", "é", "Š", "š", "_", "1", "€", "ǅ", "ǆ", "Ω", "ω", "ϴ",
                            "θ", "ꙁ", "𐐀", "𐐨", "e", "r", "Gr", "öße"};
    const char* terms[] = {"größe", "counter", "ä", "Ä", "ǆ", "θ", "ω", "𐐨", "e r", "1", "ß", "š"};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(next() % 60);
        for (int i = 0; i < n; ++i) text += pieces[next() % (sizeof(pieces) / sizeof(*pieces))];
        std::string bytes = text;
        if (round % 3 == 1) bytes = ConvertFromUtf8(text, kEncCp1252);  // unmappable ones become "?"
        if (round % 7 == 2) bytes = "\xEF\xBB\xBF" + text;
        for (const char* term : terms)
            for (FindAllOptions o : {FindAllOptions{false, false}, FindAllOptions{true, false},
                                     FindAllOptions{false, true}, FindAllOptions{true, true}})
                ASSERT_EQ(Describe(FastHits(bytes, term, o)), Describe(findallref::Hits(bytes, term, o)))
                    << "round " << round << " term " << term << " case " << o.MatchCase << " words "
                    << o.WholeWords;
    }
}

namespace {

// A text read in pieces from memory; reads counts the pieces handed over.
struct PieceRun {
    std::vector<LineHit> hits;
    size_t pieces = 0, mostHeld = 0;
    bool stopped = false;
};

PieceRun SearchInPieces(const std::string& bytes, const std::string& term, FindAllOptions o, size_t piece,
                        bool stopAfterFirst = false) {
    PieceRun run;
    std::atomic<bool> cancel{false};
    PieceOptions po;
    po.PieceSize = piece;
    po.Cancel = &cancel;
    po.OnPiece = [&](size_t held) {
        ++run.pieces;
        run.mostHeld = std::max(run.mostHeld, held);
        if (stopAfterFirst) cancel = true;
    };
    auto readAt = [&bytes](char* dst, size_t n, uint64_t at) -> std::ptrdiff_t {
        if (at >= bytes.size()) return 0;
        n = std::min<size_t>(n, bytes.size() - at);
        std::memcpy(dst, bytes.data() + at, n);
        return static_cast<std::ptrdiff_t>(n);
    };
    std::string buffer;
    FileResult r;
    SearchPieces(readAt, TermMatcher(term, o), buffer, po, r);
    run.hits = r.Hits;
    run.stopped = r.Stopped;
    return run;
}

}  // namespace

TEST(FindAllSearch, PieceBoundariesKeepLinesTextsAndColumns) {
    // Each text is searched in pieces of every size from 1 byte to more than all of it, so that
    // a boundary falls at every place: inside the term, inside a character, at a line break,
    // between CR and LF, next to a letter that decides a whole word.
    const FindAllOptions plain{}, words{false, true}, exact{true, false};
    const std::string surrogate = "\xF0\x90\x90\x80";  // U+10400, a pair in UTF-16
    struct Case {
        const char* what;
        std::string bytes;
        const char* term;
        FindAllOptions o;
        const char* hits;
    } cases[] = {
        {"term across", "abc counter x\nno\ncounter", "counter", plain, "0:4:abc counter x|2:0:counter|"},
        {"umlauts across", "xx Größe yy\nGRÖSSE größe\n", "größe", plain, "0:3:xx Größe yy|1:7:GRÖSSE größe|"},
        {"line breaks", "a\nfoo\n\nb foo\n\n", "foo", plain, "1:0:foo|3:2:b foo|"},
        {"CR LF and lone CR", "x\r\nfoo\r\n\rfoo\rx\r\n\r\nfoo", "foo", plain, "1:0:foo|3:0:foo|6:0:foo|"},
        {"word letter in the next piece", "xbegin beginX\nbeginä begin_\näbegin begin", "begin", words,
         "1:7:beginä begin_|2:7:äbegin begin|"},
        {"case kept", "Counter counter\nCOUNTER", "counter", exact, "0:8:Counter counter|"},
        {"code page 1252 seen late", "counter\ncounter\n\xfc" "ber counter\r\nGr\xf6\xdf" "e counter", "über", plain,
         "2:0:über counter|"},
        {"code page 1252 line texts", "a counter\n\xe4 counter\n", "counter", plain, "0:2:a counter|1:2:ä counter|"},
        {"UTF-8 mark", "\xEF\xBB\xBFx\nGröße\n", "größe", plain, "1:0:Größe|"},
        {"UTF-16 LE", EncodeTextFile("unit W;\nvar Größe: Integer;\r\n" + surrogate + "größe\n", kEncUcs2Le), "größe",
         plain, "1:4:var Größe: Integer;|2:1:" "\xF0\x90\x90\x80" "größe|"},
        {"UTF-16 BE, its mark kept", EncodeTextFile("a" + surrogate + "counter\nx counter", kEncUcs2Be), "counter",
         plain, "0:3:\xEF\xBB\xBF" "a\xF0\x90\x90\x80" "counter|1:2:x counter|"},
        {"UTF-32", EncodeTextFile("x\nbegin\nend", kEncUtf32Le), "begin", plain, "1:0:begin|"},
        {"tag code page 1252", "{%encoding cp1252}\nGr\xf6\xdf" "e\n", "größe", plain, "1:0:Größe|"},
        {"tag code page 932", "{%encoding cp932}\n" + ConvertFromUtf8("日本語 counter 日本語counter\n", "cp932"),
         "counter", plain, "1:4:日本語 counter 日本語counter|"},
        {"tag UTF-8 with broken bytes, decoded as loaded", "{%encoding utf8}\n\xe2\x82 counter\n", "counter", plain,
         "1:3:\xEF\xBF\xBD\xEF\xBF\xBD counter|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(FastHits(c.bytes, c.term, c.o)), c.hits) << c.what << " at once";
        for (size_t piece = 1; piece <= c.bytes.size() + 1; ++piece)
            EXPECT_EQ(Describe(SearchInPieces(c.bytes, c.term, c.o, piece).hits), c.hits)
                << c.what << ", pieces of " << piece;
    }
}

TEST(FindAllSearch, PiecesAgreeWithTheWholeOnMixedTexts) {
    // Random texts with long lines, each kind of line break and characters of every length,
    // in pieces shorter than a line: the same hits as the whole text.
    const char* bits[] = {"Größe", "counter", "COUNTER", " ", "\r\n", "\n", "\r", "ä", "ß", "€", "𐐨", "x",
                          "begin", "beginX", "_", "\xe9", "ǅ"};
    const char* terms[] = {"größe", "counter", "ä", "𐐨", "begin", "r x"};
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 150; ++round) {
        std::string text;
        const int n = 20 + static_cast<int>(next() % 120);
        for (int i = 0; i < n; ++i) text += bits[next() % (sizeof(bits) / sizeof(*bits))];
        if (round % 5 == 1) text = EncodeTextFile(text, kEncUcs2Le);
        const size_t piece = 1 + next() % 24;
        for (const char* term : terms)
            for (FindAllOptions o : {FindAllOptions{false, false}, FindAllOptions{true, true}, FindAllOptions{false, true}})
                ASSERT_EQ(Describe(SearchInPieces(text, term, o, piece).hits), Describe(FastHits(text, term, o)))
                    << "round " << round << " pieces of " << piece << " term " << term;
    }
}

TEST(FindAllSearch, AStopIsSeenAfterThePiece) {
    // The flag set after the first piece: no second piece is read, whatever the text's kind.
    std::string lines;
    while (lines.size() < 64 * 1024) lines += "procedure Counter; begin end;\n";
    const struct {
        const char* what;
        std::string bytes;
    } texts[] = {
        {"UTF-8", lines},
        {"code page 1252 after the first piece", lines + "\xfc\n" + lines},
        {"UTF-16", EncodeTextFile(lines, kEncUcs2Le)},
        {"one long line", std::string(64 * 1024, 'x')},
    };
    for (const auto& t : texts) {
        const PieceRun whole = SearchInPieces(t.bytes, "counter", {}, 1024);
        EXPECT_GT(whole.pieces, 60u) << t.what;
        EXPECT_FALSE(whole.stopped) << t.what;
        const PieceRun stopped = SearchInPieces(t.bytes, "counter", {}, 1024, true);
        EXPECT_EQ(stopped.pieces, 1u) << t.what;
        EXPECT_TRUE(stopped.stopped) << t.what;
    }
    // A stopped project search hands over nothing.
    TempDir d;
    std::vector<std::string> files;
    for (int i = 0; i < 50; ++i) files.push_back(d.Write("u" + std::to_string(i) + ".pas", "foo\n"));
    ProjectSearch s;
    ASSERT_TRUE(s.Start(files, "foo", {}, 2));
    s.Cancel();
    EXPECT_TRUE(s.Cancelled());
    EXPECT_TRUE(s.Finish().empty());
    EXPECT_FALSE(s.Running());
}

TEST(FindAllSearch, WhatASearchHoldsStaysAtThePieceSize) {
    // A line of 3 MB with the term at its end, then short lines: the buffers stay within two
    // pieces (with a decoded text, within a few), and the long line's text is cut at a character.
    const size_t piece = 4096;
    std::string bytes;
    for (size_t i = 0; i < 1536 * 1024; ++i) bytes += "ä";  // two bytes each
    bytes += " counter\n";
    for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + (i == 1500 ? " counter\n" : "\n");
    const PieceRun raw = SearchInPieces(bytes, "counter", {}, piece);
    ASSERT_EQ(raw.hits.size(), 2u);
    EXPECT_EQ(raw.hits[0].Index, 0);
    EXPECT_EQ(raw.hits[0].Column, 1536 * 1024 + 1);
    EXPECT_EQ(raw.hits[0].Text.size(), kMaxHitLineBytes);  // an even cut: two bytes a character
    EXPECT_EQ(raw.hits[1].Index, 1501);
    EXPECT_EQ(raw.hits[1].Text, "line 1500 counter");
    EXPECT_LE(raw.mostHeld, 2 * piece + 16);

    const std::string wide = EncodeTextFile(bytes, kEncUcs2Le);
    const PieceRun decoded = SearchInPieces(wide, "counter", {}, piece);
    ASSERT_EQ(decoded.hits.size(), 2u);
    // The line starts with the mark, kept as U+FEFF.
    EXPECT_EQ(decoded.hits[0].Column, raw.hits[0].Column + 1);
    EXPECT_TRUE(decoded.hits[0].Text == "\xEF\xBB\xBF" + raw.hits[0].Text.substr(0, kMaxHitLineBytes - 4));
    EXPECT_EQ(decoded.hits[1].Index, 1501);
    EXPECT_LE(decoded.mostHeld, 8 * piece);

    // An odd cut: the last character is not split.
    const PieceRun odd = SearchInPieces("x" + bytes, "counter", {}, piece);
    ASSERT_EQ(odd.hits.size(), 2u);
    EXPECT_EQ(odd.hits[0].Text.size(), kMaxHitLineBytes - 1);
    EXPECT_TRUE(g_utf8_validate(odd.hits[0].Text.data(), static_cast<gssize>(odd.hits[0].Text.size()), nullptr));
}
