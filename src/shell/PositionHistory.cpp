/*
 * Walks a cursor history kept as two parallel lists, a line and a file per entry. The walk reaches
 * the lists and Index through the references in NavHistory, so every change lands in the caller's
 * storage. HistoryBack and HistoryForward search from Index for the first entry GoToHistoryEntry
 * can reach, and then store the new Index.
 */
#include "shell/PositionHistory.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

namespace {

// When the lists differ in length, only complete pairs count as entries.
int Count(const NavHistory& h) { return static_cast<int>(std::min(h.Lines.size(), h.Files.size())); }

// A stored line that does not read as a number gives -1, which fails the line >= 1 checks, so such
// an entry only selects its page.
int StoredLine(const NavHistory& h, int k) { return StrToIntDef(h.Lines[static_cast<size_t>(k)], -1); }

}  // namespace

bool GoToHistoryEntry(HistoryPages& pages, const NavHistory& h, int k) {
    if (k < 0 || k >= Count(h)) return false;
    const std::string file = h.Files[static_cast<size_t>(k)];
    const int line = StoredLine(h, k);
    if (file != pages.ActiveFile()) {
        bool shown = pages.ShowPage(file);
        if (!shown) {
            // A file gone from disk gets no empty page.
            if (!pages.FileExists(file)) return false;
            pages.OpenPage(file);
            shown = pages.ShowPage(file);
        }
        if (!shown) return false;
        // The line must be strictly below the count, so a line equal to CodeLineCount is not set,
        // but the page is still shown.
        if (line >= 1 && line < pages.CodeLineCount()) pages.SetCodeLine(line);
        return true;
    }
    if (line >= 1 && line < pages.ActiveLineCount()) pages.SetActiveLine(line);
    return true;
}

void HistoryBack(HistoryPages& pages, const NavHistory& h) {
    const std::string active = pages.ActiveFile();
    if (active.empty()) return;
    const int count = Count(h);
    if (count == 0) return;
    // An Index out of range starts the walk at the newest entry.
    if (h.Index < 0 || h.Index >= count) h.Index = count - 1;
    // At the newest entry the current place is recorded first, so "Vorwärts" comes back to it.
    const int caret = pages.ActiveCodeLine();
    if (h.Index == count - 1 && (StoredLine(h, h.Index) != caret || h.Files[static_cast<size_t>(h.Index)] != active)) {
        h.Lines.push_back(std::to_string(caret));
        h.Files.push_back(active);
    }
    for (int k = h.Index; k >= 0; --k) {
        if (!GoToHistoryEntry(pages, h, k)) continue;
        // Index ends one before the entry reached (or 0 at the start), so the next Back continues
        // from there.
        h.Index = k > 0 ? k - 1 : 0;
        pages.CaretToLineStart();
        return;
    }
}

void HistoryForward(HistoryPages& pages, const NavHistory& h) {
    if (pages.ActiveFile().empty()) return;
    const int count = Count(h);
    // Forward starts at the entry after Index and steps over entries it cannot reach.
    for (int k = h.Index + 1; k < count; ++k) {
        if (!GoToHistoryEntry(pages, h, k)) continue;
        h.Index = k;
        pages.Repaint();
        return;
    }
}

}  // namespace qavi
