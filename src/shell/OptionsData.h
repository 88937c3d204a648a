// What the options dialog reads from and writes to the INI file: the program paths of the
// Delphi and Lazarus versions as "name#path" entries, the resource editor and file manager,
// and the page chosen last.
#pragma once

#include <string>
#include <vector>

namespace qavi {

class IniFile;

// An entry split at its first "#": a path may hold "#" itself. Without "#" the whole entry
// is the name and the path is empty.
struct VersionEntry {
    std::string Name, Path;
    bool operator==(const VersionEntry&) const = default;
};
VersionEntry SplitVersionEntry(const std::string& entry);
std::string JoinVersionEntry(const std::string& name, const std::string& path);

// The programs the user named in the options: where the main window keeps them for the
// pages that start them.
struct ToolPaths {
    std::string ResEditor;    // INI key "ResEditor"
    std::string FileManager;  // INI key "FileMan"
};

struct OptionsValues {
    std::vector<std::string> DelphiEntries;   // one per Delphi version, in list order
    std::vector<std::string> LazarusEntries;  // the keys of [Lazarus], else the designed versions
    std::string ResEditor, FileMan;
    std::string LastOption = "Ansicht";
};

// The values the dialog starts with. delphiVersions: the Delphi version list; lazarusDefaults:
// the designed Lazarus versions, listed when [Lazarus] has no keys.
OptionsValues ReadOptions(const IniFile& ini, const std::vector<std::string>& delphiVersions,
                          const std::vector<std::string>& lazarusDefaults);
// OK: the path of Delphi entry i under delphiVersions[i] (every key, empty paths too), the
// section [Lazarus] rewritten from the entries (an entry without name is left out), then
// ResEditor and FileMan. False when the INI class refused a value (a line break); the next
// UpdateFile names it.
bool WriteOptions(IniFile& ini, const OptionsValues& v, const std::vector<std::string>& delphiVersions);
// Every close: the tree entry chosen last (nothing when none is chosen).
void WriteLastOption(IniFile& ini, const std::string& entry);

}  // namespace qavi
