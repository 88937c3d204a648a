// The project manager window under the tab "Manager".
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/notebook.h>

namespace qavi {

class TChild_Manager : public Gtk::VBox {
public:
    TChild_Manager();
    ~TChild_Manager() override;

    // A command of the manager tool bar, by the button's name.
    void Command(const std::string& buttonName);

    Gtk::Notebook Pages;  // "Projekte", "Dokumentation", "Internet"
};

}  // namespace qavi
