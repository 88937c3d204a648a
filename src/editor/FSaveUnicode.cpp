/*
 * A modal dialog that lets the user pick one of three Unicode formats from a list and keeps the
 * matching encoder name. Selecting an item updates the name at once, and a double click answers
 * Ok. The constructor selects the first item, so a name is set before the dialog is ever shown.
 * Execute either hands the dialog to a registered hook or runs it and hides it afterwards.
 */
#include "editor/FSaveUnicode.h"

#include <gtkmm/box.h>
#include <gtkmm/stock.h>

#include "common/TextEncoding.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

TF_SaveUnicode::TF_SaveUnicode(Gtk::Window* owner) {
    set_title("Als Unicode-Datei speichern...");
    set_modal(true);
    PlaceOverOwner(*this, owner);
    set_default_size(300, 200);
    Gtk::VBox& box = *get_vbox();
    box.set_spacing(4);
    box.pack_start(Label1, Gtk::PACK_SHRINK);
    box.pack_start(lbEncoding, Gtk::PACK_EXPAND_WIDGET);
    box.pack_start(lbFileName, Gtk::PACK_SHRINK);
    box.pack_start(edFileName, Gtk::PACK_SHRINK);
    box.pack_start(bnFileName, Gtk::PACK_SHRINK);
    add_button("Ok", Gtk::RESPONSE_OK);
    add_button("Abbrechen", Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
    lbFileName.hide();
    edFileName.hide();
    bnFileName.hide();
    lbEncoding.SetItems({"UTF-8", "UTF-16 little-endian", "UTF-16 big-endian"});
    lbEncoding.signal_selection_changed().connect(Guarded([this] { lbEncodingClick(); }));
    lbEncoding.signal_double_click().connect(Guarded([this](int) { response(Gtk::RESPONSE_OK); }));
    FormCreate();
}

void TF_SaveUnicode::FormCreate() {
    lbEncoding.SetItemIndex(0);
    lbEncodingClick();
}

void TF_SaveUnicode::lbEncodingClick() {
    // The indexes follow the order of the items given to SetItems; any other index leaves the
    // previous name unchanged.
    static const char* const names[] = {kEncUtf8Bom, kEncUcs2Le, kEncUcs2Be};
    int i = lbEncoding.ItemIndex();
    if (i >= 0 && i < 3) FEncoderName = names[i];
}

std::function<bool(TF_SaveUnicode&)>& TF_SaveUnicode::ExecuteHook() {
    static std::function<bool(TF_SaveUnicode&)> hook;
    return hook;
}

bool TF_SaveUnicode::Execute() {
    // A set hook replaces the modal run entirely, so the dialog is then neither shown nor hidden.
    if (ExecuteHook()) return ExecuteHook()(*this);
    int r = run();
    hide();
    return r == Gtk::RESPONSE_OK;
}

}  // namespace qavi
