// Bookmark entries of the editor windows, the line each file has in PositionInfo
// ("PositionInfo.dat"), and the position history. Pure C++. The main window keeps the one
// EditorPositions of the program; the editor windows reach it through EditorHost.
//
// Entry: "pos" + N, char 2, 0-based line index, char 2, the line's text. A PositionInfo line:
// the file's full name, char 1, then every entry followed by char 3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

constexpr char PosInfoSep = '\x01';
constexpr char PosEntrySep = '\x02';
constexpr char PosEntryEnd = '\x03';

// What the editor windows keep beyond a page: the bookmarks of every file and the cursor
// position history ("Zurück", "Vorwärts").
struct EditorPositions {
    std::vector<std::string> PositionInfo;  // one line per file with bookmarks
    std::vector<std::string> NavLines;      // line numbers (from 1) as text
    std::vector<std::string> NavFiles;      // parallel to NavLines
    int32_t NavIndex = 0;                   // the entry the walk stands on
};

// A new entry; characters 1 to 3 and line breaks are taken out of the text, so that it can
// never break the line format.
std::string MakeBookmarkEntry(int number, int lineIndex, std::string_view lineText);

struct BookmarkEntry {
    int Number = -1;  // the entry's fourth character as a digit; -1 when it is none
    int Line = 0;     // 0-based; a field that is no number (or is negative) counts as 0
    std::string Text;
};
BookmarkEntry ParseBookmarkEntry(std::string_view entry);

// The entries stored for fileName: from the first line whose first field is exactly that
// name (the line a store rewrites); empty pieces are dropped.
std::vector<std::string> BookmarksOfFile(const std::vector<std::string>& positionInfo,
                                         const std::string& fileName);
// The PositionInfo line of a file.
std::string PositionInfoLine(const std::string& fileName, const std::vector<std::string>& entries);
// Rewrites the file's line only when it has one (clearing a bookmark); true when rewritten.
bool RewritePositionInfo(std::vector<std::string>& positionInfo, const std::vector<std::string>& entries,
                         const std::string& fileName);
// Stores the entries of one file: its line rewritten, or a new line added at the end.
void StorePositionInfo(std::vector<std::string>& positionInfo, const std::vector<std::string>& entries,
                       const std::string& fileName);

// Index of the first entry whose fourth character is the digit n; -1 when none.
int FindBookmarkEntry(const std::vector<std::string>& entries, int n);
// Replaces the first entry starting with "pos" + n, or appends it.
void PutBookmarkEntry(std::vector<std::string>& entries, int n, const std::string& entry);
// Deletes the first entry whose first char-2 field is "pos" + n; true when one was found.
bool DeleteBookmarkEntry(std::vector<std::string>& entries, int n);

// Item of the go-to menu: "[&N] " + text trimmed + " (Zeile " + (line + 1) + ")".
std::string GotoBookmarkCaption(std::string_view entry);
// Item n of the Ctrl+K menu: "&N : " + text trimmed + " (" + (line + 1) + ")", or "&N : ".
std::string SetBookmarkCaption(const std::vector<std::string>& entries, int n);

// What restoring does with the entries for a text of lineCount lines.
struct RestoredBookmark {
    int Number = 0;      // 0..9
    int Line = 0;        // 0-based, as stored
    bool InText = true;  // false: beyond the end; no mark is set, the button still shows set
};
std::vector<RestoredBookmark> RestorePlan(const std::vector<std::string>& entries, int lineCount);

// The line a jump to a stored bookmark goes to: the stored index, kept inside the text.
int ClampedBookmarkLine(int lineIndex, int lineCount);

// Records a position in the history NavLines/NavFiles before a jump: the entries from index
// on are dropped when index is before the last one, then line (1-based) and file are added
// and index points at them.
void AddNavPosition(std::vector<std::string>& lines, std::vector<std::string>& files, int& index,
                    const std::string& file, int line);

}  // namespace qavi
