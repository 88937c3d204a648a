// What the conversion windows ask of the main window. Every call has a default, so the
// windows also work on their own.
#pragma once

#include <string>
#include <vector>

#include "forms/ConvertLists.h"
#include "projects/IdeVersions.h"

namespace Gtk {
class Window;
}

namespace qavi {

class ConvertHost {
public:
    virtual ~ConvertHost() = default;
    // The window the conversion windows are centred on (nullptr: none).
    virtual Gtk::Window* DialogOwner() { return nullptr; }
    // The IDE versions of the main window's lists.
    virtual std::vector<std::string> DelphiVersions() { return DelphiVersionList(); }
    virtual std::vector<std::string> LazarusVersions() { return LazarusVersionList(); }
    // The object blocks of the objects selected in the structure tree now.
    virtual std::vector<std::string> SelectedObjectsText() { return {}; }
    // The loaded rule lists the windows convert with and load again after an edit. A host
    // without a main window keeps its own.
    virtual ConvertRuleList& ConvertRules() { return ownRules_; }

private:
    ConvertRuleList ownRules_;
};

// A host whose calls all do their defaults.
ConvertHost& NoConvertHost();

// "Alle" followed by the IDE versions of a target framework ("LCL": Lazarus, else Delphi).
std::vector<std::string> MinIdeItems(ConvertHost& host, const std::string& targetFW);

}  // namespace qavi
