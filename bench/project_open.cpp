// Big projects opened as a user opens them: the built program started with the project file on
// its command line, each run a program of its own on a fresh home folder. A .dpr of 5,000,
// 20,000 and 100,000 units ("UnitN in 'u\UnitN.pas' {FormN}," lines) and the .lpi twin of the
// largest. For each: the time from the start until the main window is mapped, then the time
// from SIGTERM to the end of the process and its exit code; and once SIGTERM while the largest
// project still loads (reported, not yet a goal).
// Goals: window within 2,000 ms for 100,000 units, as for the .lpi; SIGTERM with the window
// there ends with exit code 0 well within the watchdog's 1.9 s.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramWindow.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

fs::path MakeDpr(const fs::path& dir, int units) {
    fs::create_directories(dir);
    std::string s = "program Big;\n\nuses\n  Forms,\n";
    for (int i = 1; i <= units; ++i) {
        const std::string n = std::to_string(i);
        s += "  Unit" + n + " in 'u\\Unit" + n + ".pas' {Form" + n + "}" + (i < units ? ",\n" : ";\n");
    }
    Put(dir / "Big.dpr", s + "\n{$R *.res}\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n");
    return dir / "Big.dpr";
}

fs::path MakeLpr(const fs::path& dir, int units) {
    fs::create_directories(dir);
    std::string lpi = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units Count=\"" +
                      std::to_string(units) + "\">\n";
    for (int i = 1; i <= units; ++i) {
        const std::string n = std::to_string(i);
        lpi += "      <Unit" + n + ">\n        <Filename Value=\"u/unit" + n +
               ".pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n        <ComponentName Value=\"Form" + n +
               "\"/>\n        <HasResources Value=\"True\"/>\n        <ResourceBaseClass Value=\"Form\"/>\n      </Unit" +
               n + ">\n";
    }
    Put(dir / "Big.lpi", lpi + "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
    Put(dir / "Big.lpr", "program Big;\n\nuses\n  Interfaces, Forms;\n\nbegin\nend.\n");
    return dir / "Big.lpr";
}

struct Run {
    double windowMs = -1, endMs = -1;
    int code = -1;
};

// With termAfterMs < 0 the program is ended once its window answers, else that long after its start.
Run OneRun(Display* dpy, const fs::path& home, const fs::path& project, int termAfterMs) {
    Run r;
    pid_t pid = -1;
    if (termAfterMs < 0) {
        const progwin::Started s = progwin::StartAndWait(dpy, QAVI_EXE, home, {project.string()}, 120000);
        if (s.answers < 0) {
            if (s.pid > 0) progwin::EndBySignal(s.pid, r.endMs, 0);
            return r;
        }
        r.windowMs = s.mapped;
        pid = s.pid;
        ::usleep(300000);  // the first drawing and what the loop does next
    } else {
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        pid = progwin::Start(QAVI_EXE, home, {project.string()});
        ::usleep(static_cast<useconds_t>(termAfterMs) * 1000);
    }
    r.code = progwin::EndBySignal(pid, r.endMs, 60000);
    return r;
}

}  // namespace

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "bench: no display\n");
        return 1;
    }
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    struct Case {
        std::string what;
        fs::path file;
    };
    const std::vector<Case> cases = {
        {".dpr of   5,000 units", MakeDpr(dir / "d5", 5000)},
        {".dpr of  20,000 units", MakeDpr(dir / "d20", 20000)},
        {".dpr of 100,000 units", MakeDpr(dir / "d100", 100000)},
        {".lpi of 100,000 units", MakeLpr(dir / "l100", 100000)},
    };
    bool failed = false;
    std::printf("big projects in the started program (goal: window <= 2000 ms; SIGTERM: exit code 0)\n");
    for (const Case& c : cases) {
        std::vector<double> window, end;
        for (int i = 0; i < 3; ++i) {
            const Run r = OneRun(dpy, dir / "home", c.file, -1);
            if (r.windowMs < 0 || r.code != 0) failed = true;
            window.push_back(r.windowMs);
            end.push_back(r.endMs);
            if (r.code != 0) std::printf("  %s: exit code %d\n", c.what.c_str(), r.code);
        }
        std::sort(window.begin(), window.end());
        std::sort(end.begin(), end.end());
        std::printf("  %s: window median %7.1f ms (slowest %7.1f); SIGTERM to end median %6.1f ms\n", c.what.c_str(),
                    window[1], window[2], end[1]);
    }
    // Reading and showing the project do not look at the signal: it is handled once the event
    // loop runs, so a load longer than the watchdog's time still ends through the watchdog.
    for (int after : {200, 600}) {
        const Run r = OneRun(dpy, dir / "home", cases[2].file, after);
        std::printf("  SIGTERM %d ms after the start of the 100,000-unit .dpr: ended after %6.1f ms, exit code %d%s\n",
                    after, r.endMs, r.code, r.code == 0 ? "" : " (through the watchdog)");
    }
    fs::remove_all(dir);
    XCloseDisplay(dpy);
    return failed ? 1 : 0;
}
