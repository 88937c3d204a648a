// Tf_About: the about box with the product name, version, build stamp and contact rows.
#pragma once

#include <string>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace qavi {

// The web address and contact rows, set when the program is built (empty by default). A row
// with an empty value is not shown; an empty address shows no link.
struct AboutContacts {
    std::string Homepage, EMail, Phone, Fax;
    static AboutContacts& Current();
};

class Tf_About : public Gtk::Dialog {
public:
    explicit Tf_About(Gtk::Window* owner = nullptr);

    void FormCreate();
    // Opens the web address with the desktop's opener.
    void Label9Click();
    int ShowModal();

    Gtk::Image Image1;
    Gtk::Label ProductName, lbBuild;
    Gtk::Label Label8, Label4, Label15, Label10;     // "Homepage:", "eMail:", "Tel:", "Fax:"
    Gtk::EventBox Label9Box;
    Gtk::Label Label9, lbEMail, lbPhone, lbFax;      // the values
    Gtk::Button* OKButton = nullptr;
};

}  // namespace qavi
