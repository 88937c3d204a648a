// TF_SaveUnicode: asks for the Unicode format of a Save As.
#pragma once

#include <functional>
#include <string>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "platform/widgets/ListBox.h"

namespace qavi {

class TF_SaveUnicode : public Gtk::Dialog {
public:
    explicit TF_SaveUnicode(Gtk::Window* owner);

    // Shows the dialog modally; true for "Ok".
    bool Execute();
    // The encoder name of the chosen format ("utf8bom", "ucs2le", "ucs2be").
    const std::string& EncoderName() const { return FEncoderName; }

    void FormCreate();
    void lbEncodingClick();
    void FormPaint() {}

    Gtk::Label Label1{"Unicode-Format:", Gtk::ALIGN_LEFT};
    TListBox lbEncoding;
    Gtk::Label lbFileName{"Dateiname:", Gtk::ALIGN_LEFT};
    Gtk::Entry edFileName;
    Gtk::Button bnFileName{"..."};

    // Tests answer the dialog here instead of showing it: the hook may pick an item and
    // returns true for "Ok".
    static std::function<bool(TF_SaveUnicode&)>& ExecuteHook();

private:
    std::string FEncoderName;
};

}  // namespace qavi
