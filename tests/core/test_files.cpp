/*
 * Tests the shared file helpers: unique file names, line splitting, atomic writes through a
 * temporary file beside the target, file stamps, absolute paths, the INI reader and writer,
 * exclusive file locks, and the folder layout derived from the environment. Temporary files are
 * named .<name>.qavi-<pid>-<six characters>. A per-process journal .qavi-speichern-<pid>,
 * optionally followed by -<start>, lists them, so a later StartSaveJournal can remove those of
 * ended processes. Several tests fork children that exit, die by signal or stay as zombies. Some
 * change environment variables, the umask or the application folders, and put them back before
 * they end.
 */
#include <gtest/gtest.h>

#include <pwd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "common/FileLock.h"
#include "common/FileUtil.h"
#include "common/ProcessMark.h"
#include "common/IniFile.h"
#include "common/uCommon.h"
#include "platform/base/ScopeGuard.h"
#include "test_project_util.h"
#include "../plain_user.h"

#include <csignal>
#include <sys/wait.h>

using namespace qavi;
namespace fs = std::filesystem;

namespace {
using projtest::TempDir;
// Creates or truncates p with one byte, so the name counts as taken.
void Touch(const std::string& p) { std::ofstream(p) << "x"; }
}  // namespace

TEST(Files, UniqueFileName) {
    TempDir d;
    // The name itself is returned while it is free; once Unit.pas and Unit1.pas exist, numbering
    // goes on at 2.
    EXPECT_EQ(GetUniqueFileName(d / "Unit.pas", ""), d / "Unit.pas");
    Touch(d / "Unit.pas");
    Touch(d / "Unit1.pas");
    EXPECT_EQ(GetUniqueFileName(d / "Unit.pas", ""), d / "Unit2.pas");
    // Trailing digits of the stem are dropped and the second argument is the first number tried,
    // so Unit7.pas with 3 gives Unit3.pas, and Unit4.pas once that one exists.
    EXPECT_EQ(GetUniqueFileName(d / "Unit7.pas", "3"), d / "Unit3.pas");
    Touch(d / "Unit3.pas");
    EXPECT_EQ(GetUniqueFileName(d / "Unit7.pas", "3"), d / "Unit4.pas");
    Touch(d / "a.txt");
    EXPECT_EQ(GetUniqueFileName(d / "a.txt", "2"), d / "a2.txt");
    Touch(d / "ax.txt");
    // A start value that is not a number throws std::invalid_argument.
    EXPECT_THROW(GetUniqueFileName(d / "a.txt", "x"), std::invalid_argument);
}

TEST(Files, SplitLinesRules) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), V{});
    EXPECT_EQ(SplitLines("a"), V{"a"});
    // A final line break ends the last line without adding an empty one.
    EXPECT_EQ(SplitLines("a\n"), V{"a"});
    // LF, CR and CR LF each end a line, and CR LF counts as one break: "\r\n" gives a single empty
    // line, and "a\n\n" keeps the empty line between its breaks.
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\n"), (V{"a", ""}));
    EXPECT_EQ(SplitLines("\r\n"), V{""});
}

TEST(Files, AtomicWriteKeepsModeAndFailsCleanly) {
    TempDir d;
    std::string f = d / "x.cfg";
    WriteFileAtomic(f, "one");
    ::chmod(f.c_str(), 0600);
    // The second write replaces a file whose mode was set to 0600 and must keep that mode instead
    // of taking the mode of a new file.
    WriteFileAtomic(f, "two");
    std::string back;
    ASSERT_TRUE(ReadFileBytes(f, back));
    EXPECT_EQ(back, "two");
    struct stat st {};
    ::stat(f.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary file cannot be created in a missing folder, and this must surface as
    // FileError.
    EXPECT_THROW(WriteFileAtomic(d / "missing/dir/x", "y"), FileError);
    EXPECT_FALSE(ReadFileBytes(d.path.string(), back));  // a folder is not a file
}

TEST(Files, SpecialFilesAndLinks) {
    TempDir d;
    // A named pipe is refused at once instead of waiting for a writer.
    std::string fifo = d / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string back, why;
    EXPECT_FALSE(ReadFileBytes(fifo, back, &why));
    // The optional third argument receives the reason, here the German text for a file that is not
    // regular.
    EXPECT_EQ(why, "Keine reguläre Datei");

    // Writing through a symbolic link replaces the file it points to; the link stays.
    fs::create_directory(d / "real");
    std::string target = d / "real/unit.pas", link = d / "unit.pas";
    WriteFileAtomic(target, "old");
    ::chmod(target.c_str(), 0640);
    // The link target is relative, so it resolves against the folder holding the link, d.
    fs::create_symlink("real/unit.pas", link);
    WriteFileAtomic(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(ReadFileBytes(target, back));
    EXPECT_EQ(back, "new");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Exactly one entry in real shows that the temporary file was renamed onto the target and none
    // was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(d / "real"), fs::directory_iterator()), 1);

    // The reason in the message is German.
    try {
        WriteFileAtomic(d / "missing/x", "y");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), ("Die Datei " + (d / "missing/x") +
                                " konnte nicht geschrieben werden: Datei oder Verzeichnis nicht gefunden")
                                   .c_str());
    }
}

TEST(Files, AtomicWriteRefusesAFileTheUserMayNotWrite) {
    TempDir d;
    ::chmod(d.path.c_str(), 0777);  // the folder is writable for everyone
    const std::string f = d / "locked.pas";
    WriteFileAtomic(f, "old");
    ::chmod(f.c_str(), 0444);
    // The lambda returns an empty string when every check passes, or else a text naming the first
    // check that failed; outcome.ran is false when no unprivileged user could run it.
    auto outcome = plainuser::Run([&]() -> std::string {
        try {
            WriteFileAtomic(f, "new");
            return "a read-only file was replaced";
        } catch (const FileError& e) {
            const std::string want = "Die Datei " + f + " konnte nicht geschrieben werden: Keine Berechtigung";
            if (e.what() != want) return std::string("message: ") + e.what();
        }
        std::string back;
        // The refusal must leave the old content in place, not merely report an error.
        if (!ReadFileBytes(f, back) || back != "old") return "the old file changed";
        // A new file beside it is written.
        try {
            WriteFileAtomic(d / "other.pas", "new");
        } catch (const FileError& e) {
            return std::string("a new file failed: ") + e.what();
        }
        return "";
    });
    if (!outcome.ran) GTEST_SKIP() << "no user without root's rights can be had here";
    EXPECT_EQ(outcome.failure, "");
    // The two entries are locked.pas and other.pas; a third one would be a leftover temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 2)
        << "no temporary file left";
}

TEST(Files, AtomicWriteRemovesStaleTemporaryFilesOfTheSameFile) {
    TempDir d;
    const std::string f = d / "Unit1.pas";
    WriteFileAtomic(f, "one");
    // A process that has ended, for the name of a file it left.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string prefix = TempFilePrefix(f);
    // The prefix is the target's file name with a leading dot and .qavi- appended, in the target's
    // own folder.
    EXPECT_EQ(prefix, d / ".Unit1.pas.qavi-");
    const std::string stale1 = prefix + std::to_string(gone) + "-a1B2c3";
    // A leftover that carries this process's own id is removed too, as the checks below require.
    const std::string stale2 = prefix + std::to_string(::getpid()) + "-zzzzzz";
    const std::string live = prefix + std::to_string(::getppid()) + "-x1y2z3";  // still running
    const std::string other = d / ".Unit2.pas.qavi-" + std::to_string(gone) + "-a1B2c3";
    // An id that is not a number marks no temporary file, so this one stays.
    const std::string unlike = prefix + "abc-a1B2c3";
    for (const std::string& p : {stale1, stale2, live, other, unlike}) projtest::WriteText(p, "partial");
    fs::create_directory(prefix + std::to_string(gone) + "-folder");  // not a file: kept

    // Removed: the ended child's leftover and this process's own. Kept: the running parent's,
    // another target's, the non-numeric one and the folder.
    WriteFileAtomic(f, "two");
    EXPECT_FALSE(fs::exists(stale1));
    EXPECT_FALSE(fs::exists(stale2));
    for (const std::string& p : {live, other, unlike}) EXPECT_TRUE(fs::exists(p)) << p;
    std::string back;
    ASSERT_TRUE(ReadFileBytes(f, back));
    EXPECT_EQ(back, "two");

    // A name near the limit still gets a temporary file whose name fits.
    const std::string longName = d / (std::string(250, 'n') + ".pas");
    WriteFileAtomic(longName, "x");
    EXPECT_LE(fs::path(TempFilePrefix(longName)).filename().string().size() + 17, 255u);
    EXPECT_TRUE(fs::exists(longName));
}

TEST(Files, StampSeesAnotherProgramsChange) {
    TempDir d;
    const std::string f = d / "a.txt";
    // A missing file gives a stamp with exists false instead of an error.
    EXPECT_FALSE(StampOf(f).exists);
    WriteFileAtomic(f, "one");
    const FileStamp seen = StampOf(f);
    EXPECT_TRUE(seen.exists);
    EXPECT_EQ(StampOf(f), seen);
    // Same size, other time.
    std::ofstream(f, std::ios::binary) << "two";
    // The size stays 3 bytes, so only the modification time can tell the stamps apart; it is moved
    // 5 seconds past the first stamp, and UTIME_OMIT leaves the access time alone.
    struct timespec t[2] = {{0, UTIME_OMIT}, {seen.mtimeNs / 1000000000 + 5, 0}};
    ::utimensat(AT_FDCWD, f.c_str(), t, 0);
    EXPECT_NE(StampOf(f), seen);
}

TEST(Files, AbsolutePath) {
    const std::string cwd = fs::current_path().string();
    // An absolute path is returned as given, .. included. Relative ones are joined to the working
    // directory and cleaned, keeping a trailing slash, and a name starting with -- becomes
    // absolute like any other.
    EXPECT_EQ(AbsolutePath("/a/b/../c.pas"), "/a/b/../c.pas");
    EXPECT_EQ(AbsolutePath("x.pas"), cwd + "/x.pas");
    EXPECT_EQ(AbsolutePath("sub/../y/"), cwd + "/y/");
    EXPECT_EQ(AbsolutePath("./--gtk-module=x.pas"), cwd + "/--gtk-module=x.pas");
    // An empty path stays empty instead of becoming the working directory.
    EXPECT_EQ(AbsolutePath(""), "");
}

TEST(Ini, AFileThatCannotBeReadIsNotOverwritten) {
    TempDir d;
    std::string f = d / "q.cfg";
    ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);  // exists, but reads as nothing
    IniFile ini(f);
    EXPECT_EQ(ini.ReadString("Optionen", "x", "def"), "def");
    // The write only changes memory; the refusal comes at UpdateFile.
    ini.WriteString("Optionen", "x", "1");
    EXPECT_THROW(ini.UpdateFile(), FileError);
    struct stat st {};
    ASSERT_EQ(::lstat(f.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the file was replaced";

    // A missing file is created, and no FileError is thrown.
    IniFile fresh(d / "new.cfg");  // a missing file is simply created
    fresh.WriteString("A", "k", "v");
    EXPECT_NO_THROW(fresh.UpdateFile());
}

TEST(Ini, RawValuesCaseAndOrder) {
    // The path is never read, because Parse supplies the text directly.
    IniFile ini("/nonexistent/never-written.cfg");
    ini.Parse("[Optionen]\nShowToolbar=0\nPath=/a;b#c \n\n[view]\nLast=Ohne\n");
    // Section and key lookups ignore case, and values are kept raw: ; and # start no comment
    // there, and the trailing blank stays.
    EXPECT_EQ(ini.ReadString("OPTIONEN", "path", ""), "/a;b#c ");
    EXPECT_FALSE(ini.ReadBool("Optionen", "ShowToolbar", true));
    EXPECT_TRUE(ini.ReadBool("Optionen", "Missing", true));
    EXPECT_EQ(ini.ReadString("View", "Last", "x"), "Ohne");
    ini.WriteBool("View", "Flag", true);
    // Width is added at the end of the existing [Optionen], which keeps its own spelling, and Flag
    // goes at the end of [view]; Format keeps the blank line between sections.
    ini.WriteInteger("optionen", "Width", 249);
    EXPECT_EQ(ini.Format(),
              "[Optionen]\nShowToolbar=0\nPath=/a;b#c \nWidth=249\n\n[view]\nLast=Ohne\nFlag=1\n");
    // IniSectionCount counts a section's keys: ShowToolbar, Path and Width give 3.
    EXPECT_EQ(IniSectionCount(ini, "Optionen"), 3);
    EXPECT_EQ(IniSectionCount(ini, "Nope"), 0);
    ini.WriteString("Optionen", "Bad", "12x");
    EXPECT_EQ(ini.ReadInteger("Optionen", "Bad", 7), 7);  // malformed counts as not stored
    EXPECT_EQ(ini.ReadInteger("Optionen", "Width", 7), 249);
}

TEST(Ini, FileRoundTrip) {
    TempDir d;
    {
        IniFile ini(d / "q.cfg");
        // The value contains =, so reading must split a line only at its first =.
        ini.WriteString("A", "k", "v=w");
        ini.UpdateFile();
    }
    IniFile again(d / "q.cfg");
    EXPECT_EQ(again.ReadString("a", "K", ""), "v=w");
}

TEST(Ini, LineBreaksAndKeysThatCannotReadBackAreRefused) {
    TempDir d;
    const std::string f = d / "q.cfg";
    IniFile ini(f);
    ini.WriteString("Optionen", "Datapath", "/home/a");
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    const Case cases[] = {
        {"forged key in a value", "Optionen", "LastSaveDir", "x\n[Optionen]\nDatapath=/evil"},
        {"carriage return", "Optionen", "LastSaveDir", "x\rDatapath=/evil"},
        {"CR LF", "Optionen", "LastSaveDir", "x\r\nDatapath=/evil"},
        {"line break in a key", "Optionen", "a\nDatapath", "/evil"},
        {"line break in a section", "View]\n[Optionen", "Datapath", "/evil"},
        {"key with =", "Optionen", "Datapath=/evil", "x"},
        {"key read as a section", "View", "[Optionen", "]"},
        {"key read as a comment", "Optionen", ";Datapath", "x"},
        {"empty key", "Optionen", "", "x"},
        {"blank around a key", "Optionen", " Datapath", "/evil"},
    };
    // Each refused write returns false and leaves nothing in memory for UpdateFile to write.
    for (const Case& c : cases) EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.name;
    EXPECT_TRUE(ini.WriteString("Optionen", "Width", "249"));
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "the refused writes were not reported";
    } catch (const FileError& e) {
        // The message starts with the file name and then lists each refused write by section and
        // key.
        EXPECT_EQ(std::string(e.what()).rfind("Nicht alle Einstellungen wurden nach " + f + " geschrieben:", 0), 0u);
        EXPECT_NE(std::string(e.what()).find("[Optionen] LastSaveDir: Ein Name oder Wert mit Zeilenumbruch"),
                  std::string::npos);
    }
    // The sound values were written; nothing forged reads back.
    EXPECT_EQ(projtest::ReadText(f), "[Optionen]\nDatapath=/home/a\nWidth=249\n");
    IniFile back(f);
    EXPECT_EQ(back.ReadString("Optionen", "Datapath", ""), "/home/a");
    EXPECT_FALSE(back.ValueExists("Optionen", "LastSaveDir"));
    EXPECT_NO_THROW(ini.UpdateFile());  // reported once
}

TEST(Ini, RewriteKeepsCommentsPreambleAndUnreadableLinesByteForByte) {
    TempDir d;
    const std::string f = d / "q.cfg";
    struct Case {
        const char* name;
        std::string before, after;
    };
    const Case cases[] = {
        {"comments, preamble, odd lines",
         "; made by hand\nloose=1\n\n[Optionen]\n# the folder\n  Datapath = /a \nno equals sign here\n"
         "=no key\n\n; about View\n[View]\nLast=Ohne\n",
         "; made by hand\nloose=1\n\n[Optionen]\n# the folder\n  Datapath = /a \nWidth=249\nno equals sign here\n"
         "=no key\n\n; about View\n[View]\nLast=Ansicht2\n"},
        {"CR LF and a mark",
         "\xEF\xBB\xBF;x\r\n[Optionen]\r\nDatapath=/a\r\n",
         "\xEF\xBB\xBF;x\r\n[Optionen]\r\nDatapath=/a\r\nWidth=249\r\n\r\n[View]\r\nLast=Ansicht2\r\n"},
        {"section with only a comment", "[Optionen]\n;leer\n\n",
         "[Optionen]\n;leer\nWidth=249\n\n[View]\nLast=Ansicht2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projtest::WriteText(f, c.before);
        {
            IniFile ini(f);
            ini.WriteInteger("Optionen", "Width", 249);
            ini.WriteString("View", "Last", "Ansicht2");
            ini.UpdateFile();
        }
        EXPECT_EQ(projtest::ReadText(f), c.after);
        IniFile again(f);
        // Writing the value already stored, with key and section in other case, leaves the file
        // unchanged byte for byte.
        again.WriteInteger("optionen", "WIDTH", 249);  // same value: same bytes
        again.UpdateFile();
        EXPECT_EQ(projtest::ReadText(f), c.after);
    }
    // Deleting keeps the rest.
    projtest::WriteText(f, "[A]\n;c\nk=1\nj=2\n");
    IniFile ini(f);
    // The delete ignores case and removes only the k line; the comment and j stay.
    ini.DeleteKey("a", "K");
    ini.UpdateFile();
    EXPECT_EQ(projtest::ReadText(f), "[A]\n;c\nj=2\n");
}

TEST(FileLock, OneHolderAtATimeAndFreedWhenTheHolderDies) {
    TempDir d;
    const std::string f = d / "Listen.lock";
    {
        FileLock first, second;
        EXPECT_EQ(first.Acquire(f), FileLock::State::Held);
        EXPECT_EQ(second.Acquire(f), FileLock::State::Busy);  // also within one process
        EXPECT_FALSE(second.Held());
        // After Release, another holder can take the same path at once.
        first.Release();
        EXPECT_EQ(second.Acquire(f), FileLock::State::Held);
    }
    FileLock none;
    // A lock file that cannot be created gives Unavailable, which is distinct from Busy.
    EXPECT_EQ(none.Acquire(d / "no/such/folder/x.lock"), FileLock::State::Unavailable);

    // Another process holds it until it dies, without releasing it itself.
    int ready[2];
    // The pipe tells the parent when the child holds the lock, so the Busy check below cannot run
    // before the child's Acquire.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FileLock held;
        char ok = held.Acquire(f) == FileLock::State::Held ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    FileLock mine;
    EXPECT_EQ(mine.Acquire(f), FileLock::State::Busy);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // SIGKILL leaves the child no chance to release, so the lock is freed only because its holder
    // died; waitpid makes sure that happened before the retry.
    EXPECT_EQ(mine.Acquire(f), FileLock::State::Held);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(Folders, FromEnvironment) {
    Environment env;
    env.XDG_CONFIG_HOME = "/cfg";
    env.HOME = "/home/ann";
    env.USER = "ann";
    // ConfigDir is XDG_CONFIG_HOME plus the program's base name, the ini file sits beside that
    // folder, and the data folders equal ConfigDir; HomeDir gets a trailing slash.
    Folders f = ResolveFolders(env, "/usr/bin/qx");
    EXPECT_EQ(f.ConfigDir, "/cfg/qx/");
    EXPECT_EQ(f.IniFileName, "/cfg/qx.cfg");
    EXPECT_EQ(f.DataDir, f.ConfigDir);
    EXPECT_EQ(f.AppDataDir, f.ConfigDir);
    EXPECT_EQ(f.HomeDir, "/home/ann/");
    EXPECT_EQ(f.DocumentsDir, "/home/ann/Dokumente/QAVI");
    EXPECT_EQ(f.ProgramDir, "/home/ann/Zendrova/QAVI/App");
    EXPECT_EQ(f.ResourcesDir, "/home/ann/Zendrova/QAVI/Resources");

    env.XDG_CONFIG_HOME.clear();
    f = ResolveFolders(env, "qx");
    // Without XDG_CONFIG_HOME, the configuration goes under HOME/.config.
    EXPECT_EQ(f.ConfigDir, "/home/ann/.config/qx/");
    EXPECT_EQ(f.IniFileName, "/home/ann/.config/qx.cfg");

    env.HOME.clear();
    env.TMP = "/var/tmp";
    env.USER.clear();
    f = ResolveFolders(env, "qx.bin");
    // Without HOME, TMP takes its place, and qx.bin gives the name qx; ProgramDir is built from
    // the user name, not from HOME, so an empty user leaves a double slash.
    EXPECT_EQ(f.HomeDir, "/var/tmp/");
    EXPECT_EQ(f.ConfigDir, "/var/tmp/.config/qx/");
    EXPECT_EQ(f.ProgramDir, "/home//Zendrova/QAVI/App");

    env.TMP.clear();
    // With TMP empty too, /tmp is the last fallback.
    EXPECT_EQ(ResolveFolders(env, "qx").HomeDir, "/tmp/");
}

// The program folder's user: USERNAME, else USER, else the login name of the password database.
TEST(Folders, UserNameFallsBackToThePasswordDatabase) {
    struct Case {
        const char *username, *user, *passwd, *programDir;
    };
    const Case cases[] = {
        {"bo", "ann", "cy", "/home/bo/Zendrova/QAVI/App"},
        {"", "ann", "cy", "/home/ann/Zendrova/QAVI/App"},
        {"", "", "cy", "/home/cy/Zendrova/QAVI/App"},
        {"", "", "", "/home//Zendrova/QAVI/App"},  // no entry at all
    };
    for (const Case& c : cases) {
        Environment env;
        env.HOME = "/home/x";
        env.USERNAME = c.username;
        env.USER = c.user;
        env.PasswdUser = c.passwd;
        SCOPED_TRACE(c.programDir);
        const Folders f = ResolveFolders(env, "qx");
        EXPECT_EQ(f.ProgramDir, c.programDir);
        // ResourcesDir replaces the trailing App of ProgramDir with Resources.
        EXPECT_EQ(f.ResourcesDir, std::string(c.programDir).substr(0, std::string(c.programDir).size() - 3) + "Resources");
    }
    // The process itself, with USER missing and then empty.
    const char* names[] = {"USERNAME", "USER"};
    std::string old[2];
    bool had[2];
    // Both variables are saved and unset, so the process-level calls must fall back to the
    // password database; they are restored at the end.
    for (int i = 0; i < 2; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) old[i] = v;
        ::unsetenv(names[i]);
    }
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string login = pw->pw_name;
    ASSERT_FALSE(login.empty());
    EXPECT_EQ(GetUserName(), login);
    EXPECT_EQ(Environment::FromProcess().PasswdUser, login);
    EXPECT_EQ(ResolveFolders(Environment::FromProcess(), "qx").ProgramDir, "/home/" + login + "/Zendrova/QAVI/App");
    ::setenv("USER", "", 1);
    // An empty USER is treated like a missing one.
    EXPECT_EQ(GetUserName(), login);
    ::setenv("USER", "someone", 1);
    EXPECT_EQ(GetUserName(), "someone");
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            ::setenv(names[i], old[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

// Start-up creates the configuration folder and both documents folders; an empty Datapath
// keeps the default.
TEST(Folders, StartUpCreatesTheFoldersAndReadsDatapath) {
    TempDir d;
    // InitFolders replaces the global folders, so they are saved here and put back by
    // SetAppFolders at the end.
    const Folders saved = AppFolders();
    const char* names[] = {"XDG_CONFIG_HOME", "HOME"};
    std::string old[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        old[i] = v ? v : "";
    }
    ::setenv("XDG_CONFIG_HOME", (d / "cfg").c_str(), 1);
    ::setenv("HOME", (d / "home").c_str(), 1);
    fs::create_directories(d / "cfg");
    const std::string ini = d / "cfg/qx.cfg";
    struct Case {
        std::string datapath;  // "" = no key
        std::string documents;
    } cases[] = {
        {"", d / "home/Dokumente/QAVI"},
        {"Datapath=" + (d / "data/docs"), d / "data/docs"},
        {"Datapath=", d / "home/Dokumente/QAVI"},
    };
    for (const auto& c : cases) {
        // Each case writes the configuration file afresh and runs start-up again, so Datapath is
        // read anew each time.
        std::ofstream(ini) << "[Optionen]\n" << c.datapath << "\n";
        InitFolders("/usr/bin/qx");
        EXPECT_EQ(AppFolders().ConfigDir, d / "cfg/qx/");
        EXPECT_EQ(AppFolders().DocumentsDir, c.documents) << c.datapath;
        EXPECT_TRUE(DirectoryExists(AppFolders().ConfigDir));
        EXPECT_TRUE(DirectoryExists(c.documents));
        EXPECT_TRUE(DirectoryExists(d / "home/Dokumente/QAVI")) << "the default is made all the same";
    }
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            ::setenv(names[i], old[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
    SetAppFolders(saved);
}

namespace {
bool HasTempFileOf(const std::string& dir, pid_t pid) {
    // Temporary files carry .qavi-<pid>- in their names; journal names have speichern before the
    // id, so they do not match.
    const std::string mark = ".qavi-" + std::to_string(pid) + "-";
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(mark) != std::string::npos) return true;
    return false;
}
}  // namespace

// A save killed half-way leaves its temporary file; the next start removes it, and only the
// temporary files of processes that no longer run.
TEST(Files, NextStartRemovesTheTemporaryFileOfAKilledSave) {
    TempDir d;
    const std::string f = d / "w.pas";
    WriteFileAtomic(f, "one");
    pid_t killed = ::fork();
    if (killed == 0) {
        // The child starts its own journal in d, so its save is listed there before it dies.
        StartSaveJournal(d.path.string());
        // Killed in the middle of writing, as kill -9 would: the file size limit's signal.
        ::signal(SIGXFSZ, SIG_DFL);
        // With a 4096-byte file size limit, the 1 MiB write stops partway and the child never
        // reaches _exit.
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        WriteFileAtomic(f, std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(killed, &status, 0);
    // WIFSIGNALED confirms the child died by signal and never finished the write.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(HasTempFileOf(d.path.string(), killed));
    // A forged line naming the file itself is no temporary file of that process: kept.
    {
        std::ofstream j(d / (".qavi-speichern-" + std::to_string(killed)), std::ios::app);
        // The second forged line names id 1, not the killed id, so it is no temporary file of that
        // process either.
        j << f << "\n" << d / ".w.pas.qavi-1-abcdef" << "\n";
    }
    projtest::WriteText(d / ".w.pas.qavi-1-abcdef", "pid 1 runs");
    // Another instance that still runs (the parent of this test) with a save under way.
    const std::string liveTemp = d / (".w.pas.qavi-" + std::to_string(::getppid()) + "-q1w2e3");
    const std::string liveJournal = d / (".qavi-speichern-" + std::to_string(::getppid()));
    projtest::WriteText(liveTemp, "partial");
    projtest::WriteText(liveJournal, liveTemp + "\n");

    StartSaveJournal(d.path.string());  // the next start
    EXPECT_FALSE(HasTempFileOf(d.path.string(), killed));
    EXPECT_FALSE(fs::exists(d / (".qavi-speichern-" + std::to_string(killed))));
    for (const std::string& kept : {f, liveTemp, liveJournal, d / ".w.pas.qavi-1-abcdef"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    std::string back;
    ASSERT_TRUE(ReadFileBytes(f, back));
    // The killed write never reached the rename, so the target keeps its old content.
    EXPECT_EQ(back, "one");

    // This process's journal names its saves while it runs and goes when it ends.
    WriteFileAtomic(f, "two");
    // This process's own journal name adds its start time after its id.
    const std::string own =
        d / (".qavi-speichern-" + std::to_string(::getpid()) + "-" + std::to_string(ThisProcess().Start));
    EXPECT_TRUE(fs::exists(own));
    // An empty folder ends this process's journal and removes its file.
    StartSaveJournal("");
    EXPECT_FALSE(fs::exists(own));
}

// The journal of a program that has ended but is not yet reaped (a zombie still answers kill 0),
// and one of another process of an id now used again, are an ended program's: their temporary
// files go. The journal, and the folder holding it, are private whatever the umask.
TEST(Files, AJournalOfAnEndedProgramGoesAlsoWhenItsIdStillAnswers) {
    // With umask 0 and a 0755 folder, the private modes checked at the end can only come from the
    // code setting them itself; the mask is restored when the test ends.
    const mode_t mask = ::umask(0);
    ScopeExit restore([mask] { ::umask(mask); });
    TempDir d;
    ::chmod(d.path.c_str(), 0755);
    const std::string f = d / "w.pas";
    pid_t zombie = ::fork();
    if (zombie == 0) {
        StartSaveJournal(d.path.string());
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ::signal(SIGXFSZ, +[](int) { ::_exit(0); });  // ends in the middle of the write
        WriteFileAtomic(f, std::string(1 << 20, 'x'));
        ::_exit(1);
    }
    ASSERT_GT(zombie, 0);
    // Until it has ended, not reaped.
    auto state = [](pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        const size_t close = s.rfind(')');
        // The state letter follows the closing parenthesis of the command name and a blank. rfind
        // is used because the name itself may contain a parenthesis, and a short or missing file
        // gives ?.
        return close == std::string::npos || close + 2 >= s.size() ? '?' : s[close + 2];
    };
    // Polls up to 5000 times at 2 ms intervals, about 10 seconds in all, for the zombie state.
    for (int i = 0; i < 5000 && state(zombie) != 'Z'; ++i) ::usleep(2000);
    ASSERT_EQ(state(zombie), 'Z');
    ASSERT_TRUE(HasTempFileOf(d.path.string(), zombie));
    // The parent of this test runs, but started at another time than the journal says.
    const pid_t parent = ::getppid();
    const std::string reusedTemp = d / (".w.pas.qavi-" + std::to_string(parent) + "-r1u2s3");
    // The journal gives start time 1 for the parent's id, which does not match the parent's real
    // start, so its files count as an ended program's.
    const std::string reusedJournal = d / (".qavi-speichern-" + std::to_string(parent) + "-1");
    projtest::WriteText(reusedTemp, "partial");
    projtest::WriteText(reusedJournal, reusedTemp + "\n");

    StartSaveJournal(d.path.string());
    EXPECT_FALSE(HasTempFileOf(d.path.string(), zombie));
    EXPECT_FALSE(fs::exists(reusedTemp));
    EXPECT_FALSE(fs::exists(reusedJournal));
    int status = 0;
    ::waitpid(zombie, &status, 0);
    // The child is reaped only now, so StartSaveJournal ran while its id still answered.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    WriteFileAtomic(f, "two");
    bool journal = false;
    for (const auto& e : fs::directory_iterator(d.path)) {
        if (e.path().filename().string().rfind(".qavi-speichern-", 0) != 0) continue;
        journal = true;
        // Each journal file must be 0600 even though the umask is 0.
        EXPECT_EQ(static_cast<unsigned>(fs::status(e.path()).permissions()), 0600u);
    }
    EXPECT_TRUE(journal);
    // The folder must be 0700 after the journal work, although it was set to 0755 above.
    EXPECT_EQ(static_cast<unsigned>(fs::status(d.path).permissions()), 0700u);
    StartSaveJournal("");
}
