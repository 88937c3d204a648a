// What the search in project files asks of the main window.
#pragma once

#include <string>

#include "common/Project.h"

namespace Gtk {
class Window;
}

namespace qavi {

class Tchild_Source;

class FindAllHost {
public:
    virtual ~FindAllHost() = default;
    // The editor window whose file name equals fileName exactly, else nullptr.
    virtual Tchild_Source* PageOfFile(const std::string& /*fileName*/) { return nullptr; }
    // Opens the file by its type, without a recent-files entry and without a mode.
    virtual void OpenFile(const std::string& /*fileName*/) {}
    // Brings the editor window to the front and selects its tab.
    virtual void SelectChild(Tchild_Source* /*child*/) {}
    // The main window (nullptr: none).
    virtual Gtk::Window* MainWindow() { return nullptr; }
    // The open project, whose files are searched.
    virtual const TProjectState& Project() { return NoProject(); }
};

}  // namespace qavi
