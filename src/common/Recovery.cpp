#include "common/Recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

using IndexLine = RecoveryIndexEntry;

// A file of this user's (not a link) left readable by others gets mode 0600.
void MakePrivateFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(path.c_str(), 0600);
}

// The copies this process keeps fresh now (full names).
std::set<std::string>& KeptHere() {
    static std::set<std::string> s;
    return s;
}

// Whether the program that keeps a copy still runs. A process of this id that is this one
// runs only when it keeps that copy itself: else it is an ended program's id used again.
bool OwnerRuns(const ProcessMark& owner, const std::string& copy) {
    if (owner.Pid <= 0) return false;
    if (owner.Pid == ThisProcess().Pid) return KeptHere().count(copy) > 0;
    return ProcessRuns(owner);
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

const std::string_view kIndexHeader = "Qavi-Wiederherstellung 2";

uint32_t Crc32(std::string_view s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

const char* const kHex = "0123456789ABCDEF";

void AppendEscaped(std::string& out, std::string_view field) {
    for (unsigned char b : field) {
        if (b > 0x20 && b < 0x7F && b != '%') {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view field, std::string& out) {
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size()) return false;
        const int hi = HexValue(field[i + 1]), lo = HexValue(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool Decimal(std::string_view s, uint64_t& v) {
    if (s.empty() || s.size() > 19) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

bool ValidCopyName(std::string_view c) {
    return !c.empty() && c != "." && c != ".." && c.find('/') == std::string_view::npos &&
           c.find('\0') == std::string_view::npos;
}

// A record of the present format.
bool ParseRecord(std::string_view line, IndexLine& e) {
    std::string_view f[6];
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        const size_t tab = line.find('\t', at);
        if ((tab == std::string_view::npos) != (i == 5)) return false;
        f[i] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
        at = tab + 1;
    }
    uint64_t pid = 0, start = 0;
    if (f[5].size() != 8) return false;
    uint32_t check = 0;
    for (char c : f[5]) {
        const int v = HexValue(c);
        if (v < 0) return false;
        check = check * 16 + static_cast<uint32_t>(v);
    }
    if (Crc32(line.substr(0, line.size() - 8)) != check) return false;
    if ((f[2] != "0" && f[2] != "1") || !Decimal(f[3], pid) || pid > 0x7FFFFFFF || !Decimal(f[4], start))
        return false;
    if (!Unescape(f[0], e.Copy) || !Unescape(f[1], e.Original) || !ValidCopyName(e.Copy)) return false;
    e.Named = f[2] == "1";
    e.Owner = {static_cast<long>(pid), start};
    return true;
}

// The records of the present format in a line. Damage may have run records together or put
// other bytes before one: each record ends with a tab and 8 hex digits after its fifth tab, and
// starts within the text before its first tab (a copy name is at most 255 bytes, 765 written).
void ScanRecords(std::string_view line, std::vector<IndexLine>& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<size_t> tabs;
    for (size_t i = line.find('\t'); i != std::string_view::npos; i = line.find('\t', i + 1)) tabs.push_back(i);
    size_t lo = 0;  // the next record starts here or later
    for (size_t k = 4; k < tabs.size(); ++k) {
        const size_t end = tabs[k] + 9, first = tabs[k - 4];
        if (end > line.size() || first < lo + 1) continue;
        size_t from = std::max(lo, k >= 5 ? tabs[k - 5] + 1 : size_t{0});
        if (first - from > 1024) from = first - 1024;
        IndexLine e;
        for (size_t q = from; q < first; ++q) {
            if (!ParseRecord(line.substr(q, end - q), e)) continue;
            out.push_back(std::move(e));
            lo = end;
            break;
        }
    }
}

// The name part of a copy written for original by WriteInto.
std::string CopyNameOf(std::string_view original) {
    const size_t slash = original.rfind('/');
    std::string name(slash == std::string_view::npos ? original : original.substr(slash + 1));
    return name.empty() ? "Noname.pas" : name;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether copy is "<yyyymmdd>-<hhmmss>-[<n>-]<name>" as written for original.
bool CopyFitsOriginal(std::string_view copy, std::string_view original) {
    if (copy.size() < 17 || !AllDigits(copy.substr(0, 8)) || copy[8] != '-' || !AllDigits(copy.substr(9, 6)) ||
        copy[15] != '-')
        return false;
    const std::string name = CopyNameOf(original);
    std::string_view rest = copy.substr(16);
    if (rest == name) return true;
    const size_t dash = rest.find('-');
    return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) && rest.substr(dash + 1) == name;
}

// A record of the earlier format: copy, char 1, original, char 1, "0"/"1"[, char 1, owner].
// The names may hold char 1 and line breaks themselves: the split is the one whose copy name
// fits its original.
bool ParseOldRecord(std::string_view text, IndexLine& e) {
    auto tryHead = [&](std::string_view head, bool named, long owner) {
        for (size_t at = head.find('\x01'); at != std::string_view::npos; at = head.find('\x01', at + 1)) {
            const std::string_view copy = head.substr(0, at), original = head.substr(at + 1);
            if (!ValidCopyName(copy) || !CopyFitsOriginal(copy, original)) continue;
            e = {std::string(copy), std::string(original), named, {owner, 0}};
            return true;
        }
        return false;
    };
    const size_t last = text.rfind('\x01');
    if (last == std::string_view::npos) return false;
    const std::string_view tail = text.substr(last + 1);
    // With the owner's id last.
    if (const size_t before = last > 0 ? text.rfind('\x01', last - 1) : std::string_view::npos;
        before != std::string_view::npos && AllDigits(tail) && tail.size() <= 10) {
        const std::string_view named = text.substr(before + 1, last - before - 1);
        const long owner = std::atol(std::string(tail).c_str());
        if ((named == "0" || named == "1") && owner <= 0x7FFFFFFF && tryHead(text.substr(0, before), named == "1", owner))
            return true;
    }
    return (tail == "0" || tail == "1") && tryHead(text.substr(0, last), tail == "1", 0);
}

}  // namespace

std::string RecoveryIndexBytes(const std::vector<RecoveryIndexEntry>& entries) {
    if (entries.empty()) return {};
    std::string out(kIndexHeader);
    out += '\n';
    std::string line;
    for (const RecoveryIndexEntry& e : entries) {
        line.clear();
        AppendEscaped(line, e.Copy);
        line += '\t';
        AppendEscaped(line, e.Original);
        line += e.Named ? "\t1\t" : "\t0\t";
        line += std::to_string(e.Owner.Pid > 0 ? e.Owner.Pid : 0) + '\t' +
                std::to_string(e.Owner.Pid > 0 ? e.Owner.Start : 0) + '\t';
        const uint32_t check = Crc32(line);
        for (int shift = 28; shift >= 0; shift -= 4) line += kHex[(check >> shift) & 15];
        out += line;
        out += '\n';
    }
    return out;
}

std::vector<RecoveryIndexEntry> ParseRecoveryIndex(std::string_view bytes) {
    std::vector<RecoveryIndexEntry> out;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.remove_prefix(3);
    const bool present = bytes.compare(0, kIndexHeader.size(), kIndexHeader) == 0 &&
                         (bytes.size() == kIndexHeader.size() || bytes[kIndexHeader.size()] == '\n' ||
                          bytes[kIndexHeader.size()] == '\r');
    // Lines of the earlier format not yet a whole record (a name holding a line break).
    std::string pending;
    bool hasPending = false;
    const size_t kMaxPending = 1 << 16;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        const size_t had = out.size();
        ScanRecords(line, out);
        if (out.size() > had) {
            hasPending = false;
            continue;
        }
        if (present) continue;
        IndexLine e;
        if (hasPending) {
            std::string joined = pending + '\n' + std::string(line);
            if (ParseOldRecord(joined, e)) {
                out.push_back(std::move(e));
                hasPending = false;
                continue;
            }
            pending = std::move(joined);
        }
        if (ParseOldRecord(line, e)) {
            out.push_back(std::move(e));
            hasPending = false;
            continue;
        }
        if (!hasPending) pending = std::string(line);
        hasPending = pending.size() <= kMaxPending;
    }
    return out;
}

namespace {

// The index of dir; none when it has none. Throws FileError when it is there but cannot be
// read: a write would lose its records.
std::vector<IndexLine> ReadIndex(const std::string& dir) {
    std::string bytes, why;
    const std::string path = dir + kIndexName;
    if (!ReadFileBytes(path, bytes, &why)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
        throw FileError("Die Datei " + path + " kann nicht gelesen werden: " + why);
    }
    return ParseRecoveryIndex(bytes);
}

void WriteIndex(const std::string& dir, const std::vector<IndexLine>& index) {
    WriteFileAtomic(dir + kIndexName, RecoveryIndexBytes(index), 0600);
}

std::string Stamp(std::time_t when) {
    std::tm t {};
    ::localtime_r(&when, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &t);
    return buf;
}

// A file name cut so that a copy's name fits into a folder (255 bytes) with its time and
// number; the extension stays.
std::string ShortenedName(std::string name) {
    const size_t room = 255 - std::string_view("yyyymmdd-hhmmss-").size() - std::string_view("99999-").size();
    if (name.size() <= room) return name;
    const size_t dot = name.rfind('.');
    const std::string ext = dot != std::string::npos && name.size() - dot <= 32 ? name.substr(dot) : std::string();
    size_t cut = room - ext.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + ext;
}

// The name part of the copy; a second copy of the same second gets a number.
std::string FreeName(const std::string& dir, const std::string& stamp, const std::string& name,
                     const std::vector<IndexLine>& index) {
    auto taken = [&](const std::string& c) {
        if (::access((dir + c).c_str(), F_OK) == 0) return true;
        for (const IndexLine& e : index)
            if (e.Copy == c) return true;
        return false;
    };
    std::string candidate = stamp + "-" + name;
    for (int n = 2; taken(candidate); ++n) candidate = stamp + "-" + std::to_string(n) + "-" + name;
    return candidate;
}

std::string WriteInto(const std::string& dir, const std::string& original, std::string_view bytes,
                      std::time_t when, ProcessMark owner = {}) {
    const std::string name = ShortenedName(CopyNameOf(original));
    IndexLock lock(dir);
    // The index line first: a copy is never there without it (a line without its copy is
    // passed over).
    std::vector<IndexLine> index = ReadIndex(dir);
    const std::string copy = FreeName(dir, Stamp(when), name, index);
    index.push_back({copy, original, false, owner});
    WriteIndex(dir, index);
    try {
        WriteFileAtomic(dir + copy, bytes, 0600);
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
        if (it->Copy != copy) continue;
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
        if (!MakePrivateFolder(data)) throw FileError("Der Ordner " + data + " kann nicht als privater Ordner angelegt werden.");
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
            WriteFileAtomic(Path(), bytes, 0600);
            if (original != original_) {
                ChangeIndexLine(dir_, name_, [&](IndexLine& e) { e.Original = original; });
                original_ = original;
            }
            return Path();
        } catch (const std::exception&) {
            Remove();  // a new copy, where one can be written
        }
    }
    const ProcessMark self = ThisProcess();
    std::string first;
    std::string copy;
    const std::string data = RecoveryFolderInData(dataDir);
    try {
        if (!MakePrivateFolder(data)) throw FileError("Der Ordner " + data + " kann nicht als privater Ordner angelegt werden.");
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
        ChangeIndexLine(dir, name, [](IndexLine& e) { e.Owner = {}; });
    } catch (const std::exception&) {
        // Its program ends now: the copy counts as left all the same.
    }
}

std::vector<RecoveryCopy> TakeUnnamedRecoveryCopies(const std::string& dataDir) {
    std::vector<RecoveryCopy> out;
    std::vector<std::string> dirs{RecoveryFolderInData(dataDir)};
    for (const std::string& t : TempFolders()) dirs.push_back(t);
    for (const std::string& dir : dirs) {
        if (!DirectoryExists(dir)) continue;
        MakePrivateFolder(dir);  // an earlier version's folder and files were readable by all
        IndexLock lock(dir);
        std::vector<IndexLine> index;
        try {
            index = ReadIndex(dir);
        } catch (const std::exception&) {
            continue;  // an index that cannot be read is left as it is
        }
        MakePrivateFile(dir + kIndexName);
        bool changed = false;
        for (IndexLine& e : index) {
            MakePrivateFile(dir + e.Copy);
            if (e.Named || OwnerRuns(e.Owner, dir + e.Copy)) continue;
            e.Named = changed = true;
            if (FileExists(dir + e.Copy)) out.push_back({dir + e.Copy, e.Original});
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
