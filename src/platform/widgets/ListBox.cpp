/*
 * A scrolled list that keeps each item in a list store row of three columns: the shown text, an
 * integer tag and the raw bytes as given. Every index-based call goes through at(), which turns an
 * out-of-range index into an empty iterator, so reads then give an empty string or zero and writes
 * do nothing. The view shows the text column unless SetMarkup or SetColumns replaces its columns;
 * their cell data functions then build what is shown from the raw column each time a row is drawn.
 * Selection changes and row activation come out as the box's own two signals.
 */
#include "platform/widgets/ListBox.h"

#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/treepath.h>

#include "platform/base/FileBase.h"
#include "platform/widgets/Events.h"

namespace qavi {

// store_ is built from cols_ in the initializer list, which works because cols_ is declared before
// store_.
TListBox::TListBox() : store_(Gtk::ListStore::create(cols_)) {
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    view_.set_model(store_);
    view_.set_headers_visible(false);
    // Only the shown text gets a column; the raw bytes and the tag stay hidden in the model.
    view_.append_column("", cols_.text);
    view_.set_data("qavi-listbox", reinterpret_cast<void*>(1));
    add(view_);
    // The connection is kept so that the destructor can cut it before the view goes away.
    selLink_ = view_.get_selection()->signal_changed().connect(Guarded([this] { selChanged_.emit(); }));
    activateLink_ = view_.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path& p, Gtk::TreeViewColumn*) {
            // In a flat list the first index of the path is the row number, so handlers receive
            // the item index.
            if (!p.empty()) dblClick_.emit(p[0]);
        }));
    view_.show();
}

TListBox::~TListBox() {
    // Taking the view down still draws it (its scroll adjustments go) and reports its selection
    // as changed; by then the members the row functions and handlers reach are gone. So the
    // handlers and row functions go first, and the view leaves the window while all is whole.
    selLink_.disconnect();
    activateLink_.disconnect();
    // The cell data functions set by SetMarkup and SetColumns capture this, so they are cleared
    // for every renderer of every column.
    for (Gtk::TreeViewColumn* column : view_.get_columns())
        for (Gtk::CellRenderer* cell : column->get_cell_renderers())
            gtk_tree_view_column_set_cell_data_func(column->gobj(), cell->gobj(), nullptr, nullptr, nullptr);
    remove();
}

// Builds a one-level path for row i; with three items, i = 3 or i = -1 returns an empty iterator,
// which callers test before use.
Gtk::TreeModel::iterator TListBox::at(int i) const {
    if (i < 0 || i >= Count()) return {};
    Gtk::TreeModel::Path p;
    p.push_back(i);
    return store_->get_iter(p);
}

int TListBox::Count() const { return static_cast<int>(store_->children().size()); }

std::string TListBox::Item(int i) const {
    auto it = at(i);
    // Returns the raw bytes, not the UTF-8-cleaned shown text.
    return it ? std::string((*it)[cols_.raw]) : std::string();
}

int64_t TListBox::Tag(int i) const {
    auto it = at(i);
    return it ? static_cast<int64_t>((*it)[cols_.tag]) : 0;
}

std::vector<std::string> TListBox::Items() const {
    std::vector<std::string> out;
    for (const auto& row : store_->children()) out.emplace_back(std::string(row[cols_.raw]));
    return out;
}

// Every item added this way gets tag 0.
void TListBox::SetItems(const std::vector<std::string>& items) {
    Clear();
    for (const auto& s : items) Add(s);
}

// The store is a parameter so that Assign can fill a new store that is not yet attached to the
// view.
void TListBox::AddRow(const Glib::RefPtr<Gtk::ListStore>& store, const std::string& text, int64_t tag) {
    auto row = *store->append();
    // With a markup function the shown text is made when the row is drawn.
    if (!markup_) row[cols_.text] = MakeValidUtf8(text);
    row[cols_.raw] = text;
    row[cols_.tag] = tag;
}

int TListBox::Add(const std::string& text, int64_t tag) {
    AddRow(store_, text, tag);
    // Add always appends, so the new item's index is the last one.
    return Count() - 1;
}

void TListBox::Assign(const std::vector<std::pair<std::string, int64_t>>& items) {
    // Filled apart from the view, then shown in one go.
    Glib::RefPtr<Gtk::ListStore> store = Gtk::ListStore::create(cols_);
    for (const auto& [text, tag] : items) AddRow(store, text, tag);
    // The selection is cleared before the model swap, and the change is then reported once to
    // listeners.
    view_.get_selection()->unselect_all();
    view_.set_model(store);
    store_ = store;
    selChanged_.emit();
}

// Every existing column is removed and replaced, including any two columns made by SetColumns.
void TListBox::SetMarkup(MarkupFunc markup, int rowHeight, IconFunc icon) {
    markup_ = std::move(markup);
    icon_ = std::move(icon);
    view_.remove_all_columns();
    auto* cell = Gtk::manage(new Gtk::CellRendererText());
    // A width of -1 leaves the width natural while every row gets rowHeight pixels.
    cell->set_fixed_size(-1, rowHeight);
    cell->property_xpad() = 2;
    cell->property_ypad() = 0;
    auto* column = Gtk::manage(new Gtk::TreeViewColumn());
    if (icon_) {
        auto* pic = Gtk::manage(new Gtk::CellRendererPixbuf());
        pic->property_xpad() = 2;
        column->pack_start(*pic, false);
        column->set_cell_data_func(*pic, [this, pic](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
            pic->property_pixbuf() = icon_(std::string((*it)[cols_.raw]), (*it)[cols_.tag]);
        });
    }
    column->pack_start(*cell, true);
    // GTK's fixed-height mode requires every column to use fixed sizing, so the column is set to
    // fixed before that mode is switched on below.
    column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column->set_cell_data_func(*cell, [this, cell](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
        // The selection state is passed in, so the markup can draw selected rows differently.
        const bool selected = view_.get_selection()->is_selected(it);
        cell->property_markup() = markup_(std::string((*it)[cols_.raw]), (*it)[cols_.tag], selected);
    });
    view_.append_column(*column);
    view_.set_fixed_height_mode(true);
}

void TListBox::SetColumns(SplitFunc split, int firstWidth) {
    split_ = std::move(split);
    view_.remove_all_columns();
    // Two columns are made, and each lambda captures its own part number; split_ therefore runs
    // once for each cell drawn, twice per row.
    for (int part = 0; part < 2; ++part) {
        auto* cell = Gtk::manage(new Gtk::CellRendererText());
        auto* column = Gtk::manage(new Gtk::TreeViewColumn());
        column->pack_start(*cell, true);
        column->set_cell_data_func(*cell, [this, cell, part](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
            const auto texts = split_(std::string((*it)[cols_.raw]));
            cell->property_text() = MakeValidUtf8(part == 0 ? texts.first : texts.second);
        });
        // Only the first column gets a fixed width; the second column sizes itself.
        if (part == 0) {
            column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
            column->set_fixed_width(firstWidth);
        }
        view_.append_column(*column);
    }
    view_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_BOTH);
}

int TListBox::ItemAt(int x, int y) const {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cx = 0, cy = 0;
    // get_path_at_pos is not const, hence the cast; a point below the last row or in no row gives
    // -1.
    if (!const_cast<Gtk::TreeView&>(view_).get_path_at_pos(x, y, path, column, cx, cy) || path.empty()) return -1;
    return path[0];
}

// Indices at or past the end append, and negative ones insert at the top; with two items,
// Insert(5, ...) lands at index 2 and Insert(-1, ...) lands at 0.
void TListBox::Insert(int i, const std::string& text, int64_t tag) {
    if (i >= Count()) {
        Add(text, tag);
        return;
    }
    auto row = *store_->insert(at(i < 0 ? 0 : i));
    if (!markup_) row[cols_.text] = MakeValidUtf8(text);
    row[cols_.raw] = text;
    row[cols_.tag] = tag;
}

void TListBox::Delete(int i) {
    // An out-of-range index does nothing.
    if (auto it = at(i)) store_->erase(it);
}

// Only the text changes; the item's tag stays as it was.
void TListBox::SetItem(int i, const std::string& text) {
    if (auto it = at(i)) {
        if (!markup_) (*it)[cols_.text] = MakeValidUtf8(text);
        (*it)[cols_.raw] = text;
    }
}

void TListBox::Clear() { store_->clear(); }

// Compares raw bytes and returns the first match, or -1 when no item matches.
int TListBox::IndexOf(const std::string& text) const {
    int i = 0;
    for (const auto& row : store_->children()) {
        if (std::string(row[cols_.raw]) == text) return i;
        ++i;
    }
    return -1;
}

int TListBox::ItemIndex() const {
    std::vector<Gtk::TreeModel::Path> rows = view_.get_selection()->get_selected_rows();
    // In multiple-selection mode this is the first selected row GTK reports.
    return rows.empty() || rows.front().empty() ? -1 : rows.front()[0];
}

void TListBox::SetItemIndex(int i) {
    auto sel = view_.get_selection();
    sel->unselect_all();
    // An index of -1 or any index out of range leaves nothing selected; a valid row is also
    // scrolled into view.
    if (auto it = at(i)) {
        sel->select(it);
        view_.scroll_to_row(store_->get_path(it));
    }
}

std::vector<int> TListBox::SelectedIndices() const {
    std::vector<int> out;
    std::vector<Gtk::TreeModel::Path> rows = view_.get_selection()->get_selected_rows();
    for (const auto& p : rows)
        if (!p.empty()) out.push_back(p[0]);
    return out;
}

void TListBox::SetMultiSelect(bool on) {
    view_.get_selection()->set_mode(on ? Gtk::SELECTION_MULTIPLE : Gtk::SELECTION_SINGLE);
}

}  // namespace qavi
