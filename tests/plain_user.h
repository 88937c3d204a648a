// Runs a piece of a test in a child process as a user without root's rights (as setpriv
// --reuid/--regid would), for checks where permissions matter: root may write anything.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace plainuser {

constexpr uid_t kNobody = 65534;

struct Outcome {
    bool ran = false;     // false: no plain user could be had here (the caller skips)
    std::string failure;  // what the child found wrong; empty when it passed
};

// body returns "" when everything held, else a description. Under root the child becomes
// uid/gid 65534 first (unless asPlainUser is false); a plain user runs it as it is. The
// child ends with _exit, so nothing of the parent (windows, files) is torn down twice.
inline Outcome Run(const std::function<std::string()>& body, bool asPlainUser = true) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(fds[0]);
        if (asPlainUser && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(77);
        std::string failure = body();
        if (!failure.empty() && ::write(fds[1], failure.data(), failure.size()) < 0) ::_exit(2);
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome o;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) o.failure.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {};
    o.ran = true;
    if (!WIFEXITED(status))
        o.failure += " (child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    else if (WEXITSTATUS(status) != 0 && o.failure.empty())
        o.failure = "child exit code " + std::to_string(WEXITSTATUS(status));
    return o;
}

}  // namespace plainuser
