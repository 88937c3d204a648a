#include "projects/EntryDetection.h"

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "projects/EntryPicture.h"
#include "projects/ProjectReaders.h"

namespace qavi {

namespace {

void TakePicture(EntryDetection& d, const std::string& exe) {
    d.ExeFound = !exe.empty() && FileExists(exe);
    if (!d.ExeFound) return;
    // Errors while reading the executable are dropped.
    try {
        std::string bytes;
        if (ReadFileBytes(exe, bytes)) d.Picture = ExeIconBestImage(bytes);
    } catch (const std::exception&) {
        d.Picture.clear();
    }
}

}  // namespace

EntryDetection ExtractDelphiProjectInfos(const std::string& fileName, const std::string& IDEVersion) {
    ProjectReadResult r = ReadDelphiProject(fileName);
    EntryDetection d;
    d.FrameWork = r.Project.FrameWork;
    d.IDEVersion = r.IdeVersion.empty() ? IDEVersion : r.IdeVersion;
    // The reader keeps "Delphi 2007" for a ".dproj" whose version maps to no edition (no
    // version maps to that name); the entry takes the empty mapping.
    if (!r.Project.OptionsFile.empty() && r.IdeVersion == "Delphi 2007") d.IDEVersion.clear();
    TakePicture(d, r.ExeFound);
    return d;
}

EntryDetection ExtractLazarusProjectInfos(const std::string& fileName, const std::string& IDEVersion) {
    ProjectReadResult r = ReadLazarusProject(fileName);
    EntryDetection d;
    d.FrameWork = "LCL";
    d.IDEVersion = r.IdeVersion.empty() ? IDEVersion : r.IdeVersion;
    TakePicture(d, CompanionPath(fileName, ".exe"));
    return d;
}

}  // namespace qavi
