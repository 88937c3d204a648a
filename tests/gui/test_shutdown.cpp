// Ending the program: SIGTERM with a dialog open, and two instances on one data folder.
#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <gtkmm/stock.h>

#include <csignal>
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

TEST(Shutdown, SigtermCancelsTheOpenDialogThenTheCloseAsksOnce) {
    ScopedConfig cfg;
    MessageRecorder boxes;  // the close's own question is answered here: "Nein"
    InstallTerminationHandler();
    TMainForm form;
    form.show();
    Pump(50);
    Tchild_Source* page = form.NewSourcePage(true);
    ASSERT_NE(page, nullptr);
    page->AdvMemo1.InsertText("geändert");
    boxes.Answer(MsgResult::No);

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
    EXPECT_TRUE(boxes.shown.empty()) << "the close ran inside the dialog";

    // Back in the event loop the normal close runs once: one question, then the end.
    sigc::connection stop = Glib::signal_timeout().connect(
        [] {
            Gtk::Main::quit();
            return false;
        },
        10000);
    Gtk::Main::run();
    stop.disconnect();
    EXPECT_TRUE(form.Closed());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::YesNoCancel);
    for (const char* f : {"Projekte.dat", "Dokumente.dat", "Internet.dat"})
        EXPECT_TRUE(FileExists(cfg.DataFile(f))) << f;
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
