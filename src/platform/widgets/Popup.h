// Popup menus of widgets as GTK programs open them: the right mouse button, Shift+F10 and the
// context-menu key (the widget's "popup-menu" signal).
#pragma once

#include <functional>

#include <gtkmm/menu.h>
#include <gtkmm/treeview.h>

namespace qavi {

// Runs before the menu opens, with the button event of a click or nullptr for the keyboard. It
// may move the selection and set up the items; false: no menu (a click goes on to the widget).
using PopupPrepare = std::function<bool(GdkEventButton* click)>;

// Opens menu on widget for a right click, Shift+F10 and the context-menu key.
void AttachPopup(Gtk::Widget& widget, Gtk::Menu& menu, PopupPrepare prepare = {});

// What a right click on a row of a tree or list does before its menu opens.
enum class PopupRow {
    CursorUnlessSelected,  // the row becomes the cursor row (alone selected) unless it is selected
    Select,                // the row is selected (joining a multiple selection)
    Keep,                  // the selection stays
};
// AttachPopup for a tree or list view; prepare (may be empty) runs after the row is taken.
void AttachRowPopup(Gtk::TreeView& view, Gtk::Menu& menu, PopupRow row, std::function<void()> prepare = {});

// Opens menu: at the pointer for a click, else below the cursor row of a tree view or at the
// widget's top left corner, with its first item selected for the keyboard.
void ShowPopup(Gtk::Menu& menu, Gtk::Widget& widget, GdkEventButton* click);

}  // namespace qavi
