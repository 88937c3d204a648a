// The built program started as a user starts it, watched through the X server: when its main
// window is mapped, when its main loop answers a ping of that window, its peak memory, and its
// end on SIGTERM. Plain Xlib; the bench opens the display itself.
#pragma once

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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace progwin {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point t0, Clock::time_point t1 = Clock::now()) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Starts program with files on its command line and a home of its own; its output is dropped.
inline pid_t Start(const std::string& program, const std::filesystem::path& home,
                   const std::vector<std::string>& files) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The next X event within ms; false when none came.
inline bool NextEvent(Display* d, XEvent& e, double ms) {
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

inline long PidOf(Display* d, Window w) {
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

// Sends a ping to w and waits for its answer on the root window: the wait in ms, or a negative
// value when none came within limitMs.
inline double Ping(Display* d, Window w, unsigned long serial, double limitMs) {
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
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

// A started program; times in ms from its start, negative when it did not come to that.
struct Started {
    pid_t pid = -1;
    Window window = 0;  // its first mapped top-level window
    double mapped = -1, answers = -1;
};

// Starts the program and waits up to limitMs for its first window and for that window's answer to
// a ping (the main loop, or a dialog's, runs).
inline Started StartAndWait(Display* d, const std::string& program, const std::filesystem::path& home,
                            const std::vector<std::string>& files, double limitMs) {
    Started s;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / ".config");
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, True);
    const auto t0 = Clock::now();
    s.pid = Start(program, home, files);
    while (!s.window && Ms(t0) < limitMs) {
        XEvent e;
        if (!NextEvent(d, e, 100)) {
            if (::waitpid(s.pid, nullptr, WNOHANG) == s.pid) {  // ended without a window
                s.pid = -1;
                return s;
            }
            continue;
        }
        if (e.type == MapNotify && !e.xmap.override_redirect && PidOf(d, e.xmap.window) == s.pid) {
            s.window = e.xmap.window;
            s.mapped = Ms(t0);
        }
    }
    if (s.window && Ping(d, s.window, 1, limitMs - Ms(t0)) >= 0) s.answers = Ms(t0);
    return s;
}

// The peak resident memory of a running process in MB (VmHWM), or -1.
inline double PeakMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kb = -1;
    while (in >> key)
        if (key == "VmHWM:") {
            in >> kb;
            break;
        }
    return kb < 0 ? -1 : static_cast<double>(kb) / 1024.0;
}

// Ends the program with SIGTERM: its exit code (128 + signal when a signal ended it, -1 when it
// had to be killed after limitMs), and the time it took in endMs.
inline int EndBySignal(pid_t pid, double& endMs, double limitMs = 10000) {
    const auto t0 = Clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Ms(t0) > limitMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            endMs = Ms(t0);
            return -1;
        }
        ::usleep(2000);
    }
    endMs = Ms(t0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline double LoadAverage() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace progwin
