/*
 * Reads and writes the options kept in an ini file: Delphi version paths in the "Delphi" section,
 * Lazarus installations in "Lazarus", tool paths in "Optionen" and the last options page in
 * "Options". Each version is held in memory as one "name#path" string, built by JoinVersionEntry
 * and split by SplitVersionEntry. Delphi entries are keyed by position in the delphiVersions list
 * that the caller passes to both ReadOptions and WriteOptions, so both calls need the same list in
 * the same order.
 */
#include "shell/OptionsData.h"

#include "common/IniFile.h"

namespace qavi {

namespace {
const char* const Delphi = "Delphi";
const char* const Lazarus = "Lazarus";
const char* const Opt = "Optionen";
}  // namespace

VersionEntry SplitVersionEntry(const std::string& entry) {
    // Splits at the first '#': "D7#C:\x" gives name "D7" and path "C:\x", and text without '#' is
    // all name with an empty path.
    const size_t hash = entry.find('#');
    if (hash == std::string::npos) return {entry, ""};
    return {entry.substr(0, hash), entry.substr(hash + 1)};
}

std::string JoinVersionEntry(const std::string& name, const std::string& path) { return name + "#" + path; }

OptionsValues ReadOptions(const IniFile& ini, const std::vector<std::string>& delphiVersions,
                          const std::vector<std::string>& lazarusDefaults) {
    OptionsValues v;
    for (const std::string& name : delphiVersions)
        v.DelphiEntries.push_back(JoinVersionEntry(name, ini.ReadString(Delphi, name, "")));
    // The Lazarus section's own keys are used whenever it has any; otherwise the defaults are
    // used, each read with an empty path.
    const std::vector<std::string> lazarus =
        IniSectionCount(ini, Lazarus) > 0 ? ini.ReadSection(Lazarus) : lazarusDefaults;
    for (const std::string& name : lazarus)
        v.LazarusEntries.push_back(JoinVersionEntry(name, ini.ReadString(Lazarus, name, "")));
    v.LastOption = ini.ReadString("Options", "LastOption", "Ansicht");
    v.ResEditor = ini.ReadString(Opt, "ResEditor", "");
    v.FileMan = ini.ReadString(Opt, "FileMan", "");
    return v;
}

bool WriteOptions(IniFile& ini, const OptionsValues& v, const std::vector<std::string>& delphiVersions) {
    bool ok = true;
    // Entries and version names are paired by index and any surplus on either side is skipped; the
    // key comes from delphiVersions and the name part of the entry is not used.
    for (size_t i = 0; i < v.DelphiEntries.size() && i < delphiVersions.size(); ++i)
        ok &= ini.WriteString(Delphi, delphiVersions[i], SplitVersionEntry(v.DelphiEntries[i]).Path);
    // The section is erased first so that removed installations disappear; entries with an empty
    // name are not written.
    ini.EraseSection(Lazarus);
    for (const std::string& entry : v.LazarusEntries) {
        const VersionEntry e = SplitVersionEntry(entry);
        if (!e.Name.empty()) ok &= ini.WriteString(Lazarus, e.Name, e.Path);
    }
    // With &=, one failed write makes the result false while every later write is still attempted.
    ok &= ini.WriteString(Opt, "ResEditor", v.ResEditor);
    ok &= ini.WriteString(Opt, "FileMan", v.FileMan);
    return ok;
}

void WriteLastOption(IniFile& ini, const std::string& entry) {
    // An empty entry leaves the stored value unchanged.
    if (!entry.empty()) ini.WriteString("Options", "LastOption", entry);
}

}  // namespace qavi
