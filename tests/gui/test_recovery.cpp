// Recovery copies against a crash: kept fresh while a text is unsaved, gone when it is saved
// or closed, named by the next start when the program was killed; written first when a
// signal comes during GTK's own nested dialog.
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
#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/Recovery.h"
#include "editor/childSource.h"
#include "platform/widgets/ModalLoop.h"
#include "shell/Application.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

namespace {

const char* const kMainTitle = "Qavi & Editor 2.02";

std::vector<std::string> CopiesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        // Not the index, nor the temporary file of a write under way.
        if (n != "Wiederherstellung.dat" && n[0] != '.')
            out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Folder() { return AppFolders().DataDir + "Wiederherstellung/"; }

struct Interval {
    unsigned saved = Tchild_Source::RecoveryIntervalMs();
    explicit Interval(unsigned ms) { Tchild_Source::RecoveryIntervalMs() = ms; }
    ~Interval() { Tchild_Source::RecoveryIntervalMs() = saved; }
};

}  // namespace

// While typed text is unsaved its one copy follows it (as a save writes it: 1252, CR LF);
// another start does not take a copy a running program keeps; a save, the page's close and
// the program's normal end each remove it with its index line.
TEST(Recovery, AnUnsavedTextKeepsOneFreshCopyUntilItIsSavedOrClosed) {
    ScopedConfig cfg;
    Interval fast(40);
    const std::string unit = cfg.File("Ansi.pas");
    const std::string original = "unit Ansi;\r\n// Gr\xF6\xDF" "e\r\nend.\r\n";
    enum class End { Save, ClosePage, EndProgram };
    for (End end : {End::Save, End::ClosePage, End::EndProgram}) {
        SCOPED_TRACE(static_cast<int>(end));
        WriteText(unit, original);
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        form.OpenThisFileType(unit, true, "");
        Tchild_Source* page = form.FCurrentChild;
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(CopiesIn(Folder()).empty());
        page->AdvMemo1.SetCaret(2, 1);
        page->AdvMemo1.InsertText("\xC3\xA4 ");
        ASSERT_TRUE(PumpUntil([&] { return CopiesIn(Folder()).size() == 1; }));
        const std::string copy = CopiesIn(Folder())[0];
        EXPECT_EQ(ExtractFileName(copy).size(), std::string("yyyymmdd-hhmmss-Ansi.pas").size());
        EXPECT_TRUE(EndsWith(copy, "-Ansi.pas"));
        EXPECT_EQ(ReadText(copy), "unit Ansi;\r\n\xE4 // Gr\xF6\xDF" "e\r\nend.\r\n");
        EXPECT_EQ(page->RecoveryCopyOf(false).Path(), copy);
        // Typing goes on: the same copy follows.
        page->AdvMemo1.InsertText("x");
        EXPECT_TRUE(PumpUntil([&] { return ReadText(copy) == page->SaveBytes(false); }));
        EXPECT_EQ(CopiesIn(Folder()), std::vector<std::string>{copy});
        // A copy this program keeps is not one a crash left.
        EXPECT_TRUE(TakeUnnamedRecoveryCopies(AppFolders().DataDir).empty());
        switch (end) {
            case End::Save:
                ASSERT_TRUE(page->Save1Click());
                break;
            case End::ClosePage:
                boxes.Answer(MsgResult::No);  // "Jetzt sichern?"
                ASSERT_TRUE(form.ClosePage(0));
                break;
            case End::EndProgram:
                boxes.Answer(MsgResult::No);
                form.FileExit();
                ASSERT_TRUE(form.Closed());
                break;
        }
        EXPECT_FALSE(FileExists(copy));
        EXPECT_EQ(ReadText(Folder() + "Wiederherstellung.dat"), "");
        if (end == End::Save) {
            // Saved text stays without a copy until it changes again.
            Pump(150);  // a while to show that no copy comes back
            EXPECT_TRUE(CopiesIn(Folder()).empty());
            form.FileExit();
        }
        EXPECT_TRUE(TakeUnnamedRecoveryCopies(AppFolders().DataDir).empty());
    }
}

namespace {

pid_t StartQaviWith(const std::string& home, const std::string& file,
                    const std::vector<std::pair<std::string, std::string>>& env) {
    return child::StartQavi(home, {file}, env);
}

using child::WaitFor;

}  // namespace

// kill -9 after typing: the copy holds the text as a save writes it, and the next start names
// it once (with its file), the one after says nothing.
TEST(Recovery, ACopyAKilledProgramLeftIsNamedOnceByTheNextStart) {
    ScopedConfig cfg;
    const std::string home = cfg.File("home");
    ForceDirectories(home);
    const std::string unit = cfg.File("U.pas");
    WriteText(unit, "unit U;\r\nGr\xF6\xDF" "e\r\n");
    const std::string expected = "unit U;\r\nGr\xF6\xDF" "ex\r\n";  // typed at the end of the last line
    const std::string folder = home + "/qavi/Wiederherstellung/";
    pid_t pid = StartQaviWith(home, unit, {{"QAVI_RECOVERY_MS", "100"}});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([] { return ShownWindows(kMainTitle) == 1; }, 20000)) << "the program did not come up";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowRect(kMainTitle, x, y, w, h));
    usleep(300000);  // the window's first drawing
    XdoClick(x + w * 2 / 3, y + h / 2, 1);
    XdoKey("x");
    const bool written = WaitFor([&] {
        const std::vector<std::string> c = CopiesIn(folder);
        return c.size() == 1 && ReadText(c[0]) == expected;
    }, 20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(written) << "no copy while the program ran";
    const std::vector<std::string> copies = CopiesIn(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(EndsWith(copies[0], "-U.pas")) << copies[0];
    EXPECT_EQ(ReadText(unit), "unit U;\r\nGr\xF6\xDF" "e\r\n");

    const Folders saved = AppFolders();
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = env.HOME = home;
    SetAppFolders(ResolveFolders(env, "qavi"));
    for (int start = 0; start < 2; ++start) {
        MessageRecorder boxes;
        TMainForm form;
        form.show();
        Settle();
        if (start == 0) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            const std::string& told = boxes.shown[0].second;
            EXPECT_NE(told.find(copies[0] + "\n(zu " + unit + ")"), std::string::npos) << told;
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        form.FileExit();
    }
    EXPECT_EQ(ReadText(copies[0]), expected);  // left in place
    SetAppFolders(saved);
}

// SIGTERM while GTK runs a modal box of its own inside our dialog (as the file chooser does
// with "The folder contents could not be displayed"): the copy is there before any dialog has
// ended, GTK's box is answered, and the close runs as at every signal.
TEST(Recovery, SigtermDuringGtksOwnNestedDialogWritesTheCopyFirstAndCloses) {
    ScopedConfig cfg;
    const std::string unit = cfg.File("N.pas");
    WriteText(unit, "unit N;\nend.\n");
    MessageRecorder boxes;
    InstallTerminationHandler();
    TMainForm form;
    form.show();
    Settle();
    form.OpenThisFileType(unit, true, "");
    Tchild_Source* page = form.FCurrentChild;
    ASSERT_NE(page, nullptr);
    page->AdvMemo1.InsertText("neu ");
    EXPECT_TRUE(CopiesIn(Folder()).empty());  // not yet refreshed (30 s)

    Gtk::Dialog chooser("\xC3\x96" "ffnen", form, true);
    chooser.add_button(Gtk::Stock::CANCEL, Gtk::RESPONSE_CANCEL);
    bool copyAtAnswer = false, boxRan = false;
    int boxAnswer = 0;
    Glib::signal_timeout().connect_once([&] {
        GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(chooser.gobj()), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                GTK_BUTTONS_OK, "The folder contents could not be displayed");
        g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer seen) {
                             *static_cast<bool*>(seen) = CopiesIn(Folder()).size() == 1;
                         }),
                         &copyAtAnswer);
        Glib::signal_timeout().connect_once([] { kill(getpid(), SIGTERM); }, 100);
        // Should nothing answer it, it ends itself and the test fails instead of hanging.
        sigc::connection fallback = Glib::signal_timeout().connect(
            [box] {
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                return false;
            },
            10000);
        boxRan = true;
        boxAnswer = gtk_dialog_run(GTK_DIALOG(box));
        fallback.disconnect();
        gtk_widget_destroy(box);
    }, 50);
    sigc::connection fallback = Glib::signal_timeout().connect(
        [&] {
            chooser.response(Gtk::RESPONSE_OK);
            return false;
        },
        15000);
    EXPECT_EQ(RunModal(chooser), Gtk::RESPONSE_CANCEL);
    fallback.disconnect();
    EXPECT_TRUE(boxRan);
    EXPECT_EQ(boxAnswer, GTK_RESPONSE_CANCEL) << "GTK's box was not answered";
    EXPECT_TRUE(copyAtAnswer) << "no copy before the dialogs ended";
    sigc::connection stop = Glib::signal_timeout().connect(
        [] {
            Gtk::Main::quit();
            return false;
        },
        10000);
    Gtk::Main::run();
    stop.disconnect();
    EXPECT_TRUE(form.Closed());
    const std::vector<std::string> copies = CopiesIn(Folder());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadText(copies[0]), "neu unit N;\nend.\n");
    EXPECT_EQ(ReadText(unit), "unit N;\nend.\n");
    StopCancellingDialogs();
}
