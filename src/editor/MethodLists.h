// The method database: the routine headers (Methods, Hints) and class blocks (Classes) of
// imported Pascal files, kept in "Methoden.dat", "MethodenHints.dat" and "MethodenClass.dat" of
// the data folder; the import's cutting rules; and what the class-member dialog shows and
// inserts. The main window keeps the program's database; the editor reaches it through
// EditorHost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// Sorts without regard to case and drops entries equal to an earlier one under that order.
void SortUnique(std::vector<std::string>& items);
// Inserts s into a list sorted by ASCII-lower-cased bytes unless an entry equal to it under
// that comparison exists. Returns the index of s or of the existing entry.
size_t AddSortedNoDup(std::vector<std::string>& list, const std::string& s);
// Adds the entries of add to such a list as AddSortedNoDup would one by one, in one pass.
void MergeSortedNoDup(std::vector<std::string>& list, std::vector<std::string> add);

// What loading found (names of files that exist but could not be read are not written over).
struct MethodLoadState {
    std::vector<std::string> Unreadable;
    std::vector<std::string> Damaged;  // messages of those with a line longer than 64 KiB
};

// The lists, the files they are kept in ("" until loaded: an import then writes none) and
// what loading found.
struct MethodDatabase {
    // Methods and Hints are kept sorted without regard to case with duplicates ignored (use
    // AddSortedNoDup); Classes is in insertion order.
    std::vector<std::string> Methods, Hints, Classes;
    std::string MethodsFile, HintsFile, ClassFile;
    MethodLoadState LoadState;
};

// Sets the three files of db below dataDir and loads what exists.
// With only one of the two routine files present, that one is loaded: from the hints alone
// Methods is built again (the same entries without blanks); from "Methoden.dat" alone the
// hints start empty. Nothing is lost at the next import.
void LoadMethodLists(MethodDatabase& db, const std::string& dataDir);

// Imports the lines of one source file of the given unit name into the lists of db (the
// cutting rules of the import). Returns the number of class headers taken over.
int ImportMethodLines(const std::vector<std::string>& lines, const std::string& unit, MethodDatabase& db);

// The routine text cut out of a header line for keyword "procedure" or "function"; empty when
// the line is no header of that kind. next is the line after it (nullptr: none).
std::string CutRoutineHeader(std::string_view line, std::string_view keyword, const std::string* next);

// True when the line closes a class block: a whole-word "end" followed by ";".
bool ClosesClassBlock(std::string_view line);

// The import of a list of files.
struct ImportOutcome {
    int Before = 0;       // entries of Methods before
    int Added = 0;        // entries added to it
    int Classes = 0;      // class headers taken over
    std::vector<std::string> Failed;  // messages of files that could not be read or written
    std::string Message() const;      // "Zu ... Klassen hinzugefügt"
};
// Imports each existing file (missing ones are skipped silently); a file that fails is noted
// and the rest goes on. Then the three files of db are written, each atomically.
ImportOutcome ImportMethodFiles(MethodDatabase& db, const std::vector<std::string>& files);

// ---- class-member dialog ----
// The lines of the class list that are class headers ("=class" or "= class"), in order.
std::vector<std::string> ClassHeaders(const std::vector<std::string>& classList);
// The block of a header: from the first line equal to it up to, not including, the next
// empty line.
std::vector<std::string> ClassMembers(const std::vector<std::string>& classList, const std::string& header);
// "Unit = " + the 20 characters from the first "["; "" when there is none.
std::string ClassUnitStatus(const std::string& header);
// Lines whose lower case contains the lower-cased filter; all of them for an empty filter.
std::vector<std::string> FilterClassLines(const std::vector<std::string>& lines, const std::string& filter);
// What a list row shows: the line up to its first "[".
std::string ClassLineShown(const std::string& line);
// The text a member line inserts at the caret ("" inserts nothing).
std::string MemberInsertText(const std::string& member, bool withParameters);

}  // namespace qavi
