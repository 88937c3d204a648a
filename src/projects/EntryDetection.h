// Detection of IDE version, framework and program picture for a project entry of the manager.
// Neither the open project nor its file list change.
#pragma once

#include <string>

namespace qavi {

struct EntryDetection {
    std::string IDEVersion;  // as passed in when nothing gives a version
    std::string FrameWork;
    bool ExeFound = false;   // an executable of the project exists
    std::string Picture;     // its icon as PNG, "" when it has none
};

// ".dpr": framework from the ".dproj" (and the unit lines), version from ".dof", ".bdsproj" or
// ".dproj" (a ".dproj" whose version maps to no edition gives ""). Throws ProjectReadError.
EntryDetection ExtractDelphiProjectInfos(const std::string& fileName, const std::string& IDEVersion);
// ".lpr": framework "LCL", version from the first form file that names one.
EntryDetection ExtractLazarusProjectInfos(const std::string& fileName, const std::string& IDEVersion);

}  // namespace qavi
