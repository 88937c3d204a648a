// Unit quick-open: pick one of the open project's units by part of its name.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include "projects/ChooseUnitList.h"

namespace qavi {

class TProjectTreePage;

class Tf_Chooseunit : public Gtk::Dialog {
public:
    // projectPage: the open project's tree and its icons (none: an empty tree, stock icons).
    explicit Tf_Chooseunit(Gtk::Window* owner, TProjectTreePage* projectPage = nullptr);

    // Fills the list, shows the dialog; true with the chosen unit on OK with an item selected.
    bool Run(std::string& unit);

    void edFileFilterChange();
    // Up/Down in the filter field (key press): moves the list's selection; true when used.
    bool edFileFilterKeyDown(unsigned keyval);
    void lbUFindDblClick();
    void Panel1Click();

    std::vector<std::string> Items() const;
    int ItemIndex() const;
    void SetItemIndex(int i);

    // Where the list comes from (the open project by default).
    std::vector<std::string> ProjectFilesSource;
    ProjectTree TreeSource;

    Gtk::EventBox Panel1;
    Gtk::Entry edFileFilter;
    Gtk::ScrolledWindow Panel2;
    Gtk::TreeView lbUFind;
    Gtk::Button bnOk, bnOk1;

private:
    TProjectTreePage* page_;
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> name;   // shown: without folder
        Gtk::TreeModelColumn<Glib::ustring> text;   // as written in the project
        Gtk::TreeModelColumn<int> node;
        Columns() { add(icon), add(name), add(text), add(node); }
    };
    Columns cols_;
    Glib::RefPtr<Gtk::ListStore> store_;
};

}  // namespace qavi
