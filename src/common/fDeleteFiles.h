// Tf_DeleteFiles: confirms deleting a file and offers the trash, a plain delete or a secure one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>

namespace qavi {

class Tf_DeleteFiles : public Gtk::Dialog {
public:
    enum Result { mrOk = 1, mrCancel = 2 };
    enum class Way { Trash, Plain, Secure };

    explicit Tf_DeleteFiles(Gtk::Window* owner = nullptr);

    void FormCreate();
    // Stores the number of passes, whatever the result.
    void FormClose();
    // Shows the dialog modally and closes it; mrOk or mrCancel.
    int ShowModal();

    void SetInfo(const std::vector<std::string>& lines);
    std::string InfoText() const;
    Way ChosenWay() const;
    int Passes() const { return seWriteCount.get_value_as_int(); }

    Gtk::Label Label1;
    Gtk::ScrolledWindow mInfoScroll;
    Gtk::TextView mInfo;
    Gtk::RadioButton rbPaperbin, RbDeleteSimpel, RbDeleteSafe;
    Gtk::Label Label2, Label3, Label4, Label5;
    Gtk::SpinButton seWriteCount;
    Gtk::Button* bnOk = nullptr;
    Gtk::Button* bnCancel = nullptr;

    // Tests answer the dialog here instead of showing it: the hook may set the controls and
    // returns the modal result.
    static std::function<int(Tf_DeleteFiles&)>& ShowModalHook();
};

}  // namespace qavi
