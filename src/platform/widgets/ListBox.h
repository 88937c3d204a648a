// A list box in the manner of the class library: a scrolled one-column list of texts, each
// with an integer tag (the item's object slot). Items keep their bytes as given; only the
// shown text is made valid UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

namespace qavi {

class TListBox : public Gtk::ScrolledWindow {
public:
    TListBox();
    ~TListBox() override;

    int Count() const;
    std::string Item(int i) const;
    int64_t Tag(int i) const;
    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);
    // Replaces every item at once (texts with their tags); fast for long lists.
    void Assign(const std::vector<std::pair<std::string, int64_t>>& items);
    int Add(const std::string& text, int64_t tag = 0);
    void Insert(int i, const std::string& text, int64_t tag = 0);
    void Delete(int i);
    void SetItem(int i, const std::string& text);
    void Clear();
    int IndexOf(const std::string& text) const;

    int ItemIndex() const;           // -1 when none is selected
    void SetItemIndex(int i);        // -1 clears the selection
    std::vector<int> SelectedIndices() const;
    void SetMultiSelect(bool on);
    // Rows of one fixed height, each drawn from the Pango markup that `markup` makes of the
    // item (raw text, tag, whether its row is selected). The markup must be escaped.
    using MarkupFunc = std::function<std::string(const std::string& raw, int64_t tag, bool selected)>;
    // icon, when given, draws a picture before the text of each row.
    using IconFunc = std::function<Glib::RefPtr<Gdk::Pixbuf>(const std::string& raw, int64_t tag)>;
    void SetMarkup(MarkupFunc markup, int rowHeight, IconFunc icon = {});
    // Two columns made of each item by split (shown as plain text), the first firstWidth
    // pixels wide, with lines between the rows and the columns.
    using SplitFunc = std::function<std::pair<std::string, std::string>(const std::string& raw)>;
    void SetColumns(SplitFunc split, int firstWidth);
    // The item under a point of the view's bin window; -1 for none.
    int ItemAt(int x, int y) const;

    Gtk::TreeView& View() { return view_; }
    sigc::signal<void>& signal_selection_changed() { return selChanged_; }
    sigc::signal<void, int>& signal_double_click() { return dblClick_; }  // item index

private:
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> text;  // shown
        Gtk::TreeModelColumn<int64_t> tag;
        Gtk::TreeModelColumn<std::string> raw;     // the item as given
        Columns() { add(text), add(tag), add(raw); }
    };
    Gtk::TreeModel::iterator at(int i) const;
    void AddRow(const Glib::RefPtr<Gtk::ListStore>& store, const std::string& text, int64_t tag);
    MarkupFunc markup_;
    IconFunc icon_;
    SplitFunc split_;
    Columns cols_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::TreeView view_;
    sigc::signal<void> selChanged_;
    sigc::signal<void, int> dblClick_;
    sigc::connection selLink_, activateLink_;
};

}  // namespace qavi
