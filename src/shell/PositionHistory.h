// The walk through the cursor position history ("Zurück" and "Vorwärts") over the lists of
// an EditorPositions (editor/Bookmarks.h). The pages and editors are reached through HistoryPages, so the steps
// run without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qavi {

// What the walk asks of the main window and its editor pages.
class HistoryPages {
public:
    virtual ~HistoryPages() = default;
    // The file of the active page as its name panel shows it; "" without an active page.
    virtual std::string ActiveFile() = 0;
    // The caret line (from 1) of the active page's code editor.
    virtual int ActiveCodeLine() = 0;
    // Line count of the active page's active editor control, and its caret line set there.
    virtual int ActiveLineCount() = 0;
    virtual void SetActiveLine(int line) = 0;
    // Selects the page showing file with its code editor focused; false when none shows it.
    virtual bool ShowPage(const std::string& file) = 0;
    // Line count of the shown page's code editor, and its caret line set there.
    virtual int CodeLineCount() = 0;
    virtual void SetCodeLine(int line) = 0;
    // Opens file on a new page (not added to the recent files).
    virtual void OpenPage(const std::string& file) = 0;
    virtual bool FileExists(const std::string& file) = 0;
    // After the step: "Zurück" puts the caret at the start of its line, "Vorwärts" repaints.
    virtual void CaretToLineStart() = 0;
    virtual void Repaint() = 0;
};

// The history lists the walk reads and moves in.
struct NavHistory {
    std::vector<std::string>& Lines;
    std::vector<std::string>& Files;
    int32_t& Index;
};

// Goes to entry k: selects (or opens once) the page of its file and puts the caret on its
// line when that is below the editor's line count. False when entry k's file is neither shown
// on a page nor exists (nothing is opened then) or its page cannot be found.
bool GoToHistoryEntry(HistoryPages& pages, const NavHistory& h, int k);
// "Zurück" and "Vorwärts"; nothing happens without an active page. Entries whose file went
// from disk are stepped over.
void HistoryBack(HistoryPages& pages, const NavHistory& h);
void HistoryForward(HistoryPages& pages, const NavHistory& h);

}  // namespace qavi
