// SIGTERM with a large project open and nothing unsaved: a Lazarus project of 49 units (34 with
// forms), its 16,000-line main unit with the "Form" page showing its 619-object form in the live
// viewer; once with the project file and that unit open, once with every unit open. Each run is
// a program of its own (started as the real one is, with the watchdog); the time is from the
// signal to the end of the process, which writes the settings and lists on the way.
// Goal: well under a second (the watchdog ends the process at 1.9 s).
#include <gtkmm/main.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchUnit.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "platform/widgets/Dialogs.h"
#include "shell/Application.h"
#include "shell/Main.h"
#include "viewer/lclmain.h"

namespace fs = std::filesystem;
using namespace qavi;

namespace {

constexpr int kUnits = 49, kForms = 34;

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A form of `objects` objects in all: panels, each with labels, edits, buttons, check boxes, a
// combo box and a memo.
std::string MakeForm(const std::string& name, int objects) {
    std::string s = "object " + name + ": T" + name + "\n  Left = 0\n  Top = 0\n  Width = 1000\n  Height = 800\n"
                    "  Caption = '" + name + "'\n";
    static const char* const kinds[] = {"TLabel", "TEdit", "TButton", "TCheckBox", "TComboBox", "TMemo"};
    int made = 1, p = 0;
    while (made < objects) {
        const std::string panel = "Panel" + std::to_string(p);
        s += "  object " + panel + ": TPanel\n    Left = " + std::to_string((p % 4) * 250) + "\n    Top = " +
             std::to_string((p / 4) * 90) + "\n    Width = 245\n    Height = 85\n";
        ++made;
        for (int k = 0; k < 17 && made < objects; ++k, ++made) {
            const std::string id = std::to_string(p) + "_" + std::to_string(k);
            const char* kind = kinds[k % 6];
            s += std::string("    object C") + id + ": " + kind + "\n      Left = " + std::to_string((k % 6) * 40) +
                 "\n      Top = " + std::to_string((k / 6) * 27) + "\n      Width = 38\n      Height = 25\n";
            if (std::string(kind) == "TButton") s += "      Caption = 'B" + id + "'\n      OnClick = ButtonClick\n";
            if (std::string(kind) == "TLabel") s += "      Caption = 'L" + id + "'\n";
            s += "    end\n";
        }
        s += "  end\n";
        ++p;
    }
    return s + "end\n";
}

// The project folder; returns the project file and the units, the main unit last.
std::vector<std::string> MakeProject(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<std::string> units;
    std::string lpi = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units Count=\"" +
                      std::to_string(kUnits + 1) + "\">\n      <Unit0>\n        <Filename Value=\"Big.lpr\"/>\n"
                      "        <IsPartOfProject Value=\"True\"/>\n      </Unit0>\n";
    std::string lpr = "program Big;\n\nuses\n  Interfaces, Forms";
    for (int u = 1; u <= kUnits; ++u) {
        const bool main = u == kUnits;
        const bool form = u > kUnits - kForms;
        const std::string name = main ? "Main" : "Unit" + std::to_string(u);
        Put(dir / (name + ".pas"), MakeUnit(main ? 16000 : 400));
        if (form) Put(dir / (name + ".lfm"), MakeForm("Form" + std::to_string(u), main ? 619 : 12));
        lpi += "      <Unit" + std::to_string(u) + ">\n        <Filename Value=\"" + name +
               ".pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n        <ComponentName Value=\"Form" +
               std::to_string(u) + "\"/>\n        <HasResources Value=\"True\"/>\n        <ResourceBaseClass Value=\"" +
               (form ? "Form" : "None") + "\"/>\n      </Unit" + std::to_string(u) + ">\n";
        lpr += ", " + name;
        units.push_back((dir / (name + ".pas")).string());
    }
    Put(dir / "Big.lpi", lpi + "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
    Put(dir / "Big.lpr", lpr + ";\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n");
    units.insert(units.begin(), (dir / "Big.lpr").string());
    return units;
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Gtk::Main::iteration(false);
        if (!Gtk::Main::events_pending()) ::usleep(1000);
    }
    return true;
}

// The program, as RunApplication runs it, with the files open and the main unit's form shown;
// says so on readyFd, then runs until the signal ends it.
int Program(const fs::path& home, const std::vector<std::string>& files, int readyFd) {
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    InstallTerminationHandler(true);
    IgnoreFileSizeSignal();
    InitFolders("qavi");
    int argc = 1;
    char name[] = "qavi";
    char* args[] = {name, nullptr};
    char** argv = args;
    Gtk::Main kit(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // A box would wait for an answer nobody gives: it is a failure of the run.
    SetMessageHook([](MsgKind, const std::string& text) -> MsgResult {
        std::fprintf(stderr, "bench: unexpected box: %s\n", text.c_str());
        std::_Exit(4);
    });
    TMainForm form(files);
    form.show();
    const int last = static_cast<int>(files.size()) - 1;
    bool ok = PumpUntil([&] { return form.PageCount() == last + 1; }, 60000);
    if (ok) {
        form.SelectPage(last);
        Tchild_Source* c = form.PageChild(last);
        c->pgWork.set_current_page(WorkPage::Form);
        ok = PumpUntil(
            [&] {
                auto* viewer = dynamic_cast<TF_LCLWindowDisplay*>(c->FLiveViewer.get());
                return viewer && viewer->Form() && !Gtk::Main::events_pending();
            },
            60000);
    }
    const char byte = ok ? 1 : 0;
    if (::write(readyFd, &byte, 1) != 1 || !ok) std::_Exit(3);
    return RunMainWindow(form);
}

// Milliseconds from SIGTERM to the end of the program; negative when it failed.
double OneRun(const fs::path& home, const std::vector<std::string>& files) {
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    std::fflush(nullptr);  // the program ends through exit(), which would write our buffer again
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        std::exit(Program(home, files, ready[1]));
    }
    ::close(ready[1]);
    char byte = 0;
    pollfd p{ready[0], POLLIN, 0};
    const bool shown = ::poll(&p, 1, 120000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
    ::close(ready[0]);
    if (!shown) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Ended by itself, with the settings written.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(home / ".config" / "qavi.cfg")) return -ms;
    return ms;
}

}  // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const std::vector<std::string> all = MakeProject(dir / "project");
    const std::vector<std::string> two = {all.front(), all.back()};
    bool failed = false;
    for (const auto& [what, files] : {std::pair{"project file and main unit open", two},
                                      std::pair{"every unit open (50 pages)", all}}) {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const double ms = OneRun(dir / "home", files);
            if (ms < 0) failed = true;
            runs.push_back(std::abs(ms));
        }
        std::sort(runs.begin(), runs.end());
        std::printf("SIGTERM, %s, form of 619 objects shown: median %6.1f ms, slowest %6.1f ms (goal < 1000)%s\n",
                    what, runs[runs.size() / 2], runs.back(), failed ? "  FAILED: did not end by itself" : "");
    }
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
