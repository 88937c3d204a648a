/*
 * Decides from a file's extension alone how it is opened, using lists of dotted extensions that
 * ExtInList tests. PlanOpen picks the project reader first, then returns early for the modes "PAS"
 * and "INI". Otherwise the lists set the kind, whether form pages hide and the highlighter, with
 * later checks overriding earlier ones. The form-file helpers map a form file to the ".pas" beside
 * it. PlanOpenThis chooses between the resource editor, the desktop opener and a page.
 */
#include "shell/FileTypes.h"

#include "common/Companions.h"
#include "common/uCommon.h"

namespace qavi {

namespace {
// Some extensions appear in several lists; for example ".lpi" is both a project file and XML.
const char* const PascalAndProject = ".~pas.pas.dfm.fmx.dpr.inc.dpk.dsk.dof.dproj.lpr.lpi.psc.sfm";
const char* const NoFormPages = ".dproj.lpi";
const char* const NotOpened = ".exe.com.jpg.bmp.tif.tiff.gif.jpeg";
const char* const IniFiles = ".ini.inf";
const char* const KeepFormPages = ".~pas.pas";
const char* const XmlFiles = ".xml.manifest.lpi.lps.dproj.groupproj.bdsproj";
const char* const HtmlFiles = ".htm.html";
const char* const BatchFiles = ".bat";
const char* const FormFiles = ".dfm.lfm.fmx";
const char* const DesktopFiles = ".exe.chm.res";
}  // namespace

std::string OpenExt(const std::string& FileName) { return AsciiLower(ExtractFileExt(FileName)); }

OpenPlan PlanOpen(const std::string& FileName, const std::string& Mode) {
    const std::string ext = OpenExt(FileName);
    OpenPlan p;
    // The reader is set before any early return, so it holds for every mode and kind.
    if (ext == ".dpr") p.Reader = ProjectReaderKind::Delphi;
    if (ext == ".dpk") p.Reader = ProjectReaderKind::DelphiPackage;
    if (ext == ".lpr") p.Reader = ProjectReaderKind::Lazarus;
    if (ext == ".ssproj") p.Reader = ProjectReaderKind::Script;

    // In mode "PAS" the extension decides only the reader, and the highlighter stays Keep.
    if (Mode == "PAS") {
        p.Kind = OpenKind::PasMode;
        p.LoadMode = "PAS";
        return p;
    }
    // The kind stays the default Text here.
    if (Mode == "INI") {
        p.LoadMode = Mode;
        p.HideFormPages = true;
        p.Highlighter = PageHighlighter::Ini;
        return p;
    }
    if (ExtInList(ext, NotOpened)) {
        // This returns before the mode is copied, so LoadMode stays empty.
        p.Kind = OpenKind::NotOpened;
        return p;
    }
    bool opened = false;
    if (ExtInList(ext, PascalAndProject)) {
        p.Kind = OpenKind::Pascal;
        p.HideFormPages = ExtInList(ext, NoFormPages);
        opened = true;
    } else if (ExtInList(ext, IniFiles)) {
        p.Kind = OpenKind::Text;
        opened = true;
    }
    // The mode reaches the loader, which may force an encoding by it.
    p.LoadMode = Mode;
    if (!opened) {
        // Any other file: without the loader's highlighter.
        p.Kind = OpenKind::Text;
        p.Highlighter = PageHighlighter::None;
    }
    // Only ".pas" and ".~pas" keep form pages, so ".dfm" opens as Pascal but with form pages
    // hidden.
    if (!ExtInList(ext, KeepFormPages)) p.HideFormPages = true;
    // Later checks win; "X.DPROJ" ends as Pascal with form pages hidden and the Xml highlighter.
    if (ExtInList(ext, XmlFiles)) p.Highlighter = PageHighlighter::Xml;
    if (ExtInList(ext, IniFiles)) p.Highlighter = PageHighlighter::Ini;
    if (ExtInList(ext, HtmlFiles)) p.Highlighter = PageHighlighter::Html;
    if (ExtInList(ext, BatchFiles)) p.Highlighter = PageHighlighter::Batch;
    return p;
}

// Lower-cased first because the list holds lower-case extensions only.
bool IsFormFileExt(const std::string& ext) { return ExtInList(AsciiLower(ext), FormFiles); }

std::string UnitOfFormFile(const std::string& FileName) {
    // A name that is not a form file is returned unchanged.
    return IsFormFileExt(ExtractFileExt(FileName)) ? CompanionPath(FileName, ".pas") : FileName;
}

OpenThisAction PlanOpenThis(const std::string& FileName) {
    const std::string ext = OpenExt(FileName);
    // This is checked before DesktopFiles, which also lists ".res", so ".res" files go to the
    // resource editor.
    if (ext == ".res") return OpenThisAction::ResourceEditor;
    if (ExtInList(ext, DesktopFiles)) return OpenThisAction::Desktop;
    return OpenThisAction::Page;
}

}  // namespace qavi
