// Closing with a form of 20,000 objects shown in the structure page: the page is emptied (as when
// its editor window closes) and then destroyed with the main window; the page destroyed while it
// still shows the whole tree expanded; and the main window closed with the unit open.
// Goal: each tear-down of the tree and its model in <= 500 ms.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/StructurePage.h"
#include "shell/Main.h"

namespace fs = std::filesystem;

using namespace qavi;

namespace {

// 2,000 panels of 9 controls each, and the form.
std::string BigForm(int& objects) {
    // The count starts at 1 for the form itself and grows by one per panel and per button, so
    // 2,000 panels of 1 + 9 objects give 20,001 in all.
    std::string s = "object Form1: TForm1\n  Left = 0\n  Caption = 'Gross'\n";
    objects = 1;
    for (int p = 0; p < 2000; ++p) {
        // Panels stack 40 pixels apart, so the last one sits at Top = 79,960.
        s += "  object Panel" + std::to_string(p) + ": TPanel\n    Top = " + std::to_string(p * 40) + "\n";
        ++objects;
        for (int k = 0; k < 9; ++k, ++objects)
            s += "    object Button" + std::to_string(p * 9 + k) + ": TButton\n      Left = " +
                 std::to_string(k * 60) + "\n      OnClick = ButtonClick\n    end\n";
        s += "  end\n";
    }
    return s + "end\n";
}

// Fractional milliseconds on the steady clock since t0.
double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs GTK iterations without blocking until nothing is pending, so the work a step queues falls
// inside the span timed around it.
void Drain() {
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

// Members are destroyed in reverse order, so page goes before child; the page's callbacks point at
// child and never outlive it.
struct Shown {
    Gtk::Window win;
    Gtk::VBox box;
    Tchild_Source child;
    std::unique_ptr<TStructurePage> page;

    // The window is shown before the text is loaded, so the tree is filled into realized widgets,
    // as in the program.
    Shown(const std::string& text, bool expandAll) {
        win.add(box);
        page = std::make_unique<TStructurePage>(box);
        page->CurrentChild = [this] { return &child; };
        page->Children = [this] { return std::vector<Tchild_Source*>{&child}; };
        win.set_default_size(300, 700);
        win.show_all();
        child.AdvMemoDFM.SetText(text);
        page->UpdateObjectsFromEditor();
        if (expandAll) page->tvObjects.expand_all();
        // With N nodes, the node at N/2 is selected, e.g. 10,000 of 20,001, so a selection deep in
        // the tree exists at tear-down.
        page->SelectNode(page->Tree().Count() / 2);
        Drain();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    int objects = 0;
    const std::string text = BigForm(objects);

    double clearMs = 0, destroyMs = 0, destroyExpandedMs = 0;
    int nodes = 0;
    {
        Shown s(text, false);
        nodes = s.page->Tree().Count();
        auto t0 = std::chrono::steady_clock::now();
        s.page->Clear();
        Drain();
        clearMs = Ms(t0);
        // Refilled so the destroy timed next meets the full tree again and not the emptied page.
        s.page->UpdateObjectsFromEditor();
        Drain();
        t0 = std::chrono::steady_clock::now();
        // Only the page goes here; the window, box and child stay until the block ends, outside
        // the timing.
        s.page.reset();
        destroyMs = Ms(t0);
    }
    {
        // Same form, but every node expanded before the page is destroyed.
        Shown s(text, true);
        const auto t0 = std::chrono::steady_clock::now();
        s.page.reset();
        destroyExpandedMs = Ms(t0);
    }
    // The main window with the unit open: closing its pages, then the window itself.
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    // HOME and the config folder point into the temporary folder, so whatever the main window
    // writes goes there and is removed with it.
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = env.HOME = dir.string();
    const Folders folders = ResolveFolders(env, "qavi");
    ForceDirectories(folders.ConfigDir);
    ForceDirectories(folders.DocumentsDir);
    SetAppFolders(folders);
    std::ofstream(dir / "Big.pas") << "unit Big;\ninterface\nimplementation\nend.\n";
    // The form text is written beside the unit, with the same base name.
    std::ofstream(dir / "Big.dfm") << text;
    double closePagesMs = 0, closeWindowMs = 0;
    int mainNodes = 0;
    {
        auto form = std::make_unique<TMainForm>();
        form->show();
        Drain();
        form->OpenThisFileType((dir / "Big.pas").string(), false, "");
        Drain();
        // Read while the unit is still open; CloseAllPages follows.
        mainNodes = form->Structure->Tree().Count();
        auto t0 = std::chrono::steady_clock::now();
        form->CloseAllPages();
        Drain();
        closePagesMs = Ms(t0);
        t0 = std::chrono::steady_clock::now();
        // Destroys the main window; the Drain after it keeps its deferred work inside
        // closeWindowMs.
        form.reset();
        Drain();
        closeWindowMs = Ms(t0);
    }
    fs::remove_all(dir);

    // The times are only printed against the goals; the exit code is 0 whatever they are.
    std::printf("structure page with a form of %d objects (%d nodes)\n", objects, nodes);
    std::printf("  emptied (editor window closed): %7.1f ms (goal <= 500)\n", clearMs);
    std::printf("  destroyed while shown:          %7.1f ms (goal <= 500)\n", destroyMs);
    std::printf("  destroyed, whole tree expanded: %7.1f ms (goal <= 500)\n", destroyExpandedMs);
    std::printf("main window with that unit open (%d nodes)\n", mainNodes);
    std::printf("  its pages closed:               %7.1f ms (goal <= 500)\n", closePagesMs);
    std::printf("  the window destroyed:           %7.1f ms\n", closeWindowMs);
    return 0;
}
