/*
 * A Gtk tree model that serves the search results straight from a vector, with no stored rows.
 * Each iterator carries a file index in user_data and a hit index plus one in user_data2, and the
 * stamp marks it as belonging to this model. Every navigation vfunc builds its result with Set,
 * which leaves an out-of-range iterator unstamped and returns false. Files without hits are
 * dropped at construction, so every file row has children.
 */
#include "editor/FindAllModel.h"

#include <glib.h>
#include <gtkmm/treepath.h>

#include "common/FileUtil.h"

namespace qavi {

Glib::RefPtr<FindAllModel> FindAllModel::create(std::vector<FileResult> results) {
    return Glib::RefPtr<FindAllModel>(new FindAllModel(std::move(results)));
}

FindAllModel::FindAllModel(std::vector<FileResult> results)
    : Glib::ObjectBase(typeid(FindAllModel)), Gtk::TreeModel(), Glib::Object(),
      stamp_(static_cast<int>(g_random_int()) | 1) {
    results_.reserve(results.size());
    for (FileResult& r : results)
        if (!r.Hits.empty()) results_.push_back(std::move(r));
}

// Iterators hold only indices into results_, which does not change after construction, so they
// stay usable.
Gtk::TreeModelFlags FindAllModel::get_flags_vfunc() const { return Gtk::TREE_MODEL_ITERS_PERSIST; }
int FindAllModel::get_n_columns_vfunc() const { return 4; }

GType FindAllModel::get_column_type_vfunc(int index) const {
    return index == colLine || index == colColumn ? G_TYPE_INT : G_TYPE_STRING;
}

size_t FindAllModel::FileOf(const iterator& it) {
    return static_cast<size_t>(GPOINTER_TO_SIZE(it.gobj()->user_data));
}
size_t FindAllModel::HitOf(const iterator& it) {
    return static_cast<size_t>(GPOINTER_TO_SIZE(it.gobj()->user_data2));
}

bool FindAllModel::Valid(const iterator& it) const {
    const GtkTreeIter* g = it.gobj();
    if (!g || g->stamp != stamp_) return false;
    const size_t f = FileOf(it), h = HitOf(it);
    // h may equal Hits.size(), because the last hit is stored as its index plus one.
    return f < results_.size() && h <= results_[f].Hits.size();
}

bool FindAllModel::Set(iterator& it, size_t file, size_t hit) const {
    GtkTreeIter* g = it.gobj();
    const bool ok = file < results_.size() && hit <= results_[file].Hits.size();
    g->stamp = ok ? stamp_ : 0;
    g->user_data = GSIZE_TO_POINTER(file);
    g->user_data2 = GSIZE_TO_POINTER(hit);
    g->user_data3 = nullptr;
    return ok;
}

bool FindAllModel::iter_next_vfunc(const iterator& iter, iterator& next) const {
    // An invalid start yields the position past the last file, which Set marks invalid and returns
    // false for.
    if (!Valid(iter)) return Set(next, results_.size(), 0);
    const size_t f = FileOf(iter), h = HitOf(iter);
    // A file row steps to the next file; after the last file the index equals results_.size(),
    // which is invalid.
    if (h == 0) return Set(next, f + 1, 0);
    // Hit rows step from h to h + 1; with 3 hits, h = 3 is the last one and ends the level.
    if (h < results_[f].Hits.size()) return Set(next, f, h + 1);
    return Set(next, results_.size(), 0);
}

bool FindAllModel::get_iter_vfunc(const Path& path, iterator& iter) const {
    const int depth = static_cast<int>(path.size());
    // Only paths of depth 1 (file) or depth 2 (file, hit) exist; for example, the path [2, 0]
    // becomes file 2, stored hit 1.
    if (depth < 1 || depth > 2 || path[0] < 0) return Set(iter, results_.size(), 0);
    const size_t f = static_cast<size_t>(path[0]);
    if (depth == 1) return Set(iter, f, 0);
    if (f >= results_.size() || path[1] < 0 || static_cast<size_t>(path[1]) >= results_[f].Hits.size())
        return Set(iter, results_.size(), 0);
    return Set(iter, f, static_cast<size_t>(path[1]) + 1);
}

bool FindAllModel::iter_children_vfunc(const iterator& parent, iterator& iter) const {
    return iter_nth_child_vfunc(parent, 0, iter);
}

bool FindAllModel::iter_parent_vfunc(const iterator& child, iterator& iter) const {
    if (!Valid(child) || HitOf(child) == 0) return Set(iter, results_.size(), 0);
    return Set(iter, FileOf(child), 0);
}

bool FindAllModel::iter_nth_child_vfunc(const iterator& parent, int n, iterator& iter) const {
    // Only file rows have children; the 0-based n is stored as n + 1.
    if (!Valid(parent) || HitOf(parent) != 0 || n < 0) return Set(iter, results_.size(), 0);
    const size_t f = FileOf(parent);
    if (static_cast<size_t>(n) >= results_[f].Hits.size()) return Set(iter, results_.size(), 0);
    return Set(iter, f, static_cast<size_t>(n) + 1);
}

bool FindAllModel::iter_nth_root_child_vfunc(int n, iterator& iter) const {
    if (n < 0) return Set(iter, results_.size(), 0);
    // Set rejects an n past the last file.
    return Set(iter, static_cast<size_t>(n), 0);
}

bool FindAllModel::iter_has_child_vfunc(const iterator& iter) const {
    return Valid(iter) && HitOf(iter) == 0;  // a file row always has hits
}

int FindAllModel::iter_n_children_vfunc(const iterator& iter) const {
    if (!Valid(iter) || HitOf(iter) != 0) return 0;
    return static_cast<int>(results_[FileOf(iter)].Hits.size());
}

int FindAllModel::iter_n_root_children_vfunc() const { return static_cast<int>(results_.size()); }

Gtk::TreeModel::Path FindAllModel::get_path_vfunc(const iterator& iter) const {
    Path p;
    if (!Valid(iter)) return p;
    p.push_back(static_cast<int>(FileOf(iter)));
    // Subtracting one turns the stored hit index back into the 0-based path index.
    if (HitOf(iter) > 0) p.push_back(static_cast<int>(HitOf(iter) - 1));
    return p;
}

void FindAllModel::get_value_vfunc(const iterator& iter, int column, Glib::ValueBase& value) const {
    GValue* v = value.gobj();
    // The value gets its column type even for an invalid iterator, which then returns that type's
    // default value.
    g_value_init(v, get_column_type_vfunc(column));
    if (!Valid(iter)) return;
    const FileResult& r = results_[FileOf(iter)];
    const size_t h = HitOf(iter);
    switch (column) {
    case colText: {
        // The text is built on each request and passed through MakeValidUtf8 before it is stored
        // as a string.
        const std::string text = MakeValidUtf8(h == 0 ? FileNodeText(r) : LineNodeText(r.File, r.Hits[h - 1]));
        g_value_set_string(v, text.c_str());
        break;
    }
    case colLine: g_value_set_int(v, h == 0 ? -1 : r.Hits[h - 1].Index); break;
    case colPath: g_value_set_string(v, r.File.c_str()); break;
    case colColumn: g_value_set_int(v, h == 0 ? -1 : r.Hits[h - 1].Column); break;
    default: break;
    }
}

}  // namespace qavi
