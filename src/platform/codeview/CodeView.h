// CodeView: the source-editor control, a scrolled Gtk::TextView with gutter, highlighting,
// folding, bookmarks, undo and search.
//
// Conventions: line indexes into the text (Line, SetLine, fold ranges) are 0-based like a
// string list; caret, top line and bookmark lines are 1-based; columns (CaretX) are 1-based
// characters; SelStart/SelEnd are 0-based character offsets into the whole text, each line
// break counting one.
#pragma once

#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "platform/codeview/SearchEngine.h"

namespace qavi::codeview {

class CodeView : public Gtk::ScrolledWindow {
public:
    CodeView();
    ~CodeView() override;
    CodeView(const CodeView&) = delete;
    CodeView& operator=(const CodeView&) = delete;

    // --- Text and lines --------------------------------------------------------------------
    // Whole text: lines joined by LF, with a final LF only when the loaded text had one.
    std::string GetText() const;
    // Loads a text (CR LF, LF or CR break lines); clears undo, folds and bookmarks; not modified.
    void SetText(const std::string& text);
    // Loads lines as SetText does; the text then ends with a line break.
    void SetLines(const std::vector<std::string>& lines);
    // Replaces the whole text as one undoable edit (modified afterwards).
    void ReplaceText(const std::string& text);
    // Number of lines; 0 for an empty text.
    int LineCount() const;
    // Line index (0-based); empty text for an index out of range.
    std::string Line(int index) const;
    // Copy of all lines (empty for an empty text).
    std::vector<std::string> Lines() const;
    // Replaces line index (0-based) by text (no line break in text).
    void SetLine(int index, const std::string& text);
    // Inserts a line before index (index == LineCount() appends).
    void InsertLine(int index, const std::string& text);
    // Appends a line.
    void AddLine(const std::string& text);
    // Deletes line index with its line break.
    void DeleteLine(int index);
    // A text with a line longer than kLongLineBytes is shown with such lines cut after
    // kShownLineBytes and takes no edit; GetText() still gives it whole.
    static constexpr size_t kLongLineBytes = 20000;
    static constexpr size_t kShownLineBytes = 2000;
    bool LinesCut() const;
    // Byte length of GetText(), kept up to date on every edit.
    size_t ByteLength() const;
    // Whether GetText() ends with a line break.
    bool TrailingLineBreak() const;
    void SetTrailingLineBreak(bool on);
    // Brackets edits: everything in between is one undo step and one re-highlight. Nests.
    void BeginUpdate();
    void EndUpdate();

    // --- Caret, selection, view ------------------------------------------------------------
    // Caret column, 1-based characters.
    int CaretX() const;
    // Caret line, 1-based.
    int CaretY() const;
    // Moves the caret to column x of the caret line (clamped); clears the selection.
    void SetCaretX(int x);
    // Moves the caret to line y (clamped), keeping the column where possible.
    void SetCaretY(int y);
    // Moves the caret to 1-based line and column (clamped), unfolding a folded range around it.
    void SetCaret(int line, int col);
    // Selection start/end as 0-based character offsets (equal when nothing is selected).
    int SelStart() const;
    int SelEnd() const;
    // Sets the caret to offset (clears the selection).
    void SetSelStart(int offset);
    // Extends the selection from SelStart to offset.
    void SetSelEnd(int offset);
    // Selects [start, end) in character offsets; the caret goes to end.
    void SetSelection(int start, int end);
    // Selects from (line1, col1) to (line2, col2), 1-based lines and columns.
    void SetSelectionLC(int line1, int col1, int line2, int col2);
    // True when something is selected.
    bool SelAvail() const;
    // Selected text (lines joined by LF).
    std::string SelText() const;
    // Replaces the selection by text (inserts at the caret without selection); one undo step.
    void SetSelText(const std::string& text);
    // Inserts text at the caret, replacing the selection; one undo step.
    void InsertText(const std::string& text);
    void SelectAll();
    // Clears the selection, keeping the caret.
    void SelectNone();
    // Selects line y (1-based) without its leading blanks.
    void SelectLineTrimmed(int y);
    // The word at the caret (letters, digits, "_"); empty when none.
    std::string WordAtCaret() const;
    // Selects the word at the caret; false when there is none.
    bool SelectWordAtCaret();
    // Word at 1-based line and column.
    std::string WordAt(int line, int col) const;
    // First visible line, 1-based.
    int TopLine() const;
    // Scrolls so that line y (1-based) is the top line, unfolding it when hidden. The scroll
    // is done again when the view's height changes before it has been drawn (a new page getting
    // its size, a panel appearing beside it), until the user or another scroll takes over.
    void SetTopLine(int y);
    // A jump: caret to 1-based line and column (selecting length characters from there, the
    // caret at their end) without scrolling, then that line to the top as SetTopLine does.
    void JumpTo(int line, int col, int length = 0);
    // Number of whole lines that fit in the window.
    int LinesInWindow() const;
    // Scrolls the caret into view.
    void ScrollCaretIntoView();
    // Gives the editor the keyboard focus.
    void SetFocus();
    bool Focused() const;
    void SetReadOnly(bool on);
    bool ReadOnly() const;

    // --- Modified flag and undo --------------------------------------------------------------
    bool Modified() const;
    // False also marks the current state as saved (undo back to it clears the flag again).
    void SetModified(bool on);
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndo();
    // Change bar of line index (0-based): 0 unchanged since loading, 1 changed since the last
    // save, 2 changed before the last save.
    int LineChange(int index) const;

    // --- Highlighting and markup -------------------------------------------------------------
    // Switches the highlighter at run time (None removes it).
    void SetHighlighter(HighlighterKind kind);
    HighlighterKind Highlighter() const;
    // Yellow background of the caret line (on at start).
    void SetActiveLineHighlight(bool on);
    bool ActiveLineHighlight() const;
    // Spaces and tabs drawn as dots and arrows (off at start).
    void SetShowSpecialChars(bool on);
    // Frames all occurrences of the word at the caret (on at start; Alt+M toggles).
    void SetHighlightWord(bool on);
    bool HighlightWord() const;

    // --- Folding -----------------------------------------------------------------------------
    // Folds the outermost ranges; nested ranges keep their state.
    void FoldAll();
    void UnfoldAll();
    // 0 unfolds all; n >= 1 shows n nesting levels and folds ranges of level n-1 and deeper.
    void FoldLevel(int n);
    // Innermost fold range containing line (0-based); nullopt when none.
    std::optional<FoldRange> FoldRangeAt(int line) const;
    // Folds/unfolds the range starting at line (0-based), else the innermost one around it.
    void ToggleFold(int line);
    void Fold(int line);
    void Unfold(int line);
    // Whether the range starting at line (0-based) is folded.
    bool IsFolded(int line) const;
    // Whether line (0-based) is hidden inside a folded range.
    bool IsLineHidden(int line) const;
    // Current fold ranges (recomputed when the text changed).
    std::vector<FoldRange> FoldRanges() const;
    // Folded ranges as one line of text; SetFoldState ignores entries that match no range.
    std::string GetFoldState() const;
    void SetFoldState(const std::string& state);
    // Whether delayed work is still to come: fold ranges, highlighting, caret and word marks.
    bool WorkPending() const;

    // --- Bookmarks 0..9 ----------------------------------------------------------------------
    // Sets bookmark n at 1-based line (and column); the mark moves with edits.
    void SetBookmark(int n, int line, int col = 1);
    void ClearBookmark(int n);
    // 1-based line of bookmark n, 0 when not set.
    int BookmarkLine(int n) const;
    void ClearAllBookmarks();

    // --- Search and replace ------------------------------------------------------------------
    // From the caret to the end, no wrap. Without ssoReplace/ssoReplaceAll: selects the next
    // hit (1) or leaves everything as it is (0). ssoReplace: replaces the next hit and puts
    // the caret after it (1 or 0). ssoReplaceAll: replaces every hit up to the end as one
    // undo step and returns their number.
    int SearchReplace(const std::string& search, const std::string& replace, SearchOptions options);
    // Every hit (from the caret or from the start) without touching caret or selection;
    // hit lines are 0-based, columns bytes.
    std::vector<SearchHit> FindAll(const std::string& search, SearchOptions options, bool fromCaret) const;
    // SelStart value of a hit (character offset of its first character).
    int HitSelStart(const SearchHit& hit) const;
    // Selects a hit (caret at its end), unfolding and scrolling to it.
    void SelectHit(const SearchHit& hit);

    // --- Clipboard ---------------------------------------------------------------------------
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    // --- Parts and signals -------------------------------------------------------------------
    // The inner text view (for focus and event wiring).
    Gtk::TextView& View();
    // The context menu, filled by the owner; shown (when it has items) on a right click or the
    // menu key, after signal_context_menu.
    Gtk::Menu& ContextMenu();

    // Text changed (once per edit, once per update bracket).
    sigc::signal<void>& signal_change();
    // Modified flag changed.
    sigc::signal<void>& signal_modified_changed();
    // Caret or selection moved.
    sigc::signal<void>& signal_caret_moved();
    // The editor got the keyboard focus.
    sigc::signal<void>& signal_focus_in();
    // Double-click (Shift held?); the caret is already at the click. Without handlers the
    // word is selected.
    sigc::signal<void, bool>& signal_double_click();
    // Left mouse button released with Ctrl held: the word under the pointer (also inside a
    // selection, where the caret stays until the release).
    sigc::signal<void, const std::string&>& signal_ctrl_mouse_up();
    // Mouse moved over the text: buffer x, y and whether Ctrl is held.
    sigc::signal<void, int, int, bool>& signal_mouse_move();
    // Key pressed: keyval, modifier state; return true to stop the editor's own handling.
    sigc::signal<bool, guint, guint>& signal_key_down();
    // Key released: keyval, modifier state.
    sigc::signal<void, guint, guint>& signal_key_up();
    // The context menu is about to open.
    sigc::signal<void>& signal_context_menu();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace qavi::codeview
