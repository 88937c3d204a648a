// Window side of the IDE version lists.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/comboboxtext.h>

namespace qavi {

// The items of a version list of the project panel.
std::vector<std::string> ComboItems(Gtk::ComboBoxText& combo);

}  // namespace qavi
