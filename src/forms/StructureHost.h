// What the structure page asks of the window that holds it (the main window). Every call has
// a default that does nothing, so the page also works on its own.
#pragma once

#include <vector>

namespace qavi {

class Tchild_Source;

class StructureHost {
public:
    virtual ~StructureHost() = default;

    // The active editor window, or none.
    virtual Tchild_Source* CurrentChild() { return nullptr; }
    // Every open editor window, in page order.
    virtual std::vector<Tchild_Source*> Children() { return {}; }
    // Brings the structure page to the front of the left panel.
    virtual void ShowStructurePage() {}
    // Panel 5 of the status bar (the page's encoding) is emptied; the timer refills it.
    virtual void ClearEncodingPanel() {}
    // While a project is open: shows the project panel when it is hidden.
    virtual void ShowProjectPanelOfProject() {}
    // Brings the program's window to the front.
    virtual void BringToFront() {}
};

}  // namespace qavi
