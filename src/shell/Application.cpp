#include "shell/Application.h"

#include <glib-unix.h>
#include <gtkmm/main.h>

#include <clocale>
#include <csignal>
#include <memory>

#include "common/IniFile.h"
#include "common/data.h"
#include "common/uCommon.h"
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
    IgnoreFileSizeSignal();
    InitFolders(argc > 0 ? argv[0] : "qavi");
    std::unique_ptr<Gtk::Main> kit;
    std::vector<std::string> args =
        CommandLineArguments(argc, argv, [&](int& n, char**& v) { kit = std::make_unique<Gtk::Main>(n, v); });
    // GTK takes the locale from the environment; numbers keep "." as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    const bool multiStart = IniFile(AppFolders().IniFileName).ReadBool("Optionen", "Multistart", false);
    g_set_application_name("Qavi");

    TMainForm form(std::move(args));
    MultiStart = multiStart;
    form.show();
    if (!form.Closed()) Gtk::Main::run();
    return 0;
}

}  // namespace qavi
