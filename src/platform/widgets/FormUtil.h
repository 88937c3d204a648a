// Window helpers: stored positions, fonts of a window's controls, pop-up placement.
#pragma once

#include <string>

#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/dialog.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>

namespace qavi {

// Writes the window's bounds and state under key in "<host>:WinPos" of IniFileName; a failure
// shows its own message naming fileName.
void SaveWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key);
// Applies a stored position; false (window untouched) when nothing valid is stored.
bool LoadWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key,
                        bool restoreState);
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

}  // namespace qavi
