// The list files several instances write: limits, damage, 1252 lines, merging, the exit lock,
// the settings file's line cap and the recovery copies.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "common/FileLock.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ListFiles.h"
#include "common/Project.h"
#include "common/Recovery.h"
#include "common/uCommon.h"
#include "editor/Bookmarks.h"
#include "editor/MethodLists.h"
#include "test_project_util.h"

using namespace qavi;
using projtest::TempDir;
using State = ListRead::State;

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string ReadAll(const std::string& path) {
    std::string s;
    ReadFileBytes(path, s);
    return s;
}

}  // namespace

// What each kind of list makes of damaged bytes: read in one pass, damage found, 1252 lines
// decoded, relative recent names dropped.
TEST(ListFiles, DamagedBytesTable) {
    const std::string longLine(50 * 1024 * 1024, 'a');
    const std::string random = RandomBytes(200000, 7);
    struct Row {
        const char* what;
        ListKind kind;
        std::string bytes;
        State state;
        std::vector<std::string> lines;
        int dropped;
    };
    const Row rows[] = {
        {"1252 history", ListKind::History, "Gr\xF6\xDF" "e\nabc\n", State::Loaded,
         {"Gr\xC3\xB6\xC3\x9F" "e", "abc"}, 0},
        {"1252 line beside a UTF-8 one", ListKind::History, "\xC3\xA4\n\xE4\n", State::Loaded,
         {"\xC3\xA4", "\xC3\xA4"}, 0},
        {"relative recent names", ListKind::Recent, "/a/x.pas\nrel.pas\n../up.pas\n\n\\\\srv\\s\\n.pas\n",
         State::Loaded, {"/a/x.pas", "\\\\srv\\s\\n.pas"}, 2},
        {"1252 recent name", ListKind::Recent, "/a/M\xFCller.pas\n", State::Loaded, {"/a/M\xC3\xBCller.pas"}, 0},
        {"random bytes as bookmarks", ListKind::Positions, random, State::Damaged, {}, 0},
        {"bookmark line without entries end", ListKind::Positions, "/a.pas\x01pos1\x02" "3\x02x", State::Damaged, {}, 0},
        {"bookmarks", ListKind::Positions, "/a.pas\x01pos1\x02" "3\x02" "Gr\xF6\xDF" "e\x03\n/b.pas\x01\n",
         State::Loaded, {"/a.pas\x01pos1\x02" "3\x02" "Gr\xC3\xB6\xC3\x9F" "e\x03", "/b.pas\x01"}, 0},
        {"50 MB recent line", ListKind::Recent, "/a.pas\n/" + longLine + "\n", State::Damaged, {}, 0},
        {"50 MB history line", ListKind::History, longLine, State::Damaged, {}, 0},
        {"50 MB bookmark", ListKind::Positions, "/a.pas\x01pos1\x02" "0\x02" + longLine + "\x03\n", State::Damaged, {}, 0},
        {"entry of 4096 bytes", ListKind::History, std::string(4096, 'x'), State::Loaded, {std::string(4096, 'x')}, 0},
        {"entry of 4097 bytes", ListKind::History, std::string(4097, 'x'), State::Damaged, {}, 0},
        // Counted as written back: 3000 bytes of 1252 umlauts are 6000 bytes of UTF-8.
        {"1252 entry past the cap once decoded", ListKind::History, std::string(3000, '\xE4'), State::Damaged, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ListRead got = ParseListBytes(r.bytes, r.kind);
        EXPECT_EQ(got.state, r.state);
        EXPECT_EQ(got.lines, r.lines);
        EXPECT_EQ(got.dropped, r.dropped);
        if (r.state == State::Damaged) {
            EXPECT_FALSE(got.why.empty());
        }
    }
    // Random bytes in a history are text in 1252, every line valid UTF-8 (NUL counts as a character).
    const ListRead history = ParseListBytes(random, ListKind::History);
    EXPECT_EQ(history.state, State::Loaded);
    for (std::string l : history.lines) {
        std::replace(l.begin(), l.end(), '\0', ' ');
        EXPECT_TRUE(MakeValidUtf8(l) == l);
    }
}

TEST(ListFiles, FilesMissingUnreadableOrTooLargeAndMovedAside) {
    TempDir d;
    EXPECT_EQ(ReadListFile(d / "none.dat", ListKind::Recent).state, State::Missing);
    std::filesystem::create_directory(d / "folder.dat");
    EXPECT_EQ(ReadListFile(d / "folder.dat", ListKind::Recent).state, State::Unreadable);
    // A huge file is damage without being read (a sparse file of 65 MB).
    const std::string huge = d / "huge.dat";
    projtest::WriteText(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), 65 * 1024 * 1024), 0);
    EXPECT_EQ(ReadListFile(huge, ListKind::History).state, State::Damaged);
    // Moving aside replaces an older ".defekt".
    const std::string list = d.Write("Lastfiles.dat", "new damage");
    d.Write("Lastfiles.dat.defekt", "old damage");
    EXPECT_TRUE(MoveDamagedList(list));
    EXPECT_FALSE(FileExists(list));
    EXPECT_EQ(ReadAll(DamagedListName(list)), "new damage");
}

TEST(ListFiles, MergeKeepsWhatOthersAddedAndWhatThisOneRemoved) {
    // This instance loaded [x, y, gone], removed "gone", opened "a"; another wrote [b, x, y, gone].
    EXPECT_EQ(MergeRecent({"/a", "/x", "/y"}, {"/x", "/y", "/gone"}, {"/b", "/x", "/y", "/gone"}),
              (std::vector<std::string>{"/a", "/x", "/y", "/b"}));
    // Histories: the others' first, this instance's last (newest), the last 50 kept.
    EXPECT_EQ(MergeHistory({"old", "mine"}, {"old"}, {"old", "theirs"}),
              (std::vector<std::string>{"theirs", "old", "mine"}));
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.push_back("m" + std::to_string(i));
    const std::vector<std::string> cut = MergeHistory(many, {}, {"theirs"});
    ASSERT_EQ(cut.size(), kHistoryLength);
    EXPECT_EQ(cut.front(), "m10");
    EXPECT_EQ(cut.back(), "m59");
    // Bookmarks: a file this instance changed takes its line, the others keep the disk's.
    const std::string a0 = "/a\x01pos1\x02" "0\x02x\x03", a1 = "/a\x01pos2\x02" "5\x02y\x03";
    const std::string b0 = "/b\x01", b1 = "/b\x01pos3\x02" "1\x02z\x03", c1 = "/c\x01pos1\x02" "2\x02w\x03";
    const std::string n = "/new\x01pos4\x02" "4\x02v\x03";
    EXPECT_EQ(MergePositions({a1, b0, n}, {a0, b0}, {a0, b1, c1}), (std::vector<std::string>{a1, b1, c1, n}));
    // Nothing on disk any more (moved aside): all of this instance's lines stay.
    EXPECT_EQ(MergePositions({a1, b0}, {a0, b0}, {}), (std::vector<std::string>{a1, b0}));
    // Nothing is written that the next start would take for damage.
    const std::string typed(5000, 's');
    EXPECT_EQ(MergeHistory({"ok", typed}, {}, {}), std::vector<std::string>{"ok"});
    EXPECT_EQ(MergeRecent({"/a", "/" + typed, "/b\nc"}, {}, {}), std::vector<std::string>{"/a"});
    const std::string longMark = "/d\x01" + MakeBookmarkEntry(1, 7, typed) + "\x03";
    EXPECT_EQ(MergePositions({longMark}, {}, {}), std::vector<std::string>{longMark});
    EXPECT_EQ(ParseListBytes(longMark, ListKind::Positions).state, State::Loaded);
    EXPECT_EQ(MakeBookmarkEntry(1, 7, typed).size(), kMaxListEntryBytes);
}

TEST(ListFiles, MergeLockIsTakenInTurnBesideTheManagersLock) {
    TempDir d;
    const std::string lockFile = d / "Listen.lock";
    FileLock owner;  // the manager lists' owner holds its lock all the time
    ASSERT_EQ(owner.Acquire(lockFile), FileLock::State::Held);
    MergeLock first, second;
    EXPECT_TRUE(first.Acquire(lockFile, 0));
    EXPECT_FALSE(second.Acquire(lockFile, 30));  // waits, then gives up
    first.Release();
    EXPECT_TRUE(second.Acquire(lockFile, 0));
    EXPECT_FALSE(MergeLock().Acquire(d / "no/such/folder/Listen.lock", 0));
}

TEST(ListFiles, SettingsLineLongerThan64KiBIsDamageNotWrittenOver) {
    TempDir d;
    const std::string ini = d / "qavi.cfg";
    const std::string bytes = "[Optionen]\nMultistart=1\nX=" + std::string(kMaxSettingsLineBytes, 'v') + "\n";
    projtest::WriteText(ini, bytes);
    {
        IniFile f(ini);
        EXPECT_TRUE(f.Damaged());
        EXPECT_FALSE(f.ReadBool("Optionen", "Multistart", false));
        f.WriteString("Optionen", "A", "1");
        EXPECT_THROW(f.UpdateFile(), FileError);
    }
    EXPECT_TRUE(IniFile(ini).Damaged());  // unchanged: known without reading it again
    EXPECT_EQ(ReadAll(ini), bytes);
    projtest::WriteText(ini, "[Optionen]\nX=" + std::string(kMaxSettingsLineBytes - 2, 'v') + "\n");
    EXPECT_FALSE(IniFile(ini).Damaged());  // a line of exactly 64 KiB is still read
}

TEST(ListFiles, MethodDatabaseLineLongerThan64KiBIsDamage) {
    TempDir d;
    MethodDatabase db;
    const std::string hints = d.Write("MethodenHints.dat", "procedure A;\n" + std::string(70000, 'x') + "\n");
    d.Write("Methoden.dat", "procedureA;\n");
    LoadMethodLists(db, d.str());
    EXPECT_TRUE(db.Hints.empty());
    ASSERT_EQ(db.LoadState.Damaged.size(), 1u);
    EXPECT_NE(db.LoadState.Damaged[0].find(hints), std::string::npos);
    const ImportOutcome o = ImportMethodFiles(db, {});
    EXPECT_EQ(ReadAll(hints).size(), 13u + 70001u);  // not written over
    EXPECT_FALSE(o.Failed.empty());
}

TEST(ListFiles, RecoveryCopiesInTheDataFolderElseInTheTemporaryOneNamedOnce) {
    TempDir d;
    const std::string tmp = d / "tmp";
    std::filesystem::create_directory(tmp);
    ::setenv("TEMP", tmp.c_str(), 1);
    std::tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 16;
    when.tm_hour = 7;
    when.tm_min = 5;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const std::string data = d / "data/";
    const std::string c1 = WriteRecoveryCopy(data, "/src/Unit1.pas", "a\r\nb", t);
    EXPECT_EQ(c1, data + "Wiederherstellung/20261216-070509-Unit1.pas");
    EXPECT_EQ(ReadAll(c1), "a\r\nb");
    const std::string c2 = WriteRecoveryCopy(data, "/other/Unit1.pas", "c", t);
    EXPECT_EQ(c2, data + "Wiederherstellung/20261216-070509-2-Unit1.pas");
    // A data folder that cannot hold the copy: the temporary folder's private one.
    const std::string blocked = d.Write("blocked", "a file where the folder should be");
    const std::string c3 = WriteRecoveryCopy(blocked + "/", "/src/Form1.dfm", "d", t);
    EXPECT_EQ(c3, RecoveryFolderInTemp() + "20261216-070509-Form1.dfm");
    struct stat st {};
    ASSERT_EQ(::stat(RecoveryFolderInTemp().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::vector<RecoveryCopy> named = TakeUnnamedRecoveryCopies(data);
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0].Copy, c1);
    EXPECT_EQ(named[0].Original, "/src/Unit1.pas");
    EXPECT_EQ(named[2].Copy, c3);
    EXPECT_NE(RecoveryMessage(named).find(c3), std::string::npos);
    EXPECT_TRUE(TakeUnnamedRecoveryCopies(data).empty());  // once
    EXPECT_TRUE(FileExists(c1) && FileExists(c3));         // and left in place
    ::unsetenv("TEMP");
}
