// The built program started as a user starts it, with one file on its command line: a unit whose
// form is nested 100,000 deep, that form text itself, and a unit of one line. Each run has a
// home of its own. Timed from the start of the process: until its main window is mapped, and
// until the program answers a ping of the window (the main loop runs); then the longest answer
// to pings every 5 ms for 4 s (the longest stall), and the end on SIGTERM with its exit code.
// Medians of 5 runs. Goals: the deep form's window within about 1 s of the one-line unit's,
// longest stall <= 200 ms, exit code 0.
// The program is the one built beside this bench, or the one named by the first argument.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchForm.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0, Clock::time_point t1 = Clock::now()) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

pid_t Start(const std::string& program, const fs::path& home, const std::string& file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    return pid;
}

// The next X event within ms; false when none came.
bool NextEvent(Display* d, XEvent& e, double ms) {
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    while (!XPending(d)) {
        const double left = Ms(Clock::now(), until);
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::max(1.0, left)));
    }
    XNextEvent(d, &e);
    return true;
}

long PidOf(Display* d, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

struct Run {
    double mapped = -1, answers = -1, stall = -1, endMs = -1;
    int exitCode = -1;
};

// Sends a ping to w and waits for its answer on the root window; the answer's wait in ms, or a
// negative value when none came within limitMs.
double Ping(Display* d, Window root, Window w, unsigned long serial, double limitMs) {
    static const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    static const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = static_cast<long>(serial);  // stands for the time stamp
    e.xclient.data.l[2] = static_cast<long>(w);
    const auto t0 = Clock::now();
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    for (;;) {
        const double left = limitMs - Ms(t0);
        XEvent r;
        if (left <= 0 || !NextEvent(d, r, left)) return -1;
        if (r.type == ClientMessage && r.xclient.window == root && static_cast<Atom>(r.xclient.data.l[0]) == ping &&
            static_cast<unsigned long>(r.xclient.data.l[1]) == serial)
            return Ms(t0);
    }
}

Run OneRun(Display* d, const std::string& program, const fs::path& home, const fs::path& file) {
    Run run;
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);
    const auto t0 = Clock::now();
    const pid_t pid = Start(program, home, file.string());
    Window main = 0;
    while (!main && Ms(t0) < 60000) {
        XEvent e;
        if (!NextEvent(d, e, 100)) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return run;  // ended without a window
            continue;
        }
        if (e.type == MapNotify && !e.xmap.override_redirect && PidOf(d, e.xmap.window) == pid) {
            main = e.xmap.window;
            run.mapped = Ms(t0);
        }
    }
    unsigned long serial = 1;
    if (main && Ping(d, root, main, serial++, 60000) >= 0) {
        run.answers = Ms(t0);
        const auto until = Clock::now() + std::chrono::seconds(4);
        run.stall = 0;
        while (Clock::now() < until) {
            const double ms = Ping(d, root, main, serial++, 10000);
            if (ms < 0) {
                run.stall = -1;
                break;
            }
            run.stall = std::max(run.stall, ms);
            ::usleep(5000);
        }
    }
    const auto t1 = Clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Ms(t1) > 10000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(2000);
    }
    run.endMs = Ms(t1);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double LoadAverage() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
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
