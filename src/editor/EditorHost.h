// What an editor window asks of the window that holds it (the main window). Every call has
// a default that does nothing, so an editor window also works on its own.
#pragma once

#include <string>

#include "common/Project.h"
#include "editor/Bookmarks.h"
#include "editor/MethodLists.h"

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
    // The folder the method import's file choice starts in (INI key "LastAddPath").
    virtual std::string LastAddPath() { return {}; }
    virtual void SetLastAddPath(const std::string& /*folder*/) {}
    // The method database the class-member dialog reads and the import adds to. A host
    // without a main window keeps its own, empty until loaded.
    virtual MethodDatabase& Methods() { return ownMethods_; }
    // The bookmarks of every file and the position history. A host without a main window
    // keeps its own.
    virtual EditorPositions& Positions() { return ownPositions_; }
    // The open project, whose units the declaration jump searches.
    virtual const TProjectState& Project() { return NoProject(); }

    // Opens a file by its type, as the main window's open command does.
    virtual void OpenFile(const std::string& /*fileName*/, bool /*addToRecent*/, const std::string& /*mode*/) {}
    // The editor window that shows exactly this file; nullptr when none does.
    virtual Tchild_Source* ChildOfFile(const std::string& /*fileName*/) { return nullptr; }
    // Selects the window's page and tab and brings the main window to the front.
    virtual void ShowChild(Tchild_Source* /*child*/) {}
    // Opens the find bar on the active page (replacing off) with term in its search edit.
    virtual void StartFind(const std::string& /*term*/) {}

private:
    MethodDatabase ownMethods_;
    EditorPositions ownPositions_;
};

}  // namespace qavi
