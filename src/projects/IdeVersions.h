// The Delphi and Lazarus version lists, the items of the open-in-IDE menus and the executables
// that the run commands offer.
#pragma once

#include <string>
#include <vector>

#include "common/IniFile.h"

namespace qavi {

// The 23 Delphi names in list order.
std::vector<std::string> DelphiVersionList();
// The designed Lazarus items.
std::vector<std::string> LazarusVersionList();

// Icon of a Lazarus version text in the lists: 0 when characters 9 and 10 are "0.", else 1.
int LazarusIconIndex(const std::string& version);
// Image of a Lazarus menu item: 0 when the key contains "0.9", else 1.
int LazarusMenuImage(const std::string& key);

struct IdeMenuItem {
    std::string Caption;  // version name
    std::string Path;     // IDE program (the item's hint)
    int Image = 0;
};
// Configured versions whose IDE program exists: section "Delphi" in list order (image = index
// in the list), section "Lazarus" in file order. There is no fallback path.
std::vector<IdeMenuItem> DelphiIdeItems(const IniFile& ini);
std::vector<IdeMenuItem> LazarusIdeItems(const IniFile& ini);

struct ExeItem {
    std::string Caption;
    std::string Path;  // the file started
};
// E = project file with ".exe"; the four build variants below its folder that exist.
std::string ExeOfProject(const std::string& projectFile);
std::vector<ExeItem> ExeCandidates(const std::string& projectFile);

// What a run command does: start one program at once, show a menu, or report the missing file.
struct RunPlan {
    std::vector<ExeItem> Menu;  // empty: no menu
    std::string RunNow;         // started at once when not empty
    std::string Message;        // shown when neither
};
// "Ausführen": P = project folder + first project file; outputFolder = the project's ExeFile.
// "Starte EXE": outputFolder from the <DCC_ExeOutput> of P's ".dproj".
RunPlan PlanRun(const std::string& projectFile, const std::string& outputFolder);
// The output folder text of the ".dproj" beside a project file ("" when none).
std::string DprojExeOutput(const std::string& projectFile);

// The command-line compiler beside a Delphi IDE program.
std::string CompilerOf(const std::string& idePath);

}  // namespace qavi
