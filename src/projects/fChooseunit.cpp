/*
 * Shows a filterable list of the project's units built from ProjectFilesSource and TreeSource.
 * Each change of the filter text rebuilds the list store through ChooseUnitItems. Run fills the
 * list before the dialog shows, runs it modally and, on OK, returns the full project text of the
 * selected row. Up and Down in the filter move the list's selection through MoveUnitSelection
 * while typing goes on. A double-click accepts the row, and a click on the top panel clears the
 * filter, which rebuilds the list.
 */
#include "projects/fChooseunit.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/stock.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "projects/ProjectTreePage.h"

namespace qavi {

namespace {
// Uses the page's icon for the image when there is a page and it has one; otherwise it falls back
// to a stock icon at menu size.
Glib::RefPtr<Gdk::Pixbuf> TreeIcon(Gtk::Widget& w, TProjectTreePage* page, int image) {
    if (page)
        if (auto pb = page->Icon(image)) return pb;
    const char* stock = image == imgUnitWithForm   ? "gtk-dnd"
                        : image == imgFilterActive ? "gtk-clear"
                        : image == imgFilterEmpty  ? "gtk-find"
                                                   : "gtk-file";
    return w.render_icon(Gtk::StockID(stock), Gtk::ICON_SIZE_MENU);
}
}  // namespace

Tf_Chooseunit::Tf_Chooseunit(Gtk::Window* owner, TProjectTreePage* projectPage)
    : page_(projectPage), store_(Gtk::ListStore::create(cols_)) {
    set_name("f_Chooseunit");
    set_title("Projektunit anzeigen");
    set_has_separator(false);
    set_deletable(false);
    PlaceOverOwner(*this, owner);
    set_default_size(570, 392);
    // Both sources are copied once here; without a page they stay empty unless a caller sets them
    // before Run.
    if (page_) ProjectFilesSource = page_->Project().ProjectFiles;
    if (page_) TreeSource = page_->Tree();

    edFileFilter.set_icon_from_pixbuf(TreeIcon(*this, page_, imgFilterEmpty), Gtk::ENTRY_ICON_SECONDARY);
    edFileFilter.signal_changed().connect(Guarded([this] { edFileFilterChange(); }));
    // Up and Down move the list's selection and are used up there: the focus stays in the
    // filter, so that typing goes on filtering.
    edFileFilter.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) { return edFileFilterKeyDown(e->keyval); }),
        false);
    // Enter in the filter activates the dialog's default response.
    edFileFilter.set_activates_default(true);
    Gtk::HBox* top = Gtk::manage(new Gtk::HBox());
    top->set_border_width(5);
    top->pack_start(edFileFilter, true, true);
    Panel1.add(*top);
    Panel1.set_size_request(-1, 36);
    // Returning true consumes the click after the filter is cleared.
    Panel1.signal_button_press_event().connect(GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton*) {
        Panel1Click();
        return true;
    }));
    get_vbox()->pack_start(Panel1, false, false);

    lbUFind.set_model(store_);
    lbUFind.set_headers_visible(false);
    lbUFind.append_column("", cols_.icon);
    lbUFind.append_column("", cols_.name);
    lbUFind.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { lbUFindDblClick(); }));
    Panel2.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    Panel2.set_shadow_type(Gtk::SHADOW_IN);
    Panel2.set_border_width(5);
    Panel2.add(lbUFind);
    get_vbox()->pack_start(Panel2, true, true);

    bnOk1.set_label("Abbrechen");
    bnOk.set_label("_Ok");
    bnOk.set_use_underline(true);
    AddCancelOk(*this, bnOk1, bnOk);
    SetFormFonts(*this, false, "");
    show_all_children();
}

bool Tf_Chooseunit::Run(std::string& unit) {
    // Builds the list for the current filter before the dialog shows, since the change signal has
    // not fired yet.
    edFileFilterChange();
    edFileFilter.grab_focus();
    if (RunModal(*this) != Gtk::RESPONSE_OK) return false;
    int i = ItemIndex();
    // OK with no row selected counts as no choice, and unit is left untouched.
    if (i < 0) return false;
    // The row number matches the position in Items because both walk the store in the same order.
    unit = Items()[static_cast<size_t>(i)];
    return true;
}

void Tf_Chooseunit::edFileFilterChange() {
    const std::string text = edFileFilter.get_text().raw();
    std::vector<UnitListItem> items;
    // When ChooseUnitItems fails, the icon and the old list stay as they were.
    if (!ChooseUnitItems(text, ProjectFilesSource, TreeSource, items)) return;
    edFileFilter.set_icon_from_pixbuf(TreeIcon(*this, page_, text.empty() ? imgFilterEmpty : imgFilterActive),
                                      Gtk::ENTRY_ICON_SECONDARY);
    lbUFind.unset_model();  // updates held back
    store_->clear();
    for (const UnitListItem& it : items) {
        auto row = *store_->append();
        row[cols_.icon] = TreeIcon(*this, page_, ChooseUnitImage(it.Text, ProjectFilesSource));
        // Backslashes become slashes before the folder is cut off, so "src\Main.pas" shows as
        // "Main.pas".
        row[cols_.name] = MakeValidUtf8(ExtractFileName(ReplaceAll(it.Text, "\\", "/")));
        // The full text as written is what Items, and therefore Run, returns.
        row[cols_.text] = MakeValidUtf8(it.Text);
        row[cols_.node] = it.Node;
    }
    // Reattaching shows the rebuilt rows; the clear has dropped any selection.
    lbUFind.set_model(store_);
}

bool Tf_Chooseunit::edFileFilterKeyDown(unsigned keyval) {
    const bool down = keyval == GDK_Down || keyval == GDK_KP_Down;
    if (!down && keyval != GDK_Up && keyval != GDK_KP_Up) return false;
    // The current index is -1 when nothing is selected; MoveUnitSelection gets it together with
    // the row count.
    const int count = static_cast<int>(store_->children().size());
    SetItemIndex(MoveUnitSelection(ItemIndex(), count, down));
    return true;
}

void Tf_Chooseunit::lbUFindDblClick() { response(Gtk::RESPONSE_OK); }

void Tf_Chooseunit::Panel1Click() { edFileFilter.set_text(""); }

std::vector<std::string> Tf_Chooseunit::Items() const {
    std::vector<std::string> out;
    for (const auto& row : store_->children()) out.push_back(Glib::ustring(row[cols_.text]).raw());
    return out;
}

int Tf_Chooseunit::ItemIndex() const {
    // get_selection is not const in gtkmm, hence the cast in this const method.
    auto it = const_cast<Gtk::TreeView&>(lbUFind).get_selection()->get_selected();
    // The list is flat, so a row's path has one element, its row number.
    return it ? store_->get_path(it)[0] : -1;
}

void Tf_Chooseunit::SetItemIndex(int i) {
    auto sel = lbUFind.get_selection();
    // A negative or too-large index, such as -1, clears the selection instead.
    if (i < 0 || i >= static_cast<int>(store_->children().size())) {
        sel->unselect_all();
        return;
    }
    Gtk::TreeModel::Path p;
    p.push_back(i);
    sel->select(p);
    // Scrolling keeps the newly selected row visible in the list.
    lbUFind.scroll_to_row(p);
}

}  // namespace qavi
