// Ending the program: SIGTERM with a dialog open, and two instances on one data folder.
#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <gtkmm/stock.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProgram.h"
#include "GuiTestUtil.h"
#include "XWindows.h"
#include "common/FileLock.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "editor/childSource.h"
#include "platform/widgets/ModalLoop.h"
#include "projects/TreeListFile.h"
#include "shell/Application.h"
#include "shell/Main.h"
#include "../core/test_project_util.h"

using namespace qavi;
using namespace qavi::test;

namespace {

const char* const kMainTitle = "Qavi & Editor 2.02";

using child::StartQavi;
using child::WaitExit;
using child::WaitFor;

}  // namespace

TEST(Shutdown, SigtermWhileTheStartUpBoxIsOpenEndsItAndClosesOnce) {
    ScopedConfig cfg;
    const std::string home = cfg.File("child"), data = home + "/qavi/";
    // A damaged project list: the program starts with an error box.
    const std::string damaged = projtest::I32(-1) + std::string(20, '\0');
    ForceDirectories(data);
    WriteText(data + "Projekte.dat", damaged);
    pid_t pid = StartQavi(home);
    ASSERT_GT(pid, 0);
    const bool boxShown = WaitFor([] { return ShownWindows("Qavi") == 1; }, 20000);
    EXPECT_TRUE(boxShown) << "no box came up";
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 20000), 0) << "the program did not end on SIGTERM";
    // The damaged file stays; the other lists and the settings were written by the close.
    EXPECT_EQ(ReadText(data + "Projekte.dat"), damaged);
    EXPECT_TRUE(FileExists(data + "Dokumente.dat"));
    EXPECT_TRUE(FileExists(data + "Internet.dat"));
    EXPECT_EQ(IniFile(home + "/qavi.cfg").ReadString("View", "Last", ""), "Ohne");
}

TEST(Shutdown, SigtermCancelsTheOpenDialogAndClosesWithoutAQuestionKeepingARecoveryCopy) {
    ScopedConfig cfg;
    const std::string unit = cfg.File("Ansi.pas");
    const std::string original = "unit Ansi;\r\n// Gr\xF6\xDF" "e\r\nend.\r\n";  // code page 1252, CR LF
    WriteText(unit, original);
    std::string copy;
    {
        MessageRecorder boxes;
        InstallTerminationHandler();
        TMainForm form;
        form.show();
        Settle();
        form.OpenThisFileType(unit, true, "");
        Tchild_Source* page = form.FCurrentChild;
        ASSERT_NE(page, nullptr);
        page->AdvMemo1.SetCaret(2, 1);
        page->AdvMemo1.InsertText("\xC3\xA4 ");
        Tchild_Source* fresh = form.NewSourcePage(true);
        ASSERT_NE(fresh, nullptr);
        fresh->AdvMemo1.InsertText("neu");

        Gtk::Dialog dlg("Offen", form, true);
        dlg.add_button(Gtk::Stock::OK, Gtk::RESPONSE_OK);
        Glib::signal_timeout().connect_once([] { kill(getpid(), SIGTERM); }, 100);
        // Should the signal not end it, the dialog ends itself and the test fails instead of hanging.
        sigc::connection fallback = Glib::signal_timeout().connect(
            [&] {
                dlg.response(Gtk::RESPONSE_OK);
                return false;
            },
            10000);
        const int answer = RunModal(dlg);
        fallback.disconnect();
        EXPECT_EQ(answer, Gtk::RESPONSE_CANCEL);
        EXPECT_EQ(DialogLoopDepth(), 0);
        // Back in the event loop the close runs: no question, no box.
        sigc::connection stop = Glib::signal_timeout().connect(
            [] {
                Gtk::Main::quit();
                return false;
            },
            10000);
        Gtk::Main::run();
        stop.disconnect();
        EXPECT_TRUE(form.Closed());
        EXPECT_TRUE(boxes.shown.empty());
        for (const char* f : {"Projekte.dat", "Dokumente.dat", "Internet.dat", "Lastfiles.dat"})
            EXPECT_TRUE(FileExists(cfg.DataFile(f))) << f;
        EXPECT_EQ(IniFile(AppFolders().IniFileName).ReadString("View", "Last", ""), "Ohne");
        EXPECT_EQ(ReadText(unit), original);  // the file itself is untouched

        // The copy holds what a save writes: 1252, CR LF, the edit.
        const std::string folder = AppFolders().DataDir + "Wiederherstellung/";
        std::vector<std::string> copies;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename() != "Wiederherstellung.dat") copies.push_back(e.path().string());
        std::sort(copies.begin(), copies.end());
        ASSERT_EQ(copies.size(), 2u);
        copy = EndsWith(copies[0], "-Ansi.pas") ? copies[0] : copies[1];
        EXPECT_TRUE(EndsWith(copies[0], "-Ansi.pas") || EndsWith(copies[1], "-Ansi.pas"));
        EXPECT_EQ(ExtractFileName(copy).size(), std::string("yyyymmdd-hhmmss-Ansi.pas").size());
        ASSERT_TRUE(page->Save1Click());
        EXPECT_EQ(ReadText(copy), ReadText(unit));
        EXPECT_EQ(ReadText(copy), "unit Ansi;\r\n\xE4 // Gr\xF6\xDF" "e\r\nend.\r\n");
        StopCancellingDialogs();
    }
    // The next start names each copy once and leaves it; the one after says nothing.
    for (int start = 0; start < 2; ++start) {
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        if (start == 0) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].first, MsgKind::Info);
            EXPECT_NE(boxes.shown[0].second.find(copy), std::string::npos);
            EXPECT_NE(boxes.shown[0].second.find("(zu " + unit + ")"), std::string::npos);
            EXPECT_NE(boxes.shown[0].second.find("(zu " + AppFolders().DataDir), std::string::npos);  // the new page
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        EXPECT_TRUE(FileExists(copy));
        form.FileExit();
    }
    // Later dialogs are shown again.
    Gtk::Dialog next("Neu", true);
    Glib::signal_timeout().connect_once([&] { next.response(Gtk::RESPONSE_OK); }, 50);
    EXPECT_EQ(RunModal(next), Gtk::RESPONSE_OK);
}

TEST(Shutdown, ASecondInstanceNeverWritesTheLists) {
    ScopedConfig cfg;
    const std::string home = cfg.File("child"), data = home + "/qavi/";
    pid_t first = StartQavi(home);
    ASSERT_GT(first, 0);
    if (!WaitFor([] { return ShownWindows(kMainTitle) == 1; }, 20000)) {
        WaitExit(first, 0);
        FAIL() << "the first instance did not come up";
    }
    FileLock probe;
    EXPECT_EQ(probe.Acquire(data + "Listen.lock"), FileLock::State::Busy);
    pid_t second = StartQavi(home);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(WaitFor([] { return ShownWindows(kMainTitle) == 2; }, 20000));
    kill(second, SIGTERM);
    EXPECT_EQ(WaitExit(second, 20000), 0);
    for (const char* f : {"Projekte.dat", "Dokumente.dat", "Internet.dat"})
        EXPECT_FALSE(FileExists(data + f)) << f << " written by the second instance";
    EXPECT_TRUE(FileExists(data + "Lastfiles.dat"));  // its own close did run
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 20000), 0);
    for (const char* f : {"Projekte.dat", "Dokumente.dat", "Internet.dat"}) EXPECT_TRUE(FileExists(data + f)) << f;
}

namespace {

// The program with a file to open, on a given configuration home.
pid_t StartQaviWith(const std::string& home, const std::string& file,
                    const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return child::StartQavi(home, {file}, env);
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    LoadStringList(path, out);
    return out;
}

}  // namespace

// Three instances on one data folder (two programs and this process's window), ending in
// turn: every recent file and bookmark any of them added is kept.
TEST(Shutdown, ThreeInstancesWithInterleavedExitsKeepEveryRecentFileAndBookmark) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string home = cfg.Dir();
    WriteText(AppFolders().IniFileName, "[Optionen]\nMultistart=1\n");
    const std::string a = cfg.File("a.pas"), b = cfg.File("b.pas"), c = cfg.File("c.pas"), old = cfg.File("old.pas");
    for (const std::string& f : {a, b, c, old}) WriteText(f, "unit x;\ninterface\nimplementation\nend.\n");
    // Known to every instance from the start: a bookmark of old.pas and a recent entry.
    const std::string oldMark = old + "\x01pos2\x02" "1\x02interface\x03";
    WriteText(cfg.DataFile("Lastfiles.dat"), old + "\n");
    WriteText(cfg.DataFile("PositionInfo.dat"), oldMark + "\n");

    pid_t first = StartQaviWith(home, b);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([] { return ShownWindows(kMainTitle) == 1; }, 20000)) << "the first program did not come up";
    {
        TMainForm form;
        form.show();
        Settle();
        form.OpenThisFileType(a, true, "");
        Tchild_Source* page = form.FCurrentChild;
        ASSERT_NE(page, nullptr);
        page->AdvMemo1.SetCaret(3, 1);
        page->bnPos2MouseDown(1, 1);  // bookmark 1 on "implementation"
        pid_t third = StartQaviWith(home, c);
        ASSERT_GT(third, 0);
        EXPECT_TRUE(WaitFor([] {
            Settle();
            return ShownWindows(kMainTitle) == 3;
        }, 20000));
        // The first program ends, then this window, then the third program, which loaded the
        // lists before either of the others wrote them.
        kill(first, SIGTERM);
        EXPECT_EQ(WaitExit(first, 20000), 0);
        form.FileExit();
        EXPECT_TRUE(boxes.shown.empty());
        kill(third, SIGTERM);
        EXPECT_EQ(WaitExit(third, 20000), 0);
    }
    const std::vector<std::string> recent = Lines(cfg.DataFile("Lastfiles.dat"));
    for (const std::string& f : {a, b, c, old})
        EXPECT_NE(std::find(recent.begin(), recent.end(), f), recent.end()) << f;
    EXPECT_EQ(recent.size(), 4u);
    const std::vector<std::string> marks = Lines(cfg.DataFile("PositionInfo.dat"));
    EXPECT_NE(std::find(marks.begin(), marks.end(), oldMark), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), a + "\x01pos1\x02" "2\x02implementation\x03"), marks.end());
    EXPECT_EQ(marks.size(), 2u);
}

namespace {

// A tmpfs of its own that is full; unmounted when the object goes. Only where this process
// may mount (root): Ok() false otherwise.
class FullFolder {
public:
    explicit FullFolder(const std::string& dir) : dir_(dir) {
        ForceDirectories(dir);
        if (geteuid() != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            execlp("mount", "mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", dir.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        mounted_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~FullFolder() {
        if (!mounted_) return;
        pid_t pid = fork();
        if (pid == 0) {
            execlp("umount", "umount", "-l", dir_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    bool Ok() const { return mounted_; }
    // Fills what is left, so that every further write fails with ENOSPC.
    void Fill() {
        FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
        if (!f) return;
        std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
        // The last bytes of a page.
        f = std::fopen((dir_ + "/filler2").c_str(), "wb");
        if (f) {
            while (std::fputc('f', f) != EOF && std::fflush(f) == 0) {
            }
            std::fclose(f);
        }
    }

private:
    std::string dir_;
    bool mounted_ = false;
};

// Starts the program with one file, types "x" below its text and sends SIGTERM. The exit code
// (0 only when the close itself ended the program, the watchdog ends it with 1) is returned.
int TypeAndTerminate(const std::string& home, const std::string& file,
                     const std::vector<std::pair<std::string, std::string>>& env, long& elapsedMs) {
    pid_t pid = StartQaviWith(home, file, env);
    if (pid <= 0) return -2;
    if (!WaitFor([] { return ShownWindows(kMainTitle) == 1; }, 20000)) {
        WaitExit(pid, 0);
        return -3;
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (!WindowRect(kMainTitle, x, y, w, h)) return -4;
    usleep(300000);  // the window's first drawing; the click waits for nothing else
    XdoClick(x + w * 2 / 3, y + h / 2, 1);
    XdoKey("x");
    usleep(300000);
    timespec t0 {}, t1 {};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    kill(pid, SIGTERM);
    const int rc = WaitExit(pid, 20000);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    elapsedMs = (t1.tv_sec - t0.tv_sec) * 1000 + (t1.tv_nsec - t0.tv_nsec) / 1000000;
    return rc;
}

std::vector<std::string> CopiesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename() != "Wiederherstellung.dat") out.push_back(e.path().string());
    return out;
}

}  // namespace

TEST(Shutdown, SigtermWithAnUnsavedPageEndsTheProgramWithARecoveryCopyAlsoWhenTheDataFolderIsFull) {
    ScopedConfig cfg;
    const std::string text = "unit U;\r\nGr\xF6\xDF" "e\r\n";
    // Typed at the end of the last line; as a save writes it: 1252, CR LF.
    const std::string expected = "unit U;\r\nGr\xF6\xDF" "ex\r\n";
    {
        const std::string home = cfg.File("normal");
        const std::string unit = cfg.File("U.pas");
        WriteText(unit, text);
        long ms = 0;
        EXPECT_EQ(TypeAndTerminate(home, unit, {}, ms), 0);
        std::printf("ended %ld ms after SIGTERM\n", ms);
        const std::vector<std::string> copies = CopiesIn(home + "/qavi/Wiederherstellung");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(EndsWith(copies[0], "-U.pas"));
        EXPECT_EQ(ReadText(copies[0]), expected);
        EXPECT_EQ(ReadText(unit), text);
    }
    {
        const std::string home = cfg.File("full");
        FullFolder full(home);
        if (!full.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
        ForceDirectories(home + "/qavi");
        ForceDirectories(home + "/Dokumente/QAVI");
        WriteText(home + "/qavi.cfg", "[Optionen]\nMultistart=0\n");
        const std::string tmp = cfg.File("tmp"), unit = cfg.File("V.pas");
        ForceDirectories(tmp);
        WriteText(unit, text);
        full.Fill();
        long ms = 0;
        EXPECT_EQ(TypeAndTerminate(home, unit, {{"TMPDIR", tmp}, {"TEMP", tmp}, {"TMP", tmp}}, ms), 0);
        std::printf("ended %ld ms after SIGTERM with the data folder full\n", ms);
        EXPECT_TRUE(CopiesIn(home + "/qavi/Wiederherstellung").empty());
        const std::vector<std::string> copies = CopiesIn(tmp + "/qavi-" + std::to_string(geteuid()) + "-Wiederherstellung");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadText(copies[0]), expected);
    }
}

// Damaged list and settings files: read in one pass, moved aside or left alone, told in one
// box at the start, nothing damaged written over at exit; 1252 histories keep their umlauts.
TEST(Shutdown, DamagedListsAreToldOnceAndNeverWrittenOver) {
    ScopedConfig cfg;
    const std::string hugeLine = "/" + std::string(50 * 1024 * 1024, 'a') + "\n";
    std::string random(200000, '\0');
    uint32_t seed = 12345;
    for (char& ch : random) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string unit = cfg.File("u.pas");
    WriteText(unit, "unit u;\nend.\n");
    struct File {
        const char* name;
        std::string bytes;
        bool movedAside;
    };
    const std::string iniBytes = "[Optionen]\nX=" + std::string(70000, 'v') + "\n";
    const File files[] = {
        {"Lastfiles.dat", unit + "\n" + hugeLine, true},
        {"PositionInfo.dat", random, true},
        {"LastRepl.dat", "ok\n" + std::string(5000, 'r') + "\n", true},
        {"LastFind.dat", "Gr\xF6\xDF" "e\n", false},
        {"MethodenHints.dat", "procedure A;\n" + std::string(70000, 'm') + "\n", false},
    };
    for (const File& f : files) WriteText(cfg.DataFile(f.name), f.bytes);
    WriteText(AppFolders().IniFileName, iniBytes);
    {
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
        const std::string& told = boxes.shown[0].second;
        for (const File& f : files) {
            if (std::string(f.name) == "LastFind.dat") continue;
            EXPECT_NE(told.find(cfg.DataFile(f.name)), std::string::npos) << f.name;
            EXPECT_EQ(FileExists(cfg.DataFile(f.name) + ".defekt"), f.movedAside) << f.name;
        }
        EXPECT_NE(told.find(AppFolders().IniFileName), std::string::npos);
        EXPECT_TRUE(form.lbLastfiles.Items().empty());
        form.OpenThisFileType(unit, true, "");
        form.FileExit();
        EXPECT_EQ(boxes.shown.size(), 1u);  // nothing more at exit
    }
    for (const File& f : files)
        if (f.movedAside) {
            EXPECT_TRUE(ReadText(cfg.DataFile(f.name) + ".defekt") == f.bytes) << f.name;
        }
    EXPECT_TRUE(ReadText(cfg.DataFile("MethodenHints.dat")) == files[4].bytes);
    EXPECT_TRUE(ReadText(AppFolders().IniFileName) == iniBytes);
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), unit + "\n");
    EXPECT_EQ(ReadText(cfg.DataFile("LastFind.dat")), "Gr\xC3\xB6\xC3\x9F" "e\n");
    EXPECT_EQ(ReadText(cfg.DataFile("PositionInfo.dat")), "");
    // Relative names are left out, said once; the next start is quiet.
    WriteText(cfg.DataFile("Lastfiles.dat"), "rel.pas\n" + unit + "\n../up.pas\n");
    WriteText(AppFolders().IniFileName, "");
    WriteText(cfg.DataFile("MethodenHints.dat"), "");
    for (int start = 0; start < 2; ++start) {
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        if (start == 0) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].second.find("2 Einträge ohne absoluten Pfad"), std::string::npos);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        EXPECT_EQ(form.lbLastfiles.Items(), std::vector<std::string>{unit});
        form.FileExit();
        EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), unit + "\n");
    }
}

// A normal close whose writes fail (a full data folder) shows one box naming each file with the
// real reason.
TEST(Shutdown, ACloseWithAFullDataFolderShowsOneBoxWithEveryFileAndItsReason) {
    ScopedConfig cfg;
    const std::string home = cfg.File("full");
    FullFolder full(home);
    if (!full.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Folders saved = AppFolders();
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = env.HOME = home;
    Folders f = ResolveFolders(env, "qavi");
    ForceDirectories(f.ConfigDir);
    ForceDirectories(f.DocumentsDir);
    SetAppFolders(f);
    WriteText(f.IniFileName, "[Optionen]\nShowToolbar=1\n");
    {
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        ASSERT_TRUE(boxes.shown.empty());
        full.Fill();
        form.FileExit();
        EXPECT_TRUE(form.Closed());
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& told = boxes.shown[0].second;
        for (const std::string& file : {f.IniFileName, f.DataDir + "Projekte.dat", f.DataDir + "Internet.dat"})
            EXPECT_NE(told.find("Die Datei " + file + " konnte nicht geschrieben werden: Kein Speicherplatz mehr auf dem Gerät"),
                      std::string::npos)
                << file << "\n" << told;
        EXPECT_EQ(told.find("Schreibrechte"), std::string::npos);
        size_t ini = 0;
        for (size_t at = told.find(f.IniFileName); at != std::string::npos; at = told.find(f.IniFileName, at + 1)) ++ini;
        EXPECT_EQ(ini, 1u);
    }
    SetAppFolders(saved);
}

namespace {

// Bytes the process has read so far (its /proc io count), -1 when unknown.
long long BytesRead(pid_t pid) {
    const std::string io = ReadText("/proc/" + std::to_string(pid) + "/io");
    const size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

}  // namespace

// SIGTERM while the search in project files reads a huge file: the search stops within a piece
// of the file and the program ends as on any other SIGTERM, not through the watchdog.
TEST(Shutdown, SigtermDuringASearchOfAHugeFileEndsWithExitCodeZero) {
    ScopedConfig cfg;
    const std::string home = cfg.File("child"), project = cfg.File("proj");
    ForceDirectories(project);
    const std::string dpr = project + "/P.dpr";
    WriteText(dpr, "program P;\n\nuses\n  Huge in 'Huge.pas';\n\nbegin\nend.\n");
    const std::string huge = project + "/Huge.pas";
    WriteText(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), 4LL << 30), 0);  // sparse: no disk
    pid_t pid = StartQavi(home, {dpr});
    ASSERT_GT(pid, 0);
    if (!WaitFor([] { return ShownWindows(kMainTitle) == 1; }, 20000)) {
        WaitExit(pid, 0);
        FAIL() << "the program did not come up";
    }
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(kMainTitle, x, y, w, h));
    usleep(300000);  // the window's first drawing
    XdoClick(x + w * 2 / 3, y + h / 2, 1);
    XdoKey("ctrl+shift+f");
    const char* const findTitle = "Suche in allen Projektdateien";
    const bool shown = WaitFor([&] { return ShownWindows(findTitle) == 1; }, 20000);
    EXPECT_TRUE(shown) << "no search window";
    if (shown && WindowRect(findTitle, x, y, w, h)) {
        usleep(300000);
        XdoClick(x + w / 2, y + 20, 1);  // into the term's entry
        XdoKey("ctrl+a");
        for (const char* k : {"q", "u", "a", "x", "Return"}) XdoKey(k);
    }
    // The search is in the huge file once the program has read a good part of it.
    const long long before = BytesRead(pid);
    const bool reading = WaitFor([&] { return BytesRead(pid) > before + (64LL << 20); }, 60000);
    EXPECT_TRUE(reading) << "the search did not start";
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 20000), 0) << "the program did not end on SIGTERM as asked";
}
