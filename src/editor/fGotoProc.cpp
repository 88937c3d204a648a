#include "editor/fGotoProc.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/stock.h>

#include "common/WindowPosition.h"
#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "editor/GotoProcList.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ModalLoop.h"

namespace qavi {

namespace {
const char* const kPositionKey = "GotoProc";
}

Tf_GotoProc::Tf_GotoProc(Gtk::Window* owner) {
    set_title("Gehe zur Procedure / Funktion");
    if (owner) set_transient_for(*owner);
    set_modal(true);
    set_resizable(true);
    set_default_size(560, 420);
    set_border_width(4);

    auto* row = Gtk::manage(new Gtk::HBox(false, 6));
    row->pack_start(lbSearch, Gtk::PACK_SHRINK);
    row->pack_start(edFind, Gtk::PACK_EXPAND_WIDGET);
    get_vbox()->pack_start(*row, Gtk::PACK_SHRINK, 4);

    FStore = Gtk::ListStore::create(FCols);
    FFilter = Gtk::TreeModelFilter::create(FStore);
    FFilter->set_visible_func([this](const Gtk::TreeModel::const_iterator& it) {
        const int i = (*it)[FCols.index];
        return i >= 0 && static_cast<size_t>(i) < FVisible.size() && FVisible[static_cast<size_t>(i)] != 0;
    });
    lb.set_model(FFilter);
    lb.set_headers_visible(false);
    auto* numberCell = Gtk::manage(new Gtk::CellRendererText());
    auto* textCell = Gtk::manage(new Gtk::CellRendererText());
    for (Gtk::CellRendererText* c : {numberCell, textCell}) {
        c->set_fixed_size(-1, 18);
        c->property_ypad() = 1;
    }
    numberCell->property_xpad() = 2;
    auto* numberCol = Gtk::manage(new Gtk::TreeViewColumn());
    numberCol->pack_start(*numberCell, true);
    numberCol->add_attribute(numberCell->property_text(), FCols.number);
    numberCol->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    numberCol->set_fixed_width(60);
    auto* textCol = Gtk::manage(new Gtk::TreeViewColumn());
    textCol->pack_start(*textCell, true);
    textCol->add_attribute(textCell->property_text(), FCols.text);
    textCol->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    textCol->set_fixed_width(2000);
    lb.append_column(*numberCol);
    lb.append_column(*textCol);
    lb.set_fixed_height_mode(true);
    lbScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    lbScroll.set_shadow_type(Gtk::SHADOW_IN);
    lbScroll.add(lb);
    get_vbox()->pack_start(lbScroll, Gtk::PACK_EXPAND_WIDGET);

    BitBtn2 = add_button("Abbrechen", Gtk::RESPONSE_CANCEL);
    bnOK = add_button("Ok", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);
    edFind.set_activates_default(true);

    edFind.signal_changed().connect(Guarded([this] { edFindChange(); }));
    edFind.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) { return edFindKeyPress(e); }), false);
    lb.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { bnOKClick(); }));
    signal_response().connect(Guarded([this](int r) {
        if (r == Gtk::RESPONSE_OK) FConfirmed = true;
    }));

    if (!LoadWindowPosition(*this, AppFolders().IniFileName, kPositionKey, false))
        set_position(Gtk::WIN_POS_CENTER);
    show_all_children();
}

void Tf_GotoProc::FillFromEditor(codeview::CodeView& editor) { FillFromLines(editor.Lines()); }

void Tf_GotoProc::FillFromLines(const std::vector<std::string>& lines) {
    FAllEntries = GotoProcEntries(lines);
    FLowered = GotoProcLowered(FAllEntries);
    FLineCount = static_cast<int>(lines.size());
    lb.unset_model();
    FVisible.assign(FAllEntries.size(), 0);
    FStore->clear();
    for (size_t i = 0; i < FAllEntries.size(); ++i) {
        const ProcEntry& e = FAllEntries[i];
        Gtk::TreeModel::Row row = *FStore->append();
        row[FCols.number] = GotoProcNumber(e.Line, FLineCount);
        row[FCols.text] = MakeValidUtf8(e.Text);
        row[FCols.index] = static_cast<int>(i);
    }
    std::vector<int> all(FAllEntries.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    Show(all);
}

void Tf_GotoProc::Show(const std::vector<int>& indices) {
    // Refiltered while detached from the view: one layout for the whole list.
    lb.unset_model();
    std::fill(FVisible.begin(), FVisible.end(), 0);
    for (int i : indices) FVisible[static_cast<size_t>(i)] = 1;
    FFilter->refilter();
    lb.set_model(FFilter);
    FShown = indices;
}

void Tf_GotoProc::edFindChange() {
    if (FAllEntries.empty()) return;
    Show(FilterGotoProc(FLowered, edFind.get_text().raw()));
    if (Count() > 0) SetItemIndex(0);
}

bool Tf_GotoProc::edFindKeyPress(GdkEventKey* e) {
    const int n = Count();
    if (n == 0) return false;
    const int page = 10;
    int i = ItemIndex();
    switch (e->keyval) {
        case GDK_Down: case GDK_KP_Down: i = std::min(i + 1, n - 1); break;
        case GDK_Up: case GDK_KP_Up: i = std::max(i - 1, 0); break;
        case GDK_Page_Down: case GDK_KP_Page_Down: i = std::min(i + page, n - 1); break;
        case GDK_Page_Up: case GDK_KP_Page_Up: i = std::max(i - page, 0); break;
        default: return false;
    }
    SetItemIndex(i);
    return true;
}

void Tf_GotoProc::bnOKClick() {
    FConfirmed = true;
    response(Gtk::RESPONSE_OK);
}

int Tf_GotoProc::ShowModal() {
    const int r = RunDialogLoop(*this);
    FormCloseQuery();
    hide();
    return r;
}

void Tf_GotoProc::FormCloseQuery() { SaveWindowPosition(*this, AppFolders().IniFileName, kPositionKey); }

int Tf_GotoProc::ItemIndex() const {
    Gtk::TreeModel::iterator it = const_cast<Gtk::TreeView&>(lb).get_selection()->get_selected();
    if (!it) return -1;
    return FFilter->get_path(it)[0];
}

void Tf_GotoProc::SetItemIndex(int i) {
    if (i < 0 || i >= Count()) {
        lb.get_selection()->unselect_all();
        return;
    }
    Gtk::TreeModel::Path path;
    path.push_back(i);
    lb.get_selection()->select(path);
    lb.scroll_to_row(path);
}

std::string Tf_GotoProc::ItemText(int i) const {
    return i >= 0 && i < Count() ? FAllEntries[static_cast<size_t>(FShown[static_cast<size_t>(i)])].Text : std::string();
}

std::string Tf_GotoProc::ItemNumber(int i) const {
    return i >= 0 && i < Count() ? GotoProcNumber(ItemLine(i), FLineCount) : std::string();
}

int Tf_GotoProc::ItemLine(int i) const {
    return i >= 0 && i < Count() ? FAllEntries[static_cast<size_t>(FShown[static_cast<size_t>(i)])].Line : -1;
}

int Tf_GotoProc::SelectedLine() const { return ItemLine(ItemIndex()); }

}  // namespace qavi
