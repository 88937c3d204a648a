#include "platform/widgets/ModalLoop.h"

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
}

void StopCancellingDialogs() { TheLoops().cancelling = false; }

}  // namespace qavi
