// The one INI class of the system. Section and key names compare without regard to case,
// values are raw text (no escapes; "#" and ";" inside values are kept), key order is kept.
// Written by hand: GKeyFile escapes values and compares names with case, inih strips
// inline comments; both would change stored values.
#pragma once

#include <string>
#include <vector>

namespace qavi {

class IniFile {
public:
    // Reads the file when it exists; an unreadable file reads as empty and is never
    // overwritten (UpdateFile throws).
    explicit IniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // A stored value that is not a whole number counts as not stored.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // "0", "false" and the empty text read as false; anything else as true.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names
    int SectionCount(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Writes the file (safe write). Throws FileError. Does nothing when nothing changed.
    void UpdateFile();
    bool Dirty() const { return dirty_; }

    // Parse and format, exposed for tests.
    void Parse(const std::string& text);
    std::string Format() const;

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* find(const std::string& section) const;
    Section& obtain(const std::string& section);

    std::string fileName_;
    std::vector<Section> sections_;
    bool dirty_ = false;
    bool unreadable_ = false;  // the file exists but could not be read
};

// Number of keys in a section of an opened INI object (0 for a missing section).
int IniSectionCount(const IniFile& ini, const std::string& section);

}  // namespace qavi
