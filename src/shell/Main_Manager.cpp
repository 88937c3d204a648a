// The manager tab and its tool bar.
#include <gtkmm/box.h>

#include "platform/widgets/Events.h"
#include "projects/ChildManager.h"
#include "shell/Main.h"
#include "shell/MainHosts.h"

namespace qavi {

void TMainForm::CreateManager() {
    Child_Manager = std::make_unique<TChild_Manager>(FHost.get());
    ManagerHost.pack_start(*Child_Manager, true, true);
    ManagerHost.show_all();
    AdvMDITabSet1.append_page(*Gtk::manage(new Gtk::HBox()), "Manager");
    // Turning to the tab "Manager" activates the manager window.
    AdvMDITabSet1.signal_switch_page().connect(Guarded([this](GtkNotebookPage*, guint n) {
        if (n == 0 && Child_Manager) Child_Manager->FormActivate();
    }));
    if (Gtk::MenuItem* unit = FindMenuItem("Unitauswhlen1"))
        unit->signal_activate().connect(Guarded([this] { MenuItem1Click(); }));
}

void TMainForm::ManagerCommand(const std::string& buttonName) {
    if (Child_Manager) Child_Manager->Command(buttonName);
}

}  // namespace qavi
