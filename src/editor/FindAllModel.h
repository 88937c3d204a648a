// The result tree of the search in project files as a tree model over the results: one row
// per file with hits, below it one row per hit line. Rows are made when the view asks for
// them, so a search with any number of hits is attached at once.
#pragma once

#include <vector>

#include <glibmm/object.h>
#include <gtkmm/treemodel.h>

#include "editor/FindAllSearch.h"

namespace qavi {

// The interface comes before Glib::Object, so that it is part of the type when that is made.
class FindAllModel : public Gtk::TreeModel, public Glib::Object {
public:
    // Columns: 0 the node text, 1 the 0-based line of a hit (-1 for a file), 2 the file's full
    // name as its bytes, 3 the 0-based character column of the line's first hit (-1 for a file).
    enum Column { colText = 0, colLine = 1, colPath = 2, colColumn = 3 };
    // Files without hits are left out.
    static Glib::RefPtr<FindAllModel> create(std::vector<FileResult> results = {});

protected:
    explicit FindAllModel(std::vector<FileResult> results);

    Gtk::TreeModelFlags get_flags_vfunc() const override;
    int get_n_columns_vfunc() const override;
    GType get_column_type_vfunc(int index) const override;
    bool iter_next_vfunc(const iterator& iter, iterator& iter_next) const override;
    bool get_iter_vfunc(const Path& path, iterator& iter) const override;
    bool iter_children_vfunc(const iterator& parent, iterator& iter) const override;
    bool iter_parent_vfunc(const iterator& child, iterator& iter) const override;
    bool iter_nth_child_vfunc(const iterator& parent, int n, iterator& iter) const override;
    bool iter_nth_root_child_vfunc(int n, iterator& iter) const override;
    bool iter_has_child_vfunc(const iterator& iter) const override;
    int iter_n_children_vfunc(const iterator& iter) const override;
    int iter_n_root_children_vfunc() const override;
    void ref_node_vfunc(const iterator&) const override {}
    void unref_node_vfunc(const iterator&) const override {}
    Path get_path_vfunc(const iterator& iter) const override;
    void get_value_vfunc(const iterator& iter, int column, Glib::ValueBase& value) const override;

private:
    // A row: file index and hit index + 1 (0 for the file row itself).
    bool Valid(const iterator& it) const;
    bool Set(iterator& it, size_t file, size_t hit) const;
    static size_t FileOf(const iterator& it);
    static size_t HitOf(const iterator& it);

    std::vector<FileResult> results_;
    int stamp_;
};

}  // namespace qavi
