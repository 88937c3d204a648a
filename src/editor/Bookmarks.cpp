/*
 * Builds, parses and stores bookmark entries, and keeps the position history. MakeBookmarkEntry
 * makes an entry and ParseBookmarkEntry reads it back. Put-, Delete- and FindBookmarkEntry edit
 * one file's list of entries. PositionInfoLine flattens that list into a PositionInfo line, which
 * Store- or RewritePositionInfo writes, and BookmarksOfFile splits such a line back into entries.
 * The caption functions and RestorePlan only read entries, and AddNavPosition works on the
 * separate history lists.
 */
#include "editor/Bookmarks.h"

#include "common/ListFiles.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

namespace {

bool IsFormatChar(char c) { return c == PosInfoSep || c == PosEntrySep || c == PosEntryEnd || c == '\n' || c == '\r'; }

std::string Key(int n) { return "pos" + std::to_string(n); }

}  // namespace

std::string MakeBookmarkEntry(int number, int lineIndex, std::string_view lineText) {
    std::string text;
    text.reserve(lineText.size());
    for (char c : lineText)
        if (!IsFormatChar(c)) text += c;
    // Example: number 3 and line index 41 give the head "pos3", char 2, "41", char 2, and the text
    // is then cut to the bytes the head leaves under the cap.
    const std::string head = Key(number) + PosEntrySep + std::to_string(lineIndex) + PosEntrySep;
    // The text only names the bookmark in the menus: cut so that the entry stays within the
    // list file's cap (a longer one would make the file count as damaged).
    return head + CutAtCharBoundary(text, kMaxListEntryBytes - head.size());
}

BookmarkEntry ParseBookmarkEntry(std::string_view entry) {
    BookmarkEntry e;
    // The digit after "pos" is the number. An entry shorter than four characters, or with no digit
    // there, keeps -1, and RestorePlan skips it.
    if (entry.size() >= 4 && entry[3] >= '0' && entry[3] <= '9') e.Number = entry[3] - '0';
    // Field 2 is the line index: " 7" gives 7, while "x" or "-5" give 0.
    e.Line = std::max(0, StrToIntDef(Trim(GetToken(PosEntrySep, entry, 2)), 0));
    e.Text = GetToken(PosEntrySep, entry, 3);
    return e;
}

std::vector<std::string> BookmarksOfFile(const std::vector<std::string>& positionInfo,
                                         const std::string& fileName) {
    std::vector<std::string> entries;
    for (const std::string& line : positionInfo) {
        const size_t sep = line.find(PosInfoSep);
        // A line matches only when its part before the first char 1 equals fileName exactly; a
        // longer name with the same start does not match.
        if (sep == std::string::npos || std::string_view(line).substr(0, sep) != fileName) continue;
        const size_t end = line.find(PosInfoSep, sep + 1);
        std::string_view field = std::string_view(line).substr(sep + 1, end == std::string::npos ? std::string::npos : end - sep - 1);
        size_t start = 0;
        // Splits on char 3: "E1", char 3, "E2", char 3 gives E1 and E2. The empty piece after the
        // last terminator is dropped, and start passing field.size() ends the loop.
        while (start <= field.size()) {
            size_t stop = field.find(PosEntryEnd, start);
            if (stop == std::string_view::npos) stop = field.size();
            if (stop > start) entries.emplace_back(field.substr(start, stop - start));
            start = stop + 1;
        }
        // Only the first matching line is read, which is the same line the stores rewrite.
        break;
    }
    return entries;
}

std::string PositionInfoLine(const std::string& fileName, const std::vector<std::string>& entries) {
    std::string line = fileName + PosInfoSep;
    for (const std::string& e : entries) line += e + PosEntryEnd;
    return line;
}

bool RewritePositionInfo(std::vector<std::string>& positionInfo, const std::vector<std::string>& entries,
                         const std::string& fileName) {
    for (std::string& line : positionInfo) {
        // Unlike StorePositionInfo this never appends, so clearing a bookmark of a file without a
        // line adds nothing.
        if (GetToken(PosInfoSep, line, 1) != fileName || line.find(PosInfoSep) == std::string::npos) continue;
        line = PositionInfoLine(fileName, entries);
        return true;
    }
    return false;
}

void StorePositionInfo(std::vector<std::string>& positionInfo, const std::vector<std::string>& entries,
                       const std::string& fileName) {
    const std::string line = PositionInfoLine(fileName, entries);
    for (std::string& existing : positionInfo) {
        if (GetToken(PosInfoSep, existing, 1) == fileName) {
            existing = line;
            return;
        }
    }
    positionInfo.push_back(line);
}

int FindBookmarkEntry(const std::vector<std::string>& entries, int n) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (ParseBookmarkEntry(entries[i]).Number == n) return static_cast<int>(i);
    return -1;
}

void PutBookmarkEntry(std::vector<std::string>& entries, int n, const std::string& entry) {
    const std::string key = Key(n);
    for (std::string& e : entries)
        if (StartsWith(e, key)) {
            e = entry;
            return;
        }
    entries.push_back(entry);
}

bool DeleteBookmarkEntry(std::vector<std::string>& entries, int n) {
    const std::string key = Key(n);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (GetToken(PosEntrySep, *it, 1) == key) {
            entries.erase(it);
            return true;
        }
    return false;
}

std::string GotoBookmarkCaption(std::string_view entry) {
    const BookmarkEntry e = ParseBookmarkEntry(entry);
    // The shown number is the raw fourth character: "pos3", char 2, "41", char 2, " foo " reads
    // "[&3] foo (Zeile 42)".
    const std::string n = entry.size() >= 4 ? std::string(1, entry[3]) : std::string();
    return "[&" + n + "] " + Trim(e.Text) + " (Zeile " + std::to_string(e.Line + 1) + ")";
}

std::string SetBookmarkCaption(const std::vector<std::string>& entries, int n) {
    std::string caption = "&" + std::to_string(n) + " : ";
    const int i = FindBookmarkEntry(entries, n);
    if (i < 0) return caption;
    const BookmarkEntry e = ParseBookmarkEntry(entries[static_cast<size_t>(i)]);
    return caption + Trim(e.Text) + " (" + std::to_string(e.Line + 1) + ")";
}

std::vector<RestoredBookmark> RestorePlan(const std::vector<std::string>& entries, int lineCount) {
    std::vector<RestoredBookmark> plan;
    for (const std::string& s : entries) {
        const BookmarkEntry e = ParseBookmarkEntry(s);
        if (e.Number < 0) continue;
        plan.push_back({e.Number, e.Line, e.Line < lineCount});
    }
    return plan;
}

// Example: index 12 in 10 lines gives 9, and -3 gives 0; an empty text (lineCount 0) gives 0.
int ClampedBookmarkLine(int lineIndex, int lineCount) { return std::clamp(lineIndex, 0, std::max(0, lineCount - 1)); }

void AddNavPosition(std::vector<std::string>& lines, std::vector<std::string>& files, int& index,
                    const std::string& file, int line) {
    // The lists run in step; should they not, the shorter length counts.
    const size_t n = std::min(lines.size(), files.size());
    lines.resize(n);
    files.resize(n);
    // When standing before the last entry, the entries from index on are dropped, so the new
    // position replaces the one at index. With 5 entries and index 2, two are kept, the new one
    // becomes the third, and index is 2. A negative index clears both lists.
    if (index < static_cast<int>(n) - 1) {
        const size_t from = static_cast<size_t>(std::max(index, 0));
        lines.resize(from);
        files.resize(from);
    }
    lines.push_back(std::to_string(line));
    files.push_back(file);
    index = static_cast<int>(lines.size()) - 1;
}

}  // namespace qavi
