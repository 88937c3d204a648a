// The routine and structure lists of the editor window: plain line scans of the text, no
// parsing. Every entry keeps the 0-based index of its line. Pure C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct ProcEntry {
    std::string Text;
    int Line = 0;  // 0-based
    bool operator==(const ProcEntry&) const = default;
};

struct ProcLists {
    std::vector<ProcEntry> Routines;   // sorted without regard to case, duplicates kept
    std::vector<ProcEntry> Structure;  // in line order ("#begin" of a program last)
    int32_t ImplLine = -1;             // 'implementation' line, or the last header of a program
    bool IsProgram = false;
};

// Longest entry text in bytes; longer texts are cut on a character boundary.
constexpr size_t MaxEntryBytes = 255;

// Routines and structure of Pascal text. isProgram is the value the window had before; it
// is kept only for a text without lines.
ProcLists ScanPascal(const std::vector<std::string>& lines, bool isProgram);
// Lines holding "[" and "]" (INI-like files); no structure entries.
ProcLists ScanSections(const std::vector<std::string>& lines);
// Sub and Function lines of a Basic file; a "declare" line adds "#" + the line.
ProcLists ScanBasic(const std::vector<std::string>& lines);

// The entries whose text holds `filter`, both ASCII-lower-cased, in list order; an empty
// filter gives them all. lowered holds the lower-cased texts of entries (same order).
std::vector<int> FilterEntries(const std::vector<std::string>& lowered, std::string_view filter);
std::vector<std::string> LoweredTexts(const std::vector<ProcEntry>& entries);

// What the routine list shows of an entry: its text cut before the first "(", then the
// first ":", then the first ";".
std::string RoutineShownText(std::string_view entry);
// Entries of methods ("." in the shown text) are drawn blue, the others red.
bool RoutineIsMethod(std::string_view shown);

// The routines nested in the routine around caretY (1-based), ending with "BEGIN" at the
// routine's own begin; empty outside a routine.
std::vector<ProcEntry> NestedRoutines(const std::vector<std::string>& lines, int caretY);

// Which item of the go-to-routine list starts selected for caretY (1-based); -1 for none.
int GotoProcPreselect(const std::vector<std::string>& lines, int caretY, int itemCount);

// Text made safe for Pango markup.
std::string EscapeMarkup(std::string_view s);

}  // namespace qavi
