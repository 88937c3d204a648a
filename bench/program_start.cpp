// The built program started as a user starts it, with one file on its command line: a unit whose
// form is nested 100,000 deep, that form text itself, and a unit of one line. Each run has a
// home of its own. Timed from the start of the process: until its main window is mapped, and
// until the program answers a ping of the window (the main loop runs); then the longest answer
// to pings every 5 ms for 4 s (the longest stall), and the end on SIGTERM with its exit code.
// Medians of 5 runs. Goals: the deep form's window within about 1 s of the one-line unit's,
// longest stall <= 200 ms, exit code 0.
// The program is the one built beside this bench, or the one named by the first argument.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchForm.h"
#include "ProgramWindow.h"

namespace fs = std::filesystem;
using namespace progwin;

namespace {

struct Run {
    double mapped = -1, answers = -1, stall = -1, endMs = -1;
    int exitCode = -1;
};

Run OneRun(Display* d, const std::string& program, const fs::path& home, const fs::path& file) {
    Run run;
    const Started s = StartAndWait(d, program, home, {file.string()}, 60000);
    if (s.pid < 0) return run;  // ended without a window
    run.mapped = s.mapped;
    run.answers = s.answers;
    if (s.answers >= 0) {
        const auto until = Clock::now() + std::chrono::seconds(4);
        run.stall = 0;
        for (unsigned long serial = 2; Clock::now() < until; ++serial) {
            const double ms = Ping(d, s.window, serial, 10000);
            if (ms < 0) {
                run.stall = -1;
                break;
            }
            run.stall = std::max(run.stall, ms);
            ::usleep(5000);
        }
    }
    run.exitCode = EndBySignal(s.pid, run.endMs);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : QAVI_EXE;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    WriteDeepForm((dir / "Deep.pas").string(), (dir / "Deep.lfm").string(), 100000);
    std::ofstream(dir / "One.pas") << "unit One; interface implementation end.\n";
    struct Case {
        const char* what;
        fs::path file;
    } cases[] = {
        {"unit of one line", dir / "One.pas"},
        {"unit of the 100,000-deep form", dir / "Deep.pas"},
        {"the 100,000-deep form text itself", dir / "Deep.lfm"},
    };
    std::printf("%s, load %.2f; medians of 5 runs (goal: deep form within about 1 s of one line, stall <= 200 ms)\n",
                program.c_str(), LoadAverage());
    std::printf("  %-36s %9s %9s %9s %9s %5s\n", "file", "mapped", "answers", "stall", "SIGTERM", "exit");
    int failed = 0;
    for (const Case& c : cases) {
        std::vector<double> mapped, answers, stall, end;
        int worstExit = 0;
        for (int i = 0; i < 5; ++i) {
            const Run r = OneRun(d, program, dir / "home", c.file);
            mapped.push_back(r.mapped);
            answers.push_back(r.answers);
            stall.push_back(r.stall);
            end.push_back(r.endMs);
            if (r.exitCode != 0 || r.answers < 0) worstExit = r.exitCode != 0 ? r.exitCode : -1;
        }
        if (worstExit != 0) ++failed;
        std::printf("  %-36s %6.0f ms %6.0f ms %6.0f ms %6.0f ms %5d\n", c.what, Median(mapped), Median(answers),
                    Median(stall), Median(end), worstExit);
    }
    XCloseDisplay(d);
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
