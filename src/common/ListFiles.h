// The small list files that every instance of the program writes: "Lastfiles.dat",
// "PositionInfo.dat", "LastFind.dat" and "LastRepl.dat". Reading them with their limits and
// damage rules, and merging this instance's lists with what another instance wrote meanwhile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// A path or history entry longer than this is damage.
constexpr size_t kMaxListEntryBytes = 4096;
// An INI or method-database line longer than this is damage.
constexpr size_t kMaxSettingsLineBytes = 64 * 1024;
// A list file larger than this is damage; it is not read at all.
constexpr size_t kMaxListFileBytes = 64 * 1024 * 1024;
// The histories keep their last entries.
constexpr size_t kHistoryLength = 50;

enum class ListKind {
    Recent,     // absolute file names, newest first
    Positions,  // bookmark lines: file name, char 1, entries each followed by char 3
    History     // search or replace texts, oldest first
};

struct ListRead {
    enum class State { Missing, Loaded, Damaged, Unreadable };
    State state = State::Missing;
    std::vector<std::string> lines;  // valid UTF-8; empty unless Loaded
    std::string why;                 // Damaged/Unreadable: the reason, German
    int dropped = 0;                 // Recent: lines without an absolute path left out
};

// The lines of a list file's bytes. Lines that are not UTF-8 are read as code page 1252 (a
// recent or bookmark file name that exists as it is stays as it is). Damage: an entry longer
// than kMaxListEntryBytes; for bookmark lines also one that is no bookmark line.
ListRead ParseListBytes(std::string_view bytes, ListKind kind);
// Reads and parses a file; a file that is not there is Missing, one that cannot be read is
// Unreadable. Never reads more than kMaxListFileBytes.
ListRead ReadListFile(const std::string& path, ListKind kind);

// The name a damaged list is moved to: path + ".defekt".
std::string DamagedListName(const std::string& path);
// Moves a damaged list aside (an older ".defekt" is replaced). False when that failed.
bool MoveDamagedList(const std::string& path, std::string* error = nullptr);

// What one instance writes at exit, given what it loaded at its start and what is on disk
// now; entries beyond the caps (or with a line break) are left out. Entries another instance added since (on disk, not loaded here, not in mine) are
// kept; entries this instance removed stay removed.
// Recent files: mine in their order first, then the others in the disk's order.
std::vector<std::string> MergeRecent(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                     const std::vector<std::string>& disk);
// Histories are oldest first: the others in the disk's order, then mine in their order (so
// mine stay the newest); the last kHistoryLength of them.
std::vector<std::string> MergeHistory(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                      const std::vector<std::string>& disk);
// Bookmarks per file: a file whose line this instance changed (differs from the loaded one)
// takes mine, every other file keeps the disk's line. Lines of mine for files the disk does
// not know are added at the end.
std::vector<std::string> MergePositions(const std::vector<std::string>& mine, const std::vector<std::string>& loaded,
                                        const std::vector<std::string>& disk);

}  // namespace qavi
