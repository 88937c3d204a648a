/*
 * Supplies fixed IDE version name lists and derives icon indexes from version text. It builds IDE
 * menu entries from an ini file and finds a project's executable for running. PlanRun combines
 * ExeCandidates with an optional output folder. It then decides between running one file directly,
 * offering a menu, or returning a message.
 */
#include "projects/IdeVersions.h"

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/Project.h"
#include "common/uCommon.h"

namespace qavi {

std::vector<std::string> DelphiVersionList() {
    return {"Delphi 1", "Delphi 2", "Delphi 3", "Delphi 4", "Delphi 5", "Delphi 6",
            "Delphi 7", "Delphi 8", "Delphi 2005", "Delphi 2006", "Delphi 2007", "Delphi 2009",
            "Delphi 2010", "Delphi XE", "Delphi XE2", "Delphi XE3", "Delphi XE4", "Delphi XE5",
            "Delphi XE6", "Delphi XE7", "Delphi XE8", "Delphi 10 Seattle", "Delphi 10 Berlin"};
}

std::vector<std::string> LazarusVersionList() {
    return {"Lazarus 0.9.2", "Lazarus 0.9.4", "Lazarus 0.9.6", "Lazarus 0.9.8", "Lazarus 1.0",
            "Lazarus 1.1",   "Lazarus 1.2",   "Lazarus 1.4",   "Lazarus 1.6"};
}

int LazarusIconIndex(const std::string& version) {
    // Characters 8 and 9 follow the 8-character "Lazarus " prefix. "Lazarus 0.9.8" gives 0,
    // "Lazarus 1.6" gives 1, and any string shorter than 10 gives 1.
    return version.size() >= 10 && version.compare(8, 2, "0.") == 0 ? 0 : 1;
}

// Unlike LazarusIconIndex, this finds "0.9" anywhere in the ini key.
int LazarusMenuImage(const std::string& key) { return key.find("0.9") != std::string::npos ? 0 : 1; }

std::vector<IdeMenuItem> DelphiIdeItems(const IniFile& ini) {
    std::vector<IdeMenuItem> out;
    std::vector<std::string> names = DelphiVersionList();
    for (size_t i = 0; i < names.size(); ++i) {
        std::string path = ini.ReadString("Delphi", names[i], "");
        // Index i is the position in DelphiVersionList, matching DelphiIcon's indexing. Names with
        // an empty or missing path are skipped.
        if (!path.empty() && FileExists(path)) out.push_back({names[i], path, static_cast<int>(i)});
    }
    return out;
}

std::vector<IdeMenuItem> LazarusIdeItems(const IniFile& ini) {
    std::vector<IdeMenuItem> out;
    if (IniSectionCount(ini, "Lazarus") == 0) return out;
    for (const std::string& key : ini.ReadSection("Lazarus")) {
        std::string path = ini.ReadString("Lazarus", key, "");
        if (!path.empty() && FileExists(path)) out.push_back({key, path, LazarusMenuImage(key)});
    }
    return out;
}

std::string ExeOfProject(const std::string& projectFile) { return CompanionPath(projectFile, ".exe"); }

std::vector<ExeItem> ExeCandidates(const std::string& projectFile) {
    const std::string e = ExeOfProject(projectFile);
    const std::string n = ExtractFileName(e), d = ExtractFilePath(e);
    std::vector<ExeItem> out;
    // The backslash form stays in the menu label, while the path check uses slashes. For example,
    // "Win32/Debug/App.exe" is looked up under the executable's folder.
    for (const char* variant : {"Win32\\Debug\\", "Win32\\Release\\", "Win64\\Debug\\", "Win64\\Release\\"}) {
        std::string path = d + ReplaceAll(variant, "\\", "/") + n;
        if (FileExists(path)) out.push_back({variant + n, path});
    }
    return out;
}

RunPlan PlanRun(const std::string& projectFile, const std::string& outputFolder) {
    RunPlan plan;
    const std::string e = ExeOfProject(projectFile);
    const std::string n = ExtractFileName(e);
    plan.Menu = ExeCandidates(projectFile);
    if (!outputFolder.empty()) {
        // The output folder is resolved against the project's folder, and the full path serves as
        // its own label.
        std::string path = IncludeSlash(ResolveProjectPath(ExtractFilePath(projectFile), outputFolder)) + n;
        if (FileExists(path)) plan.Menu.push_back({path, path});
    }
    // With an empty menu, the executable beside the project runs directly, or a message is
    // returned. With a non-empty menu, that executable goes first, labelled by its bare name.
    if (plan.Menu.empty()) {
        if (FileExists(e))
            plan.RunNow = e;
        else
            plan.Message = "Es existiert keine Dateit mit dem Namen: \r\n\r\n" + e;
    } else if (FileExists(e)) {
        plan.Menu.insert(plan.Menu.begin(), {n, e});
    }
    return plan;
}

std::string DprojExeOutput(const std::string& projectFile) {
    std::vector<std::string> lines;
    if (!LoadStringList(CompanionPath(projectFile, ".dproj"), lines)) return {};
    return GetXmlTagValue(lines, "<DCC_ExeOutput>");
}

std::string CompilerOf(const std::string& idePath) {
    if (idePath.empty()) return {};
    // The compiler is expected in the IDE's folder; backslashes are converted before the folder is
    // taken.
    return ExtractFilePath(ReplaceAll(idePath, "\\", "/")) + "DCC32.exe";
}

}  // namespace qavi
