// CodeView: first cut, text handling straight on the buffer.
#include <gtkmm/textbuffer.h>
#include <gtkmm/textview.h>

#include "platform/codeview/CodeView.h"

#include "common/FileUtil.h"

namespace qavi::codeview {

struct CodeView::Impl {
    mutable Gtk::TextView view;
    Gtk::Menu menu;
    HighlighterKind kind = HighlighterKind::None;
    bool trailingBreak = true;
    bool activeLine = true, specialChars = false, highlightWord = true;
    int bookmarks[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    sigc::signal<void> change, modifiedChanged, caretMoved, focusIn, contextMenu;
    sigc::signal<void, bool> doubleClick;
    sigc::signal<void, const std::string&> ctrlMouseUp;
    sigc::signal<void, int, int, bool> mouseMove;
    sigc::signal<bool, guint, guint> keyDown;
    sigc::signal<void, guint, guint> keyUp;
    Glib::RefPtr<Gtk::TextBuffer> buf() const { return view.get_buffer(); }
};

CodeView::CodeView() : d_(std::make_unique<Impl>()) {
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    add(d_->view);
    d_->view.show();
    d_->buf()->signal_changed().connect([this] { d_->change.emit(); });
    d_->buf()->signal_modified_changed().connect([this] { d_->modifiedChanged.emit(); });
}
CodeView::~CodeView() = default;

std::string CodeView::GetText() const {
    std::string t = d_->buf()->get_text(true);
    if (!t.empty() && d_->trailingBreak) t += '\n';
    return t;
}
void CodeView::SetText(const std::string& text) {
    d_->trailingBreak = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    std::string joined;
    auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        joined += lines[i];
    }
    d_->buf()->set_text(joined);
    d_->buf()->set_modified(false);
}
void CodeView::SetLines(const std::vector<std::string>& lines) { SetText(JoinLines(lines)); }
void CodeView::ReplaceText(const std::string& text) {
    bool tb = d_->trailingBreak;
    SetText(text);
    d_->trailingBreak = tb;
    d_->buf()->set_modified(true);
}
int CodeView::LineCount() const { return d_->buf()->size() == 0 ? 0 : d_->buf()->get_line_count(); }
std::string CodeView::Line(int index) const {
    if (index < 0 || index >= LineCount()) return {};
    auto a = d_->buf()->get_iter_at_line(index);
    auto b = a;
    if (!b.ends_line()) b.forward_to_line_end();
    return d_->buf()->get_text(a, b, true);
}
std::vector<std::string> CodeView::Lines() const {
    std::vector<std::string> v;
    for (int i = 0; i < LineCount(); ++i) v.push_back(Line(i));
    return v;
}
void CodeView::SetLine(int, const std::string&) {}
void CodeView::InsertLine(int, const std::string&) {}
void CodeView::AddLine(const std::string&) {}
void CodeView::DeleteLine(int) {}
size_t CodeView::ByteLength() const { return GetText().size(); }
bool CodeView::TrailingLineBreak() const { return d_->trailingBreak; }
void CodeView::SetTrailingLineBreak(bool on) { d_->trailingBreak = on; }
void CodeView::BeginUpdate() {}
void CodeView::EndUpdate() {}

int CodeView::CaretX() const { return d_->buf()->get_insert()->get_iter().get_line_offset() + 1; }
int CodeView::CaretY() const { return d_->buf()->get_insert()->get_iter().get_line() + 1; }
void CodeView::SetCaretX(int x) { SetCaret(CaretY(), x); }
void CodeView::SetCaretY(int y) { SetCaret(y, CaretX()); }
void CodeView::SetCaret(int line, int col) {
    auto it = d_->buf()->get_iter_at_line(std::max(0, line - 1));
    it.set_line_offset(std::max(0, std::min(col - 1, it.get_chars_in_line())));
    d_->buf()->place_cursor(it);
}
int CodeView::SelStart() const {
    Gtk::TextIter a, b;
    d_->buf()->get_selection_bounds(a, b);
    return a.get_offset();
}
int CodeView::SelEnd() const {
    Gtk::TextIter a, b;
    d_->buf()->get_selection_bounds(a, b);
    return b.get_offset();
}
void CodeView::SetSelStart(int offset) { d_->buf()->place_cursor(d_->buf()->get_iter_at_offset(offset)); }
void CodeView::SetSelEnd(int offset) { SetSelection(SelStart(), offset); }
void CodeView::SetSelection(int start, int end) {
    d_->buf()->select_range(d_->buf()->get_iter_at_offset(end), d_->buf()->get_iter_at_offset(start));
}
void CodeView::SetSelectionLC(int, int, int, int) {}
bool CodeView::SelAvail() const { return d_->buf()->get_has_selection(); }
std::string CodeView::SelText() const {
    Gtk::TextIter a, b;
    d_->buf()->get_selection_bounds(a, b);
    return d_->buf()->get_text(a, b, true);
}
void CodeView::SetSelText(const std::string& text) {
    d_->buf()->erase_selection();
    d_->buf()->insert_at_cursor(text);
}
void CodeView::InsertText(const std::string& text) { SetSelText(text); }
void CodeView::SelectAll() { d_->buf()->select_range(d_->buf()->begin(), d_->buf()->end()); }
void CodeView::SelectNone() { d_->buf()->place_cursor(d_->buf()->get_insert()->get_iter()); }
void CodeView::SelectLineTrimmed(int) {}
std::string CodeView::WordAtCaret() const { return {}; }
bool CodeView::SelectWordAtCaret() { return false; }
std::string CodeView::WordAt(int, int) const { return {}; }
int CodeView::TopLine() const { return 1; }
void CodeView::SetTopLine(int) {}
int CodeView::LinesInWindow() const { return 1; }
void CodeView::ScrollCaretIntoView() {}
void CodeView::SetFocus() { d_->view.grab_focus(); }
bool CodeView::Focused() const { return d_->view.has_focus(); }
void CodeView::SetReadOnly(bool on) { d_->view.set_editable(!on); }
bool CodeView::ReadOnly() const { return !d_->view.get_editable(); }

bool CodeView::Modified() const { return d_->buf()->get_modified(); }
void CodeView::SetModified(bool on) { d_->buf()->set_modified(on); }
void CodeView::Undo() {}
void CodeView::Redo() {}
bool CodeView::CanUndo() const { return false; }
bool CodeView::CanRedo() const { return false; }
void CodeView::ClearUndo() {}

void CodeView::SetHighlighter(HighlighterKind kind) { d_->kind = kind; }
HighlighterKind CodeView::Highlighter() const { return d_->kind; }
void CodeView::SetActiveLineHighlight(bool on) { d_->activeLine = on; }
bool CodeView::ActiveLineHighlight() const { return d_->activeLine; }
void CodeView::SetShowSpecialChars(bool on) { d_->specialChars = on; }
void CodeView::SetHighlightWord(bool on) { d_->highlightWord = on; }
bool CodeView::HighlightWord() const { return d_->highlightWord; }

void CodeView::FoldAll() {}
void CodeView::UnfoldAll() {}
void CodeView::FoldLevel(int) {}
std::optional<FoldRange> CodeView::FoldRangeAt(int) const { return std::nullopt; }
void CodeView::ToggleFold(int) {}
void CodeView::Fold(int) {}
void CodeView::Unfold(int) {}
bool CodeView::IsFolded(int) const { return false; }
bool CodeView::IsLineHidden(int) const { return false; }
std::vector<FoldRange> CodeView::FoldRanges() const { return {}; }
std::string CodeView::GetFoldState() const { return {}; }
void CodeView::SetFoldState(const std::string&) {}

void CodeView::SetBookmark(int n, int line, int) {
    if (n >= 0 && n <= 9) d_->bookmarks[n] = line;
}
void CodeView::ClearBookmark(int n) {
    if (n >= 0 && n <= 9) d_->bookmarks[n] = 0;
}
int CodeView::BookmarkLine(int n) const { return n >= 0 && n <= 9 ? d_->bookmarks[n] : 0; }
void CodeView::ClearAllBookmarks() {
    for (int& b : d_->bookmarks) b = 0;
}

int CodeView::SearchReplace(const std::string&, const std::string&, SearchOptions) { return 0; }

void CodeView::CutToClipboard() { d_->buf()->cut_clipboard(Gtk::Clipboard::get(), true); }
void CodeView::CopyToClipboard() { d_->buf()->copy_clipboard(Gtk::Clipboard::get()); }
void CodeView::PasteFromClipboard() { d_->buf()->paste_clipboard(Gtk::Clipboard::get()); }

Gtk::TextView& CodeView::View() { return d_->view; }
Gtk::Menu& CodeView::ContextMenu() { return d_->menu; }
sigc::signal<void>& CodeView::signal_change() { return d_->change; }
sigc::signal<void>& CodeView::signal_modified_changed() { return d_->modifiedChanged; }
sigc::signal<void>& CodeView::signal_caret_moved() { return d_->caretMoved; }
sigc::signal<void>& CodeView::signal_focus_in() { return d_->focusIn; }
sigc::signal<void, bool>& CodeView::signal_double_click() { return d_->doubleClick; }
sigc::signal<void, const std::string&>& CodeView::signal_ctrl_mouse_up() { return d_->ctrlMouseUp; }
sigc::signal<void, int, int, bool>& CodeView::signal_mouse_move() { return d_->mouseMove; }
sigc::signal<bool, guint, guint>& CodeView::signal_key_down() { return d_->keyDown; }
sigc::signal<void, guint, guint>& CodeView::signal_key_up() { return d_->keyUp; }
sigc::signal<void>& CodeView::signal_context_menu() { return d_->contextMenu; }

}  // namespace qavi::codeview
