#include "common/IniFile.h"

#include "common/FileUtil.h"
#include "common/uCommon.h"

#include <sys/stat.h>

namespace qavi {

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string text;
    if (ReadFileBytes(fileName_, text)) {
        Parse(text);
    } else {
        struct stat st {};
        unreadable_ = ::lstat(fileName_.c_str(), &st) == 0;
    }
}

void IniFile::Parse(const std::string& text) {
    sections_.clear();
    std::string_view body = text;
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    Section* current = nullptr;
    for (const std::string& raw : SplitLines(body)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &obtain(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = raw.find('=');
        if (eq == std::string::npos || current == nullptr) continue;
        std::string key = Trim(std::string_view(raw).substr(0, eq));
        if (key.empty()) continue;
        std::string value = raw.substr(eq + 1);
        bool found = false;
        for (auto& e : current->entries)
            if (SameTextNoCase(e.key, key)) {
                e.value = value;
                found = true;
                break;
            }
        if (!found) current->entries.push_back({key, value});
    }
    dirty_ = false;
}

std::string IniFile::Format() const {
    std::string out;
    bool first = true;
    for (const auto& s : sections_) {
        if (!first) out += '\n';
        first = false;
        out += '[' + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + '=' + e.value + '\n';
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
    sections_.push_back({section, {}});
    return sections_.back();
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (SameTextNoCase(e.key, key)) return e.value;
    return def;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (SameTextNoCase(e.key, key)) return true;
    return false;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    if (!ValueExists(section, key)) return def;
    std::string v = AsciiLower(Trim(ReadString(section, key, "")));
    return !(v.empty() || v == "0" || v == "false");
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    Section& s = obtain(section);
    dirty_ = true;
    for (auto& e : s.entries)
        if (SameTextNoCase(e.key, key)) {
            e.value = value;
            return;
        }
    s.entries.push_back({key, value});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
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
        for (const auto& e : s->entries) keys.push_back(e.key);
    return keys;
}

int IniFile::SectionCount(const std::string& section) const {
    const Section* s = find(section);
    return s ? static_cast<int>(s->entries.size()) : 0;
}

void IniFile::EraseSection(const std::string& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameTextNoCase(it->name, section)) {
            sections_.erase(it);
            dirty_ = true;
            return;
        }
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    for (auto& s : sections_)
        if (SameTextNoCase(s.name, section))
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
                if (SameTextNoCase(it->key, key)) {
                    s.entries.erase(it);
                    dirty_ = true;
                    return;
                }
}

void IniFile::UpdateFile() {
    if (!dirty_) return;
    // Writing would replace settings that were never read.
    if (unreadable_)
        throw FileError("Die Datei " + fileName_ +
                        " konnte nicht gelesen werden und wird deshalb nicht überschrieben.");
    WriteFileAtomic(fileName_, Format());
    dirty_ = false;
}

int IniSectionCount(const IniFile& ini, const std::string& section) {
    return ini.SectionCount(section);
}

}  // namespace qavi
