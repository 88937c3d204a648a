#include <gtest/gtest.h>

#include "shell/FileTypes.h"

using namespace qavi;

namespace {
using R = ProjectReaderKind;
using K = OpenKind;
using H = PageHighlighter;
}  // namespace

TEST(FileTypes, PlanByExtension) {
    struct Case {
        const char* name;
        const char* mode;
        OpenPlan plan;
    } cases[] = {
        // Units keep their form pages; other Pascal and form files lose them.
        {"/p/Unit1.pas", "", {R::None, K::Pascal, "", false, H::Keep}},
        {"/p/UNIT1.PAS", "", {R::None, K::Pascal, "", false, H::Keep}},
        {"/p/Unit1.~pas", "", {R::None, K::Pascal, "", false, H::Keep}},
        {"/p/Form1.dfm", "", {R::None, K::Pascal, "", true, H::Keep}},
        {"/p/Form1.fmx", "", {R::None, K::Pascal, "", true, H::Keep}},
        {"/p/defs.inc", "", {R::None, K::Pascal, "", true, H::Keep}},
        // Project files in XML get the XML highlighter.
        {"/p/App.dproj", "", {R::None, K::Pascal, "", true, H::Xml}},
        {"/p/App.lpi", "", {R::None, K::Pascal, "", true, H::Xml}},
        {"/p/App.LPS", "", {R::None, K::Text, "", true, H::Xml}},
        {"/p/All.groupproj", "", {R::None, K::Text, "", true, H::Xml}},
        {"/p/Old.bdsproj", "", {R::None, K::Text, "", true, H::Xml}},
        {"/p/App.dsk", "", {R::None, K::Pascal, "", true, H::Keep}},
        // Project files go to their readers and open on a page as well.
        {"/p/App.dpr", "", {R::Delphi, K::Pascal, "", true, H::Keep}},
        {"/p/Pkg.dpk", "", {R::DelphiPackage, K::Pascal, "", true, H::Keep}},
        {"/p/App.lpr", "", {R::Lazarus, K::Pascal, "", true, H::Keep}},
        {"/p/S.ssproj", "", {R::Script, K::Text, "", true, H::None}},
        {"/p/S.ssproj", "ANSI", {R::Script, K::Text, "ANSI", true, H::None}},
        // A Lazarus form is plain text.
        {"/p/Form1.lfm", "", {R::None, K::Text, "", true, H::None}},
        // Highlighters of plain pages.
        // The encoding modes reach the loader for every kind of page.
        {"/p/setup.ini", "ANSI", {R::None, K::Text, "ANSI", true, H::Ini}},
        {"/p/Unit1.pas", "UTF-16L", {R::None, K::Pascal, "UTF-16L", false, H::Keep}},
        // The mode "INI" opens anything as an INI file, without form pages.
        {"/p/Unit1.pas", "INI", {R::None, K::Text, "INI", true, H::Ini}},
        {"/p/notes.txt", "INI", {R::None, K::Text, "INI", true, H::Ini}},
        {"/p/driver.INF", "", {R::None, K::Text, "", true, H::Ini}},
        {"/p/a.xml", "", {R::None, K::Text, "", true, H::Xml}},
        {"/p/App.manifest", "", {R::None, K::Text, "", true, H::Xml}},
        {"/p/i.htm", "", {R::None, K::Text, "", true, H::Html}},
        {"/p/i.HTML", "", {R::None, K::Text, "", true, H::Html}},
        {"/p/build.bat", "", {R::None, K::Text, "", true, H::Batch}},
        {"/p/notes.txt", "ANSI", {R::None, K::Text, "ANSI", true, H::None}},
        // Whole extensions only: ".c" is not ".com", ".i" is not ".inc", ".htm" is not ".h".
        {"/p/main.c", "", {R::None, K::Text, "", true, H::None}},
        {"/p/x.i", "", {R::None, K::Text, "", true, H::None}},
        {"/p/x.h", "", {R::None, K::Text, "", true, H::None}},
        {"/p/x.pa", "", {R::None, K::Text, "", true, H::None}},
        {"/p/Makefile", "", {R::None, K::Text, "", true, H::None}},
        {"/p.d/Makefile", "", {R::None, K::Text, "", true, H::None}},
        // Programs and pictures get no page.
        {"/p/App.exe", "", {R::None, K::NotOpened, "", false, H::Keep}},
        {"/p/x.com", "", {R::None, K::NotOpened, "", false, H::Keep}},
        {"/p/Bild.JPEG", "", {R::None, K::NotOpened, "", false, H::Keep}},
        {"/p/b.tif", "", {R::None, K::NotOpened, "", false, H::Keep}},
        {"/p/b.gif", "", {R::None, K::NotOpened, "", false, H::Keep}},
        // The mode "PAS" opens anything as Pascal source, with its form pages.
        {"/p/notes.txt", "PAS", {R::None, K::PasMode, "PAS", false, H::Keep}},
        {"/p/App.dpr", "PAS", {R::Delphi, K::PasMode, "PAS", false, H::Keep}},
        {"/p/Bild.jpg", "PAS", {R::None, K::PasMode, "PAS", false, H::Keep}},
    };
    for (const Case& c : cases) {
        const OpenPlan p = PlanOpen(c.name, c.mode);
        EXPECT_EQ(p, c.plan) << c.name << " mode " << c.mode << ": kind " << static_cast<int>(p.Kind)
                             << " reader " << static_cast<int>(p.Reader) << " hide " << p.HideFormPages
                             << " hl " << static_cast<int>(p.Highlighter) << " mode " << p.LoadMode;
    }
}

TEST(FileTypes, FormFilesAndOpenThis) {
    struct Case {
        const char* name;
        const char* unit;
        OpenThisAction action;
    } cases[] = {
        {"/p/Form1.dfm", "/p/Form1.pas", OpenThisAction::Page},
        {"/p/Form1.LFM", "/p/Form1.pas", OpenThisAction::Page},
        {"/p/Form1.fmx", "/p/Form1.pas", OpenThisAction::Page},
        {"/p/Form1.pas", "/p/Form1.pas", OpenThisAction::Page},
        {"/p/x.df", "/p/x.df", OpenThisAction::Page},
        {"/p/App.res", "/p/App.res", OpenThisAction::ResourceEditor},
        {"/p/App.RES", "/p/App.RES", OpenThisAction::ResourceEditor},
        {"/p/App.exe", "/p/App.exe", OpenThisAction::Desktop},
        {"/p/Hilfe.chm", "/p/Hilfe.chm", OpenThisAction::Desktop},
        {"/p/x.ch", "/p/x.ch", OpenThisAction::Page},
        {"/p/readme", "/p/readme", OpenThisAction::Page},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitOfFormFile(c.name), c.unit) << c.name;
        EXPECT_EQ(PlanOpenThis(c.name), c.action) << c.name;
    }
    EXPECT_EQ(OpenExt("/a.b/Unit1.PaS"), ".pas");
    EXPECT_EQ(OpenExt("/a.b/Makefile"), "");
}
