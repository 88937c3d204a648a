/*
 * A scrolled grid of text cells with one string column per header, held in a list store and
 * addressed as (column, row). Every access checks both indices through at() and the column count,
 * so a bad index reads as empty and a write to it does nothing. Cell text is stored as valid
 * UTF-8, and row activation is passed on as the grid's double-click signal with the row index.
 */
#include "platform/widgets/StringGrid.h"

#include "platform/base/FileBase.h"
#include "platform/widgets/Events.h"

namespace qavi {

TStringGrid::TStringGrid(const std::vector<std::string>& headers)
    : headers_(headers), cols_(headers.size()) {
    // Each column must be in the record before the store is created from it.
    for (auto& c : cols_) record_.add(c);
    store_ = Gtk::ListStore::create(record_);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    view_.set_model(store_);
    for (size_t i = 0; i < headers_.size(); ++i) {
        view_.append_column(headers_[i], cols_[i]);
        Gtk::TreeViewColumn* c = view_.get_column(static_cast<int>(i));
        c->set_resizable(true);
        c->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
        // Each column starts 100 pixels wide and can be resized by the user.
        c->set_fixed_width(100);
    }
    view_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_BOTH);
    view_.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path& p, Gtk::TreeViewColumn*) {
            if (!p.empty()) dblClick_.emit(p[0]);
        }));
    add(view_);
    view_.show();
}

Gtk::TreeModel::iterator TStringGrid::at(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    Gtk::TreeModel::Path p;
    p.push_back(row);
    return store_->get_iter(p);
}

int TStringGrid::RowCount() const { return static_cast<int>(store_->children().size()); }

std::string TStringGrid::Cell(int col, int row) const {
    auto it = at(row);
    if (!it || col < 0 || col >= ColCount()) return {};
    // Returns the stored UTF-8 bytes, which may differ from what SetCell was given if that text
    // was not valid UTF-8.
    return Glib::ustring((*it)[cols_[static_cast<size_t>(col)]]).raw();
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
    auto it = at(row);
    if (it && col >= 0 && col < ColCount()) (*it)[cols_[static_cast<size_t>(col)]] = MakeValidUtf8(text);
}

int TStringGrid::AddRow(const std::vector<std::string>& cells) {
    auto row = *store_->append();
    // Cells beyond the column count are ignored, and missing cells stay empty.
    for (size_t i = 0; i < cells.size() && i < cols_.size(); ++i) row[cols_[i]] = MakeValidUtf8(cells[i]);
    return RowCount() - 1;
}

void TStringGrid::Clear() { store_->clear(); }

int TStringGrid::ClientWidth() const {
    // The view scrolls itself, so its allocation is the visible area.
    return const_cast<Gtk::TreeView&>(view_).get_allocation().get_width();
}

int TStringGrid::ColWidth(int col) const {
    const Gtk::TreeViewColumn* c = const_cast<Gtk::TreeView&>(view_).get_column(col);
    // Returns the column's fixed width, or 0 when no such column exists.
    return c ? c->get_fixed_width() : 0;
}

void TStringGrid::SetColWidth(int col, int width) {
    // Widths of zero or less become 1.
    if (Gtk::TreeViewColumn* c = view_.get_column(col)) c->set_fixed_width(width > 0 ? width : 1);
}

int TStringGrid::Row() const {
    auto it = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
    // get_selected returns the one selected row in single-selection mode; with none selected the
    // result is -1.
    return it ? store_->get_path(it)[0] : -1;
}

void TStringGrid::SetRow(int row) {
    auto sel = view_.get_selection();
    sel->unselect_all();
    // An out-of-range row leaves nothing selected; unlike TListBox::SetItemIndex, the view does
    // not scroll to the row.
    if (auto it = at(row)) sel->select(it);
}

}  // namespace qavi
