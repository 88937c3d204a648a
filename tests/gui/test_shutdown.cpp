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

// The program itself, with its own home and configuration folders.
pid_t StartQavi(const std::string& home) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        execl(QAVI_EXE, QAVI_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 20) {
        if (done()) return true;
        usleep(20000);
    }
    return done();
}

// The exit status, or -1 when the program has not ended within ms.
int WaitExit(pid_t pid, int ms) {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
        Pump(50);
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
        Pump(50);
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
