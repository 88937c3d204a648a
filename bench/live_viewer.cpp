// The live viewer window on the generated form of about 2,000 controls: reloading it at scale
// 50 until it is shown, and a click on a button until its message is in the slot. The editor
// reads the slot every 250 ms, so a click reaches it after at most that much more.
// Goals: reload at scale 50 <= 400 ms; click to the editor's caret <= 300 ms with the poll.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchForm.h"
#include "BenchUtil.h"
#include "platform/widgets/Events.h"
#include "viewer/lclmain.h"

using namespace qavi;

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    int controls = 0;
    const std::string text = BigForm(controls);
    const std::string dir = std::filesystem::temp_directory_path() / ("qavi-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/Gross.lfm";
    std::ofstream(file) << text;

    Gtk::Window win;
    TF_LCLWindowDisplay viewer("\"File=" + file + ",RunTimeView=True,ID={B}\"");
    std::string slot;
    viewer.OnMessage = [&](const std::string& m) { slot = m; };
    win.add(viewer);
    win.set_default_size(1300, 1000);
    win.show();
    ProcessMessages();
    viewer.Timer1Timer();
    ProcessMessages();

    int percent = 100;
    const double reload = BestMs(5, [&] {
        percent = percent == 50 ? 100 : 50;
        // Alternating, so each run reloads from the file and rescales.
        viewer.SetScale(percent);
        ProcessMessages();
    });
    viewer.SetScale(50);
    ProcessMessages();
    const double reload50 = BestMs(5, [&] {
        viewer.cbScaleChange();
        ProcessMessages();
    });
    std::printf("reload at scale 50, %d controls, until shown: %.1f ms (goal <= 400; scale switches %.1f ms)\n",
                controls, reload50, reload);

    Gtk::Widget* button = viewer.Form() ? viewer.Form()->Find("Button0b0") : nullptr;
    if (!button || !button->get_window()) return 1;
    const double click = BestMs(20, [&] {
        slot.clear();
        GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
        e->button.window = GDK_WINDOW(g_object_ref(button->get_window()->gobj()));
        e->button.button = 1;
        e->button.time = GDK_CURRENT_TIME;
        e->button.x = e->button.y = 5;
        e->button.device = gdk_device_get_core_pointer();
        gtk_main_do_event(e);
        gdk_event_free(e);
        ProcessMessages();
        if (slot.empty()) std::abort();
    });
    std::printf("click to message in the slot: %.2f ms; with the editor's 250 ms poll at worst %.1f ms "
                "(goal <= 300)\n",
                click, click + 250);
    std::filesystem::remove_all(dir);
    return 0;
}
