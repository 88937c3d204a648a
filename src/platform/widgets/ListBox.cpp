#include "platform/widgets/ListBox.h"

#include <gtkmm/treepath.h>

#include "platform/base/FileBase.h"
#include "platform/widgets/Events.h"

namespace qavi {

TListBox::TListBox() : store_(Gtk::ListStore::create(cols_)) {
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    view_.set_model(store_);
    view_.set_headers_visible(false);
    view_.append_column("", cols_.text);
    view_.set_data("qavi-listbox", reinterpret_cast<void*>(1));
    add(view_);
    view_.get_selection()->signal_changed().connect(Guarded([this] { selChanged_.emit(); }));
    view_.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path& p, Gtk::TreeViewColumn*) {
            if (!p.empty()) dblClick_.emit(p[0]);
        }));
    view_.show();
}

Gtk::TreeModel::iterator TListBox::at(int i) const {
    if (i < 0 || i >= Count()) return {};
    Gtk::TreeModel::Path p;
    p.push_back(i);
    return store_->get_iter(p);
}

int TListBox::Count() const { return static_cast<int>(store_->children().size()); }

std::string TListBox::Item(int i) const {
    auto it = at(i);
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

void TListBox::SetItems(const std::vector<std::string>& items) {
    Clear();
    for (const auto& s : items) Add(s);
}

int TListBox::Add(const std::string& text, int64_t tag) {
    auto row = *store_->append();
    row[cols_.text] = MakeValidUtf8(text);
    row[cols_.raw] = text;
    row[cols_.tag] = tag;
    return Count() - 1;
}

void TListBox::Insert(int i, const std::string& text, int64_t tag) {
    if (i >= Count()) {
        Add(text, tag);
        return;
    }
    auto row = *store_->insert(at(i < 0 ? 0 : i));
    row[cols_.text] = MakeValidUtf8(text);
    row[cols_.raw] = text;
    row[cols_.tag] = tag;
}

void TListBox::Delete(int i) {
    if (auto it = at(i)) store_->erase(it);
}

void TListBox::SetItem(int i, const std::string& text) {
    if (auto it = at(i)) {
        (*it)[cols_.text] = MakeValidUtf8(text);
        (*it)[cols_.raw] = text;
    }
}

void TListBox::Clear() { store_->clear(); }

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
    return rows.empty() || rows.front().empty() ? -1 : rows.front()[0];
}

void TListBox::SetItemIndex(int i) {
    auto sel = view_.get_selection();
    sel->unselect_all();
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
