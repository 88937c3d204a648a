// Utility routines shared by every subsystem: field tokens, plain string helpers,
// per-user folders, INI access and system information.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// ---- Field tokens. Positions count bytes of UTF-8, fields count from 1. ----
int TokenCount(char sep, std::string_view s);
std::string GetToken(char sep, std::string_view s, int index);
void ReplaceToken(char sep, std::string& s, std::string_view value, int index);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);
std::string GetKeyValue(std::string_view key, std::string_view text, bool wholeEntry,
                        char endChar, char sep);

// ---- Plain string helpers ----
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);
enum ReplaceFlags : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string ReplaceWithFlags(std::string_view s, std::string_view oldText,
                             std::string_view newText, unsigned flags);
std::string IncludeSlash(std::string_view path);
// 1-based byte position of the first hit of word in s, ASCII letters compared without case;
// 0 when that hit touches a letter on either side.
int PosWholeWord(std::string_view word, std::string_view s);
std::string GetXmlTagValue(const std::vector<std::string>& lines, std::string_view tag);
// Throws std::invalid_argument when a non-numeric Number has to be counted up.
std::string GetUniqueFileName(const std::string& fileName, const std::string& number);
// "" for a negative (unknown) size.
std::string FormatFileSize(int64_t size);
std::string NewGuidString();
int CountLeadingBlanks(std::string_view s);
// Shortens s with "..." to fit maxWidth pixels; measure gives a text's width (it may throw:
// then s comes back unchanged). Grows the prefix one UTF-8 character at a time.
std::string FitTextToWidth(int maxWidth, const std::function<int(const std::string&)>& measure,
                           const std::string& s);

// Cuts s to at most maxBytes bytes, moving back to a UTF-8 character boundary.
std::string CutAtCharBoundary(std::string_view s, size_t maxBytes);
// Lower-cases ASCII letters only (the sort and "same name" key of the system).
std::string AsciiLower(std::string_view s);
// Lower case of the whole of Unicode ("Ä" gives "ä"), for filters that find text as typed;
// a text that is no valid UTF-8 is lowered as AsciiLower does, its other bytes kept.
std::string Utf8Lower(std::string_view s);
// Stable sort by the ASCII-lower-cased bytes.
void SortNoCase(std::vector<std::string>& items);
bool SameTextNoCase(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// Extension with its dot ("" when none), as the class library's ExtractFileExt.
std::string ExtractFileExt(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
// Folder part with its trailing "/" ("" when none).
std::string ExtractFilePath(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// Whole-extension membership in a list written as one string (".pas.dfm.inc").
bool ExtInList(std::string_view ext, std::string_view list);
// Decimal integer of a whole text (blanks around allowed); false when it is not one.
bool TryStrToInt(std::string_view s, int& value);
int StrToIntDef(std::string_view s, int def);

// ---- System and user information ----
std::string GetHostName();
// USERNAME, else USER; when both are missing or empty, the login name of the password database.
std::string GetUserName();
std::string LoginName();

// ---- Files ----
bool FileExists(const std::string& path);       // an existing regular file
bool DirectoryExists(const std::string& path);
// Whether anything is at path (a file, folder, link, even a broken one).
bool PathTaken(const std::string& p);
bool ForceDirectories(const std::string& path);  // creates missing parents, true when it exists after

// ---- Per-user folders, set once by InitFolders before any window exists ----
struct Folders {
    std::string ConfigDir;     // configuration home + application name + "/"
    std::string HomeDir;       // with trailing "/"
    std::string IniFileName;   // configuration home + application name + ".cfg"
    std::string AppDataDir;    // = ConfigDir
    std::string DataDir;       // = AppDataDir
    std::string DocumentsDir;  // no trailing "/"
    std::string ProgramDir;    // no trailing "/"
    std::string ResourcesDir;  // no trailing "/"
    std::string LineBreak = "\n";
};

// The environment variables the folders are taken from ("" when unset).
struct Environment {
    std::string XDG_CONFIG_HOME, HOME, TEMP, TMP, TMPDIR, USERNAME, USER;
    std::string PasswdUser;  // login name of the process's user in the password database
    static Environment FromProcess();
};
// USERNAME, else USER, else the login name: the name the program folder is built from.
std::string UserNameOf(const Environment& env);
// The folder values for an environment and executable name, without touching the disk.
Folders ResolveFolders(const Environment& env, std::string_view exeName);

// Start-up of the utility unit and of unit data: resolves the folders, creates them,
// reads "Datapath" from the INI file. Call once, first thing in main.
void InitFolders(std::string_view exeName);
const Folders& AppFolders();
// For tests: replaces the folder globals.
void SetAppFolders(const Folders& f);

// The executable's own path as started (argv[0] resolved), set by InitFolders.
const std::string& ProgramFileName();
// A file of the program's own ("StdConvert.conv", "PeekVCL.exe", "Dummy.datres"): in ProgramDir
// when it is there, else beside the running executable, where the build puts them.
// Returns ProgramDir + "/" + name when neither exists.
std::string ProgramFilePath(std::string_view name);

// ---- INI access (every call opens, reads and closes the file) ----
std::string IniReadString(const std::string& section, const std::string& key,
                          const std::string& def);

}  // namespace qavi
