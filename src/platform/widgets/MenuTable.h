// Menus and tool bars built from small tables; every named item can be found later by its name.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtkmm/accelgroup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/menushell.h>

namespace qavi {

// One row of a menu table. level 0 starts a drop-down menu of a menu bar (or a popup's items
// when the table is built into a popup); each deeper level nests under the last row above it.
struct MenuDef {
    int level = 1;
    std::string name{};                   // component name ("" for none)
    std::string caption{};                // "&" marks the mnemonic; "-" is a separator line
    std::string shortcut{};               // GTK accelerator ("<Control>s", "F3", "<Control><Shift>f")
    std::string image{};                  // stock id or ""
    std::function<void()> onClick{};      // runs inside the exception barrier
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
};

// One button of a tool bar row.
struct ToolDef {
    std::string name{};
    std::string caption{};
    std::string image{};                  // stock id or ""
    std::string hint{};
    std::function<void()> onClick{};
    bool visible = true;
    bool enabled = true;
};

// A box for one child that asks for no width of its own: the child gets the box's width, or
// the width it asks for when the box is narrower (then it is clipped).
class TShrinkBox : public Gtk::HBox {
protected:
    void on_size_request(Gtk::Requisition* r) override {
        Gtk::HBox::on_size_request(r);
        r->width = 0;
    }
    void on_size_allocate(Gtk::Allocation& a) override {
        set_allocation(a);
        for (Gtk::Widget* c : get_children()) {
            if (!c->get_visible()) continue;
            GtkRequisition need{};
            gtk_widget_get_child_requisition(c->gobj(), &need);
            Gtk::Allocation ca(a.get_x(), a.get_y(), std::max(a.get_width(), need.width), a.get_height());
            c->size_allocate(ca);
        }
    }
};

// Converts a caption with "&" mnemonics to GTK's "_" form ("&&" is a literal "&").
std::string MnemonicToGtk(const std::string& caption);
// The caption without its mnemonic marks ("&Datei" -> "Datei").
std::string StripMnemonic(const std::string& caption);

class NamedItems {
public:
    void Add(const std::string& name, Gtk::Widget* w) {
        if (!name.empty()) items_[name] = w;
    }
    Gtk::Widget* Find(const std::string& name) const {
        auto it = items_.find(name);
        return it == items_.end() ? nullptr : it->second;
    }
    template <class T>
    T* FindAs(const std::string& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    const std::map<std::string, Gtk::Widget*>& All() const { return items_; }

private:
    std::map<std::string, Gtk::Widget*> items_;  // widgets are owned by their containers
};

// Builds the rows into the shell (a menu bar or a popup menu). Accelerators go to accel
// (may be null). Items are registered under their names in reg.
void BuildMenu(Gtk::MenuShell& shell, const std::vector<MenuDef>& rows,
               const Glib::RefPtr<Gtk::AccelGroup>& accel, NamedItems& reg);

// One tool button of a row (not packed yet), registered under its name.
Gtk::Button* MakeToolButton(const ToolDef& d, NamedItems& reg);
// Builds tool buttons into a box, left to right.
void BuildToolBar(Gtk::Box& box, const std::vector<ToolDef>& rows, NamedItems& reg);

// Caption of a tool button built by BuildToolBar.
std::string ToolCaption(Gtk::Button& b);
void SetToolCaption(Gtk::Button& b, const std::string& caption);

// Hides every separator among the direct items of a menu (last to first).
void HideSeparators(Gtk::Menu& menu);

}  // namespace qavi
