// The manager tab and its tool bar.
#include <gtkmm/box.h>

#include "projects/ChildManager.h"
#include "shell/Main.h"

namespace qavi {

void TMainForm::CreateManager() {
    Child_Manager = std::make_unique<TChild_Manager>();
    ManagerHost.pack_start(*Child_Manager, true, true);
    ManagerHost.show_all();
    AdvMDITabSet1.append_page(*Gtk::manage(new Gtk::HBox()), "Manager");
}

void TMainForm::ManagerCommand(const std::string& buttonName) {
    if (Child_Manager) Child_Manager->Command(buttonName);
}

}  // namespace qavi
