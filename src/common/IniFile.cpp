/*
 * Keeps an INI file in memory line by line so that Format can write back every unchanged line as
 * it was read, while callers read and change entries by section and key names compared without
 * case. The constructor reads the file once. A file with an over-long line, or one that is too
 * large, is marked damaged and noted in a process-wide map by name and stamp, so opening it again
 * unchanged skips reading. Parse builds the preamble, sections and lines. WriteString,
 * EraseSection and DeleteKey set dirty_. UpdateFile writes Format's text only when dirty_ is set
 * and the file is neither damaged nor unreadable, then throws for any writes refused since the
 * last call.
 */
#include "common/IniFile.h"

#include "common/FileUtil.h"
#include "common/uCommon.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "common/ListFiles.h"

namespace qavi {

namespace {

// The files found damaged, by what they were when found: opened again unchanged, such a file
// is not read again (every reader opens the file anew).
std::mutex damagedLock;
// Function-local static, reached in the shown code only while damagedLock is held.
std::map<std::string, FileStamp>& DamagedFiles() {
    static std::map<std::string, FileStamp> files;
    return files;
}

// Any change to the file's stamp since it was noted makes this false, so an edited file is read
// again.
bool KnownDamaged(const std::string& fileName) {
    std::lock_guard<std::mutex> hold(damagedLock);
    auto it = DamagedFiles().find(fileName);
    return it != DamagedFiles().end() && StampOf(fileName) == it->second;
}

void NoteDamaged(const std::string& fileName, const FileStamp& stamp) {
    std::lock_guard<std::mutex> hold(damagedLock);
    DamagedFiles()[fileName] = stamp;
}

// Splits at every CR or LF, so a CRLF yields an empty piece that is never long; with a 65536-byte
// cap, a piece of 65537 bytes returns true.
bool HasLongLine(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end - start > kMaxSettingsLineBytes) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
    if (KnownDamaged(fileName_)) {
        damaged_ = unreadable_ = true;
        return;
    }
    const FileStamp stamp = StampOf(fileName_);
    std::string text;
    // The size from the stamp is checked before reading so that an oversized file is never loaded
    // into memory.
    if (stamp.exists && static_cast<uint64_t>(stamp.size) > kMaxListFileBytes) {
        damaged_ = unreadable_ = true;
    } else if (ReadFileBytes(fileName_, text)) {
        // The read text is checked again because the file may have grown after its stamp was
        // taken.
        if (HasLongLine(text) || text.size() > kMaxListFileBytes)
            damaged_ = unreadable_ = true;
        else
            Parse(text);
    } else {
        // Reading failed: unreadable_ is set only if the path exists (lstat also succeeds on a
        // dangling link); a missing file stays writable and reads as empty.
        struct stat st {};
        unreadable_ = ::lstat(fileName_.c_str(), &st) == 0;
    }
    // The stamp from before the read is stored, so KnownDamaged matches only while the file stays
    // as it was then.
    if (damaged_) NoteDamaged(fileName_, stamp);
}

std::string IniFile::DamageText(const std::string& fileName) {
    return "Die Datei " + fileName + " ist beschädigt (eine Zeile ist länger als " +
           std::to_string(kMaxSettingsLineBytes / 1024) +
           " KB); die Einstellungen gelten ohne sie, und sie wird nicht überschrieben.";
}

void IniFile::Parse(const std::string& text) {
    sections_.clear();
    preamble_.clear();
    std::string_view body = text;
    // The mark is remembered so that Format writes it back.
    bom_ = body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom_) body.remove_prefix(3);
    // Line ends as the majority of the file has them.
    size_t crlf = 0, lf = 0;
    // For example, "a\r\nb\r\nc\n" gives crlf 2 and lf 1, so the text uses "\r\n"; a tie gives
    // "\n".
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == '\n') ++(i > 0 && body[i - 1] == '\r' ? crlf : lf);
    eol_ = crlf > lf ? "\r\n" : "\n";
    Section* current = nullptr;
    // Names looked up by their lower case while reading: a long file reads in linear time.
    std::unordered_map<std::string, size_t> sectionAt;
    std::vector<std::unordered_map<std::string, size_t>> keyAt;
    for (std::string& raw : SplitLines(body)) {
        std::string line = Trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            // A repeated header, in any case, maps to the first section; the lines after it join
            // that section.
            auto [it, added] = sectionAt.emplace(AsciiLower(name), sections_.size());
            if (added) {
                sections_.push_back({name, "", {}});
                keyAt.emplace_back();
            }
            current = &sections_[it->second];
            // Only the first header line is kept as read; a repeated header line is left out of
            // the output.
            if (current->header.empty() && current->lines.empty()) current->header = raw;
            continue;
        }
        if (!current) {
            preamble_.push_back(std::move(raw));
            continue;
        }
        size_t eq = raw.find('=');
        // The key is the trimmed text before the first '='; the value is everything after it,
        // untrimmed, so "a = b" stores " b".
        std::string key = eq == std::string::npos ? std::string() : Trim(std::string_view(raw).substr(0, eq));
        // Comments, blank lines and lines with no key stay as non-entries and are written back
        // byte for byte.
        if (line[0] == ';' || line[0] == '#' || key.empty()) {
            current->lines.push_back({"", "", std::move(raw)});  // comment, blank or unreadable
            continue;
        }
        std::string value = raw.substr(eq + 1);
        // The index of the current section is recovered by pointer difference to pick its key map.
        auto& keys = keyAt[static_cast<size_t>(current - sections_.data())];
        auto [it, added] = keys.emplace(AsciiLower(key), current->lines.size());
        // For example, "x=1" followed later by "X=2" leaves one line at the first position,
        // written back as "x=2"; the later line is dropped.
        if (!added) {
            Line& l = current->lines[it->second];
            l.value = std::move(value);  // a repeated key: the last value counts
            l.raw.clear();
        } else {
            current->lines.push_back({std::move(key), std::move(value), std::move(raw)});
        }
    }
    dirty_ = false;
}

std::string IniFile::Format() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    // Starting true keeps a new first section from getting a leading blank line.
    bool lastBlank = true;  // a new section gets a blank line before it
    auto put = [&](const std::string& line) {
        out += line;
        out += eol_;
        lastBlank = Trim(line).empty();
    };
    for (const auto& l : preamble_) put(l);
    for (const auto& s : sections_) {
        if (s.header.empty()) {
            if (!lastBlank) put("");
            put('[' + s.name + ']');
        } else {
            put(s.header);
        }
        // An entry whose raw text was cleared is rebuilt as key=value; every other line is written
        // exactly as read.
        for (const auto& l : s.lines) put(l.IsEntry() && l.raw.empty() ? l.key + '=' + l.value : l.raw);
    }
    return out;
}

const IniFile::Section* IniFile::find(const std::string& section) const {
    for (const auto& s : sections_)
        if (SameTextNoCase(s.name, section)) return &s;
    return nullptr;
}

IniFile::Section& IniFile::obtain(const std::string& section) {
    for (auto& s : sections_)
        if (SameTextNoCase(s.name, section)) return s;
    // A new section gets an empty header, so Format writes "[name]" for it.
    sections_.push_back({section, "", {}});
    return sections_.back();
}

const IniFile::Line* IniFile::findKey(const Section& s, const std::string& key) {
    for (const auto& l : s.lines)
        if (l.IsEntry() && SameTextNoCase(l.key, key)) return &l;
    return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const Section* s = find(section);
    const Line* l = s ? findKey(*s, key) : nullptr;
    return l ? l->value : def;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    const Section* s = find(section);
    return s && findKey(*s, key);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    if (!ValueExists(section, key)) return def;
    // The value is trimmed and lowercased, so " FALSE " reads false while "no" reads true.
    std::string v = AsciiLower(Trim(ReadString(section, key, "")));
    return !(v.empty() || v == "0" || v == "false");
}

namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Shown in a message: line breaks as blanks.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // Line breaks are blanked so that the refusal message itself stays on one line.
    const std::string where = "[" + OneLine(section) + "] " + OneLine(key);
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        refused_.push_back(where + ": Ein Name oder Wert mit Zeilenumbruch wird nicht gespeichert.");
        return false;
    }
    // These checks keep the key readable as itself by Parse, which trims keys, splits at the first
    // '=', and treats "[" and ";" or "#" lines as headers or comments.
    if (key.empty() || Trim(key) != key || key.find('=') != std::string::npos || key[0] == '[' ||
        key[0] == ';' || key[0] == '#') {
        refused_.push_back(where + ": Dieser Name ist als Schlüssel nicht möglich und wird nicht gespeichert.");
        return false;
    }
    Section& s = obtain(section);
    // dirty_ is set on every accepted write, even when the value is unchanged.
    dirty_ = true;
    for (auto& l : s.lines)
        if (l.IsEntry() && SameTextNoCase(l.key, key)) {
            // raw is cleared only on a real change, so an unchanged entry keeps its original
            // bytes.
            if (l.value != value) {
                l.value = value;
                l.raw.clear();
            }
            return true;
        }
    // After the section's last entry; without one, after its last line that is not blank.
    size_t at = s.lines.size();
    while (at > 0 && !s.lines[at - 1].IsEntry()) --at;
    // For example, lines ";c" and "" hold no entry, so the new entry goes after ";c"; with lines
    // "a=1" and ";c" it goes after "a=1".
    if (at == 0) {
        at = s.lines.size();
        while (at > 0 && Trim(s.lines[at - 1].raw).empty()) --at;
    }
    s.lines.insert(s.lines.begin() + static_cast<ptrdiff_t>(at), Line{key, value, ""});
    return true;
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(const std::string& section) const { return find(section) != nullptr; }

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = find(section))
        for (const auto& l : s->lines)
            if (l.IsEntry()) keys.push_back(l.key);
    return keys;
}

int IniFile::SectionCount(const std::string& section) const {
    return static_cast<int>(ReadSection(section).size());
}

void IniFile::EraseSection(const std::string& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameTextNoCase(it->name, section)) {
            // The section's comments and blank lines are removed along with it.
            sections_.erase(it);
            dirty_ = true;
            return;
        }
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    for (auto& s : sections_)
        if (SameTextNoCase(s.name, section))
            for (auto it = s.lines.begin(); it != s.lines.end(); ++it)
                if (it->IsEntry() && SameTextNoCase(it->key, key)) {
                    s.lines.erase(it);
                    dirty_ = true;
                    return;
                }
}

void IniFile::UpdateFile() {
    if (dirty_) {
        // Writing would replace settings that were never read.
        if (damaged_) throw FileError(DamageText(fileName_));
        if (unreadable_)
            throw FileError("Die Datei " + fileName_ +
                            " konnte nicht gelesen werden und wird deshalb nicht überschrieben.");
        WriteFileAtomic(fileName_, Format());
        // Cleared only after a successful write, so a failed write leaves the changes pending.
        dirty_ = false;
    }
    if (!refused_.empty()) {
        std::string message = "Nicht alle Einstellungen wurden nach " + fileName_ + " geschrieben:";
        for (const auto& r : refused_) message += "\n" + r;
        // Cleared before the throw, so each refusal is reported once, even when no write took
        // place.
        refused_.clear();
        throw FileError(message);
    }
}

int IniSectionCount(const IniFile& ini, const std::string& section) {
    return ini.SectionCount(section);
}

}  // namespace qavi
