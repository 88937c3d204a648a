#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qavi {

FileLock::State FileLock::Acquire(const std::string& fileName) {
    Release();
    // Not handed on to started programs: a new instance must not inherit the lock.
    int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return State::Unavailable;
    // flock belongs to the open file, so a second open in the same process is refused too.
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? State::Busy : State::Unavailable;
    }
    fd_ = fd;
    return State::Held;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

bool MergeLock::Acquire(const std::string& fileName, int timeoutMs) {
    Release();
    int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // An open-file-description lock: it belongs to this descriptor, not to the process, so two
    // in one process exclude each other too; flock on the same file does not touch it.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited >= timeoutMs) break;
        timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    return false;
}

void MergeLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace qavi
