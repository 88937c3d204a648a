/*
 * Tests the conversion of binary form streams into form text: fixture files against their expected
 * text, single values built byte by byte, object flags and names, and inputs that must be refused.
 * The helpers assemble a complete stream from a resource header (Header), a root object with one
 * property (OneProperty) and little-endian numbers (Le, Bits), so each case hands BinaryFormToText
 * a whole file. Refusals are checked as StreamFormatError, whose message LoadBinaryFormAsText
 * prefixes with a German sentence naming the file, and the line vector passed in must keep its old
 * contents. A last test repeats the conversion under a decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/FileUtil.h"
#include "platform/streaming/BinaryForm.h"
#include "test_project_util.h"

using namespace qavi;
using namespace std::string_literals;

namespace {
// QAVI_FIXTURES_DIR must be a string literal, since it is joined to the folder name at compile
// time; the trailing slash lets callers append a bare file name.
const std::string kDir = QAVI_FIXTURES_DIR "/binary-forms/";

// A failed read is only a non-fatal failure naming the file; b is returned anyway, so the caller's
// own comparison fails as well.
std::string Fixture(const std::string& name) {
    std::string b;
    EXPECT_TRUE(ReadFileBytes(kDir + name, b)) << name;
    return b;
}

std::vector<std::string> TrimmedLines(const std::string& text) {
    auto lines = SplitLines(text);
    // Only trailing blanks go; for a line of blanks alone find_last_not_of gives npos, npos + 1
    // wraps to 0, and the whole line is erased.
    for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    return lines;
}

// The stream size is appended as four bytes, lowest first, after a fixed header whose parts the
// bad-header cases below vary one at a time.
std::string Header(size_t streamSize) {
    std::string h = "\xFF\x0A\x00TFORM1\x00\x30\x10"s;
    for (int k = 0; k < 4; ++k) h += static_cast<char>((streamSize >> (8 * k)) & 0xFF);
    return h;
}

// A form file whose root object TForm1 "Form1" holds one property P with the given value bytes.
std::string OneProperty(const std::string& value) {
    // The length bytes match their strings (6 for "TForm1", 5 for "Form1"), and the two closing
    // zero bytes end the property list and the child list, as in ObjectFlagsAndNames.
    std::string s = "TPF0\x06TForm1\x05" "Form1\x01P"s + value + "\x00\x00"s;
    return Header(s.size()) + s;
}

// Lowest byte first, truncated to the given count: Le(10000, 2) gives "\x10\x27".
std::string Le(uint64_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}
std::string Repeat(const std::string& s, int n) {
    std::string r;
    while (n-- > 0) r += s;
    return r;
}
// memcpy copies the double's bit pattern into an integer, which Le then lays out lowest byte
// first.
std::string Bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return Le(u, 8);
}
// LC_NUMERIC of a German locale (decimal comma) while the object lives: the installed one, else
// one built with localedef into a temporary folder. ok is false when neither is possible.
struct CommaLocale {
    bool ok = false;
    std::filesystem::path dir;
    // The installed locale is tried first; only when that fails is one compiled into a fresh
    // temporary folder.
    CommaLocale() {
        ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (ok) return;
        std::string t = (std::filesystem::temp_directory_path() / "qavi-loc-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why t is passed as a writable
        // buffer.
        dir = ::mkdtemp(t.data());
        std::string out = (dir / "de_DE.UTF-8").string();
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        // A failed spawn, a failed wait or a non-zero exit returns with ok still false; dir is
        // already set, so the destructor still removes the folder.
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        ::setenv("LOCPATH", dir.c_str(), 1);
        // LOCPATH was set just before, so this second setlocale can find the compiled locale.
        ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // LC_NUMERIC goes back to "C" in every case; LOCPATH and the folder are touched only when a
    // folder was made.
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        if (!dir.empty()) {
            ::unsetenv("LOCPATH");
            std::filesystem::remove_all(dir);
        }
    }
};
}  // namespace

// Each name stands for a pair of fixtures, name.dfm and name.expected.txt, compared line by line
// after trailing blanks are dropped.
TEST(BinaryForm, FixturesConvertToTheirExpectedText) {
    for (const char* name : {"all-values", "int64", "lstring", "utf8", "wstring"}) {
        std::string text = BinaryFormToText(Fixture(name + ".dfm"s));
        EXPECT_EQ(TrimmedLines(text), TrimmedLines(Fixture(name + ".expected.txt"s))) << name;
    }
}

// The vector's old line is gone after the load; the bracketed number on the child's object line is
// its child position, as in ObjectFlagsAndNames.
TEST(BinaryForm, LoadReplacesTheLines) {
    std::vector<std::string> lines{"old"};
    LoadBinaryFormAsText(kDir + "lstring.dfm", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"object Form1: TForm1", "  P = 'abc'",
                                               "  object Button1: TButton[3]", "  end", "end"}));
}

TEST(BinaryForm, ValueTypesTheFixturesDoNotShow) {
    struct Case {
        std::string value, text;
    } cases[] = {
        {"\x03\x00\x80"s, "P = -32768"},
        {"\x02\xFF", "P = -1"},
        {"\x13" + Le(0x8000000000000000ull, 8), "P = -9223372036854775808"},
        {"\x05" + Le(0, 8) + Le(0, 2), "P =  0.00000000000000000000E+0000"},
        {"\x05" + Le(0xA000000000000000ull, 8) + Le(0x4000, 2), "P =  2.50000000000000000000E+0000"},
        {"\x05" + Le(0xC000000000000000ull, 8) + Le(0x8000 | 0x3FFE, 2),
         "P = -7.50000000000000000000E-0001"},
        {"\x0F" + Le(0x3FC00000, 4), "P =  1.50000000E+0000s"},
        {"\x10" + Le(15000, 8), "P = 15000c"},
        {"\x10" + Le(static_cast<uint64_t>(-1), 8), "P = -1c"},
        {"\x11" + Bits(45292.5), "P =  4.5292500000000000E+0004d"},
        {"\x15" + Bits(0.1), "P =  1.0000000000000001E-0001"},
        {"\x15" + Bits(-1e300), "P = -1.0000000000000001E+0300"},
        {"\x06\x00"s, "P = ''"},
        {"\x06\x04''#\x01", "P = '''''#'#1"},
        {"\x12" + Le(2, 4) + "\x3D\xD8\x00\xDE"s, "P = #55357#56832"},
        {"\x14" + Le(5, 4) + "a\xF0\x9F\x98\x80", "P = 'a'#55357#56832"},
        {"\x14" + Le(3, 4) + "\xED\xA0\x80", "P = #55296"},
        {"\x0B\x00"s, "P = []"},
        {"\x0B\x01" "a\x00"s, "P = [a]"},
        {"\x0D", "P = nil"},
        {"\x07\x05" "alTop", "P = alTop"},
        {"\x0A" + Le(0, 4), "P = {\n}"},
        {"\x0A" + Le(33, 4) + std::string(33, '\xAB'), "P = {\n  " + Repeat("AB", 32) + "\n  AB\n}"},
        {"\x01\x01\x02\x01\x00\x00"s, "P = (\n  (\n    1\n  )\n)"},
        {"\x0E\x02\x07\x01\x01Q\x09\x00\x00"s, "P = <\n  item[7]\n    Q = True\n  end>"},
        {"\x0E\x00"s, "P = <>"},
    };
    // Each value is wrapped by OneProperty into a whole stream, so a case needs only the
    // property's bytes and its expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The property lines sit between the object line and its "end", two blanks in.
        std::vector<std::string> lines;
        // A throw is reported here as a failure of its own rather than ending the loop, so the
        // remaining cases still run.
        EXPECT_NO_THROW(lines = TrimmedLines(BinaryFormToText(OneProperty(c.value))));
        std::vector<std::string> expected{"object Form1: TForm1"};
        for (const auto& l : SplitLines(c.text)) expected.push_back("  " + l);
        expected.push_back("end");
        EXPECT_EQ(lines, expected) << c.text;
    }
}

// Objects whose name is empty print only their class ("object TForm1"), and those with no class
// show just a name ("inline X").
TEST(BinaryForm, ObjectFlagsAndNames) {
    std::string s = "TPF0\x06TForm1\x00\x00"           // root without name
                    "\xF3\x03\x10\x27\x06TFrame\x01" "F\x00\x00"  // inherited + child pos 10000
                    "\xF4\x01X\x00\x00\x00"           // inline, no name
                    "\x00"s;
    std::string text = BinaryFormToText(Header(s.size()) + s);
    EXPECT_EQ(text,
              "object TForm1\n"
              "  inherited F: TFrame[10000]\n"
              "  end\n"
              "  inline X\n"
              "  end\n"
              "end\n");
}

// Each damaged file must throw before lines is touched, so "keep" survives; a file that does not
// exist throws FileError instead.
TEST(BinaryForm, DamagedFilesFailWithoutPartialText) {
    for (const char* name : {"bad-truncated", "bad-badtag", "bad-hugelen", "bad-nohdr", "bad-deep"}) {
        std::vector<std::string> lines{"keep"};
        EXPECT_THROW(LoadBinaryFormAsText(kDir + name + ".dfm"s, lines), StreamFormatError) << name;
        EXPECT_EQ(lines, std::vector<std::string>{"keep"}) << name;
    }
    std::vector<std::string> lines;
    EXPECT_THROW(LoadBinaryFormAsText(kDir + "missing.dfm", lines), FileError);
}

// What the readers say: German, and with the file's name once a file is read.
TEST(BinaryForm, MessagesAreGermanAndNameTheFile) {
    struct Case {
        std::string bytes, message;
    };
    const Case cases[] = {
        {"", kEmptyFormFile},
        {std::string(4, '\0'), kNoResourceHeader},
        {Fixture("bad-nohdr.dfm"), kNoResourceHeader},
        {"\xFF\x0A\x00" "A\x00\x30\x10\x00\x00\x00\x00TPF1"s, kNoFormSignature},
    };
    // The same bytes go through both entry points: bare, the exception holds only the message;
    // read from a file, the German prefix names the path.
    projtest::TempDir d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            BinaryFormToText(c.bytes);
            ADD_FAILURE();
        } catch (const StreamFormatError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        const std::string file = d / "Unit1.dfm";
        d.Write("Unit1.dfm", c.bytes);
        std::vector<std::string> lines;
        try {
            LoadBinaryFormAsText(file, lines);
            ADD_FAILURE();
        } catch (const StreamFormatError& e) {
            EXPECT_EQ(e.what(), "Die Formulardatei " + file + " kann nicht gelesen werden: " + c.message);
        }
    }
}

// Every proper prefix, the empty one included, must throw, so a cut file never yields partial
// text; the whole file is not among them.
TEST(BinaryForm, EveryTruncationFails) {
    std::string whole = Fixture("all-values.dfm");
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_THROW(BinaryFormToText(whole.substr(0, n)), StreamFormatError) << n;
}

TEST(BinaryForm, BadHeadersAndLengthsFail) {
    const std::string bad[] = {
        "\xFE\x0A\x00" "A\x00\x30\x10\x00\x00\x00\x00TPF0"s,   // no FF
        "\xFF\x0B\x00" "A\x00\x30\x10\x00\x00\x00\x00TPF0"s,   // type not 10
        "\xFF\x0A\x00" "A\x00\x31\x10\x00\x00\x00\x00TPF0"s,   // flags not $1030
        "\xFF\x0A\x00" "AAAA"s,                                 // name never ends
        "\xFF\x0A\x00" "A\x00\x30\x10\x00\x00\x00\x00TPF1"s,   // wrong signature
        OneProperty("\x0C" + Le(0xFFFFFFFF, 4)),
        OneProperty("\x12" + Le(0x80000000, 4)),
        OneProperty("\x14" + Le(0x7FFFFFFF, 4)),
        OneProperty("\x0A" + Le(0xFFFFFFFF, 4)),
        OneProperty("\x06\xFF" "abc"),
        OneProperty("\x14" + Le(2, 4) + "\xC3("),             // broken UTF-8
        OneProperty("\x00"s),                                   // no value
        OneProperty("\x16\x00"s),                               // unknown value type
        OneProperty("\x0E\x02\x07\x05\x00\x00"s),             // item index without its list
        OneProperty(std::string(100000, '\x01')),             // lists nested too deep
    };
    // Besides broken headers, these cases give length fields larger than the bytes that follow,
    // broken UTF-8, a missing or unknown value type, and nesting too deep.
    for (const auto& b : bad) EXPECT_THROW(BinaryFormToText(b), StreamFormatError);
}

// The program runs with the user's locale; floats in the form text keep their ".".
TEST(BinaryForm, FloatsKeepTheirPointInAGermanLocale) {
    CommaLocale comma;
    // Without any German locale the test is skipped, not failed.
    if (!comma.ok) GTEST_SKIP() << "no German locale available";
    // Confirms the locale really uses a comma, so matching output proves the "." is kept and the
    // test is not vacuous.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(TrimmedLines(BinaryFormToText(Fixture("all-values.dfm"))),
              TrimmedLines(Fixture("all-values.expected.txt")));
    EXPECT_EQ(TrimmedLines(BinaryFormToText(OneProperty("\x0F" + Le(0x3FC00000, 4)))),
              (std::vector<std::string>{"object Form1: TForm1", "  P =  1.50000000E+0000s", "end"}));
}
