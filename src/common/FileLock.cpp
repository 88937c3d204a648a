#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace qavi
