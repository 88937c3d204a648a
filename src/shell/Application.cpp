#include "shell/Application.h"

#include <glib-unix.h>
#include <gtkmm/main.h>

#include <clocale>
#include <csignal>

#include "common/IniFile.h"
#include "common/data.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "shell/Main.h"

namespace qavi {

int RunApplication(int argc, char** argv) {
    // SIGTERM closes the window the normal way. Installed first, so a signal that comes while
    // the program starts waits for the event loop instead of ending the process.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer) -> gboolean {
            Guard([] {
                if (TMainForm* form = MainForm()) form->FileExit();
            });
            return G_SOURCE_CONTINUE;
        },
        nullptr);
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
