// The built program started as a user starts it, on a fresh home folder, and its main window
// seen on the display (the bench displays have no window manager).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point t0, Clock::time_point t1 = Clock::now()) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

inline constexpr const char* kMainTitle = "Qavi & Editor 2.02";

// QAVI_EXE with the files on its command line, HOME and XDG_CONFIG_HOME in home.
inline pid_t StartProgram(const std::string& home, const std::vector<std::string>& files) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(QAVI_EXE)};
        for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
        argv.push_back(nullptr);
        ::execv(QAVI_EXE, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Whether a mapped top-level window of that title (larger than GTK's helper windows) is there.
inline bool WindowShown(Display* dpy, const char* title) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    bool found = false;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return false;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 20 && a.height > 20 &&
            XFetchName(dpy, kids[i], &name) && name) {
            found = std::string(name) == title;
            XFree(name);
        }
    }
    if (kids) XFree(kids);
    return found;
}

// Polls every 5 ms; false when the window has not come within ms.
inline bool WaitForWindow(Display* dpy, const char* title, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!WindowShown(dpy, title)) {
        if (Clock::now() > until) return false;
        ::usleep(5000);
    }
    return true;
}

// The exit code, 128 + the signal for a process a signal ended, or -1 when it has not ended
// within ms (it is then killed).
inline int WaitExit(pid_t pid, int ms) {
    int status = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::usleep(2000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace bench
