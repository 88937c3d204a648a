// A lock on a file, held while the object lives. The system drops it when the process ends,
// however it ends. Two objects, also in one process, never hold the same lock at once.
#pragma once

#include <string>

namespace qavi {

class FileLock {
public:
    enum class State {
        Held,        // this object holds the lock
        Busy,        // another holder has it
        Unavailable  // the lock file cannot be opened (no folder, no rights)
    };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on fileName (made when missing) without waiting.
    State Acquire(const std::string& fileName);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The short lock around a read-merge-write of the lists that several instances write: a
// record lock on the lock file, apart from the FileLock above that tells which instance owns
// the manager lists, so that every instance can take it in turn.
class MergeLock {
public:
    MergeLock() = default;
    ~MergeLock() { Release(); }
    MergeLock(const MergeLock&) = delete;
    MergeLock& operator=(const MergeLock&) = delete;

    // Waits up to timeoutMs for the lock; false when it could not be had.
    bool Acquire(const std::string& fileName, int timeoutMs);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace qavi
