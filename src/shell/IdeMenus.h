// Window side of the IDE version lists: their icons and the items the main window shows.
#pragma once

#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <gtkmm/comboboxtext.h>

namespace qavi {

// Icon of a Lazarus list entry (0 before 1.0, 1 for the others).
Glib::RefPtr<Gdk::Pixbuf> LazarusIcon(int index);
// Icon of Delphi version i of the list: its own colour when its IDE is configured, else grey.
Glib::RefPtr<Gdk::Pixbuf> DelphiIcon(int index);

// The items of the main window's Delphi and Lazarus version lists (the designed lists when
// there is no main window).
std::vector<std::string> MainDelphiVersions();
std::vector<std::string> MainLazarusVersions();

std::vector<std::string> ComboItems(Gtk::ComboBoxText& combo);

}  // namespace qavi
