// The empty form that stands as the object of the tab "Editor"; it is never shown.
#pragma once

#include <gtkmm/window.h>

namespace qavi {

class TF_Editor : public Gtk::Window {
public:
    TF_Editor() { set_title("Editor"); }
};

}  // namespace qavi
