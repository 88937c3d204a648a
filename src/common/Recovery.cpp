#include "common/Recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

const char* const kIndexName = "Wiederherstellung.dat";

std::string TempRoot() {
    for (const char* v : {"TEMP", "TMP", "TMPDIR"})
        if (const char* s = std::getenv(v); s && *s) return IncludeSlash(s);
    return "/tmp/";
}

std::string TempPrefix() { return "qavi-" + std::to_string(::geteuid()) + "-Wiederherstellung"; }

// A folder only this user may enter, not a link.
bool PrivateFolder(const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

struct IndexLine {
    std::string copy, original;
    bool named = false;
    long owner = 0;  // the program keeping the copy fresh, 0 when none does
};

// The copies this process keeps fresh now (full names).
std::set<std::string>& KeptHere() {
    static std::set<std::string> s;
    return s;
}

// Whether the program that keeps a copy still runs. A process of this id that is this one
// runs only when it keeps that copy itself: else it is an ended program's id used again.
bool OwnerRuns(long pid, const std::string& copy) {
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return KeptHere().count(copy) > 0;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The short lock around a change of a folder's index (other instances change it too), on the
// folder itself; without it the change is made all the same.
class IndexLock {
public:
    explicit IndexLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        for (int tries = 0; fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && tries < 100; ++tries) ::usleep(5000);
    }
    ~IndexLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

private:
    int fd_;
};

std::vector<IndexLine> ReadIndex(const std::string& dir) {
    std::vector<std::string> lines;
    std::vector<IndexLine> out;
    if (!LoadStringList(dir + kIndexName, lines)) return out;
    for (const std::string& l : lines) {
        if (TokenCount('\x01', l) < 2) continue;
        out.push_back({GetToken('\x01', l, 1), GetToken('\x01', l, 2), GetToken('\x01', l, 3) == "1",
                       std::atol(GetToken('\x01', l, 4).c_str())});
    }
    return out;
}

void WriteIndex(const std::string& dir, const std::vector<IndexLine>& index) {
    std::vector<std::string> lines;
    for (const IndexLine& e : index)
        lines.push_back(e.copy + '\x01' + e.original + '\x01' + (e.named ? "1" : "0") +
                        (e.owner > 0 ? '\x01' + std::to_string(e.owner) : std::string()));
    SaveStringList(dir + kIndexName, lines);
}

std::string Stamp(std::time_t when) {
    std::tm t {};
    ::localtime_r(&when, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

// The name part of the copy; a second copy of the same second gets a number.
std::string FreeName(const std::string& dir, const std::string& stamp, const std::string& name,
                     const std::vector<IndexLine>& index) {
    auto taken = [&](const std::string& c) {
        if (::access((dir + c).c_str(), F_OK) == 0) return true;
        for (const IndexLine& e : index)
            if (e.copy == c) return true;
        return false;
    };
    std::string candidate = stamp + "-" + name;
    for (int n = 2; taken(candidate); ++n) candidate = stamp + "-" + std::to_string(n) + "-" + name;
    return candidate;
}

std::string WriteInto(const std::string& dir, const std::string& original, std::string_view bytes,
                      std::time_t when, long owner = 0) {
    std::string name = ExtractFileName(original);
    if (name.empty()) name = "Noname.pas";
    IndexLock lock(dir);
    // The index line first: a copy is never there without it (a line without its copy is
    // passed over).
    std::vector<IndexLine> index = ReadIndex(dir);
    const std::string copy = FreeName(dir, Stamp(when), name, index);
    index.push_back({copy, original, false, owner});
    WriteIndex(dir, index);
    try {
        WriteFileAtomic(dir + copy, bytes);
    } catch (...) {
        index.pop_back();
        try {
            WriteIndex(dir, index);
        } catch (...) {
        }
        throw;
    }
    return dir + copy;
}

// The temporary folders of this user: the usual one first, then those made when it was taken.
std::vector<std::string> TempFolders() {
    std::vector<std::string> out;
    const std::string root = TempRoot(), prefix = TempPrefix();
    if (PrivateFolder(root + prefix)) out.push_back(root + prefix + "/");
    if (DIR* d = ::opendir(root.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > prefix.size() + 1 && n.compare(0, prefix.size() + 1, prefix + "-") == 0 &&
                PrivateFolder(root + n))
                out.push_back(root + n + "/");
        }
        ::closedir(d);
    }
    return out;
}

// The temporary recovery folder to write to; made when missing. A place that is taken by
// something else gives a new folder of its own.
std::string TempFolderForWriting() {
    const std::string dir = RecoveryFolderInTemp();
    const std::string bare = dir.substr(0, dir.size() - 1);
    ::mkdir(bare.c_str(), 0700);
    if (PrivateFolder(bare)) return dir;
    std::string tmpl = TempRoot() + TempPrefix() + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw FileError(ErrorText(errno));
    return std::string(buf.data()) + "/";
}

// Changes the index line of copy (erase: removes it), when it has one.
template <class F>
void ChangeIndexLine(const std::string& dir, const std::string& copy, F change, bool erase = false) {
    IndexLock lock(dir);
    std::vector<IndexLine> index = ReadIndex(dir);
    for (auto it = index.begin(); it != index.end(); ++it) {
        if (it->copy != copy) continue;
        if (erase)
            index.erase(it);
        else
            change(*it);
        WriteIndex(dir, index);
        return;
    }
}

}  // namespace

std::string RecoveryFolderInData(const std::string& dataDir) { return IncludeSlash(dataDir) + "Wiederherstellung/"; }

std::string RecoveryFolderInTemp() { return TempRoot() + TempPrefix() + "/"; }

std::string WriteRecoveryCopy(const std::string& dataDir, const std::string& original, std::string_view bytes,
                              std::time_t when) {
    std::string first;
    const std::string data = RecoveryFolderInData(dataDir);
    try {
        if (!ForceDirectories(data)) throw FileError("Der Ordner " + data + " kann nicht angelegt werden.");
        return WriteInto(data, original, bytes, when);
    } catch (const std::exception& e) {
        first = e.what();
    }
    try {
        return WriteInto(TempFolderForWriting(), original, bytes, when);
    } catch (const std::exception& e) {
        throw FileError("Die Wiederherstellungskopie von " + original + " konnte nicht geschrieben werden:\n" + first +
                        "\n" + e.what());
    }
}

RecoveryFile::~RecoveryFile() { Remove(); }

std::string RecoveryFile::Write(const std::string& dataDir, const std::string& original, std::string_view bytes,
                                std::time_t when) {
    if (!name_.empty()) {
        try {
            WriteFileAtomic(Path(), bytes);
            if (original != original_) {
                ChangeIndexLine(dir_, name_, [&](IndexLine& e) { e.original = original; });
                original_ = original;
            }
            return Path();
        } catch (const std::exception&) {
            Remove();  // a new copy, where one can be written
        }
    }
    const long self = static_cast<long>(::getpid());
    std::string first;
    std::string copy;
    const std::string data = RecoveryFolderInData(dataDir);
    try {
        if (!ForceDirectories(data)) throw FileError("Der Ordner " + data + " kann nicht angelegt werden.");
        copy = WriteInto(data, original, bytes, when, self);
    } catch (const std::exception& e) {
        first = e.what();
    }
    if (copy.empty()) {
        try {
            copy = WriteInto(TempFolderForWriting(), original, bytes, when, self);
        } catch (const std::exception& e) {
            throw FileError("Die Wiederherstellungskopie von " + original + " konnte nicht geschrieben werden:\n" +
                            first + "\n" + e.what());
        }
    }
    dir_ = ExtractFilePath(copy);
    name_ = ExtractFileName(copy);
    original_ = original;
    KeptHere().insert(copy);
    return copy;
}

void RecoveryFile::Remove() {
    if (name_.empty()) return;
    const std::string dir = dir_, name = name_;
    KeptHere().erase(Path());
    dir_.clear();
    name_.clear();
    ::unlink((dir + name).c_str());
    try {
        ChangeIndexLine(dir, name, [](IndexLine&) {}, true);
    } catch (const std::exception&) {
        // A line without its copy is passed over.
    }
}

void RecoveryFile::Keep() {
    if (name_.empty()) return;
    const std::string dir = dir_, name = name_;
    KeptHere().erase(Path());
    dir_.clear();
    name_.clear();
    try {
        ChangeIndexLine(dir, name, [](IndexLine& e) { e.owner = 0; });
    } catch (const std::exception&) {
        // Its program ends now: the copy counts as left all the same.
    }
}

std::vector<RecoveryCopy> TakeUnnamedRecoveryCopies(const std::string& dataDir) {
    std::vector<RecoveryCopy> out;
    std::vector<std::string> dirs{RecoveryFolderInData(dataDir)};
    for (const std::string& t : TempFolders()) dirs.push_back(t);
    for (const std::string& dir : dirs) {
        IndexLock lock(dir);
        std::vector<IndexLine> index = ReadIndex(dir);
        bool changed = false;
        for (IndexLine& e : index) {
            if (e.named || OwnerRuns(e.owner, dir + e.copy)) continue;
            e.named = changed = true;
            if (FileExists(dir + e.copy)) out.push_back({dir + e.copy, e.original});
        }
        if (!changed) continue;
        try {
            WriteIndex(dir, index);
        } catch (const std::exception&) {
            // Named again at the next start; the copies stay either way.
        }
    }
    return out;
}

std::string RecoveryMessage(const std::vector<RecoveryCopy>& copies) {
    std::string text = copies.size() == 1 ? "Beim letzten Beenden wurde ein ungesicherter Text als Kopie gesichert:"
                                          : "Beim letzten Beenden wurden ungesicherte Texte als Kopien gesichert:";
    for (const RecoveryCopy& c : copies) text += "\n\n" + c.Copy + "\n(zu " + c.Original + ")";
    return text;
}

}  // namespace qavi
