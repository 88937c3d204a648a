// What opening a file does, decided by its extension alone.
#pragma once

#include <string>

namespace qavi {

// The project reader a file goes to (besides its editor page).
enum class ProjectReaderKind { None, Delphi, DelphiPackage, Lazarus, Script };

// The highlighter a plain page gets after loading; Keep leaves the loader's choice.
enum class PageHighlighter { Keep, None, Xml, Ini, Html, Batch };

enum class OpenKind {
    PasMode,   // mode "PAS": an editor page treated as Pascal source, code folding shown
    Pascal,    // Pascal, form or project file: editor page, then the structure tree
    Text,      // any other file: editor page
    NotOpened  // programs and pictures: no page
};

struct OpenPlan {
    ProjectReaderKind Reader = ProjectReaderKind::None;
    OpenKind Kind = OpenKind::Text;
    std::string LoadMode;            // mode handed to the editor window's loader
    bool HideFormPages = false;      // hide "Form" and "Form-Text"
    PageHighlighter Highlighter = PageHighlighter::Keep;
    bool operator==(const OpenPlan&) const = default;
};

// The lower-cased extension with its dot, "" when the name has none.
std::string OpenExt(const std::string& FileName);

// The plan for OpenThisFileType(FileName, ..., Mode). Extensions are compared as whole
// extensions of the lists, without regard to case.
OpenPlan PlanOpen(const std::string& FileName, const std::string& Mode);

// OpenThis: a form file stands for its unit (".pas" beside it).
bool IsFormFileExt(const std::string& ext);
std::string UnitOfFormFile(const std::string& FileName);

// What OpenThis does with a file before looking at the open pages.
enum class OpenThisAction { ResourceEditor, Desktop, Page };
OpenThisAction PlanOpenThis(const std::string& FileName);

}  // namespace qavi
