#include "common/ListFiles.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

// Well-formed UTF-8; NUL bytes count as characters.
bool Utf8(std::string_view s) {
    size_t start = 0;
    while (start <= s.size()) {
        size_t nul = s.find('\0', start);
        if (nul == std::string_view::npos) nul = s.size();
        if (!g_utf8_validate(s.data() + start, static_cast<gssize>(nul - start), nullptr)) return false;
        start = nul + 1;
    }
    return true;
}

std::string As1252(std::string_view s) { return Utf8(s) ? std::string(s) : ConvertToUtf8(s, kEncCp1252); }

// A file name as stored: kept as it is when it is UTF-8 or names a file as it is.
std::string NameField(std::string_view s) {
    if (Utf8(s)) return std::string(s);
    const std::string raw(s);
    if (FileExists(raw)) return raw;
    return ConvertToUtf8(s, kEncCp1252);
}

std::string LineNote(size_t index, const std::string& what) {
    return "Zeile " + std::to_string(index + 1) + " " + what;
}

// One bookmark line: the name (not empty), char 1, then entries that each start with "pos"
// and end with char 3.
bool ParsePositionLine(std::string_view line, std::string& out, std::string& why) {
    const size_t sep = line.find('\x01');
    if (sep == std::string_view::npos || sep == 0) {
        why = "ist keine Lesezeichenzeile";
        return false;
    }
    std::string_view rest = line.substr(sep + 1);
    // The caps count the bytes as written back (1252 lines grow when decoded).
    out = NameField(line.substr(0, sep));
    if (out.size() > kMaxListEntryBytes) {
        why = "hat einen Dateinamen mit mehr als " + std::to_string(kMaxListEntryBytes) + " Bytes";
        return false;
    }
    out += '\x01';
    while (!rest.empty()) {
        const size_t end = rest.find('\x03');
        if (end == std::string_view::npos || rest.compare(0, 3, "pos") != 0) {
            why = "ist keine Lesezeichenzeile";
            return false;
        }
        const std::string entry = As1252(rest.substr(0, end));
        if (entry.size() > kMaxListEntryBytes) {
            why = "hat ein Lesezeichen mit mehr als " + std::to_string(kMaxListEntryBytes) + " Bytes";
            return false;
        }
        out += entry;
        out += '\x03';
        rest.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace

ListRead ParseListBytes(std::string_view bytes, ListKind kind) {
    ListRead r;
    r.state = ListRead::State::Loaded;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    size_t index = 0, start = 0;
    auto damaged = [&](const std::string& why) {
        r.state = ListRead::State::Damaged;
        r.lines.clear();
        r.why = LineNote(index, why);
        return r;
    };
    const std::string tooLong = "ist länger als " + std::to_string(kMaxListEntryBytes) + " Bytes";
    while (start < bytes.size()) {
        // The line rules of the string lists: CR LF, LF or CR; a final break adds no line.
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
        // A long line is damage before it is decoded; the caps count the bytes as written back.
        if (kind != ListKind::Positions && line.size() > kMaxListEntryBytes) return damaged(tooLong);
        switch (kind) {
            case ListKind::Recent:
                // Only absolute names (and network names) say which file they mean.
                if (line.empty()) break;
                if (line[0] != '/' && line.find("\\\\") == std::string_view::npos) {
                    ++r.dropped;
                    break;
                }
                r.lines.push_back(NameField(line));
                if (r.lines.back().size() > kMaxListEntryBytes) return damaged(tooLong);
                break;
            case ListKind::Positions: {
                if (line.empty()) break;
                std::string out, why;
                if (!ParsePositionLine(line, out, why)) return damaged(why);
                r.lines.push_back(std::move(out));
                break;
            }
            case ListKind::History:
                r.lines.push_back(As1252(line));
                if (r.lines.back().size() > kMaxListEntryBytes) return damaged(tooLong);
                break;
        }
        ++index;
    }
    return r;
}

ListRead ReadListFile(const std::string& path, ListKind kind) {
    ListRead r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return r;  // Missing
        r.state = ListRead::State::Unreadable;
        r.why = ErrorText(errno);
        return r;
    }
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxListFileBytes) {
        r.state = ListRead::State::Damaged;
        r.why = "ist größer als " + std::to_string(kMaxListFileBytes / (1024 * 1024)) + " MB";
        return r;
    }
    std::string bytes, error;
    if (!ReadFileBytes(path, bytes, &error)) {
        r.state = ListRead::State::Unreadable;
        r.why = error;
        return r;
    }
    if (bytes.size() > kMaxListFileBytes) {  // grown while it was read
        r.state = ListRead::State::Damaged;
        r.why = "ist größer als " + std::to_string(kMaxListFileBytes / (1024 * 1024)) + " MB";
        return r;
    }
    return ParseListBytes(bytes, kind);
}

std::string DamagedListName(const std::string& path) { return path + ".defekt"; }

bool MoveDamagedList(const std::string& path, std::string* error) {
    if (::rename(path.c_str(), DamagedListName(path).c_str()) == 0) return true;
    if (error) *error = ErrorText(errno);
    return false;
}

namespace {

// The disk's entries that another instance added: neither loaded here nor in mine.
std::vector<std::string> Others(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                const std::vector<std::string>& disk) {
    std::unordered_set<std::string> known(mine.begin(), mine.end());
    known.insert(loaded.begin(), loaded.end());
    std::vector<std::string> out;
    for (const std::string& e : disk)
        if (known.insert(e).second) out.push_back(e);
    return out;
}

}  // namespace

namespace {

// Entries beyond the caps are left out: written, they would make the file damaged.
std::vector<std::string> WithinCaps(std::vector<std::string> lines, ListKind kind) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (std::string& l : lines) {
        if (l.find_first_of("\r\n") != std::string::npos) continue;
        if (kind == ListKind::Positions) {
            std::string parsed, why;
            if (!ParsePositionLine(l, parsed, why)) continue;
        } else if (l.size() > kMaxListEntryBytes) {
            continue;
        }
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace

std::vector<std::string> MergeRecent(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                     const std::vector<std::string>& disk) {
    std::vector<std::string> out = mine;
    for (std::string& e : Others(mine, loaded, disk)) out.push_back(std::move(e));
    return WithinCaps(std::move(out), ListKind::Recent);
}

std::vector<std::string> MergeHistory(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                      const std::vector<std::string>& disk) {
    std::vector<std::string> out = Others(mine, loaded, disk);
    out.insert(out.end(), mine.begin(), mine.end());
    out = WithinCaps(std::move(out), ListKind::History);
    if (out.size() > kHistoryLength) out.erase(out.begin(), out.end() - static_cast<ptrdiff_t>(kHistoryLength));
    return out;
}

std::vector<std::string> MergePositions(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                        const std::vector<std::string>& disk) {
    auto key = [](const std::string& line) { return line.substr(0, line.find('\x01')); };
    // The first line of a file is the one the bookmarks read and a store rewrites.
    std::unordered_map<std::string, const std::string*> loadedLine, mineLine;
    for (const std::string& l : loaded) loadedLine.emplace(key(l), &l);
    for (const std::string& l : mine) mineLine.emplace(key(l), &l);
    auto changed = [&](const std::string& k) {
        auto m = mineLine.find(k);
        if (m == mineLine.end()) return false;
        auto l = loadedLine.find(k);
        return l == loadedLine.end() || *l->second != *m->second;
    };
    std::vector<std::string> out;
    std::unordered_set<std::string> done;
    for (const std::string& l : disk) {
        const std::string k = key(l);
        // Later lines of the same file are never read; they stay as they are.
        out.push_back(done.insert(k).second && changed(k) ? *mineLine[k] : l);
    }
    for (const std::string& l : mine)
        if (done.insert(key(l)).second) out.push_back(l);
    return WithinCaps(std::move(out), ListKind::Positions);
}

}  // namespace qavi
