// Huge and deep inputs opened as from the command line: a form text nested 100,000 deep beside
// its unit, a unit with one 20 MB line, a form of 5,000 objects whose "Form" page is being
// built. For each: the time until the main window is there with the file open, and the longest
// time the event loop then stays away (measured for 4 s with a 5 ms tick).
// Goals: window within 2,000 ms, longest stall <= 200 ms.
// Then the recovery copy's refresh on a page of 100,000 lines (goal: a few ms on a normal file).
#include <gtkmm/main.h>

#include <glibmm/main.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

#include "BenchForm.h"
#include "BenchUtil.h"
#include "common/Recovery.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "shell/Main.h"

namespace fs = std::filesystem;

using namespace qavi;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0, Clock::time_point t1 = Clock::now()) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void Drain() {
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

// The longest gap between two ticks of a 5 ms timer while the loop runs for ms.
double LongestStall(int ms) {
    auto last = Clock::now();
    double worst = 0;
    const auto until = last + std::chrono::milliseconds(ms);
    sigc::connection tick = Glib::signal_timeout().connect(
        [&] {
            const auto now = Clock::now();
            worst = std::max(worst, Ms(last, now));
            last = now;
            return true;
        },
        5);
    while (Clock::now() < until) Gtk::Main::iteration(true);
    tick.disconnect();
    return std::max(worst, Ms(last));
}

struct Row {
    const char* what;
    double windowMs, stallMs;
};

Row Open(const char* what, const fs::path& file, bool formPage) {
    const auto t0 = Clock::now();
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{file.string()});
    // There when it has been drawn once.
    bool drawn = false;
    form->signal_expose_event().connect(
        [&](GdkEventExpose*) {
            drawn = true;
            return false;
        },
        true);
    form->show();
    while (!drawn) Gtk::Main::iteration(true);
    const double windowMs = Ms(t0);
    if (formPage && form->FCurrentChild) form->FCurrentChild->pgWork.set_current_page(WorkPage::Form);
    const double stallMs = LongestStall(4000);
    form->FileExit();
    form.reset();
    Drain();
    return {what, windowMs, stallMs};
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = env.HOME = dir.string();
    const Folders folders = ResolveFolders(env, "qavi");
    ForceDirectories(folders.ConfigDir);
    ForceDirectories(folders.DocumentsDir);
    SetAppFolders(folders);
    const std::string unit = "unit X;\n\ninterface\n\nuses Forms;\n\ntype\n  TForm1 = class(TForm)\n  end;\n\n"
                             "implementation\n\n{$R *.lfm}\n\nend.\n";
    WriteDeepForm((dir / "Deep.pas").string(), (dir / "Deep.lfm").string(), 100000);
    std::ofstream(dir / "Long.pas") << "unit Long;\n\ninterface\n\nconst S = '" << std::string(20 << 20, 'a')
                                    << "';\n\nimplementation\n\nend.\n";
    {
        std::ofstream(dir / "Big.pas") << unit;
        std::ofstream f(dir / "Big.lfm");
        f << "object Form1: TForm1\n  Width = 800\n  Height = 600\n  Caption = 'Big'\n";
        for (int i = 0; i < 5000; ++i)
            f << "  object Button" << i << ": TButton\n    Left = " << (i % 10) * 80 << "\n    Top = " << (i / 10) * 30
              << "\n    Width = 75\n    Height = 25\n    Caption = 'B" << i << "'\n  end\n";
        f << "end\n";
    }

    const Row rows[] = {
        Open("form text nested 100,000 deep", dir / "Deep.pas", false),
        Open("unit with one 20 MB line", dir / "Long.pas", false),
        Open("form of 5,000 objects, \"Form\" page", dir / "Big.pas", true),
    };

    std::printf("huge inputs (goal: window <= 2000 ms, longest stall <= 200 ms)\n");
    for (const Row& r : rows)
        std::printf("  %-38s window %7.1f ms   longest stall %7.1f ms\n", r.what, r.windowMs, r.stallMs);

    // The recovery copy's refresh: the page's bytes as a save writes them, and the write.
    for (int lines : {1000, 100000}) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "  Writeln('Zeile " + std::to_string(i) + " mit etwas Text darin');\n";
        Tchild_Source page;
        page.AdvMemo1.SetText(text);
        page.AdvMemo1.InsertText("x");
        RecoveryFile copy;
        const double ms = BestMs(5, [&] {
            copy.Write(folders.DataDir, (dir / "R.pas").string(), page.SaveBytes(false), std::time(nullptr));
        });
        const double bytesMs = BestMs(5, [&] { (void)page.SaveBytes(false); });
        std::printf("recovery copy refresh, %6d lines (%5.1f MB): %6.1f ms (text and encoding %5.1f ms)\n", lines,
                    static_cast<double>(text.size()) / (1 << 20), ms, bytesMs);
    }
    fs::remove_all(dir);
    return 0;
}
