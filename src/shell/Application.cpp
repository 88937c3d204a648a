#include "shell/Application.h"

#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include "common/uCommon.h"

namespace qavi {

int RunApplication(int argc, char** argv) {
    InitFolders(argc > 0 ? argv[0] : "qavi");
    Gtk::Main kit(argc, argv);
    Gtk::Window w;
    w.set_title("Qavi & Editor 2.02");
    Gtk::Main::run(w);
    return 0;
}

}  // namespace qavi
