#include "projects/ChildManager.h"

#include <gtkmm/label.h>

namespace qavi {

TChild_Manager::TChild_Manager() {
    for (const char* caption : {"Projekte", "Dokumentation", "Internet"})
        Pages.append_page(*Gtk::manage(new Gtk::VBox()), caption);
    pack_start(Pages, true, true);
    show_all();
}

TChild_Manager::~TChild_Manager() = default;

void TChild_Manager::Command(const std::string&) {}

}  // namespace qavi
