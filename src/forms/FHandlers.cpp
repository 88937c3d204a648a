/*
 * Builds a modal dialog with a check list of entries on the left and, on the right, a read-only
 * text view holding one statement for each checked entry. Store keeps three columns per row: the
 * check state, the entry made valid UTF-8 for display, and the raw entry that Item returns.
 * SetEntries and every change of a check, whether from a click or from SetChecked, go through
 * SetHandlers, which rebuilds the whole text. Execute fills the text first, then either lets the
 * test hook answer or runs the modal loop.
 */
#include "forms/FHandlers.h"

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "forms/EventHandlers.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/ModalLoop.h"

namespace qavi {

TF_Handlers::TF_Handlers(Gtk::Window* owner) : Store(Gtk::ListStore::create(Cols)), Label1(kHandlersLabel) {
    set_title("Eventhandler");
    set_modal(true);
    PlaceOverOwner(*this, owner);
    set_default_size(812, 440);
    clbHandlers.set_model(Store);
    clbHandlers.set_headers_visible(false);
    auto* toggle = Gtk::manage(new Gtk::CellRendererToggle());
    // For a flat list store the toggled path is the row index as text, so "3" means row 3; going
    // through SetChecked keeps the statements in step.
    toggle->signal_toggled().connect(Guarded([this](const Glib::ustring& path) {
        const int i = std::stoi(path.raw());
        SetChecked(i, !Checked(i));
    }));
    auto* column = Gtk::manage(new Gtk::TreeViewColumn());
    column->pack_start(*toggle, false);
    column->add_attribute(toggle->property_active(), Cols.checked);
    column->pack_start(Cols.text, true);
    clbHandlers.append_column(*column);
    clbScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    clbScroll.set_shadow_type(Gtk::SHADOW_IN);
    clbScroll.set_size_request(385, 337);
    clbScroll.add(clbHandlers);
    mHandlers.set_editable(false);
    mScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_ALWAYS);
    mScroll.set_shadow_type(Gtk::SHADOW_IN);
    mScroll.set_size_request(385, 337);
    mScroll.add(mHandlers);
    Label1.set_line_wrap(true);
    Label1.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_TOP);
    Label1.set_size_request(385, -1);
    auto* right = Gtk::manage(new Gtk::VBox(false, 4));
    right->pack_start(mScroll, Gtk::PACK_EXPAND_WIDGET);
    right->pack_start(Label1, Gtk::PACK_SHRINK);
    Panels.set_spacing(8);
    Panels.pack_start(clbScroll, Gtk::PACK_EXPAND_WIDGET);
    Panels.pack_start(*right, Gtk::PACK_EXPAND_WIDGET);
    get_vbox()->pack_start(Panels, Gtk::PACK_EXPAND_WIDGET);
    bnOK = add_button(MnemonicToGtk("&Ok"), Gtk::RESPONSE_OK);
    BitBtn1 = add_button(MnemonicToGtk("&Abbrechen"), Gtk::RESPONSE_CANCEL);
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
}

void TF_Handlers::SetEntries(const std::vector<std::string>& entries) {
    Store->clear();
    for (const std::string& e : entries) {
        Gtk::TreeModel::Row row = *Store->append();
        row[Cols.checked] = true;
        // Only the display column is forced to valid UTF-8; the raw column keeps the original
        // bytes for Item and HandlerStatement.
        row[Cols.text] = MakeValidUtf8(e);
        row[Cols.raw] = e;
    }
    // All rows start checked, so the text starts with the statements of every entry.
    SetHandlers();
}

int TF_Handlers::Count() const { return static_cast<int>(Store->children().size()); }

std::string TF_Handlers::Item(int i) const {
    // An index out of range yields an empty string instead of failing.
    if (i < 0 || i >= Count()) return {};
    return Store->children()[static_cast<unsigned>(i)][Cols.raw];
}

bool TF_Handlers::Checked(int i) const {
    // An index out of range reads as unchecked.
    return i >= 0 && i < Count() && Store->children()[static_cast<unsigned>(i)][Cols.checked];
}

void TF_Handlers::SetChecked(int i, bool on) {
    if (i < 0 || i >= Count()) return;
    Store->children()[static_cast<unsigned>(i)][Cols.checked] = on;
    clbHandlersClickCheck();
}

std::vector<bool> TF_Handlers::CheckedItems() const {
    std::vector<bool> out;
    for (int i = 0; i < Count(); ++i) out.push_back(Checked(i));
    return out;
}

void TF_Handlers::SetHandlers() {
    std::string text;
    for (int i = 0; i < Count(); ++i)
        if (Checked(i)) text += HandlerStatement(Item(i)) + "\n";
    mHandlers.get_buffer()->set_text(MakeValidUtf8(text));
}

std::string TF_Handlers::Statements() const {
    return const_cast<Gtk::TextView&>(mHandlers).get_buffer()->get_text().raw();
}

std::function<bool(TF_Handlers&)>& TF_Handlers::ExecuteHook() {
    // One hook shared by every dialog of this type; while it is empty, Execute runs the real
    // dialog.
    static std::function<bool(TF_Handlers&)> hook;
    return hook;
}

bool TF_Handlers::Execute() {
    FormShow();
    // With a hook set, the dialog never runs its loop and the hook's answer is the result.
    if (ExecuteHook()) return ExecuteHook()(*this);
    const int r = RunDialogLoop(*this);
    hide();
    // Only OK gives true; Cancel or closing the window gives false.
    return r == Gtk::RESPONSE_OK;
}

}  // namespace qavi
