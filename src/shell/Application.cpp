#include "shell/Application.h"

#include <glib-unix.h>
#include <gtkmm/main.h>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ModalLoop.h"
#include "shell/Main.h"

namespace qavi {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> CommandLineArguments(int argc, char** argv,
                                              const std::function<void(int&, char**&)>& toolkitParse) {
    std::vector<std::string> given;
    std::vector<bool> isFile;
    std::vector<char*> others{argc > 0 ? argv[0] : const_cast<char*>("qavi")};
    for (int i = 1; i < argc; ++i) {
        given.emplace_back(argv[i]);
        isFile.push_back(FileExists(argv[i]));
        if (!isFile.back()) others.push_back(argv[i]);
    }
    int n = static_cast<int>(others.size());
    others.push_back(nullptr);
    char** v = others.data();
    toolkitParse(n, v);
    std::vector<std::string> left;
    for (int i = 1; i < n; ++i) left.emplace_back(v[i]);
    // Files where they stood; of the rest what the toolkit left, in its order.
    std::vector<std::string> out;
    size_t k = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        if (isFile[i])
            out.push_back(given[i]);
        else if (k < left.size() && left[k] == given[i])
            out.push_back(left[k++]);
    }
    while (k < left.size()) out.push_back(left[k++]);
    return out;
}

namespace {

// The write end of the pipe the signal handler wakes the event loop through.
int signalPipe[2] = {-1, -1};
sem_t watchdogWake;
bool watchdogRunning = false;
bool closePending = false;
// How long after a signal the process may take to end by itself.
constexpr int kEndWithinMs = 1900;

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (signalPipe[1] >= 0 && ::write(signalPipe[1], &byte, 1) < 0) {
        // Full: a wake-up is pending already.
    }
    if (watchdogRunning) ::sem_post(&watchdogWake);
    errno = saved;
}

// Ends the process when the close after a signal has not ended it in time (the event loop
// may be busy with something long).
void Watchdog() {
    while (::sem_wait(&watchdogWake) != 0) {
    }
    timespec until {};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += kEndWithinMs / 1000;
    until.tv_nsec += (kEndWithinMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    static const char text[] = "qavi: Das Beenden dauerte zu lange; das Programm endet jetzt.\n";
    if (::write(STDERR_FILENO, text, sizeof text - 1) < 0) {
    }
    ::_exit(1);
}

// Runs the close once no dialog loop is left, from the program's own event loop.
gboolean CloseWhenNoDialog(gpointer) {
    TMainForm* form = MainForm();
    if (DialogLoopDepth() > 0) {
        CancelDialogLoops();  // also those a cancelled one led to
        return G_SOURCE_CONTINUE;
    }
    closePending = false;
    if (form) Guard([form] { form->CloseOnSignal(); });
    return G_SOURCE_REMOVE;
}

gboolean OnSignalPipe(gint fd, GIOCondition, gpointer) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    // No question and no box from now on: open dialogs and boxes end as "Abbrechen", what would
    // have been shown goes to stderr.
    SetMessageHook([](MsgKind kind, const std::string& text) {
        std::fprintf(stderr, "qavi: %s\n", text.c_str());
        return kind == MsgKind::YesNoCancel ? MsgResult::Cancel : kind == MsgKind::YesNo ? MsgResult::No : MsgResult::Ok;
    });
    // The texts first: a dialog that does not end (GTK's own) leaves them to the watchdog.
    if (TMainForm* form = MainForm(); form && !form->Closed()) Guard([form] { form->KeepRecoveryCopies(); });
    CancelDialogLoops();
    if (!closePending) {
        closePending = true;
        g_timeout_add(5, CloseWhenNoDialog, nullptr);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void InstallTerminationHandler(bool watchdog) {
    static bool installed = false;
    if (watchdog && !watchdogRunning && ::sem_init(&watchdogWake, 0, 0) == 0) {
        watchdogRunning = true;
        std::thread(Watchdog).detach();
    }
    if (installed) return;
    installed = true;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_unix_fd_add(signalPipe[0], G_IO_IN, OnSignalPipe, nullptr);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

int RunApplication(int argc, char** argv) {
    // Installed first, so a signal that comes while the program starts waits for the event
    // loop instead of ending the process.
    InstallTerminationHandler(true);
    IgnoreFileSizeSignal();
    InstallGlobalExceptionHandler();
    InitFolders(argc > 0 ? argv[0] : "qavi");
    // Temporary files of saves that a crash or kill -9 broke off go now.
    StartSaveJournal(AppFolders().DataDir);
    // The refresh of the recovery copies, shorter for tests that end the program by force.
    if (const char* ms = std::getenv("QAVI_RECOVERY_MS"); ms && std::atoi(ms) > 0)
        Tchild_Source::RecoveryIntervalMs() = static_cast<unsigned>(std::atoi(ms));
    std::unique_ptr<Gtk::Main> kit;
    std::vector<std::string> args =
        CommandLineArguments(argc, argv, [&](int& n, char**& v) { kit = std::make_unique<Gtk::Main>(n, v); });
    // GTK takes the locale from the environment; numbers keep "." as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    const bool multiStart = IniFile(AppFolders().IniFileName).ReadBool("Optionen", "Multistart", false);
    g_set_application_name("Qavi");

    TMainForm form(std::move(args));
    form.MultiStart = multiStart;
    form.show();
    return RunMainWindow(form);
}

int RunMainWindow(TMainForm& form) {
    if (!form.Closed()) Gtk::Main::run();
    if (!form.Closed()) return 0;
    // Tearing down the pages, their code views and the viewer's widgets took longer than
    // everything the close writes; the system frees them with the process.
    form.StopBackgroundWork();
    std::fflush(nullptr);
    std::exit(0);
}

}  // namespace qavi
