// The find and replace bar and the hit list of the main window.
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/menuitem.h>

#include <algorithm>
#include <unordered_set>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "editor/FindHits.h"
#include "platform/codeview/LineStore.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "shell/BarFlow.h"
#include "shell/Main.h"

namespace qavi {

namespace {

// The combo's text joins its items unless they hold it already.
void AddComboHistory(Gtk::ComboBoxEntryText& c) {
    std::vector<std::string> items = ComboItems(c);
    // Only when AddToHistory accepts the text is the list's last item appended to the combo, made
    // valid UTF-8, so a repeated term does not grow the history.
    if (AddToHistory(items, c.get_entry()->get_text().raw())) c.append_text(MakeValidUtf8(items.back()));
}

void ShowChildren(Gtk::Container& box) {
    // show_all runs on each child, not on the box, so the box keeps its own visibility;
    // bnFindClick shows the bar later.
    for (Gtk::Widget* w : box.get_children()) w->show_all();
}

}  // namespace

void TMainForm::ConnectFindBar() {
    ShowChildren(pnFindBar);
    ShowChildren(pnSearch);
    // Buttons and menu items are connected by name, and a name that is not found is skipped.
    auto onClick = [this](const char* name, std::function<void()> f) {
        if (Gtk::Button* b = FindButton(name)) b->signal_clicked().connect(Guarded(std::move(f)));
    };
    auto onMenu = [this](const char* name, std::function<void()> f) {
        if (Gtk::MenuItem* m = FindMenuItem(name)) m->signal_activate().connect(Guarded(std::move(f)));
    };
    // The menu commands do nothing without a page.
    onMenu("Suchen1", [this] {
        if (!Pages.Empty()) bnFindClick();
    });
    onMenu("Weitersuchen1", [this] {
        if (!Pages.Empty()) MenuItem2Click();
    });
    onMenu("Ersetzen1", [this] {
        if (!Pages.Empty()) Ersetzen1Click();
    });
    onClick("bnFind", [this] { bnFindClick(); });
    onClick("bnFindStart", [this] { bnFindStartClick(FindSender::FindStart); });
    onClick("bnFindGoOn", [this] { bnFindStartClick(FindSender::FindGoOn); });
    onClick("bnRepl", [this] { bnReplClick(); });
    onClick("bnReplAll", [this] { bnReplAllClick(); });
    ckRepl.signal_toggled().connect(Guarded([this] { ckReplClick(); }));
    edFind.get_entry()->signal_activate().connect(Guarded([this] { edFindEnter(); }));
    lbFind.SetMarkup([](const std::string& raw, int64_t, bool) { return HitMarkup(raw); }, 18);
    lbFind.signal_double_click().connect(Guarded([this](int) { lbFindDblClick(); }));
    BuildMenu(popFind, {{0, "mnu_FindOpenFile", "Datei öffnen", "", "", [this] { mnu_FindOpenFileClick(); }}}, {},
              Items);
    // A right click first selects the row under the pointer, so that "Datei öffnen" acts on that
    // row. It returns true to end the press, while other buttons pass through. The final false
    // connects the handler ahead of the list's default handling.
    lbFind.View().signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
            if (e->button != 3) return false;
            const int item = lbFind.ItemAt(static_cast<int>(e->x), static_cast<int>(e->y));
            if (item >= 0) lbFind.SetItemIndex(item);
            popFind.popup(e->button, e->time);
            return true;
        }),
        false);
}

namespace {
// Expanding children (the find and replace boxes) get at least kBoxMin as minimum and kBoxNatural
// as natural width, and a row is at least kBarRowHeight tall.
constexpr int kBoxMin = 140;      // a find or replace box still shows a usable text
constexpr int kBoxNatural = 260;
constexpr int kBarRowHeight = 32;

struct FlowChild {
    Gtk::Widget* widget;
    int padding;
    FlowItem item;
};

// Turns each visible child into a flow item. Padding counts on both sides, and a child not in keep
// starts a new group. For example, an expanding box that asks 90 px with padding 2 gets min 144
// and natural 264, while a fixed button of 80 px without padding gets 80 for both.
std::vector<FlowChild> FlowChildren(Gtk::Box& box, const std::vector<Gtk::Widget*>& keep, Gtk::Widget* pinned) {
    std::vector<FlowChild> out;
    for (Gtk::Widget* w : box.get_children()) {
        if (!w->get_visible()) continue;
        gboolean expand = FALSE, fill = FALSE;
        guint padding = 0;
        GtkPackType pack = GTK_PACK_START;
        gtk_box_query_child_packing(box.gobj(), w->gobj(), &expand, &fill, &padding, &pack);
        Gtk::Requisition r{};
        // Reads the requisition kept from the last size request and does not make a new request.
        gtk_widget_get_child_requisition(w->gobj(), &r);
        FlowItem it;
        const int pad = 2 * static_cast<int>(padding);
        it.grow = expand != FALSE;
        it.min = (expand ? std::max(r.width, kBoxMin) : r.width) + pad;
        it.natural = expand ? std::max(it.min, kBoxNatural + pad) : it.min;
        it.newGroup = std::find(keep.begin(), keep.end(), w) == keep.end();
        it.pinned = w == pinned;
        out.push_back({w, static_cast<int>(padding), it});
    }
    return out;
}

FlowResult Flow(const std::vector<FlowChild>& children, int width, int spacing) {
    std::vector<FlowItem> items;
    // The items keep the children's order, so flow.places[i] belongs to children[i].
    for (const FlowChild& c : children) items.push_back(c.item);
    return FlowLayout(items, width, spacing);
}
}  // namespace

// The width asked is the widest single child's minimum, so one item per row always fits. The
// height is rows_ from the last allocation times the tallest child, with at least 32 per row. For
// example, rows_ = 2 with a tallest child of 28 gives 64 plus the border.
void FindBarFlow::on_size_request(Gtk::Requisition* requisition) {
    const std::vector<FlowChild> children = FlowChildren(*this, keep_, pinned_);
    int height = kBarRowHeight, widest = 0;
    for (const FlowChild& c : children) {
        Gtk::Requisition r = c.widget->size_request();
        height = std::max(height, r.height);
        widest = std::max(widest, c.item.min);
    }
    rowHeight_ = height;
    const int border = 2 * static_cast<int>(get_border_width());
    requisition->width = widest + border;
    requisition->height = rows_ * rowHeight_ + border;
}

void FindBarFlow::on_size_allocate(Gtk::Allocation& allocation) {
    set_allocation(allocation);
    const int border = static_cast<int>(get_border_width());
    const int width = allocation.get_width() - 2 * border;
    const std::vector<FlowChild> children = FlowChildren(*this, keep_, pinned_);
    const FlowResult flow = Flow(children, width, get_spacing());
    // Covers an allocation that comes before any size request.
    if (rowHeight_ <= 0) rowHeight_ = kBarRowHeight;
    for (size_t i = 0; i < children.size(); ++i) {
        const FlowPlace& p = flow.places[i];
        const FlowChild& c = children[i];
        Gtk::Requisition r{};
        gtk_widget_get_child_requisition(c.widget->gobj(), &r);
        // Each child gets at most the row height, is centred in its row and loses its padding on
        // both sides of its width, keeping at least 1 px.
        const int h = std::min(r.height, rowHeight_);
        Gtk::Allocation a(allocation.get_x() + border + p.x + c.padding,
                          allocation.get_y() + border + p.row * rowHeight_ + (rowHeight_ - h) / 2,
                          std::max(1, p.width - 2 * c.padding), h);
        c.widget->size_allocate(a);
    }
    // Another number of rows: ask again for the height they need.
    if (flow.rows != rows_) {
        rows_ = flow.rows;
        queue_resize();
    }
}

void FindBarRoom::on_size_request(Gtk::Requisition* requisition) {
    Gtk::EventBox::on_size_request(requisition);
    // Keeps the bar's height but asks no width.
    requisition->width = 0;
}

void FindBarRoom::on_size_allocate(Gtk::Allocation& allocation) {
    set_allocation(allocation);
    // The event box has its own window, which is moved to the allocation. The bar is then placed
    // at (0, 0) inside that window, and the window cuts whatever lies past its right edge.
    if (get_realized())
        get_window()->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                                  allocation.get_height());
    Gtk::Widget* bar = get_child();
    if (!bar || !bar->get_visible()) return;
    // The bar keeps the width it asks for; the room's window cuts it.
    Gtk::Requisition need{};
    gtk_widget_get_child_requisition(bar->gobj(), &need);
    Gtk::Allocation inside(0, 0, std::max(need.width, allocation.get_width()), allocation.get_height());
    bar->size_allocate(inside);
}

// Uses the active page only if Pages.Checked returns it; null stops every find command.
Tchild_Source* TMainForm::FindChild() const { return Pages.Checked(FCurrentChild); }

codeview::CodeView& TMainForm::FindMemo(Tchild_Source& c) {
    // With no active editor yet, the code editor becomes the active one and stays so.
    if (!c.FActiveMemo) c.FActiveMemo = &c.AdvMemo1;
    return *c.FActiveMemo;
}

void TMainForm::bnFindClick() {
    Tchild_Source* c = FindChild();
    if (!c) return;
    ckRepl.set_active(false);
    const int page = c->pgWork.get_current_page();
    // The bar goes below the Code page's editor or the form-text page's editor. Any other page has
    // no place for it.
    Gtk::Box* target = page == WorkPage::Code ? &c->TabEdit : page == WorkPage::FormText ? &c->TabDFMText : nullptr;
    if (!target) return;  // the page "Form"
    // The bar is moved only when its parent changes; pack_end puts it at the bottom.
    if (pnFindBarRoom.get_parent() != target) {
        if (Gtk::Container* old = pnFindBarRoom.get_parent()) old->remove(pnFindBarRoom);
        target->pack_end(pnFindBarRoom, false, false);
    }
    pnFindBar.show();
    edFind.get_entry()->grab_focus();
}

void TMainForm::PutFindBarBack(Tchild_Source* child) {
    // The last hit is forgotten when it belongs to either editor of the closing page, so a later
    // editor at the same address can never match it.
    if (FLastHit.memo == &child->AdvMemo1 || FLastHit.memo == &child->AdvMemoDFM) FLastHit = {};
    // The bar is moved only when it sits inside this page.
    if (!pnFindBar.is_ancestor(*child)) return;
    pnFindBar.hide();
    if (Gtk::Container* old = pnFindBarRoom.get_parent()) old->remove(pnFindBarRoom);
    pnCentre.pack_end(pnFindBarRoom, false, false);
}

void TMainForm::Ersetzen1Click() {
    ckRepl.set_active(true);
    // With the bar hidden the focus stays where it is: a hidden entry must not take the keys.
    if (edFind.get_entry()->is_drawable()) edFind.get_entry()->grab_focus();
}

void TMainForm::MenuItem2Click() { bnFindStartClick(FindSender::FindGoOn); }

void TMainForm::ckReplClick() {
    // The ckRepl checkbox shows or hides both replace buttons; SetReplaceButtons only enables or
    // disables them.
    for (const char* name : {"bnRepl", "bnReplAll"})
        if (Gtk::Button* b = FindButton(name)) b->set_visible(ckRepl.get_active());
}

void TMainForm::SetReplaceButtons(bool on) {
    for (const char* name : {"bnRepl", "bnReplAll"})
        if (Gtk::Button* b = FindButton(name)) b->set_sensitive(on);
}

codeview::SearchOptions TMainForm::FindOptions() const {
    // Holds only case and whole word. FindTheText adds prompt and replace-all itself.
    codeview::SearchOptions o = 0;
    if (ckCase.get_active()) o |= codeview::ssoMatchCase;
    if (ckWord.get_active()) o |= codeview::ssoWholeWord;
    return o;
}

bool TMainForm::SelectionIsLastHit(codeview::CodeView& m) const {
    // Any move of the caret, change of the selection or edit of the text since the hit breaks the
    // match.
    return FLastHit.memo == &m && m.SelAvail() && m.SelStart() == FLastHit.start && m.SelEnd() == FLastHit.end &&
           m.SelText() == FLastHit.text;
}

void TMainForm::edFindEnter() {
    Tchild_Source* c = FindChild();
    if (!c) return;
    codeview::CodeView& m = FindMemo(*c);
    // Enter starts at the top; pressed again on the hit it found, it goes on to the next.
    const bool again = SelectionIsLastHit(m) && FLastHit.term == edFind.get_entry()->get_text().raw() &&
                       FLastHit.options == FindOptions();
    // The caret goes to 0 so that the search starts at the top of the text.
    if (!again) m.SetSelStart(0);
    bnFindStartClick(FindSender::None);
    // The next Enter goes to the bar again, not into the text.
    if (pnFindBar.get_visible()) edFind.get_entry()->grab_focus();
}

void TMainForm::bnFindStartClick(FindSender sender) {
    Tchild_Source* c = FindChild();
    if (!c) return;
    AddComboHistory(edFind);
    // Mode 2 (hit list) when searching in open files, otherwise 1. FindStart begins at the top,
    // while GoOn and Enter go on from the caret.
    SearchMode = ckFindInOpenFiles.get_active() ? 2 : 1;
    codeview::CodeView& m = FindMemo(*c);
    c->pgWork.set_current_page(&m == &c->AdvMemo1 ? 0 : 2);
    m.SetFocus();
    if (sender == FindSender::FindStart) m.SetSelStart(0);
    FindTheText(sender);
    // After a hit-list search with hits, "JumpFirstFind" is queued in lbToDo at most once.
    if (SearchMode == 2 && sender == FindSender::FindStart && lbFind.Count() > 0 &&
        lbToDo.IndexOf("JumpFirstFind") < 0)
        lbToDo.Add("JumpFirstFind");
}

void TMainForm::FindTheText(FindSender sender) {
    Tchild_Source* c = FindChild();
    if (!c || Pages.Empty()) return;
    codeview::CodeView& m = FindMemo(*c);
    const std::string term = edFind.get_entry()->get_text().raw();
    const bool formText = c->pgWork.get_current_page() == WorkPage::FormText;
    // The hit list is only built from the Code page. On the form-text page a search in the editor
    // runs instead.
    if (SearchMode == 2 && !formText) {
        CollectHits(*c, m, term);
        return;
    }
    codeview::SearchOptions o = FindOptions() | codeview::ssoPrompt;
    // Outside replace-all the replacement is the term itself, so SearchReplace only searches.
    std::string repl = term;
    if (sender == FindSender::ReplAll) {
        o |= codeview::ssoReplaceAll;
        repl = edRepl.get_entry()->get_text().raw();
    }
    m.SetFocus();
    const int n = m.SearchReplace(term, repl, o);
    if (n > 0) {
        // A hit is remembered only for plain searches, because after replace-all the selection is
        // not a hit of the term.
        if (sender != FindSender::ReplAll)
            FLastHit = {&m, m.SelStart(), m.SelEnd(), m.SelText(), term, FindOptions()};
        if (ckRepl.get_active()) SetReplaceButtons(true);
        m.SetFocus();
    }
    // The message also shows when nothing was replaced (count 0).
    if (sender == FindSender::ReplAll) ShowMessage("Begriff wurde " + std::to_string(n) + " mal ersetzt.");
}

void TMainForm::CollectHits(Tchild_Source& c, codeview::CodeView& m, const std::string& term) {
    // One pass without yielding to events: no page can go while the list is built.
    lbFind.Clear();
    FHitListOptions = FindOptions();
    const std::vector<codeview::SearchHit> hits = m.FindAll(term, FHitListOptions, false);
    if (hits.empty()) return;
    std::vector<std::pair<std::string, int64_t>> items;
    items.reserve(hits.size());
    std::unordered_set<std::string> seen;
    seen.reserve(hits.size() * 2);
    int lastLine = -1;
    std::string lineText;
    for (const codeview::SearchHit& h : hits) {
        if (h.line != lastLine) {
            // Consecutive hits on the same line share one fetch of its text.
            lineText = m.Line(h.line);
            lastLine = h.line;
        }
        std::string e = MakeHitEntry(c.FFileName, m.HitSelStart(h), h.line, term, lineText);
        // Identical entries are listed once, in the order they were first found, and every tag is
        // 0.
        if (seen.insert(e).second) items.emplace_back(std::move(e), 0);
    }
    lbFind.Assign(items);
    lbFindInfo.set_text("Gefunden: " + std::to_string(items.size()));
    // On the panel's first showing, the find tab is chosen and the result panel gets 137 px when
    // the splitter is taller than 200. For example, a height of 600 puts the position at 463.
    if (!pnSearch.get_visible()) {
        pcInfos.set_current_page(pcInfos.page_num(TabFind));
        pnSearch.show();
        findSplitter.show();
        const int h = findSplitter.get_allocation().get_height();
        if (h > 200) findSplitter.set_position(h - 137);
    }
}

void TMainForm::bnReplClick() {
    Tchild_Source* c = FindChild();
    if (!c) return;
    AddComboHistory(edRepl);
    codeview::CodeView& m = FindMemo(*c);
    m.SetFocus();
    // Only the hit itself is replaced; a selection made since then is left alone.
    if (SelectionIsLastHit(m)) {
        const int start = m.SelStart();
        m.SetSelText(edRepl.get_entry()->get_text().raw());
        m.SetSelStart(start);
        // After the replacement the caret goes back to where the hit began and the word there is
        // selected.
        m.SelectWordAtCaret();
    }
    // After any click the old hit is forgotten, and the buttons stay off until a new hit is found.
    FLastHit = {};
    SetReplaceButtons(false);
}

void TMainForm::bnReplAllClick() {
    bnFindStartClick(FindSender::ReplAll);
    lbFindInfo.unset_bg(Gtk::STATE_NORMAL);
    lbFindInfo.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("black"));
}

void TMainForm::lbFindDblClick() {
    const int i = lbFind.ItemIndex();
    if (i < 0) return;
    const HitEntry h = ParseHitEntry(lbFind.Item(i));
    // Only files open on a page are jumped to.
    const int page = Pages.FindFile(h.File);
    if (page < 0) return;  // a file no page shows is not opened
    SelectPage(page);
    Tchild_Source* c = Pages.At(page);
    FCurrentChild = c;
    // Hits are collected on the page "Code" only.
    c->pgWork.set_current_page(WorkPage::Code);
    codeview::CodeView& m = c->AdvMemo1;
    c->FActiveMemo = &m;
    m.SetFocus();
    // The text may have changed since the list was built: the hit is looked for on its line.
    std::vector<codeview::SearchHit> onLine;
    for (const codeview::SearchHit& hit : m.FindAll(h.Term, FHitListOptions, false))
        if (hit.line == h.Line) onLine.push_back(hit);
    std::vector<int> starts;
    for (const codeview::SearchHit& hit : onLine) starts.push_back(m.HitSelStart(hit));
    // Gives the index into starts of the hit taken as the listed one, or a negative value when
    // none fits.
    const int k = RefoundHit(starts, h.Position);
    FLastHit = {};
    if (k < 0) {
        c->JumpToLine(h.Line, 1);
        SetReplaceButtons(false);
        // A long term is cut, so that the note shows whole at the window's width.
        HitEntry shown = h;
        std::string note = StaleHitText(shown);
        // Drops bytes from the end and steps back over UTF-8 continuation bytes, so the cut falls
        // on a character start. It stops once the note fits panel 4 or one byte is left. For
        // example, "Größe" (7 bytes) becomes "Größ…" and then "Grö…".
        for (size_t keep = h.Term.size(); keep > 1 && !StatusTextFits(4, note);) {
            do --keep;
            while (keep > 1 && (static_cast<unsigned char>(h.Term[keep]) & 0xC0) == 0x80);
            shown.Term = h.Term.substr(0, keep) + "…";
            note = StaleHitText(shown);
        }
        SetStatusText(4, note);
        return;
    }
    const codeview::SearchHit& hit = onLine[static_cast<size_t>(k)];
    // Turns offsets into a 1-based line and column. For example, lineStart 1000 with a hit from
    // 1012 to 1017 gives column 13 and length 5.
    const int lineStart = m.HitSelStart({hit.line, 0, 0});
    const int start = starts[static_cast<size_t>(k)];
    const int length = m.HitSelStart({hit.line, hit.col + hit.length, 0}) - start;
    m.JumpTo(h.Line + 1, start - lineStart + 1, length);
    // Stored with the hit list's options so that replace-once accepts this hit.
    FLastHit = {&m, m.SelStart(), m.SelEnd(), m.SelText(), h.Term, FHitListOptions};
    if (ckRepl.get_active()) SetReplaceButtons(true);
    // Removes a stale-hit note left in panel 4 by an earlier jump.
    if (!StatusText(4).empty()) SetStatusText(4, "");
}

void TMainForm::mnu_FindOpenFileClick() {
    const int i = lbFind.ItemIndex();
    // Opens the file even when no page shows it, without adding it to the recent list.
    if (i >= 0) OpenThisFileType(ParseHitEntry(lbFind.Item(i)).File, false, "");
}

}  // namespace qavi
