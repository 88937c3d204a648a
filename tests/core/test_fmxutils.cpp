/*
 * Tests moving files into a per-user trash below ~/.local/share/Trash, which puts a numbered name
 * in files/ and a .trashinfo record in info/. It also tests overwriting deletion and forced copy,
 * move and delete. Each trash test builds a Home, which points both HOME and the HomeDir of the
 * app folders at a temporary folder so the trash lands there, and puts both back when it goes.
 * Tests that need a second file system, root or an unprivileged user skip when the host lacks
 * them. RunAsNobody passes the child's result back through its exit code.
 */
#include <gtest/gtest.h>

#include "common/FmxUtils.h"
#include "common/uCommon.h"
#include "test_project_util.h"

#include <glib.h>
#include <grp.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qavi;
using namespace projtest;
namespace fs = std::filesystem;

namespace {

// A home folder of its own for each test; the trash lies below it.
struct Home {
    // Default member initializers run before the constructor body, so saved and savedHome hold the
    // state from before the switch.
    TempDir dir;
    Folders saved = AppFolders();
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    Home() {
        ::setenv("HOME", dir.path.c_str(), 1);
        Folders f = saved;
        f.HomeDir = dir.str();
        SetAppFolders(f);
    }
    ~Home() {
        SetAppFolders(saved);
        ::setenv("HOME", savedHome.c_str(), 1);
    }
    // Path inside the fake trash, e.g. trash("files/a.txt") for a stored file and
    // trash("info/a.txt.trashinfo") for its record.
    std::string trash(const std::string& rel) const { return dir / (".local/share/Trash/" + rel); }
};

// The names go into a set, so comparisons ignore listing order; a missing folder makes
// directory_iterator throw.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

TEST(FmxUtils, TrashTwiceGivesNumberedNamesAndRecords) {
    Home home;
    TempDir work;
    const std::string src = work / "mein ordner/ä.txt";
    const std::string a = work / "mein ordner/a.txt";

    WriteText(a, "first");
    EXPECT_TRUE(MoveToTrash(a));
    WriteText(a, "second");
    // The second a.txt is stored as a2.txt because a.txt is taken; DeleteToTrash ends the same way
    // as MoveToTrash here.
    EXPECT_TRUE(DeleteToTrash(a));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadText(home.trash("files/a.txt")), "first");
    EXPECT_EQ(ReadText(home.trash("files/a2.txt")), "second");
    EXPECT_EQ(Names(home.trash("info")), (std::set<std::string>{"a.txt.trashinfo", "a2.txt.trashinfo"}));

    // Spaces in the original path are written as %20, and the record must be exactly the header,
    // the path of the original a.txt (not a2.txt) and a date as YYYY-MM-DDThh:mm:ss.
    const std::string encodedDir = ReplaceAll(work.path.string(), " ", "%20") + "/mein%20ordner/";
    const std::regex record("\\[Trash Info\\]\nPath=" + encodedDir +
                            "a\\.txt\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(std::regex_match(ReadText(home.trash("info/a2.txt.trashinfo")), record))
        << ReadText(home.trash("info/a2.txt.trashinfo"));

    WriteText(src, "x");
    EXPECT_TRUE(MoveToTrash(src));
    // The record is named after ä.txt as is, while its Path gives ä as the percent-encoded UTF-8
    // bytes %C3%A4.
    EXPECT_NE(ReadText(home.trash("info/ä.txt.trashinfo")).find("/mein%20ordner/%C3%A4.txt\n"), std::string::npos);
}

TEST(FmxUtils, TrashNamesAreReservedInBothFolders) {
    Home home;
    TempDir work;
    // Trailing digits are dropped before numbering: a second Unit1.pas is Unit2.pas.
    for (int i = 0; i < 3; ++i) {
        WriteText(work / "Unit1.pas", std::to_string(i));
        ASSERT_TRUE(MoveToTrash(work / "Unit1.pas"));
    }
    // The first Unit1.pas keeps its name; later ones lose the trailing 1 and are numbered 2 and 3.
    EXPECT_EQ(Names(home.trash("files")), (std::set<std::string>{"Unit1.pas", "Unit2.pas", "Unit3.pas"}));

    // A record without its file still holds the name; a file without record too.
    WriteText(home.trash("info/b.txt.trashinfo"), "[Trash Info]\n");
    // b.txt is held by a record alone and b2.txt by a file alone, so the new b.txt becomes b3.txt
    // and the orphan is left as it was.
    WriteText(home.trash("files/b2.txt"), "orphan");
    WriteText(work / "b.txt", "mine");
    ASSERT_TRUE(MoveToTrash(work / "b.txt"));
    EXPECT_EQ(ReadText(home.trash("files/b3.txt")), "mine");
    EXPECT_EQ(ReadText(home.trash("files/b2.txt")), "orphan");
    EXPECT_TRUE(fs::exists(home.trash("info/b3.txt.trashinfo")));
}

TEST(FmxUtils, TrashTakesNamesNearTheLengthLimit) {
    Home home;
    TempDir work;
    // 246 and 255 bytes: the record's name (+ ".trashinfo") would pass the limit of 255.
    const std::string ascii = std::string(242, 'x') + ".txt";
    std::string umlauts;
    for (int i = 0; i < 125; ++i) umlauts += "\xC3\xA4";
    umlauts += "1.pas";
    // Each name is trashed twice, so the second copy needs a number and must still be shortened to
    // fit.
    for (const std::string& name : {ascii, ascii, umlauts, umlauts}) {
        WriteText(work / name, name.substr(0, 3));
        ASSERT_TRUE(MoveToTrash(work / name)) << name.size();
        EXPECT_FALSE(fs::exists(work / name));
    }
    const std::set<std::string> files = Names(home.trash("files"));
    ASSERT_EQ(files.size(), 4u);
    std::set<std::string> records;
    for (const std::string& f : files) {
        // A stored name may have at most 245 bytes, so its record name with the 10 bytes of
        // ".trashinfo" stays within 255.
        EXPECT_LE(f.size() + 10, 255u) << f;
        EXPECT_TRUE(f.ends_with(".txt") || f.ends_with(".pas")) << f;
        EXPECT_TRUE(g_utf8_validate(f.c_str(), -1, nullptr)) << f;  // cut between characters
        records.insert(f + ".trashinfo");
        const std::string info = ReadText(home.trash("info/" + f + ".trashinfo"));
        // The record names the whole original.
        const bool isAscii = f[0] == 'x';
        EXPECT_NE(info.find(isAscii ? "/" + ascii + "\n" : std::string("/%C3%A4%C3%A4")), std::string::npos) << info;
        if (!isAscii) {
            EXPECT_NE(info.find("%C3%A41.pas\n"), std::string::npos) << info;
        }
    }
    // Every stored file has its record, and there is no other record.
    EXPECT_EQ(Names(home.trash("info")), records);
}

TEST(FmxUtils, TrashFailuresLeaveNothingBehind) {
    Home home;
    TempDir work;
    EXPECT_FALSE(MoveToTrash(work / "missing.txt"));
    EXPECT_FALSE(fs::exists(home.trash("info/missing.txt.trashinfo")));

    // The trash cannot be created: the file stays where it was.
    WriteText(home.dir / ".local/share/Trash", "not a folder");
    WriteText(work / "keep.txt", "keep");
    // A plain file where the Trash folder belongs makes creating the trash fail.
    EXPECT_FALSE(MoveToTrash(work / "keep.txt"));
    EXPECT_EQ(ReadText(work / "keep.txt"), "keep");
}

TEST(FmxUtils, TrashFromAnotherFileSystem) {
    Home home;
    struct stat homeSt {}, shmSt {};
    // The test needs /dev/shm on another device than the home folder (a different st_dev); a move
    // across devices cannot be a plain rename. Otherwise it skips.
    if (::stat(home.dir.path.c_str(), &homeSt) != 0 || ::stat("/dev/shm", &shmSt) != 0 ||
        homeSt.st_dev == shmSt.st_dev)
        GTEST_SKIP() << "no second file system";
    char tmpl[] = "/dev/shm/qavi-trash-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the new folder's path.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    WriteText(dir + "/far.txt", "far away");
    ::symlink("far.txt", (dir + "/link.txt").c_str());
    EXPECT_TRUE(MoveToTrash(dir + "/far.txt"));
    // The link is moved as a link: read_symlink on the stored entry still gives its relative
    // target.
    EXPECT_TRUE(MoveToTrash(dir + "/link.txt"));
    EXPECT_EQ(ReadText(home.trash("files/far.txt")), "far away");
    EXPECT_EQ(fs::read_symlink(home.trash("files/link.txt")), "far.txt");
    EXPECT_TRUE(fs::exists(home.trash("info/far.txt.trashinfo")));
    // Both entries have left the source folder, so each copy was followed by removing the
    // original.
    EXPECT_TRUE(fs::is_empty(dir));

    // A folder cannot be copied: its record is taken back and it stays.
    fs::create_directory(dir + "/sub");
    EXPECT_FALSE(MoveToTrash(dir + "/sub"));
    EXPECT_TRUE(fs::is_directory(dir + "/sub"));
    EXPECT_EQ(Names(home.trash("info")), (std::set<std::string>{"far.txt.trashinfo", "link.txt.trashinfo"}));
    // The folder lies outside any TempDir, so the test removes it itself.
    fs::remove_all(dir);
}

TEST(FmxUtils, SecureDelete) {
    TempDir d;
    // A symbolic link is refused; neither it nor its target changes.
    WriteText(d / "target.txt", "precious");
    fs::create_symlink(d / "target.txt", d / "link.txt");
    EXPECT_FALSE(SecureDeleteFile(d / "link.txt", 3));
    EXPECT_EQ(ReadText(d / "target.txt"), "precious");
    EXPECT_TRUE(fs::is_symlink(d / "link.txt"));

    EXPECT_FALSE(SecureDeleteFile(d / "missing.txt", 3));
    fs::create_directory(d / "folder");
    EXPECT_FALSE(SecureDeleteFile(d / "folder", 3));
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(SecureDeleteFile(d / "pipe", 3));

    WriteText(d / "empty.txt", "");
    EXPECT_TRUE(SecureDeleteFile(d / "empty.txt", 3));
    EXPECT_FALSE(fs::exists(d / "empty.txt"));

    // 100000 bytes: the length never changes while it is overwritten, the old bytes are gone.
    const std::string big = d / "big.bin";
    WriteText(big, std::string(100000, '\0'));
    int blocks = 0;
    bool sizeKept = true, overwritten = false;
    // The callback runs during the overwriting. It counts calls, checks that the length stays at
    // 100000 and notes once the zeros have been replaced. After the file is gone it returns at
    // once, so such calls are not counted.
    EXPECT_TRUE(SecureDeleteFile(big, 3, [&] {
        if (!fs::exists(big)) return;
        ++blocks;
        sizeKept = sizeKept && fs::file_size(big) == 100000;
        overwritten = overwritten || ReadText(big) != std::string(100000, '\0');
    }));
    EXPECT_GE(blocks, 6);  // two blocks for each of three passes, then the wait
    EXPECT_TRUE(sizeKept);
    EXPECT_TRUE(overwritten);
    EXPECT_FALSE(fs::exists(big));
    // Only the entries that were refused remain in the folder.
    EXPECT_EQ(Names(d.path.string()), (std::set<std::string>{"folder", "link.txt", "pipe", "target.txt"}));

    // Zero passes write nothing and still delete.
    WriteText(d / "zero.txt", "z");
    EXPECT_TRUE(SecureDeleteFile(d / "zero.txt", 0));
    EXPECT_FALSE(fs::exists(d / "zero.txt"));
}

TEST(FmxUtils, SecureDeleteRefusesAFileWithMoreNames) {
    TempDir d;
    WriteText(d / "a.txt", "shared contents");
    ASSERT_EQ(::link((d / "a.txt").c_str(), (d / "b.txt").c_str()), 0);
    std::string why;
    // A second name for the same file (a link count above 1) makes the call fail with a reason,
    // and both names keep the contents.
    EXPECT_FALSE(SecureDeleteFile(d / "a.txt", 3, {}, &why));
    EXPECT_NE(why.find("harte Links"), std::string::npos) << why;
    EXPECT_EQ(ReadText(d / "a.txt"), "shared contents");
    EXPECT_EQ(ReadText(d / "b.txt"), "shared contents");
}

namespace {
constexpr uid_t kNobody = 65534;
// An exit code outside 0..7, the range of the bit sets the child returns, so a failed drop cannot
// pass for a result.
constexpr int kCannotDrop = 77;

// Runs f in a child process as an unprivileged user; its result is the exit code.
int RunAsNobody(const std::function<int()>& f) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups go first and the group before the user, since after setresuid the
        // process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(kCannotDrop);
        ::_exit(f());
    }
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal gives -1, which is neither 0 nor
    // kCannotDrop.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
}  // namespace

TEST(FmxUtils, SecureDeleteChecksTheFolderBeforeWriting) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to lay out files of another user";
    TempDir d;
    ::chmod(d.path.c_str(), 0755);
    // A folder the user may not write, holding the user's own writable file.
    const std::string ro = d / "ro/own.txt";
    // own.txt belongs to nobody and is writable by it, but the folder at 0555 forbids removing it,
    // so the call must refuse before any overwrite.
    WriteText(ro, "keep me");
    ASSERT_EQ(::chown(ro.c_str(), kNobody, kNobody), 0);
    ::chmod((d / "ro").c_str(), 0555);
    // A sticky folder everybody may write: another user's file in it is writable, not removable.
    const std::string sticky = d / "sticky/";
    // other.txt belongs to root. Mode 0666 lets nobody write it, but the sticky bit of 01777 keeps
    // others from removing it.
    WriteText(sticky + "other.txt", "not yours");
    ::chmod((sticky + "other.txt").c_str(), 0666);
    WriteText(sticky + "mine.txt", "yours");
    ASSERT_EQ(::chown((sticky + "mine.txt").c_str(), kNobody, kNobody), 0);
    ::chmod(sticky.c_str(), 01777);

    // Each bit marks one broken expectation: 1 for ro, 2 for other.txt, 4 for mine.txt; 0 means
    // all three held.
    const int code = RunAsNobody([&] {
        std::string why1, why2;
        int fails = 0;
        if (SecureDeleteFile(ro, 2, {}, &why1) || why1.find("nicht gelöscht werden") == std::string::npos) fails |= 1;
        if (SecureDeleteFile(sticky + "other.txt", 2, {}, &why2) || why2.empty()) fails |= 2;
        if (!SecureDeleteFile(sticky + "mine.txt", 2)) fails |= 4;
        return fails;
    });
    if (code == kCannotDrop) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(ro), "keep me");
    EXPECT_EQ(ReadText(sticky + "other.txt"), "not yours");
    EXPECT_FALSE(fs::exists(sticky + "mine.txt"));
    ::chmod((d / "ro").c_str(), 0755);
}

TEST(FmxUtils, SecureDeleteCannotBeReentered) {
    TempDir d;
    WriteText(d / "outer.txt", std::string(1000, 'o'));
    WriteText(d / "inner.txt", "inner");
    bool innerResult = true;
    EXPECT_TRUE(SecureDeleteFile(d / "outer.txt", 1, [&] { innerResult = innerResult && SecureDeleteFile(d / "inner.txt", 1); }));
    // The inner call, made from the outer one's callback, returns false and leaves inner.txt
    // whole, while the outer call still finishes.
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(ReadText(d / "inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(d / "outer.txt"));
}

TEST(FmxUtils, CopyMoveDelete) {
    TempDir d;
    WriteText(d / "src.txt", "source");
    ::chmod((d / "src.txt").c_str(), 0640);
    // A time 48 hours back, so a copy stamped with the current time would differ.
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(d / "src.txt", old);

    // Into a folder that does not exist yet, then over an existing file.
    EXPECT_TRUE(CopyFileForce(d / "src.txt", d / "new/deep/copy.txt"));
    WriteText(d / "over.txt", "old content that is longer");
    EXPECT_TRUE(CopyFileForce(d / "src.txt", d / "over.txt"));
    for (const char* f : {"new/deep/copy.txt", "over.txt"}) {
        EXPECT_EQ(ReadText(d / f), "source") << f;
        // Both copies keep the source's time and mode 0640, and the longer old text of over.txt is
        // fully replaced.
        EXPECT_EQ(fs::last_write_time(d / f), old) << f;
        EXPECT_EQ(fs::status(d / f).permissions(), fs::perms(0640)) << f;
    }
    EXPECT_EQ(Names(d.path.string()), (std::set<std::string>{"new", "over.txt", "src.txt"}));

    WriteText(d / "blocker", "a file where a folder should be");
    // A file named blocker stands where a parent folder would have to be made.
    EXPECT_FALSE(CopyFileForce(d / "src.txt", d / "blocker/x.txt"));
    EXPECT_FALSE(CopyFileForce(d / "missing.txt", d / "y.txt"));
    EXPECT_FALSE(fs::exists(d / "y.txt"));
    EXPECT_FALSE(CopyFileForce(d / "src.txt", d / "new"));  // a folder is not replaced

    EXPECT_TRUE(MoveFileForce(d / "over.txt", d / "moved/over.txt"));
    EXPECT_FALSE(fs::exists(d / "over.txt"));
    EXPECT_EQ(ReadText(d / "moved/over.txt"), "source");
    EXPECT_FALSE(MoveFileForce(d / "missing.txt", d / "moved/m.txt"));

    EXPECT_TRUE(DeleteFileForce(d / "src.txt"));
    // The second call fails since the file is gone; a folder is not deleted either.
    EXPECT_FALSE(DeleteFileForce(d / "src.txt"));
    EXPECT_FALSE(DeleteFileForce(d / "new"));
}
