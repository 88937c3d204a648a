#include "common/Recovery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
};

std::vector<IndexLine> ReadIndex(const std::string& dir) {
    std::vector<std::string> lines;
    std::vector<IndexLine> out;
    if (!LoadStringList(dir + kIndexName, lines)) return out;
    for (const std::string& l : lines) {
        if (TokenCount('\x01', l) < 2) continue;
        out.push_back({GetToken('\x01', l, 1), GetToken('\x01', l, 2), GetToken('\x01', l, 3) == "1"});
    }
    return out;
}

void WriteIndex(const std::string& dir, const std::vector<IndexLine>& index) {
    std::vector<std::string> lines;
    for (const IndexLine& e : index) lines.push_back(e.copy + '\x01' + e.original + '\x01' + (e.named ? "1" : "0"));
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
std::string FreeName(const std::string& dir, const std::string& stamp, const std::string& name) {
    std::string candidate = stamp + "-" + name;
    for (int n = 2; ::access((dir + candidate).c_str(), F_OK) == 0; ++n)
        candidate = stamp + "-" + std::to_string(n) + "-" + name;
    return candidate;
}

std::string WriteInto(const std::string& dir, const std::string& original, std::string_view bytes,
                      std::time_t when) {
    std::string name = ExtractFileName(original);
    if (name.empty()) name = "Noname.pas";
    const std::string copy = FreeName(dir, Stamp(when), name);
    WriteFileAtomic(dir + copy, bytes);
    try {
        std::vector<IndexLine> index = ReadIndex(dir);
        index.push_back({copy, original, false});
        WriteIndex(dir, index);
    } catch (...) {
        ::unlink((dir + copy).c_str());  // a copy nobody would be told of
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

std::vector<RecoveryCopy> TakeUnnamedRecoveryCopies(const std::string& dataDir) {
    std::vector<RecoveryCopy> out;
    std::vector<std::string> dirs{RecoveryFolderInData(dataDir)};
    for (const std::string& t : TempFolders()) dirs.push_back(t);
    for (const std::string& dir : dirs) {
        std::vector<IndexLine> index = ReadIndex(dir);
        bool changed = false;
        for (IndexLine& e : index) {
            if (e.named) continue;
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
