// Readers of Delphi (.dpr, .dpk with .dproj, .dof, .bdsproj), Lazarus (.lpr with .lpi) and
// script (.ssproj) projects. The Delphi readers take the entries of the uses clause as Pascal
// tokens, the others scan lines; each returns the whole outcome of a read as a value, and
// nothing global changes until ApplyProject takes it over.
#pragma once

#include "common/Project.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace qavi {

enum class ProjectKind { Delphi, DelphiPackage, Lazarus, Script };

struct ProjectReadResult {
    ProjectKind Kind = ProjectKind::Delphi;
    TProject Project;
    std::vector<std::string> Files;  // becomes TProjectState::ProjectFiles
    std::string FormExt;             // form extension of the read (".dfm", ".fmx", ".lfm", ".sfm")
    // The version to select: a Delphi edition ("Delphi 7") or a Lazarus text ("Lazarus 1.2.6.0");
    // "" clears the selection.
    std::string IdeVersion;
    bool DelphiVersions = true;      // the Delphi version list is shown, else the Lazarus one
    std::string NameCaption;         // project name label
    std::string NameHint;            // its hint: size and path of the executable, or the output folder
    std::string ExeFound;            // the executable found, "" when none
    std::string FileDateCaption;     // first 10 characters of FileDateHint
    std::string FileDateHint;        // date and time of the executable
    std::string FilesInfo;           // file count label
};

// The read failed; what() is "Fehler beim Laden der Datei " + the file's name when it could not
// be read, "Die Datei NAME ist beschädigt: " + detail when it was read but is cut or malformed.
struct ProjectReadError : std::runtime_error {
    std::string FileName;
    bool Damaged = false;
    explicit ProjectReadError(const std::string& fileName)
        : std::runtime_error("Fehler beim Laden der Datei " + fileName), FileName(fileName) {}
    ProjectReadError(const std::string& fileName, const std::string& damage)
        : std::runtime_error("Die Datei " + fileName + " ist beschädigt: " + damage),
          FileName(fileName), Damaged(true) {}
};

// Each throws ProjectReadError when the project file or a file beside it that exists cannot be
// read, or the .lpi is cut or malformed. Every file is read through the text loader, so a
// file in code page 1252 or UTF-16 gives the same names as one in UTF-8.
ProjectReadResult ReadDelphiProject(const std::string& fileName);  // .dpr
ProjectReadResult ReadDelphiPackage(const std::string& fileName);  // .dpk
ProjectReadResult ReadLazarusProject(const std::string& fileName); // .lpr
ProjectReadResult ReadScriptProject(const std::string& fileName);  // .ssproj
// Detection for a project manager entry; no project state changes.
// IDEVersion is left as passed when nothing tells the version. Throw ProjectReadError.
void ExtractDelphiProjectInfos(const std::string& FileName, std::string& IDEVersion, std::string& FrameWork);
void ExtractLazarusProjectInfos(const std::string& FileName, std::string& IDEVersion, std::string& FrameWork);

// By the lower-cased extension; false when the name is no project file.
bool IsProjectFile(const std::string& fileName);
ProjectReadResult ReadProject(const std::string& fileName);

// Takes a read over into state: its project and its files.
void ApplyProject(TProjectState& state, const ProjectReadResult& result);

// Date and time of a file, "dd.mm.yyyy hh:mm:ss"; "" when it does not exist.
std::string GetFileDateText(const std::string& fileName);

// Name parts of a project entry, which may be written with "\" or "/".
std::string ProjectNameExt(const std::string& name);   // with its dot, "" when none
std::string ProjectChangeExt(const std::string& name, const std::string& ext);
std::string ProjectBareName(const std::string& name);  // without folder

// The sort key of project entries: ASCII-lower-cased, a name with ".." as if it began with
// "XXXXX" (so such names follow the others that sort before that text).
std::string ProjectSortKey(const std::string& name, bool parentStep);

}  // namespace qavi
