// Tf_FindClass: lists the stored classes and their members and gives back the member chosen.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/statusbar.h>

#include "platform/widgets/ListBox.h"

namespace qavi {

class Tf_FindClass : public Gtk::Dialog {
public:
    // classList: the class blocks of the method database, read while the dialog is open.
    Tf_FindClass(Gtk::Window* owner, const std::vector<std::string>& classList);
    ~Tf_FindClass() override;

    void FormCreate();
    void lbClassNamesClick();
    void edClassNameChange();
    void edClassMemberChange();
    void lbClassMembersDblClick();
    void FormCloseQuery();
    // The selected member line, "" when none.
    std::string SelectedMember() const;
    std::string StatusText() const { return status_; }

    Gtk::VBox Body;
    Gtk::Label Label1{"Klassenname:"}, Label2{"Klassenelemente:"};
    Gtk::Entry edClassName, edClassMember;
    TListBox lbClassNames, lbClassMembers;
    Gtk::HBox Panel1;
    Gtk::CheckButton cbWithPara{"Mit Parameter einfügen"};
    Gtk::Button BitBtn1{"Einfügen"}, BitBtn2{"Abbrechen"};
    Gtk::Statusbar StatusBar1;

    std::vector<std::string> ClassHeaderList;
    std::vector<std::string> ClassMemberList;

private:
    void SetStatus(const std::string& text);
    static void ShowFiltered(TListBox& box, const std::vector<std::string>& lines, const std::string& filter);
    const std::vector<std::string>& classList_;
    std::string status_;
    bool closed_ = false;
};

}  // namespace qavi
