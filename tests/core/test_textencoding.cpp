/*
 * Checks how bytes on disk become UTF-8 text and how that text is written back. The checks cover
 * guessing an encoding from raw bytes, decoding with a guessed or forced encoding, saving in a
 * named encoding, finding line breaks, and the file helpers these paths use. Most tests are case
 * tables, each row run through a single call. Several tests round-trip bytes through a temporary
 * directory, so a load followed by a save must reproduce the original file byte for byte. Failure
 * tests check the exception type and that the old file on disk is unchanged.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "test_project_util.h"

using namespace qavi;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {
using projtest::TempDir;
// Binary mode keeps CR, LF and NUL bytes exactly as given. The temporary stream is flushed and
// closed at the end of the statement, so a read on the next line sees the whole content.
void Write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}
// Reads raw bytes with the library's ReadFileBytes. A failed read is recorded as a test failure
// naming the path, and the function still returns whatever is in the buffer.
std::string Read(const std::string& p) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(p, b)) << p;
    return b;
}
}  // namespace

// The table shows the order of the rules. An empty input gives the empty name. A byte order mark
// comes first, and the four-byte FF FE 00 00 wins over the two-byte FF FE it starts with. A
// {%encoding} tag followed by a space and a known 8-bit name comes next. Bytes that are valid
// UTF-8 give utf8, and anything else falls back to cp1252. A tag naming an unknown or multi-byte
// encoding is not taken. Such text is then judged by its bytes, so the \xE4 after the klingon tag
// gives cp1252.
TEST(TextEncoding, GuessFollowsTheRulesInOrder) {
    struct Case {
        std::string bytes, expected;
    } cases[] = {
        {"", ""},
        {"plain ascii\n", "utf8"},
        {"a\0b"s, "utf8"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80", "utf8"},
        {"\xEF\xBB\xBFx", "utf8bom"},
        {"\xFF\xFE", "ucs2le"},
        {"\xFE\xFF\x00\x41"s, "ucs2be"},
        {"\xFF\xFE\x00\x00"s, "utf32le"},
        {"\x00\x00\xFE\xFF"s, "utf32be"},
        {"{%encoding cp1250}\xB9", "cp1250"},
        {"{%Encoding \t ISO-8859-15 }x", "iso885915"},
        {"{%encoding UTF-8}\n", "utf8"},
        {"{%encoding klingon}\xE4", "cp1252"},
        {"{%encodingcp1250}", "utf8"},
        {"{%encoding utf8bom}\xC3\xA4", "utf8"},   // a tagged text has no mark
        {"{%encoding ucs2le}\xE4", "cp1252"},
        {"{%encoding UTF-32LE}ab", "utf8"},
        {"A\xE4" "B", "cp1252"},
        {"\xC0\xAF", "cp1252"},           // overlong
        {"\xED\xA0\x80", "cp1252"},       // encoded surrogate
        {"ok \xC3", "cp1252"},            // cut sequence
        {"\xF4\x90\x80\x80", "cp1252"},   // above U+10FFFF
    };
    // The s suffix on some rows keeps embedded NUL bytes inside the std::string. Streaming the
    // bytes into the message lets a failing row name its input.
    for (const auto& c : cases) EXPECT_EQ(GuessEncoding(c.bytes), c.expected) << c.bytes;
}

// For cp1252, the five bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character, and they load as
// the C1 code points of the same value, two UTF-8 bytes each. A UTF-8 mark is dropped from the
// text. UTF-16 and UTF-32 text keeps the mark as a leading EF BB BF. A lone surrogate and an odd
// final byte each become U+FFFD.
TEST(TextEncoding, LoadConvertsToValidUtf8) {
    struct Case {
        std::string bytes, text, encoding;
    } cases[] = {
        {"", "", ""},
        {"A\xE4" "B", "A\xC3\xA4" "B", "cp1252"},
        {"\x80\x84\x93\x94\x96 \xE4\xF6\xFC\xDF",
         "\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x93 \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
         "cp1252"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "cp1252"},
        {"\xEF\xBB\xBFx\xC3\xA4", "x\xC3\xA4", "utf8bom"},
        {"\xFF\xFE" "A\x00\x3D\xD8\x00\xDE"s, "\xEF\xBB\xBF" "A\xF0\x9F\x98\x80", "ucs2le"},
        {"\xFE\xFF\x00" "A\xD8\x3D\xDE\x00"s, "\xEF\xBB\xBF" "A\xF0\x9F\x98\x80", "ucs2be"},
        {"\xFF\xFE\x00\x00" "A\x00\x00\x00\x00\xF6\x01\x00"s, "\xEF\xBB\xBF" "A\xF0\x9F\x98\x80",
         "utf32le"},
        {"\xFF\xFE\x00\xD8" "A"s, "\xEF\xBB\xBF\xEF\xBF\xBD\xEF\xBF\xBD", "ucs2le"},  // lone high, odd byte
        {"{%encoding cp1250}\xB9", "{%encoding cp1250}\xC4\x85", "cp1250"},
        {"a\0b"s, "a\0b"s, "utf8"},
    };
    TempDir d;
    for (const auto& c : cases) {
        Write(d / "f", c.bytes);
        // Both outputs start non-empty, so each row proves the call replaces them. This includes
        // the empty file, which must give an empty text and an empty name.
        std::string text = "old", enc = "old";
        LoadFileAsUtf8(text, d / "f", enc);
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_EQ(enc, c.encoding) << c.bytes;
    }
    std::string text, enc;
    // A path that does not exist and a path that names a directory both throw FileError, rather
    // than producing empty text.
    EXPECT_THROW(LoadFileAsUtf8(text, d / "missing", enc), FileError);
    EXPECT_THROW(LoadFileAsUtf8(text, d.path.string(), enc), FileError);
}

// Load, drop the mark character the UTF-16/32 decoders keep, save in the guessed encoding.
TEST(TextEncoding, LoadThenSaveGivesTheSameBytes) {
    // Bytes 1 to 255. The high half is not valid UTF-8, so the file guesses as cp1252. The five
    // bytes without a character must still come back through their C1 code points.
    std::string all1252;
    for (int b = 1; b < 256; ++b) all1252 += static_cast<char>(b);
    const std::string files[] = {
        "",
        "plain\nlines\n",
        "Gr\xC3\xBC\xC3\x9F" "e\r\nno final break",
        "\xEF\xBB\xBF" "mit Marke \xE2\x82\xAC\n",
        "\xEF\xBB\xBF",
        "\xFF\xFE" "A\x00\x3D\xD8\x00\xDE\n\x00"s,
        "\xFE\xFF\x00" "A\xD8\x3D\xDE\x00\x00\n"s,
        "\xFF\xFE\x00\x00" "A\x00\x00\x00\x00\xF6\x01\x00"s,
        "\x00\x00\xFE\xFF\x00\x01\xF6\x00"s,
        all1252,
        "\x80 \x84 \x93 \x94 \x96 \xE4\xF6\xFC\xDF\r",
        "{%encoding cp1250}\xB9\xE6",
    };
    TempDir d;
    for (const auto& bytes : files) {
        Write(d / "f", bytes);
        std::string text, enc;
        LoadFileAsUtf8(text, d / "f", enc);
        // UTF-16 and UTF-32 loads start the text with the mark, and the saver writes the mark
        // itself, so the mark is removed once here. For example, FF FE 41 00 loads as EF BB BF 41.
        // The erase leaves 41, and saving as ucs2le gives FF FE 41 00 again. For utf8bom the
        // loader has already dropped the mark.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0 && enc != "utf8bom") text.erase(0, 3);
        // An empty file guesses as the empty name, so utf8 is passed instead. Empty text gives
        // zero bytes either way.
        SaveTextWithEncoding(d / "f", text, enc.empty() ? "utf8" : enc);
        EXPECT_EQ(Read(d / "f"), bytes) << enc;
    }
}

// The mode is a user choice, but the bytes are still checked for a mark. UTF-16L gives ucs2le when
// FF FE is present and utf16le when it is not. ANSI ignores even a UTF-8 mark and reads its three
// bytes as three cp1252 characters.
TEST(TextEncoding, ForcedDecoderReadsAndWritesBackTheSameBytes) {
    struct Case {
        std::string mode, bytes, encoding, text;
    } cases[] = {
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e", "utf8", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"UTF-8", "\xEF\xBB\xBFx", "utf8bom", "x"},
        {"UTF-8", "A\xE4", "utf8", "A\xEF\xBF\xBD"},  // bad bytes become U+FFFD
        // Without its mark, UTF-16 stays without one.
        {"UTF-16L", "A\x00\xE4\x00"s, "utf16le", "A\xC3\xA4"},
        {"UTF-16B", "\x00" "A\x00\xE4"s, "utf16be", "A\xC3\xA4"},
        {"UTF-16L", "\xFF\xFE" "A\x00"s, "ucs2le", "\xEF\xBB\xBF" "A"},
        {"UTF-16B", "\xFE\xFF\x00" "A"s, "ucs2be", "\xEF\xBB\xBF" "A"},
        // A file that guesses as UTF-8 read as code page 1252.
        {"ANSI", "Gr\xC3\xBC", "cp1252", "Gr\xC3\x83\xC2\xBC"},
        {"ANSI", "\xEF\xBB\xBFx", "cp1252", "\xC3\xAF\xC2\xBB\xC2\xBFx"},
    };
    TempDir d;
    for (const Case& c : cases) {
        const std::string enc = ForcedEncoding(c.mode, c.bytes);
        EXPECT_EQ(enc, c.encoding) << c.mode;
        std::string text = ConvertToUtf8(c.bytes, enc);
        EXPECT_EQ(text, c.text) << c.mode;
        // Only the ucs2 decoders put the mark into the text. The mark-less utf16 names start
        // directly with the content, so there is nothing to remove for them.
        if (enc == "ucs2le" || enc == "ucs2be") text.erase(0, 3);  // the mark is written again
        // A U+FFFD means bytes were lost on load, so such rows cannot round-trip and stop after
        // the decode check.
        if (text.find("\xEF\xBF\xBD") != std::string::npos) continue;
        SaveTextWithEncoding(d / "f", text, enc);
        EXPECT_EQ(Read(d / "f"), c.bytes) << c.mode;
    }
    // These modes leave the choice to guessing. They give the empty name even for bytes that begin
    // with a UTF-16 mark.
    for (const char* guessing : {"", "DEFAULT", "PAS", "INI"}) EXPECT_EQ(ForcedEncoding(guessing, "\xFF\xFE"), "");
    // A tag never names UTF-16 without mark: the tag itself is 8-bit text.
    EXPECT_EQ(GuessEncoding("{%encoding utf16le}x"), "utf8");
}

// Empty text writes nothing for ucs2le and cp1252, but writes the three mark bytes for utf8bom. A
// character with no byte in the target page becomes a single '?', however many UTF-8 bytes it had.
// In the third cp1252 row, an arrow and U+0080 each give one '?'. ANSI gives the same bytes as
// cp1252 for the euro and umlaut row.
TEST(TextEncoding, SaveWritesMarksAndReplacesWhatDoesNotFit) {
    struct Case {
        std::string text, encoding, bytes;
    } cases[] = {
        {"", "ucs2le", ""},
        {"", "cp1252", ""},
        {"", "utf8bom", "\xEF\xBB\xBF"},
        {"A", "ucs2be", "\xFE\xFF\x00" "A"s},
        {"x", "utf8bom", "\xEF\xBB\xBFx"},
        {"\xF0\x9F\x98\x80", "ucs2le", "\xFF\xFE\x3D\xD8\x00\xDE"s},
        {"A", "utf32be", "\x00\x00\xFE\xFF\x00\x00\x00" "A"s},
        {"\xE2\x82\xAC\xC3\xA4", "ANSI", "\x80\xE4"},
        {"\xE2\x82\xAC\xC3\xA4", "cp1252", "\x80\xE4"},
        {"a\xE2\x86\x92" "b\xC2\x80", "cp1252", "a?b?"},
        {"\xC3\xA4\xE2\x82\xAC", "ISO-8859-15", "\xE4\xA4"},
        {"\xE6\x97\xA5", "cp932", "\x93\xFA"},
        {"\xE6\x97\xA5", "koi8", "?"},
    };
    TempDir d;
    for (const auto& c : cases) {
        SaveTextWithEncoding(d / "f", c.text, c.encoding);
        EXPECT_EQ(Read(d / "f"), c.bytes) << c.encoding << " " << c.text;
    }
    // CanEncode reports whether the text would be saved without any '?' replacement. U+0080 fails
    // for cp1252 because byte 0x80 in that page is the euro sign.
    EXPECT_TRUE(CanEncode("\xE2\x82\xAC \xC3\xA4 \xE2\x80\x9E", "cp1252"));
    EXPECT_FALSE(CanEncode("\xE2\x86\x92", "cp1252"));
    EXPECT_FALSE(CanEncode("\xC2\x80", "cp1252"));  // a C1 control 1252 has no byte for
    EXPECT_TRUE(CanEncode("\xF0\x9F\x98\x80", "ucs2be"));
}

// An unknown encoding name throws EncodingError, and the existing file keeps its old content.
TEST(TextEncoding, FailedSaveLeavesTheOldFile) {
    TempDir d;
    std::string f = d / "keep.txt";
    Write(f, "old");
    EXPECT_THROW(SaveTextWithEncoding(f, "new", "klingon"), EncodingError);
    EXPECT_EQ(Read(f), "old");

    // A folder in the path that is a file: the write cannot even start.
    Write(d / "notadir", "x");
    // notadir is a regular file, so nothing can be created below it and the save throws FileError.
    EXPECT_THROW(SaveTextWithEncoding(d / "notadir/f.txt", "new", "utf8"), FileError);

    // A full disk, simulated by a file-size limit smaller than the new text.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // RLIMIT_FSIZE caps every file this process writes. With SIGXFSZ ignored, going past the cap
    // makes the write fail with an error instead of ending the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Eight bytes still holds the 3-byte "old", but not the 30-byte new text, so only the new
    // write runs into the limit.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveTextWithEncoding(f, "a text longer than eight bytes", "utf8"), FileError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Read(f), "old");
    // Exactly keep.txt and notadir may remain. A save that failed partway must leave no temporary
    // file beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 2)
        << "no temporary file left behind";
}

// This works like the file load, but CR and CR LF both become LF, and a missing final break is
// added. For example, "a\r\nb" gives "a\nb\n". An empty stream stays empty with the empty name.
TEST(TextEncoding, StreamLoadEndsEveryLineWithLineFeed) {
    struct Case {
        std::string bytes, text, encoding;
    } cases[] = {
        {"", "", ""},
        {"a\r\nb", "a\nb\n", "utf8"},
        {"a\rb\n\n", "a\nb\n\n", "utf8"},
        {"\xE4\r\n", "\xC3\xA4\n", "cp1252"},
        {"\xFF\xFE" "a\x00\r\x00\n\x00" "b\x00"s, "\xEF\xBB\xBF" "a\nb\n", "ucs2le"},
    };
    for (const auto& c : cases) {
        std::string text, enc;
        LoadStreamAsUtf8(text, c.bytes, enc);
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_EQ(enc, c.encoding);
    }
    // What the stream used is told, so that saving can give it back.
    std::string text, enc;
    LineBreak lb = LineBreak::Lf;
    size_t bad = 0;
    // In this UTF-16 stream, the mark takes bytes 0-1 and the six units a, CR, LF, b, CR, LF take
    // bytes 2-13. The single leftover byte is at offset 14, which is the value reported through
    // bad.
    LoadStreamAsUtf8(text, "\xFF\xFE" "a\x00\r\x00\n\x00" "b\x00\r\x00\n\x00\x00"s, enc, &lb, &bad);
    EXPECT_EQ(lb, LineBreak::CrLf);
    EXPECT_EQ(bad, 14u) << "the odd last byte";
    LoadStreamAsUtf8(text, "object F\nend\n", enc, &lb, &bad);
    EXPECT_EQ(lb, LineBreak::Lf);
    // npos means every byte decoded. The LF-only text also resets the line-break value from CrLf
    // back to Lf.
    EXPECT_EQ(bad, std::string::npos);
}

// Each kind of break is counted, and the most frequent one wins. A tie goes to the kind found
// first, and text with no break gives Lf. "\r\n\r\n\r" gives CrLf, which shows that a CR LF pair
// counts once and not as a CR plus an LF.
TEST(TextEncoding, LineBreaksAreDetectedByMajorityAndGivenBack) {
    struct Case {
        std::string text;
        LineBreak lb;
    } cases[] = {
        {"", LineBreak::Lf},
        {"no break", LineBreak::Lf},
        {"a\r\nb\r\n", LineBreak::CrLf},
        {"a\nb", LineBreak::Lf},
        {"a\rb\r", LineBreak::Cr},
        {"a\r\nb\r\nc\nd", LineBreak::CrLf},  // two to one
        {"a\nb\nc\r\n", LineBreak::Lf},
        {"a\r\nb\n", LineBreak::CrLf},          // a tie: the first one found
        {"a\nb\r\n", LineBreak::Lf},
        {"\r\n\r\n\r", LineBreak::CrLf},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectLineBreak(c.text), c.lb) << c.text;
    // Each LF in the text becomes the chosen break. A text without a final LF gets none added.
    EXPECT_EQ(WithLineBreaks("a\nb\n\nc", LineBreak::CrLf), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(WithLineBreaks("a\nb\n", LineBreak::Cr), "a\rb\r");
    EXPECT_EQ(WithLineBreaks("a\nb\n", LineBreak::Lf), "a\nb\n");
}

// The reported offset counts from the first byte of the input, mark included. In the first row,
// the mark takes bytes 0-2, "ab" takes bytes 3-4, and \xE4 at offset 5 is the first byte that
// cannot be read. In UTF-16 and UTF-32, the offset is the start of the bad unit.
TEST(TextEncoding, FirstUndecodableByteIsFound) {
    struct Case {
        const char* what;
        std::string bytes, encoding;
        size_t firstBad;
    } cases[] = {
        {"1252 byte after a UTF-8 mark", "\xEF\xBB\xBF" "ab\xE4" "c\xFC", "utf8bom", 5},
        {"valid UTF-8 mark", "\xEF\xBB\xBF" "\xC3\xA4", "utf8bom", std::string::npos},
        {"cut sequence at the end", "ab\xC3", "utf8", 2},
        {"odd trailing byte in UTF-16", "\xFF\xFE" "a\x00" "b"s, "ucs2le", 4},
        {"lone high surrogate", "\xFF\xFE" "a\x00\x3D\xD8" "b\x00"s, "ucs2le", 4},
        {"lone low surrogate, big-endian", "\xFE\xFF\xDE\x00"s, "ucs2be", 2},
        {"pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "ucs2le", std::string::npos},
        {"UTF-32 beyond U+10FFFF", "\xFF\xFE\x00\x00" "\x00\x00\x11\x00"s, "utf32le", 4},
        {"1252 decodes every byte", "\x81\x8D\xFF", "cp1252", std::string::npos},
        {"Shift-JIS cut", "a\x82", "cp932", 1},
    };
    for (const auto& c : cases) {
        size_t bad = 0;
        std::string text = ConvertToUtf8(c.bytes, c.encoding, &bad);
        EXPECT_EQ(bad, c.firstBad) << c.what;
        // A replacement character must appear in the text exactly when an offset was reported,
        // which ties the two outputs together.
        EXPECT_EQ(text.find("\xEF\xBF\xBD") != std::string::npos, c.firstBad != std::string::npos) << c.what;
    }
}

// Text forms are recognised by a leading object or inherited keyword in any case. The keyword may
// follow spaces, a tab or CR LF, but after a lone LF the kind is unknown. A UTF-8 mark before the
// keyword gives its own kind. An empty stream and a stream of zero bytes count as binary.
TEST(TextEncoding, FormStreamKinds) {
    struct Case {
        std::string bytes;
        int kind;
    } cases[] = {
        {"TPF0\x06TForm1", fsBinary},
        {"\xFF\x0A\x00", fsBinary},
        {"", fsBinary},
        {"\0\0\0\0"s, fsBinary},
        {"object Form1: TForm1", fsText},
        {"inherited Form1: TForm1", fsText},
        {"Object", fsText},
        {" object", fsText},
        {"\tobject", fsText},
        {"\r\nobject", fsText},
        {"\nobject", fsUnknown},
        {"\xEF\xBB\xBFobject", fsTextUtf8Bom},
        {"<?xml version=\"1.0\"?>", fsUnknown},
        {"\0\0\0\1"s, fsUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(TestFormStreamFormat(c.bytes), c.kind) << c.bytes;
}

// The size is -1 when nothing matches, when the path is a directory, or when the folder does not
// exist. A name with * or ? is also tried as a pattern, and only regular files count, which is why
// sub.dat is passed over.
TEST(TextEncoding, FileSizeAndCopy) {
    TempDir d;
    EXPECT_EQ(GetFileSize(d / "missing.txt"), -1);
    Write(d / "empty.txt", "");
    Write(d / "b.dat", "12345");
    fs::create_directory(d / "sub.dat");
    EXPECT_EQ(GetFileSize(d / "empty.txt"), 0);
    EXPECT_EQ(GetFileSize(d / "b.dat"), 5);
    EXPECT_EQ(GetFileSize(d / "*.dat"), 5);   // the folder matches too but is no file
    EXPECT_EQ(GetFileSize(d / "?.dat"), 5);
    EXPECT_EQ(GetFileSize(d / "*.none"), -1);
    EXPECT_EQ(GetFileSize(d / "sub.dat"), -1);
    EXPECT_EQ(GetFileSize(d / "no-folder/*.dat"), -1);
    // A file really named "z*.pas" is the one asked for, not another name the pattern matches.
    Write(d / "za.pas", "1");
    Write(d / "z*.pas", "123");
    // za.pas would also match the pattern but has size 1. The result 3 shows that a file with the
    // literal name is taken first.
    EXPECT_EQ(GetFileSize(d / "z*.pas"), 3);
    Write(d / "y?.pas", "1234");
    EXPECT_EQ(GetFileSize(d / "y?.pas"), 4);

    EXPECT_TRUE(CopyFileStream(d / "b.dat", d / "copy.res"));
    EXPECT_EQ(Read(d / "copy.res"), "12345");
    // A missing source throws FileError, and the copy made earlier is left intact. The target is
    // therefore not truncated before the source is opened.
    EXPECT_THROW(CopyFileStream(d / "missing", d / "copy.res"), FileError);
    EXPECT_EQ(Read(d / "copy.res"), "12345");
    // The target cannot be created because b.dat is a file. This failure is reported by a false
    // return value, not by an exception.
    EXPECT_FALSE(CopyFileStream(d / "b.dat", d / "b.dat/x"));
}
