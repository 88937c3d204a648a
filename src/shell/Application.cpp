#include "shell/Application.h"

#include <glib-unix.h>
#include <gtkmm/main.h>

#include <clocale>
#include <csignal>

#include "common/IniFile.h"
#include "common/data.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ModalLoop.h"
#include "shell/Main.h"

namespace qavi {

namespace {

bool closePending = false;

// Runs the close once no dialog loop is left, from the program's own event loop.
gboolean CloseWhenNoDialog(gpointer) {
    TMainForm* form = MainForm();
    if (DialogLoopDepth() > 0 || !form) return G_SOURCE_CONTINUE;
    closePending = false;
    StopCancellingDialogs();  // the close may ask its own questions
    Guard([form] { form->FileExit(); });
    return G_SOURCE_REMOVE;
}

gboolean OnTerminate(gpointer) {
    // Open dialogs and message boxes end as "Abbrechen"; then the normal close runs once.
    CancelDialogLoops();
    if (!closePending) {
        closePending = true;
        g_timeout_add(20, CloseWhenNoDialog, nullptr);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void InstallTerminationHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
}

int RunApplication(int argc, char** argv) {
    // Installed first, so a signal that comes while the program starts waits for the event
    // loop instead of ending the process.
    InstallTerminationHandler();
    InitFolders(argc > 0 ? argv[0] : "qavi");
    Gtk::Main kit(argc, argv);
    // GTK takes the locale from the environment; numbers keep "." as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    const bool multiStart = IniFile(AppFolders().IniFileName).ReadBool("Optionen", "Multistart", false);
    g_set_application_name("Qavi");

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    TMainForm form(std::move(args));
    MultiStart = multiStart;
    form.show();
    if (!form.Closed()) Gtk::Main::run();
    return 0;
}

}  // namespace qavi
