// The structure page of the main window's left panel: the object tree of the active form text
// with its search field and hit list, and the property and event grids.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/entry.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include "platform/widgets/ListBox.h"
#include "platform/widgets/StringGrid.h"

namespace qavi {

class TStructurePage {
public:
    explicit TStructurePage(Gtk::Box& host);

    void SelectPropertiesPage();
    int ListBackHeight() const;
    void SetListBackHeight(int h);

    Gtk::VPaned Split;  // pnListBack above pgObject
    Gtk::VBox pnListBack;
    Gtk::Entry edSearchInTree;
    Gtk::ScrolledWindow tvObjectsScroll;
    Gtk::TreeView tvObjects;
    TListBox lbObjects;
    Gtk::VBox pnProps;
    Gtk::HBox pnObjName;
    Gtk::Label lbObjNr;
    Gtk::Notebook pgObject;
    TStringGrid sgProp{{"Eigenschaft", "Wert"}};
    TStringGrid sgEvents{{"Name", "Event-Prozedur"}};
};

}  // namespace qavi
