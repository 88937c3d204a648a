// The open project as a value: its record and its own files, and how a name written in the
// project is resolved. The main window keeps the program's one TProjectState; the lower
// folders reach it through their host interfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qavi {

// The record of one project. Every reader empties all fields before filling them.
class TProject {
public:
    std::string ProjectDir;       // folder of the project file, with trailing "/"
    std::string ProjectFileName;  // without folder
    std::string OptionsFile;      // the .dproj or .lpi beside the project, "" when none
    int32_t UnitCount = 0;
    int32_t FormCount = 0;
    std::string FrameWork;        // "VCL", "FMX", "None", "LCL" or "SCR"
    std::string ExeFile;          // <DCC_ExeOutput> of the .dproj as written, "" when none
    std::string ProjectFile;      // ProjectDir + ProjectFileName

    void Clear() { *this = TProject(); }
    bool operator==(const TProject&) const = default;
};

// The open project and its own files.
struct TProjectState {
    std::optional<TProject> CurrentProject;  // none until a project is read, and after it is closed
    std::vector<std::string> ProjectFiles;   // names as written in the project (relative to its folder)

    void Close() { *this = TProjectState(); }
};

// The edition name for a .dproj ProjectVersion text; "" when no key matches.
std::string GetDelphiVersionName(const std::string& version);

// A project-relative name resolved against a project folder: "\" is read as "/", "." and ".."
// steps are resolved; a name starting with "/" stays as it is.
std::string ResolveProjectPath(const std::string& projectDir, const std::string& fileName);
// ResolveProjectPath against the open project; without one the name comes back unchanged.
std::string ExpandProjectFileName(const TProjectState& project, const std::string& fileName);
// A state without a project, for hosts that have none.
const TProjectState& NoProject();

}  // namespace qavi
