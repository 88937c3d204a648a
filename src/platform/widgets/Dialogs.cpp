/*
 * Shows modal message boxes through one internal Show routine. If a hook is set, it answers in
 * place of any dialog. Otherwise a GTK message dialog is built with German buttons, made transient
 * for the active top-level window, run through RunDialogLoop, and its response is mapped to
 * MsgResult. The hook lives in a function-local static that every call shares.
 */
#include "platform/widgets/Dialogs.h"

#include <gtkmm/messagedialog.h>
#include <gtkmm/stock.h>
#include <gtkmm/window.h>

#include "platform/base/FileBase.h"
#include "platform/widgets/ModalLoop.h"

namespace qavi {

const char* const ProductCaption = "Qavi & Editor";

namespace {

// A function-local static exists from its first use, whatever the static initialisation order. It
// stays empty until SetMessageHook is called.
MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

// Returns the first active top-level window, or nullptr. Only the list is freed, not the windows
// in it.
Gtk::Window* ActiveWindow() {
    GList* all = gtk_window_list_toplevels();
    GtkWindow* active = nullptr;
    for (GList* l = all; l && !active; l = l->next)
        if (gtk_window_is_active(GTK_WINDOW(l->data))) active = GTK_WINDOW(l->data);
    g_list_free(all);
    return active ? Glib::wrap(active) : nullptr;
}

MsgResult Show(MsgKind kind, const std::string& text) {
    if (Hook()) return Hook()(kind, text);
    Gtk::MessageType type = Gtk::MESSAGE_INFO;
    std::string title = "Qavi";
    switch (kind) {
        // Only questions that can be cancelled take ProductCaption as their title; the other kinds
        // keep the shorter title set above.
        case MsgKind::YesNoCancel: type = Gtk::MESSAGE_QUESTION; title = ProductCaption; break;
        case MsgKind::YesNo: type = Gtk::MESSAGE_WARNING; break;
        case MsgKind::Error: type = Gtk::MESSAGE_ERROR; break;
        case MsgKind::Info: type = Gtk::MESSAGE_INFO; break;
    }
    std::string body = MakeValidUtf8(text);
    Gtk::MessageDialog dlg(body, false, type, Gtk::BUTTONS_NONE, true);
    if (Gtk::Window* parent = ActiveWindow()) dlg.set_transient_for(*parent);
    dlg.set_title(title);
    if (kind == MsgKind::YesNoCancel || kind == MsgKind::YesNo) {
        dlg.add_button("_Ja", Gtk::RESPONSE_YES);
        dlg.add_button("_Nein", Gtk::RESPONSE_NO);
        if (kind == MsgKind::YesNoCancel) dlg.add_button("_Abbrechen", Gtk::RESPONSE_CANCEL);
        dlg.set_default_response(Gtk::RESPONSE_YES);
    } else {
        dlg.add_button("_OK", Gtk::RESPONSE_OK);
        dlg.set_default_response(Gtk::RESPONSE_OK);
    }
    int r = RunDialogLoop(dlg);
    switch (r) {
        case Gtk::RESPONSE_YES: return MsgResult::Yes;
        case Gtk::RESPONSE_NO: return MsgResult::No;
        case Gtk::RESPONSE_OK: return MsgResult::Ok;
        // Any other response, such as closing the window, is mapped by kind.
        default:
            // Closing the box counts as the safest answer.
            return kind == MsgKind::YesNoCancel ? MsgResult::Cancel
                   : kind == MsgKind::YesNo     ? MsgResult::No
                                                : MsgResult::Ok;
    }
}

}  // namespace

MsgResult AskYesNoCancel(const std::string& text) { return Show(MsgKind::YesNoCancel, text); }
MsgResult AskYesNo(const std::string& text) { return Show(MsgKind::YesNo, text); }
void ShowError(const std::string& text) { Show(MsgKind::Error, text); }
void ShowMessage(const std::string& text) { Show(MsgKind::Info, text); }
// The hook's answer is ignored here, and the hook sees this box as an Info message.
void ShowWarningBox(const std::string& title, const std::string& text) {
    if (Hook()) {
        Hook()(MsgKind::Info, text);
        return;
    }
    Gtk::MessageDialog dlg(MakeValidUtf8(text), false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_NONE, true);
    if (Gtk::Window* parent = ActiveWindow()) dlg.set_transient_for(*parent);
    dlg.set_title(title);
    dlg.add_button("_OK", Gtk::RESPONSE_OK);
    RunDialogLoop(dlg);
}

// Passing an empty function turns real boxes back on, because Hook() then tests false.
void SetMessageHook(MessageHook hook) { Hook() = std::move(hook); }

}  // namespace qavi
