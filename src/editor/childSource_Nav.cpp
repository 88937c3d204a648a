// Tchild_Source: bookmarks, the position history, go to declaration and opening the file
// named on the caret line.
#include <gtkmm/button.h>
#include <gtkmm/menu.h>

#include "common/Project.h"
#include "common/uCommon.h"
#include "editor/Bookmarks.h"
#include "editor/Declarations.h"
#include "editor/childSource.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {

// The text before '|' is the short part shown as the tool tip.
const char* const kBookmarkHint = "Lesezeichen setzen bzw. zur Position gehen| (Rechtsklick aufheben)";

// The short part of a hint, as a tool tip shows it.
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

}  // namespace

// Maps 1 to 9 onto the nine buttons. Any other number yields null, and the callers return on null.
Gtk::Button* Tchild_Source::BookmarkButton(int n) {
    Gtk::Button* buttons[] = {&bnPos1, &bnPos2, &bnPos3, &bnPos4, &bnPos5, &bnPos6, &bnPos7, &bnPos8, &bnPos9};
    return n >= 1 && n <= 9 ? buttons[n - 1] : nullptr;
}

void Tchild_Source::BuildBookmarks() {
    for (int n = 1; n <= 9; ++n) {
        Gtk::Button* b = BookmarkButton(n);
        b->set_tooltip_text(ShortHint(kBookmarkHint));
        b->set_focus_on_click(false);
        // Connected before the default handler and always returning true, so the button never
        // emits its own click. Only the handler below acts.
        b->signal_button_press_event().connect(
            GuardedR<bool, GdkEventButton*>(false,
                                            [this, n](GdkEventButton* e) {
                                                // Double and triple press events are swallowed, so a
                                                // quick double click is not handled twice.
                                                if (e->type != GDK_BUTTON_PRESS) return true;
                                                // Button 1 sets a bookmark or jumps to it; any other
                                                // mouse button clears it.
                                                bnPos2MouseDown(n, e->button);
                                                return true;
                                            }),
            false);
        ShowBookmarkButton(n, false);
    }
    bnBookmark.signal_clicked().connect(Guarded([this] { bnBookmarkClick(); }));
    AdvMemo1.signal_ctrl_mouse_up().connect(Guarded([this](const std::string& w) { AdvMemo1MouseUp(w); }));
}

void Tchild_Source::ShowBookmarkButton(int n, bool set) {
    Gtk::Button* b = BookmarkButton(n);
    if (!b) return;
    // The relief doubles as the set state, and BookmarkButtonShownSet reads it back.
    b->set_relief(set ? Gtk::RELIEF_NORMAL : Gtk::RELIEF_NONE);
    if (auto* label = dynamic_cast<Gtk::Label*>(b->get_child())) {
        const std::string text = std::to_string(n);
        label->set_markup(set ? "<span foreground=\"#0000FF\" weight=\"bold\">" + text + "</span>" : text);
    }
}

bool Tchild_Source::BookmarkButtonShownSet(int n) const {
    // The const_cast is there only because BookmarkButton is not const.
    Gtk::Button* b = const_cast<Tchild_Source*>(this)->BookmarkButton(n);
    return b && b->get_relief() == Gtk::RELIEF_NORMAL;
}

void Tchild_Source::RestoreBookmarks() {
    for (int n = 1; n <= 9; ++n) ShowBookmarkButton(n, false);
    FBookmarkWork = BookmarksOfFile(host().Positions().PositionInfo, FFileName);
    FBookmarks = FBookmarkWork;
    // The entries for FFileName come from the host's PositionInfo. Only plan rows marked InText
    // get an editor mark, but every restored number shows its button as set.
    for (const RestoredBookmark& b : RestorePlan(FBookmarks, AdvMemo1.LineCount())) {
        if (b.InText) AdvMemo1.SetBookmark(b.Number, b.Line + 1, 1);
        ShowBookmarkButton(b.Number, true);
    }
}

void Tchild_Source::bnPos2MouseDown(int n, guint button) {
    if (!BookmarkButton(n)) return;
    if (button != 1) {
        // Clear: the stored line is rewritten only when the file has one.
        if (DeleteBookmarkEntry(FBookmarks, n)) AdvMemo1.ClearBookmark(n);
        ShowBookmarkButton(n, false);
        // After a clear, the work list copies FBookmarks and this file's stored entries are
        // rewritten.
        FBookmarkWork = FBookmarks;
        RewritePositionInfo(host().Positions().PositionInfo, FBookmarkWork, FFileName);
        return;
    }
    // Left click on a set button jumps to its stored line. If no entry for n is found, nothing
    // happens.
    if (BookmarkButtonShownSet(n)) {
        const int i = FindBookmarkEntry(FBookmarks, n);
        if (i >= 0) GotoBookmark(ParseBookmarkEntry(FBookmarks[static_cast<size_t>(i)]).Line);
        return;
    }
    ShowBookmarkButton(n, true);
    const int y = AdvMemo1.CaretY();
    // The entry stores the 0-based caret line and that line's text. The editor mark takes the
    // 1-based line and the caret column.
    PutBookmarkEntry(FBookmarkWork, n, MakeBookmarkEntry(n, y - 1, AdvMemo1.Line(y - 1)));
    AdvMemo1.SetBookmark(n, y, AdvMemo1.CaretX());
    FBookmarks = FBookmarkWork;
    // StorePositionInfo writes the updated list back into the host's PositionInfo.
    StorePositionInfo(host().Positions().PositionInfo, FBookmarkWork, FFileName);
}

void Tchild_Source::pmi_SetBookmarkClick(int n) {
    // A clear followed by a set: Ctrl+K n moves bookmark n to the caret even if n was already set.
    // The 3 stands for any button other than the left one.
    bnPos2MouseDown(n, 3);
    bnPos2MouseDown(n, 1);
}

void Tchild_Source::PopCtrlKPopup() {
    // Each row is relabelled from FBookmarks just before the menu opens, so its caption reflects
    // the current bookmarks.
    for (int n = 1; n <= 9; ++n)
        if (auto* item = FMenuItems.FindAs<Gtk::MenuItem>("pmi_SetBookmark" + std::to_string(n)))
            item->set_label(MnemonicToGtk(MakeValidUtf8(SetBookmarkCaption(FBookmarks, n))));
}

void Tchild_Source::ShowCtrlKMenu() {
    PopCtrlKPopup();
    PopupUnderControl(cf, PopCtrlK, 0);
}

void Tchild_Source::PopBookmarkPopup() {
    // The items are rebuilt on every open. The old items are removed from the menu and freed when
    // FBookmarkItems, which owns them, is cleared.
    for (auto& item : FBookmarkItems) PopBookmark.remove(*item);
    FBookmarkItems.clear();
    // With no bookmarks the menu stays empty, and both callers then skip the popup.
    if (FBookmarks.empty()) return;
    auto add = [this](std::unique_ptr<Gtk::MenuItem> item) {
        PopBookmark.append(*item);
        FBookmarkItems.push_back(std::move(item));
    };
    auto title = std::make_unique<Gtk::MenuItem>("Gehe zum Lesezeichen (Strg+Q-Befehl):");
    title->set_sensitive(false);
    add(std::move(title));
    add(std::make_unique<Gtk::SeparatorMenuItem>());
    for (const std::string& entry : FBookmarks) {
        auto item = std::make_unique<Gtk::MenuItem>(MnemonicToGtk(MakeValidUtf8(GotoBookmarkCaption(entry))), true);
        // Each item captures its entry's stored 0-based line as its tag.
        const int tag = ParseBookmarkEntry(entry).Line;
        item->signal_activate().connect(Guarded([this, tag] { GotoBookMark21Click(tag); }));
        add(std::move(item));
    }
    add(std::make_unique<Gtk::SeparatorMenuItem>());
    auto all = std::make_unique<Gtk::MenuItem>("Alle Bookmarks löschen");
    all->signal_activate().connect(Guarded([this] { DelAllbookmarks1Click(); }));
    add(std::move(all));
    PopBookmark.show_all();
}

void Tchild_Source::bnBookmarkClick() {
    PopBookmarkPopup();
    if (!FBookmarkItems.empty()) PopupUnderControl(bnBookmark, PopBookmark, 0);
}

void Tchild_Source::GehezuBookmark1Click() {
    PopBookmarkPopup();
    if (!FBookmarkItems.empty()) PopupUnderControl(cf, PopBookmark, 0);
}

void Tchild_Source::GotoBookMark21Click(int tag) { GotoBookmark(tag); }

void Tchild_Source::GotoBookmark(int Line) {
    // A line stored for a longer text of the file stays inside this one.
    AdvMemo1.SetCaret(ClampedBookmarkLine(Line, AdvMemo1.LineCount()) + 1, 1);
    AdvMemo1.SetFocus();
}

void Tchild_Source::DelAllbookmarks1Click() {
    // Clears both lists, the editor marks and the buttons.
    FBookmarks.clear();
    FBookmarkWork.clear();
    AdvMemo1.ClearAllBookmarks();
    for (int n = 1; n <= 9; ++n) ShowBookmarkButton(n, false);
}

// The file name argument is ignored. The history records this window's FFileName with the given
// line.
void Tchild_Source::setnavdata(const std::string& /*FileName*/, int Line) {
    EditorPositions& p = host().Positions();
    AddNavPosition(p.NavLines, p.NavFiles, p.NavIndex, FFileName, Line);
}

void Tchild_Source::AdvMemo1MouseUp(const std::string& word) {
    if (Trim(word).empty()) return;
    const TProjectState& project = host().Project();
    // The project files are searched for the lowercased word. Each file that fails to load is
    // reported in its own message.
    auto hit = FindDeclaration(
        project.ProjectFiles, AsciiLower(word),
        [&project](const std::string& e) { return ExpandProjectFileName(project, e); }, ReadSourceLines,
        [](const std::string& f) { ShowMessage("Fehler beim Laden der Datei " + f); });
    // No project, or none of its units declares the word: the window's own text.
    if (!hit && (hit = FindDeclarationInLines(AdvMemo1.Lines(), word))) hit->File = FFileName;
    if (!hit) return;
    // The current caret line is recorded before the jump, so the history can return to it.
    setnavdata(FFileName, AdvMemo1.CaretY());
    OpenFileAtLine(hit->File, hit->Line, hit->Column);
}

void Tchild_Source::OpenFileAtLine(const std::string& fileName, int line, int column) {
    // This window serves its own file; any other file is looked up among the host's open children.
    auto find = [&]() -> Tchild_Source* { return fileName == FFileName ? this : host().ChildOfFile(fileName); };
    Tchild_Source* c = find();
    if (!c) {
        // A file that is not open is opened, then looked up again. If it still has no window, the
        // jump is dropped.
        host().OpenFile(fileName, false, "");
        c = find();
    }
    if (!c) return;
    host().ShowChild(c);
    c->pgWork.set_current_page(WorkPage::Code);
    // A column below 1 is raised to 1.
    c->JumpToLine(line, std::max(1, column));
}

void Tchild_Source::DateibeimCursorffnen1Click() {
    // Takes a quoted name from the caret line. If there is none, nothing happens.
    const auto name = QuotedName(AdvMemo1.Line(AdvMemo1.CaretY() - 1));
    if (!name) return;
    // The candidates are tried in order and the first one that exists is opened. If none exists,
    // nothing happens and no message is shown.
    for (const std::string& f : CursorFileCandidates(*name, ExtractFilePath(FFileName)))
        if (FileExists(f)) {
            OpenThisFileNow(f);
            return;
        }
}

void Tchild_Source::OpenThisFileNow(const std::string& FileName) {
    if (!FileExists(FileName)) {
        ShowMessage("Datei nicht gefunden!");
        return;
    }
    host().OpenFile(FileName, true, "");
}

}  // namespace qavi
