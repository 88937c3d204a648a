// Entries of the find bar's hit list and the search and replace histories. Pure C++.
//
// A hit entry is five fields joined by character 1: file, SelStart of the hit, "(" + its
// 0-based line + ")", the search text, the hit's line trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct HitEntry {
    std::string File;
    int Position = 0;  // SelStart (character offset) of the hit
    int Line = 0;      // 0-based
    std::string Term;
    std::string Text;  // the line, trimmed
};

std::string MakeHitEntry(const std::string& file, int position, int line, const std::string& term,
                         std::string_view lineText);
// Fields that are not numbers count as 0.
HitEntry ParseHitEntry(std::string_view entry);
// What the list shows: file + " : " + "(" + (line + 1) + ")" + "  " + text.
std::string HitShownText(std::string_view entry);
// Byte offset of the first occurrence of the term in the shown text, both lower-cased
// (ASCII and Latin-1 letters, so offsets stay); npos when none or an empty term.
size_t HitRedRun(std::string_view shown, std::string_view term);
// The shown text as Pango markup with the red run.
std::string HitMarkup(std::string_view entry);

// Which of the term's hits on the entry's line, as the line reads now (their SelStart
// values), is the entry's: the one nearest to its stored position; -1 when there is none.
int RefoundHit(const std::vector<int>& starts, int position);
// The status text when the entry's line no longer holds its term.
std::string StaleHitText(const HitEntry& hit);

// The search history as read from "LastFind.dat": the last 50 lines, blank ones kept.
std::vector<std::string> FindHistoryFromFile(std::vector<std::string> lines);
// The replace history as read from "LastRepl.dat": blank lines dropped, then the last 50.
std::vector<std::string> ReplHistoryFromFile(std::vector<std::string> lines);
// A text as a history item: line breaks become blanks (an item is one line of its file).
std::string HistoryItem(std::string_view text);
// Appends the item unless the history holds it already; true when appended.
bool AddToHistory(std::vector<std::string>& items, std::string_view text);

}  // namespace qavi
