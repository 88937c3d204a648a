/*
 * Writes files by filling a hidden temporary file beside the target, syncing it and renaming it
 * over the target, so readers see either the old or the new contents. Temporary names carry the
 * writer's process id, so a later save of the same target removes leftovers whose process has
 * ended. After StartSaveJournal, each temporary name is appended to a per-process journal before
 * the file is made, which lets a later start clean up after killed processes. Saves made before
 * that call keep no journal.
 */
#include "common/FileUtil.h"

#include <glib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ProcessMark.h"

namespace qavi {

namespace {

constexpr size_t kMaxNameBytes = 255;
// "<pid>-XXXXXX" after the prefix: at most ten digits, a hyphen and six characters.
constexpr size_t kTempTailBytes = 17;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The process number at the start of text, up to end; 0 when it is none.
pid_t PidOf(std::string_view digits) {
    // More than ten digits cannot be a pid and could overflow the accumulator. For example, "12a"
    // and "" give 0, and "4711" gives 4711.
    if (digits.empty() || digits.size() > 10) return 0;
    long long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    // Zero and values above the largest signed 32-bit number give 0, which callers treat as no
    // pid.
    return pid <= 0 || pid > 0x7FFFFFFF ? 0 : static_cast<pid_t>(pid);
}

bool ProcessEnded(pid_t pid) { return !ProcessRuns({static_cast<long>(pid), 0}); }

// A temporary file of ours whose process has ended (or is this one: none of ours is in use
// when a save starts) is stale.
bool IsStaleTempName(std::string_view rest) {
    // rest must be "<pid>-" followed by exactly the six characters mkostemp fills in. For example,
    // "4711-Ab3xYz" passes and "4711-Ab3" does not.
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || rest.size() != dash + 7) return false;
    const pid_t pid = PidOf(rest.substr(0, dash));
    if (pid == 0) return false;
    return pid == ::getpid() || ProcessEnded(pid);
}

void RemoveIfFile(const std::string& f) {
    struct stat st {};
    // lstat keeps a symbolic link, folder or device of that name from being followed or removed;
    // only regular files are unlinked.
    if (::lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(f.c_str());
}

constexpr std::string_view kJournalStart = ".qavi-speichern-";

// This process's journal: its name and, once the first save wrote to it, its descriptor.
struct SaveJournal {
    std::string path;
    int fd = -1;
    // Set when the object is built, so a process forked later, whose getpid differs, does not
    // unlink this journal when it exits.
    pid_t owner = ::getpid();
    ~SaveJournal() {  // a normal end leaves nothing to clean
        if (fd >= 0) ::close(fd);
        if (!path.empty() && owner == ::getpid()) ::unlink(path.c_str());
    }
};

SaveJournal& Journal() {
    static SaveJournal j;
    return j;
}

// Notes a temporary file about to be made; a journal that cannot be written costs only the
// clean-up after a crash, never the save.
void NoteTempFile(const std::string& tmp) {
    SaveJournal& j = Journal();
    if (j.path.empty()) return;
    if (j.fd < 0) {
        // The journal file is opened on the first save only. O_APPEND keeps each line at the end,
        // and fchmod pins 0600 even when the file already existed with a wider mode.
        j.fd = ::open(j.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (j.fd >= 0) ::fchmod(j.fd, 0600);
    }
    if (j.fd < 0) return;
    std::string line = tmp;
    // Relative names are stored as absolute ones, because the process that cleans up later may run
    // in another working folder. If getcwd fails, the name stays relative, and TempFilesOf skips
    // such lines.
    if (line.empty() || line[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) line = std::string(cwd) + "/" + line;
    }
    line += '\n';
    ssize_t n;
    do n = ::write(j.fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
}

// The journal's lines that name a temporary file of process pid (".<name>.qavi-<pid>-XXXXXX").
std::vector<std::string> TempFilesOf(const std::string& journal, pid_t pid) {
    std::vector<std::string> out;
    std::string bytes;
    if (!ReadFileBytes(journal, bytes)) return out;
    // For pid 4711 the mark is ".qavi-4711-". A name matches when it starts with a dot, holds the
    // mark after that dot and ends exactly six characters after the mark, as TempFilePrefix and
    // mkostemp produce it.
    const std::string mark = ".qavi-" + std::to_string(pid) + "-";
    for (const std::string& line : SplitLines(bytes)) {
        const size_t slash = line.rfind('/');
        if (line.empty() || line[0] != '/' || slash == std::string::npos) continue;
        const std::string_view name = std::string_view(line).substr(slash + 1);
        const size_t at = name.rfind(mark);
        if (name.size() > 1 && name[0] == '.' && at != std::string_view::npos && at > 0 &&
            name.size() == at + mark.size() + 6)
            out.push_back(line);
    }
    return out;
}

void RemoveStaleTempFiles(const std::string& target) {
    // Matching names are collected first and removed after closedir, so the folder is not changed
    // while readdir walks it.
    const std::string prefix = TempFilePrefix(target);
    const std::string dir = FolderOf(prefix);
    const std::string start = prefix.substr(dir.size());
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n.size() > start.size() && n.compare(0, start.size(), start) == 0 &&
            IsStaleTempName(n.substr(start.size())))
            stale.emplace_back(dir + std::string(n));
    }
    ::closedir(d);
    for (const std::string& f : stale) RemoveIfFile(f);
}

void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot sync a folder; the data is written already
    ::close(fd);
}

}  // namespace

std::string TempFilePrefix(const std::string& target) {
    const std::string dir = FolderOf(target);
    std::string name = target.substr(dir.size());
    // Leaves room for the two dots, "qavi-" and the pid tail: 255 - 17 - 7 = 231 bytes of the
    // original name.
    const size_t room = kMaxNameBytes - kTempTailBytes - std::strlen("..qavi-");
    if (name.size() > room) {
        // Steps back from byte 231 while it is a UTF-8 continuation byte (10xxxxxx), so the cut
        // never splits a multi-byte character.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return dir + "." + name + ".qavi-";
}

void StartSaveJournal(const std::string& folder) {
    SaveJournal& j = Journal();
    // A second call first closes and deletes this process's current journal, so the process keeps
    // only one journal at a time.
    if (j.fd >= 0) ::close(j.fd);
    if (!j.path.empty()) ::unlink(j.path.c_str());
    j.fd = -1;
    j.path.clear();
    if (folder.empty()) return;
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    if (!MakePrivateFolder(dir)) return;
    const ProcessMark self = ThisProcess();
    if (DIR* d = ::opendir(dir.c_str())) {
        std::vector<std::pair<std::string, pid_t>> ended;
        while (dirent* e = ::readdir(d)) {
            std::string_view n(e->d_name);
            if (n.size() <= kJournalStart.size() || n.compare(0, kJournalStart.size(), kJournalStart) != 0) continue;
            // "<pid>", or "<pid>-<start time>".
            const std::string_view rest = n.substr(kJournalStart.size());
            const size_t dash = rest.find('-');
            // A pid that cannot be parsed gives 0 and the entry is skipped below. For example,
            // ".qavi-speichern-4711-98765" gives pid 4711 and start 98765.
            ProcessMark owner{static_cast<long>(PidOf(rest.substr(0, dash))), 0};
            if (dash != std::string_view::npos) {
                const std::string_view start = rest.substr(dash + 1);
                // At most 19 digits keeps the start time within the unsigned 64-bit range of
                // strtoull.
                if (start.empty() || start.size() > 19 || start.find_first_not_of("0123456789") != std::string_view::npos)
                    continue;
                owner.Start = std::strtoull(std::string(start).c_str(), nullptr, 10);
            }
            if (owner.Pid == 0 || owner == self) continue;
            // An id of this process's own is an ended program's.
            if (owner.Pid == self.Pid || !ProcessRuns(owner))
                ended.emplace_back(dir + std::string(n), static_cast<pid_t>(owner.Pid));
        }
        ::closedir(d);
        // The listed temporary files are removed before the journal itself, while the list can
        // still be read. Only lines carrying that journal's own pid are acted on.
        for (const auto& [journal, pid] : ended) {
            for (const std::string& f : TempFilesOf(journal, pid)) RemoveIfFile(f);
            RemoveIfFile(journal);
        }
    }
    // The name joins pid and start time, so a later process that reuses the pid is not taken for
    // this one. The file itself is created only by the first NoteTempFile.
    j.path = dir + std::string(kJournalStart) + std::to_string(self.Pid) + "-" + std::to_string(self.Start);
    j.owner = ::getpid();
}

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st {};
    // A failed stat returns the default stamp (exists false, all fields zero), so any two missing
    // files compare equal.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = static_cast<uint64_t>(st.st_dev);
    s.ino = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

static void WriteAtomic(const std::string& path, std::string_view data, int forcedMode);

void WriteFileAtomic(const std::string& path, std::string_view data) { WriteAtomic(path, data, -1); }

void WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
    WriteAtomic(path, data, static_cast<int>(mode & 07777));
}

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Only a missing parent (ENOENT) leads to making the parents with 0755 and retrying. EEXIST
    // falls through to the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno == ENOENT) {
        const std::string parent = FolderOf(dir);
        if (!parent.empty()) g_mkdir_with_parents(parent.c_str(), 0755);
        ::mkdir(dir.c_str(), 0700);
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // Clears the group and other bits and keeps the owner bits and setuid/setgid/sticky; for
    // example, 0755 becomes 0700.
    return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), st.st_mode & 07700) == 0;
}

// forcedMode: the file's mode, or -1 for the old file's (a new one's 0666 less the umask).
static void WriteAtomic(const std::string& path, std::string_view data, int forcedMode) {
    auto fail = [&](const std::string& why) {
        throw FileError("Die Datei " + path + " konnte nicht geschrieben werden: " + why);
    };
    // Through a symbolic link the file it points to is replaced, not the link.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // The rename would replace a file the user may not write; refuse it as truncating would.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail(ErrorText(errno));
    // Clearing leftovers first keeps the folder from filling up with temporary files from earlier
    // interrupted saves of the same target.
    RemoveStaleTempFiles(target);
    std::string tmpl = TempFilePrefix(target) + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // Noted as soon as it is made (a kill in between leaves an empty file at most, which the
    // next save of the file removes).
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) NoteTempFile(name.data());
    if (fd < 0) fail(ErrorText(errno));
    std::string tmp(name.data());
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    };
    mode_t mode = 0644;
    if (forcedMode >= 0) {
        mode = static_cast<mode_t>(forcedMode);
    } else if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once; for
        // example, a umask of 022 gives 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) abandon(errno);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    // The data is synced before the rename, so after a crash the name never points at contents not
    // yet on disk.
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    }
    // rename replaces the target in one step only within one file system, which is why the
    // temporary file sits in the target's own folder.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    }
    SyncFolder(FolderOf(target));
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 1;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

bool LoadStringList(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    lines.clear();
    if (!ReadFileBytes(path, bytes)) return false;
    // A UTF-8 byte order mark at the start is dropped, so it does not end up in the first line.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    lines = SplitLines(bytes);
    return true;
}

void SaveStringList(const std::string& path, const std::vector<std::string>& lines) {
    WriteFileAtomic(path, JoinLines(lines));
}

std::string AbsolutePath(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    // g_canonicalize_filename joins the name with the current folder and resolves "." and ".."
    // textually. It drops a trailing slash, which is then put back.
    gchar* abs = g_canonicalize_filename(name.c_str(), nullptr);
    std::string out(abs);
    g_free(abs);
    if (name.back() == '/' && out.back() != '/') out += '/';
    return out;
}

}  // namespace qavi
