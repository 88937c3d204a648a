// What the project windows (the manager, the project tree page and their dialogs) ask of the
// main window. Every call has a default, so the windows also work on their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Project.h"
#include "projects/IdeVersions.h"

namespace Gtk {
class Menu;
class Widget;
class Window;
}  // namespace Gtk

namespace qavi {

class ProjectsHost {
public:
    virtual ~ProjectsHost() = default;

    // Opens a file in an editor page by its type; mode: "" or the view to open it in.
    virtual void OpenFile(const std::string& /*fileName*/, bool /*addToRecent*/, const std::string& /*mode*/) {}
    // Opens a file named by a project entry (a unit is looked for beside the project).
    virtual void OpenProjectFile(const std::string& /*name*/) {}
    // Brings a page of the left panel to the front.
    virtual void ShowStructurePage() {}
    virtual void ShowRecentFilesPage() {}
    // The right panel that holds the project tree page.
    virtual void ShowProjectPanel() {}
    virtual void HideProjectPanel() {}
    // The open-in-IDE menu of a framework ("LCL": Lazarus, else Delphi); none without one.
    virtual Gtk::Menu* OpenInIdeMenu(const std::string& /*frameWork*/) { return nullptr; }
    // The commands "In IDE öffnen" and "Programm starten" of the open project.
    virtual void OpenProjectInIde() {}
    virtual void RunProjectProgram() {}
    // The window dialogs are centred on (nullptr: none).
    virtual Gtk::Window* DialogOwner() { return nullptr; }
    // Whether further instances of the program may be started ("Multistart").
    virtual bool MultiStart() { return false; }
    // The resource editor and the file manager set in the options ("": none).
    virtual std::string ResourceEditor() { return {}; }
    virtual std::string FileManager() { return {}; }
    // The IDE versions the lists offer.
    virtual std::vector<std::string> DelphiVersions() { return DelphiVersionList(); }
    virtual std::vector<std::string> LazarusVersions() { return LazarusVersionList(); }
    // The recent-files lists, drag sources for the manager's project list.
    virtual std::vector<Gtk::Widget*> RecentFileViews() { return {}; }
    // The file dragged from source when source is a recent-files list ("" when no item is
    // chosen); empty when source is not one.
    virtual std::optional<std::string> DraggedRecentFile(Gtk::Widget* /*source*/) { return std::nullopt; }
    // The open project the tree page reads into. A host without a main window keeps its own.
    virtual TProjectState& Project() { return ownProject_; }

private:
    TProjectState ownProject_;
};

// A host whose calls all do their defaults.
ProjectsHost& NoProjectsHost();

}  // namespace qavi
