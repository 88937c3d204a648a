// What an editor window asks of the window that holds it (the main window). Every call has
// a default that does nothing, so an editor window also works on its own.
#pragma once

#include <string>

namespace Gtk {
class Window;
}

namespace qavi {

class Tchild_Source;

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The recent-files list box lbLastfiles.
    virtual int LastFilesIndexOf(const std::string& /*fileName*/) { return -1; }
    virtual void LastFilesInsert(int /*index*/, const std::string& /*fileName*/) {}
    virtual void LastFilesExchange(int /*a*/, int /*b*/) {}
    virtual void LastFilesSet(int /*index*/, const std::string& /*fileName*/) {}
    virtual void LastFilesSetItemIndex(int /*index*/) {}

    // Panel (0-based) of the status bar StatusLine; panel 5 shows the page's encoding.
    virtual void SetStatusText(int /*panel*/, const std::string& /*text*/) {}
    // FCurrentChild: the editor window whose code editor has the focus.
    virtual void SetCurrentChild(Tchild_Source* /*child*/) {}
    // The tool-bar button bnSave1.
    virtual void SetSaveButtonEnabled(bool /*on*/) {}
    // The text of the tab that shows this editor window.
    virtual void SetChildTabCaption(Tchild_Source* /*child*/, const std::string& /*caption*/) {}
    // The window is going away: put the find bar back, clear the structure tree and grids.
    virtual void ChildDestroyed(Tchild_Source* /*child*/) {}
    // The window dialogs are centred on (nullptr: the editor's own top-level window).
    virtual Gtk::Window* DialogOwner() { return nullptr; }
};

}  // namespace qavi
