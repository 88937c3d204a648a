// Rows of controls for narrow windows: a tool bar row that gives up room as GTK tool bars do
// (what does not fit goes into the menu of an arrow at its end), and a row whose boxes get
// narrower before anything else.
#pragma once

#include <map>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/toolbar.h>

#include "platform/widgets/MenuTable.h"

namespace qavi {

class TToolRow : public Gtk::Toolbar {
public:
    TToolRow();
    // Adds w at the end in an item that shows and hides with it. In the arrow's menu it is an
    // entry that does what it does (a button clicks, a toggle toggles, a combo's items choose),
    // named menuText, else its caption or hint.
    void Add(Gtk::Widget& w, const std::string& menuText = "");
    Gtk::SeparatorToolItem& AddSeparator();
};

// Builds tool buttons into a tool bar row, left to right.
void BuildToolBar(TToolRow& row, const std::vector<ToolDef>& rows, NamedItems& reg);

class TGiveWayRow : public Gtk::HBox {
public:
    // A box that asks for min pixels and gets up to natural while the row has room.
    void AddBox(Gtk::Widget& w, int min, int natural);
    void AddFixed(Gtk::Widget& w);  // keeps the width it asks for

protected:
    void on_size_allocate(Gtk::Allocation& a) override;

private:
    std::map<Gtk::Widget*, int> natural_;
};

}  // namespace qavi
