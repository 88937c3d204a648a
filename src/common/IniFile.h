// The one INI class of the system. Section and key names compare without regard to case,
// values are raw text (no escapes; "#" and ";" inside values are kept), key order is kept.
// A rewrite keeps every line it does not change byte for byte: comments, blank lines, lines
// before the first section, lines it cannot read, untouched entries, the mark and line ends.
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
    // A line longer than 64 KiB (or a file beyond 64 MiB): read as empty, never overwritten.
    bool Damaged() const { return damaged_; }
    static std::string DamageText(const std::string& fileName);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // A stored value that is not a whole number counts as not stored.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // "0", "false" and the empty text read as false; anything else as true.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // A name or value with a line break, or a key that would not read back as itself (empty,
    // blanks around it, "=", or a first "[", ";" or "#"), is refused: false, the stored value
    // stays, and the next UpdateFile reports it.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names
    int SectionCount(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Writes the file (safe write) when something changed. Throws FileError, also after writing
    // when a write was refused since the last call (the message names it).
    void UpdateFile();
    bool Dirty() const { return dirty_; }

    // Parse and format, exposed for tests.
    void Parse(const std::string& text);
    std::string Format() const;

private:
    // One line of a section: an entry (key set) or a line kept as it is.
    struct Line {
        std::string key, value;
        std::string raw;  // the line as read; empty for an entry written since
        bool IsEntry() const { return !key.empty(); }
    };
    struct Section {
        std::string name;
        std::string header;  // the header line as read; empty for a new section
        std::vector<Line> lines;
    };
    const Section* find(const std::string& section) const;
    Section& obtain(const std::string& section);
    static const Line* findKey(const Section& s, const std::string& key);

    std::string fileName_;
    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    std::string eol_ = "\n";
    bool bom_ = false;
    std::vector<std::string> refused_;  // messages of refused writes
    bool dirty_ = false;
    bool unreadable_ = false;  // the file exists but could not be read
    bool damaged_ = false;
};

// Number of keys in a section of an opened INI object (0 for a missing section).
int IniSectionCount(const IniFile& ini, const std::string& section);

}  // namespace qavi
