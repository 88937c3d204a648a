#include "platform/widgets/ModalLoop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace qavi {

namespace {

struct Loops {
    std::vector<Gtk::Dialog*> running;  // innermost last
    bool cancelling = false;
};

Loops& TheLoops() {
    static Loops l;
    return l;
}

}  // namespace

int RunDialogLoop(Gtk::Dialog& dlg) {
    Loops& l = TheLoops();
    if (l.cancelling) return Gtk::RESPONSE_CANCEL;
    l.running.push_back(&dlg);
    struct Pop {
        Gtk::Dialog* d;
        ~Pop() {
            auto& r = TheLoops().running;
            r.erase(std::find(r.begin(), r.end(), d));
        }
    } pop{&dlg};
    return dlg.run();
}

int DialogLoopDepth() { return static_cast<int>(TheLoops().running.size()); }

void CancelDialogLoops() {
    Loops& l = TheLoops();
    l.cancelling = true;
    // A copy: answering a dialog may end its loop at once.
    std::vector<Gtk::Dialog*> running = l.running;
    for (auto it = running.rbegin(); it != running.rend(); ++it) (*it)->response(Gtk::RESPONSE_CANCEL);
    // GTK's own modal boxes (the file chooser's error box) run loops of their own inside ours:
    // answered too, or ours could never end.
    std::vector<GtkDialog*> foreign;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next) {
        GtkWidget* widget = GTK_WIDGET(w->data);
        if (!GTK_IS_DIALOG(widget) || !gtk_widget_get_visible(widget) || !gtk_window_get_modal(GTK_WINDOW(widget)))
            continue;
        const bool ours = std::any_of(running.begin(), running.end(),
                                      [&](Gtk::Dialog* d) { return d->gobj() == GTK_DIALOG(widget); });
        if (!ours) {
            g_object_ref(widget);
            foreign.push_back(GTK_DIALOG(widget));
        }
    }
    g_list_free(all);
    for (GtkDialog* d : foreign) {
        gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
        g_object_unref(d);
    }
}

void StopCancellingDialogs() { TheLoops().cancelling = false; }

}  // namespace qavi
