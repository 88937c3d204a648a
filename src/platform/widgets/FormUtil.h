// Window helpers: window state, fonts of a window's controls, pop-up placement.
#pragma once

#include <string>

#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/container.h>
#include <gtkmm/dialog.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>

namespace qavi {

bool IsMaximized(Gtk::Window& form);

// A control's font offset ("HelpContext"): its font size is 10 + this value.
void SetHelpContext(Gtk::Widget& w, int value);
int HelpContext(Gtk::Widget& w);
// Sets the fonts of a window's controls by kind; an empty name is "Arial", a name is cut
// before its first "[".
void SetFormFonts(Gtk::Container& form, bool bold, std::string fontName);

// Shows a dialog over its owner; without one at the screen centre when centerWithoutOwner.
void PlaceOverOwner(Gtk::Window& dialog, Gtk::Window* owner, bool centerWithoutOwner = false);
// Adds cancel and ok (right of it, the default button) as the dialog's response buttons.
void AddCancelOk(Gtk::Dialog& dialog, Gtk::Button& cancel, Gtk::Button& ok);

// Opens the popup with its top-left corner at the control's lower-left corner (mode 0), or one
// pixel above the control's top edge (other modes).
void PopupUnderControl(Gtk::Widget& control, Gtk::Menu& popup, int mode);

// The texts of a text combo's items, in order.
std::vector<std::string> ComboItems(Gtk::ComboBox& combo);

}  // namespace qavi
