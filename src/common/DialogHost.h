// What the dialogs of this folder ask of the main window: the window they are centred on.
#pragma once

namespace Gtk {
class Window;
}

namespace qavi {

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The window dialogs are centred on (nullptr: none).
    virtual Gtk::Window* DialogOwner() { return nullptr; }
};

// The main window hands its host in while it exists; nullptr takes it back.
void SetDialogHost(DialogHost* host);
DialogHost* CurrentDialogHost();
// The owner the host names, nullptr without a host.
Gtk::Window* CurrentDialogOwner();

}  // namespace qavi
