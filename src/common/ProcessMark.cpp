#include "common/ProcessMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace qavi {

namespace {

// The /proc/<pid>/stat text ("self" for pid 0); false when it cannot be read.
bool ReadStat(long pid, std::string& out) {
    const std::string path = pid == 0 ? "/proc/self/stat" : "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || out.size() > 16384) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return !out.empty();
}

bool ProcUsable() {
    std::string s;
    char state = 0;
    uint64_t start = 0;
    return ReadStat(0, s) && ParseProcStat(s, state, start);
}

}  // namespace

bool ParseProcStat(std::string_view stat, char& state, uint64_t& start) {
    // "pid (name) S ppid ...": the name may hold spaces and parentheses; the fields after the
    // last ')' are the state (field 3) to the start time (field 22).
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return false;
    size_t i = close + 1;
    int field = 2;
    while (i < stat.size()) {
        while (i < stat.size() && stat[i] == ' ') ++i;
        if (i >= stat.size()) break;
        size_t end = i;
        while (end < stat.size() && stat[end] != ' ' && stat[end] != '\n') ++end;
        ++field;
        const std::string_view value = stat.substr(i, end - i);
        if (field == 3) {
            if (value.size() != 1) return false;
            state = value[0];
        } else if (field == 22) {
            if (value.empty() || value.size() > 19) return false;
            uint64_t v = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return false;
                v = v * 10 + static_cast<uint64_t>(c - '0');
            }
            start = v;
            return true;
        }
        if (end < stat.size() && stat[end] == '\n') break;
        i = end;
    }
    return false;
}

ProcessMark ThisProcess() {
    // Kept for this id: a forked child asks again.
    static ProcessMark self;
    if (self.Pid != static_cast<long>(::getpid())) {
        self = {static_cast<long>(::getpid()), 0};
        std::string s;
        char state = 0;
        if (ReadStat(0, s)) ParseProcStat(s, state, self.Start);
    }
    return self;
}

bool ProcessRuns(const ProcessMark& mark) {
    if (mark.Pid <= 0 || mark.Pid > 0x7FFFFFFF) return false;
    std::string s;
    char state = 0;
    uint64_t start = 0;
    const bool read = ReadStat(mark.Pid, s);
    if (read && ParseProcStat(s, state, start))
        return state != 'Z' && state != 'X' && (mark.Start == 0 || mark.Start == start);
    if (!read && ProcUsable()) return false;  // /proc works and has no such process
    return ::kill(static_cast<pid_t>(mark.Pid), 0) == 0 || errno == EPERM;
}

}  // namespace qavi
