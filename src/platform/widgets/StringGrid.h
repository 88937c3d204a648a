// A string grid in the manner of the class library: fixed header row, text cells, column widths.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

namespace qavi {

class TStringGrid : public Gtk::ScrolledWindow {
public:
    explicit TStringGrid(const std::vector<std::string>& headers);

    int ColCount() const { return static_cast<int>(headers_.size()); }
    int RowCount() const;  // data rows, without the header
    std::string Header(int col) const { return headers_.at(static_cast<size_t>(col)); }
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    int AddRow(const std::vector<std::string>& cells);
    void Clear();

    // Width of the cells' area: the grid without its frame and vertical scroll bar.
    int ClientWidth() const;
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    int Row() const;  // selected data row, -1 when none
    void SetRow(int row);

    Gtk::TreeView& View() { return view_; }
    sigc::signal<void, int>& signal_double_click() { return dblClick_; }  // data row

private:
    Gtk::TreeModel::iterator at(int row) const;
    std::vector<std::string> headers_;
    Gtk::TreeModel::ColumnRecord record_;
    std::vector<Gtk::TreeModelColumn<Glib::ustring>> cols_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::TreeView view_;
    sigc::signal<void, int> dblClick_;
};

}  // namespace qavi
