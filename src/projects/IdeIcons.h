// Icons of the Delphi and Lazarus versions in the lists, the menus and the manager's strip.
#pragma once

#include <vector>

#include <gdkmm/pixbuf.h>

namespace qavi {

// Icon of a Lazarus list entry (0 before 1.0, 1 for the others).
Glib::RefPtr<Gdk::Pixbuf> LazarusIcon(int index);
// Icon of Delphi version i of the list: its own colour when its IDE is configured, else grey.
Glib::RefPtr<Gdk::Pixbuf> DelphiIcon(int index);
// Which versions of the Delphi list have a configured IDE (filled with the open-in-IDE menu).
std::vector<bool>& DelphiConfigured();

}  // namespace qavi
