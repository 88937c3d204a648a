// The built program started as a child process on its own home folder, for tests of a real start,
// signals and exit codes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace child {

// Starts the program with the given home and configuration folder, files to open and environment.
inline pid_t StartQavi(const std::string& home, const std::vector<std::string>& files = {},
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(QAVI_EXE)};
        for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
        argv.push_back(nullptr);
        execv(QAVI_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

// Polls another process's doing (no main loop runs here) until done or ms have passed.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 20) {
        if (done()) return true;
        usleep(20000);
    }
    return done();
}

// The exit status, or -1 when the program has not ended within ms (it is then killed).
inline int WaitExit(pid_t pid, int ms) {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace child
