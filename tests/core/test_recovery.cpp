// Recovery copies: the index keeps any file name and every record it can read, in the present
// and the earlier format; copies, index and folder are private whatever the umask; a copy's
// program counts as running only while it is the same process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/FileUtil.h"
#include "common/Recovery.h"
#include "common/uCommon.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::ReadText;
using projtest::TempDir;
using namespace std::string_literals;

namespace {

// Any time: the copies' names are taken from what the writes return.
std::time_t When() { return 1797404709; }

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// The temporary folder of the copies inside the test's own folder.
struct PrivateTemp {
    explicit PrivateTemp(const TempDir& d) {
        std::filesystem::create_directory(d / "tmp");
        ::setenv("TEMP", (d / "tmp").c_str(), 1);
    }
    ~PrivateTemp() { ::unsetenv("TEMP"); }
};

struct Umask {
    mode_t saved;
    explicit Umask(mode_t m) : saved(::umask(m)) {}
    ~Umask() { ::umask(saved); }
};

// The state letter of a process ('?' when it has none).
char StateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    const size_t close = s.rfind(')');
    return close == std::string::npos || close + 2 >= s.size() ? '?' : s[close + 2];
}

const char* const kNames[] = {
    "/p/neu\nzeile \xC3\xA4.pas",   // line break and a non-ASCII letter
    "/p/a\x01" "b\x01.pas",         // the earlier field separator
    "/p/bad\xFF\xFE\x80.pas",       // bytes that are not UTF-8
    "/p/tab\tcr\rx.pas",            // tab and carriage return
    "/p/100%25 %.pas",              // the escape character
    "/p/ leading and trailing .pas ",
    "/p/",                          // no name at all
    "Noname1.pas",                  // no folder
};

}  // namespace

// Every name a file system allows comes back from the index as it was written, with its copy.
TEST(Recovery, AnyFileNameIsNamedWithItsCopyAtTheNextStart) {
    TempDir d;
    PrivateTemp tmp(d);
    const std::string data = d / "data/";
    std::vector<std::string> copies;
    for (const char* name : kNames) copies.push_back(WriteRecoveryCopy(data, name, "text of "s + name, When()));
    const std::vector<RecoveryCopy> named = TakeUnnamedRecoveryCopies(data);
    ASSERT_EQ(named.size(), std::size(kNames));
    for (size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(named[i].Original, kNames[i]);
        EXPECT_EQ(named[i].Copy, copies[i]);
        EXPECT_EQ(ReadText(named[i].Copy), "text of "s + kNames[i]);
    }
    EXPECT_TRUE(TakeUnnamedRecoveryCopies(data).empty());
}

// A name as long as a folder allows still gets a copy (its name cut, the extension kept).
TEST(Recovery, ALongestFileNameGetsACopyWithAShortenedName) {
    TempDir d;
    PrivateTemp tmp(d);
    const std::string original = "/p/" + std::string(240, 'x') + "\xC3\xA4" + std::string(9, 'y') + ".pas";
    const std::string copy = WriteRecoveryCopy(d / "data/", original, "t", When());
    EXPECT_LE(ExtractFileName(copy).size(), 255u - 6u);
    EXPECT_TRUE(EndsWith(copy, ".pas"));
    EXPECT_EQ(ReadText(copy), "t");
    const std::vector<RecoveryCopy> named = TakeUnnamedRecoveryCopies(d / "data/");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Original, original);
}

TEST(RecoveryIndex, RecordsReadBackAsWritten) {
    std::vector<RecoveryIndexEntry> entries;
    long pid = 1;
    for (const char* name : kNames) {
        std::string copy = "20261216-070509-" + ExtractFileName(name);
        if (copy.size() == 16) copy += "Noname.pas";
        entries.push_back({copy, name, pid % 2 == 0, {pid, pid * 1000003ull}});
        ++pid;
    }
    entries.push_back({"c", "", false, {}});
    const std::string bytes = RecoveryIndexBytes(entries);
    EXPECT_EQ(ParseRecoveryIndex(bytes), entries);
    // One line per record after the first line, whatever the names hold.
    EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')), entries.size() + 1);
    EXPECT_TRUE(RecoveryIndexBytes({}).empty());
    EXPECT_TRUE(ParseRecoveryIndex("").empty());
}

// Indexes the earlier version wrote (fields split by char 1, records by LF, names as they were)
// are still read: the copies it left are named.
TEST(RecoveryIndex, TheEarlierFormatIsStillRead) {
    using E = RecoveryIndexEntry;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<E> entries;
    } cases[] = {
        {"plain", "20261216-070509-U.pas\x01/p/U.pas\x01" "0\n", {{"20261216-070509-U.pas", "/p/U.pas", false, {}}}},
        {"named, with its owner",
         "20261216-070509-U.pas\x01/p/U.pas\x01" "1\n20261216-070509-2-U.pas\x01/q/U.pas\x01" "0\x01" "4242\n",
         {{"20261216-070509-U.pas", "/p/U.pas", true, {}}, {"20261216-070509-2-U.pas", "/q/U.pas", false, {4242, 0}}}},
        {"a line break in the name",
         "20261216-070509-neu\nzeile \xC3\xA4.pas\x01/p/neu\nzeile \xC3\xA4.pas\x01" "0\x01" "77\n"
         "20261216-070510-V.pas\x01/p/V.pas\x01" "0\n",
         {{"20261216-070509-neu\nzeile \xC3\xA4.pas", "/p/neu\nzeile \xC3\xA4.pas", false, {77, 0}},
          {"20261216-070510-V.pas", "/p/V.pas", false, {}}}},
        {"char 1 in the name", "20261216-070509-a\x01" "b.pas\x01/p/a\x01" "b.pas\x01" "0\n",
         {{"20261216-070509-a\x01" "b.pas", "/p/a\x01" "b.pas", false, {}}}},
        {"CR and bytes that are not UTF-8", "20261216-070509-\xFF\r.pas\x01/p/\xFF\r.pas\x01" "1\n",
         {{"20261216-070509-\xFF\r.pas", "/p/\xFF\r.pas", true, {}}}},
        {"no name", "20261216-070509-Noname.pas\x01/p/\x01" "0\n", {{"20261216-070509-Noname.pas", "/p/", false, {}}}},
        {"damage between records", "20261216-070509-U.pas\x01/p/U.pas\x01" "0\ngarbage\x01\n\x01\x01\n"
                                   "20261216-070510-V.pas\x01/p/V.pas\x01" "0\n",
         {{"20261216-070509-U.pas", "/p/U.pas", false, {}}, {"20261216-070510-V.pas", "/p/V.pas", false, {}}}},
        {"a copy name leaving its folder", "../20261216-070509-U.pas\x01/p/U.pas\x01" "0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseRecoveryIndex(c.bytes), c.entries);
    }
}

// The same on disk: copies an earlier version left under names with a line break are named,
// and the index is written in the present format from then on.
TEST(Recovery, CopiesTheEarlierVersionLeftAreNamed) {
    TempDir d;
    PrivateTemp tmp(d);
    const std::string data = d / "data/", folder = RecoveryFolderInData(data);
    const std::string a = "20261216-070509-neu\nzeile \xC3\xA4.pas", b = "20261216-070509-a\x01" "b.pas";
    d.Write("data/Wiederherstellung/" + a, "A");
    d.Write("data/Wiederherstellung/" + b, "B");
    d.Write("data/Wiederherstellung/Wiederherstellung.dat",
            a + "\x01/p/neu\nzeile \xC3\xA4.pas\x01" "0\n" + b + "\x01/p/a\x01" "b.pas\x01" "0\n");
    const std::vector<RecoveryCopy> named = TakeUnnamedRecoveryCopies(data);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].Copy, folder + a);
    EXPECT_EQ(named[0].Original, "/p/neu\nzeile \xC3\xA4.pas");
    EXPECT_EQ(named[1].Copy, folder + b);
    EXPECT_EQ(named[1].Original, "/p/a\x01" "b.pas");
    EXPECT_TRUE(TakeUnnamedRecoveryCopies(data).empty());
}

// A damaged index loses only what cannot be read: a cut, a changed byte, a lost first line,
// foreign lines, CR LF line ends.
TEST(RecoveryIndex, ADamagedIndexKeepsEveryRecordItCanRead) {
    std::vector<RecoveryIndexEntry> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back({"20261216-07050" + std::to_string(i) + "-U\n" + std::to_string(i) + ".pas",
                           "/p/U\n" + std::to_string(i) + ".pas", i == 1, {100 + i, 5000ull + i}});
    const std::string bytes = RecoveryIndexBytes(entries);
    std::vector<size_t> lineStart;  // of the records
    for (size_t at = bytes.find('\n'); at + 1 < bytes.size(); at = bytes.find('\n', at + 1)) lineStart.push_back(at + 1);
    ASSERT_EQ(lineStart.size(), 4u);
    auto keep = [&](std::initializer_list<int> which) {
        std::vector<RecoveryIndexEntry> out;
        for (int i : which) out.push_back(entries[static_cast<size_t>(i)]);
        return out;
    };
    std::string flipped = bytes;
    flipped[lineStart[1] + 20] ^= 0x04;
    std::string crlf;
    for (char c : bytes) crlf += c == '\n' ? "\r\n"s : std::string(1, c);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<RecoveryIndexEntry> entries;
    } cases[] = {
        {"cut inside the third record", bytes.substr(0, lineStart[2] + 15), keep({0, 1})},
        {"cut before the last line break", bytes.substr(0, bytes.size() - 1), keep({0, 1, 2, 3})},
        {"a byte changed in the second record", flipped, keep({0, 2, 3})},
        {"the first line lost", bytes.substr(lineStart[0]), keep({0, 1, 2, 3})},
        {"the first line cut", bytes.substr(5), keep({0, 1, 2, 3})},
        {"foreign lines", bytes.substr(0, lineStart[2]) + "x\ty\t0\t0\t0\t00000000\n\x01\x01\n\t\t\t\t\t\n" +
                              bytes.substr(lineStart[2]), keep({0, 1, 2, 3})},
        {"two records run together", bytes.substr(0, lineStart[1] - 1) + bytes.substr(lineStart[1]), keep({0, 1, 2, 3})},
        {"CR LF line ends", crlf, keep({0, 1, 2, 3})},
        {"zero bytes over the middle", bytes.substr(0, lineStart[1]) + std::string(lineStart[3] - lineStart[1], '\0') +
                                          bytes.substr(lineStart[3]), keep({0, 3})},
        {"other bytes before a record", bytes.substr(0, lineStart[3]) + "%%\t#" + bytes.substr(lineStart[3]),
         keep({0, 1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseRecoveryIndex(c.bytes), c.entries);
    }
}

// Copies, the index and their folder are 0600 and 0700 whatever the umask; a folder left wider
// by an earlier version, and a copy rewritten from a wider one, are tightened.
TEST(Recovery, CopiesIndexAndFolderArePrivateWhateverTheUmask) {
    for (mode_t mask : {0000, 0022}) {
        SCOPED_TRACE(mask);
        Umask um(mask);
        TempDir d;
        PrivateTemp tmp(d);
        const std::string data = d / "data/", folder = RecoveryFolderInData(data);
        const std::string copy = WriteRecoveryCopy(data, "/p/Geheim.pas", "secret", When());
        EXPECT_EQ(ModeOf(copy), 0600u);
        EXPECT_EQ(ModeOf(folder + "Wiederherstellung.dat"), 0600u);
        EXPECT_EQ(ModeOf(folder), 0700u);
        // An earlier version's folder and files.
        ::chmod(folder.c_str(), 0755);
        ::chmod(copy.c_str(), 0644);
        ::chmod((folder + "Wiederherstellung.dat").c_str(), 0644);
        EXPECT_EQ(TakeUnnamedRecoveryCopies(data).size(), 1u);  // the next start
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(copy), 0600u);
        EXPECT_EQ(ModeOf(folder + "Wiederherstellung.dat"), 0600u);
        ::chmod(folder.c_str(), 0755);
        ::chmod((folder + "Wiederherstellung.dat").c_str(), 0644);
        {
            RecoveryFile f;
            const std::string kept = f.Write(data, "/p/Zwei.pas", "a", When());
            EXPECT_EQ(ModeOf(folder), 0700u);
            EXPECT_EQ(ModeOf(kept), 0600u);
            EXPECT_EQ(ModeOf(folder + "Wiederherstellung.dat"), 0600u);
            ::chmod(kept.c_str(), 0644);
            f.Write(data, "/p/Zwei.pas", "b", When());
            EXPECT_EQ(ModeOf(kept), 0600u);
            EXPECT_EQ(ReadText(kept), "b");
        }
        // The temporary folder's copies too.
        const std::string blocked = d.Write("blocked", "a file where the data folder should be");
        const std::string inTemp = WriteRecoveryCopy(blocked + "/", "/p/T.pas", "t", When());
        EXPECT_EQ(ExtractFilePath(inTemp), RecoveryFolderInTemp());
        EXPECT_EQ(ModeOf(inTemp), 0600u);
        EXPECT_EQ(ModeOf(RecoveryFolderInTemp() + "Wiederherstellung.dat"), 0600u);
        EXPECT_EQ(ModeOf(RecoveryFolderInTemp()), 0700u);
    }
}

// The program that kept a copy has ended although its id still answers kill 0: it is a zombie
// not yet reaped. Its copy is named.
TEST(Recovery, ACopyOfAProgramEndedButNotYetReapedIsNamed) {
    TempDir d;
    PrivateTemp tmp(d);
    const std::string data = d / "data/";
    const pid_t child = ::fork();
    if (child == 0) {
        auto* kept = new RecoveryFile;  // left as a crash leaves it
        kept->Write(data, "/p/Zombie.pas", "z", When());
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Until the child has ended; it is not reaped.
    for (int i = 0; i < 5000 && StateOf(child) != 'Z'; ++i) ::usleep(2000);
    ASSERT_EQ(StateOf(child), 'Z');
    ASSERT_EQ(::kill(child, 0), 0);
    const std::vector<RecoveryCopy> named = TakeUnnamedRecoveryCopies(data);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Original, "/p/Zombie.pas");
}

// An id used again by another process is not the program that wrote the copy; the same
// process (id and start time) still runs and keeps its copy.
TEST(Recovery, AnIdUsedAgainByAnotherProcessCountsAsEnded) {
    TempDir d;
    PrivateTemp tmp(d);
    const std::string data = d / "data/", folder = RecoveryFolderInData(data);
    const pid_t other = ::fork();  // a running process that is not the copy's program
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(other, 0);
    const ProcessMark self = ThisProcess();
    ASSERT_GT(self.Start, 0u);
    ProcessMark running{static_cast<long>(other), 0};
    for (int i = 0; i < 5000 && StateOf(other) == '?'; ++i) ::usleep(2000);
    {
        std::ifstream in("/proc/" + std::to_string(other) + "/stat");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        char state = 0;
        ASSERT_TRUE(ParseProcStat(s, state, running.Start));
    }
    ASSERT_TRUE(MakePrivateFolder(folder));
    struct Row {
        const char* copy;
        ProcessMark owner;
        bool named;
    } rows[] = {
        {"20261216-070509-Same.pas", running, false},
        {"20261216-070509-Other.pas", {running.Pid, running.Start + 1}, true},
        {"20261216-070509-Earlier.pas", {self.Pid, self.Start + 1}, true},  // this id, another process
        {"20261216-070509-Gone.pas", {0x7FFFFFF0, 1}, true},
    };
    std::vector<RecoveryIndexEntry> index;
    for (const Row& r : rows) {
        d.Write("data/Wiederherstellung/"s + r.copy, "x");
        index.push_back({r.copy, "/p/"s + (r.copy + 16), false, r.owner});
    }
    d.Write("data/Wiederherstellung/Wiederherstellung.dat", RecoveryIndexBytes(index));
    std::vector<std::string> got;
    for (const RecoveryCopy& c : TakeUnnamedRecoveryCopies(data)) got.push_back(ExtractFileName(c.Copy));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    std::vector<std::string> expected;
    for (const Row& r : rows)
        if (r.named) expected.push_back(r.copy);
    EXPECT_EQ(got, expected);
    // Once that process has ended, its copy is named too.
    ASSERT_EQ(TakeUnnamedRecoveryCopies(data).size(), 1u);
}

TEST(ProcessMark, TheStatLineIsReadPastAnyProgramName) {
    struct Case {
        const char* stat;
        bool ok;
        char state;
        uint64_t start;
    } cases[] = {
        {"42 (qavi) S 1 42 42 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10 18446744073709551615\n", true,
         'S', 987654},
        {"42 (a) b) (c) Z 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 55 0\n", true, 'Z', 55},
        {"42 (x\ny) R 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 7", true, 'R', 7},
        {"42 (qavi) S 1 2 3", false, 0, 0},
        {"42 qavi S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 7", false, 0, 0},
        {"42 (qavi) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x7", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        char state = 0;
        uint64_t start = 0;
        EXPECT_EQ(ParseProcStat(c.stat, state, start), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(start, c.start);
    }
    EXPECT_TRUE(ProcessRuns(ThisProcess()));
    EXPECT_FALSE(ProcessRuns({ThisProcess().Pid, ThisProcess().Start + 1}));
    EXPECT_FALSE(ProcessRuns({}));
}
