/*
 * Tests the project readers, which turn a project source plus its options file (.dproj, .dof,
 * .bdsproj, .lpi, or a [Files] section) into a ProjectReadResult. The result holds the sorted file
 * names, unit and form counts, framework, IDE version and display texts. ReadProject reads .dpr,
 * .dpk, .lpr and .ssproj files alike. ApplyProject copies a result into a TProjectState, and a
 * failed read throws ProjectReadError before the state is touched. The two Extract...ProjectInfos
 * calls only fill in the IDE version and framework and leave the open project alone. Fixtures come
 * from the test data tree; other inputs are written into a TempDir.
 */
#include <gtest/gtest.h>

#include "common/Project.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "projects/EntryDetection.h"
#include "projects/ProjectReaders.h"
#include "projects/ProjectTree.h"
#include "test_project_util.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace qavi;
using namespace projtest;
using Strings = std::vector<std::string>;

namespace {

// One row of expected reader output. files is the whole list: project file first, options file
// second. In these rows filesInfo counts every listed name except a .dproj, so App has 10 names
// and reports 9 Dateien.
struct Expected {
    const char* file;
    Strings files;
    int units, forms;
    const char* frameWork;
    const char* options;
    const char* exeOutput;
    const char* ide;
    bool delphiList;
    const char* caption;
    const char* filesInfo;
};

// Checks every field of one result; the three path fields must come from the absolute fixture
// path.
void ExpectRead(const ProjectReadResult& r, const Expected& e) {
    SCOPED_TRACE(e.file);
    EXPECT_EQ(r.Files, e.files);
    EXPECT_EQ(r.Project.UnitCount, e.units);
    EXPECT_EQ(r.Project.FormCount, e.forms);
    EXPECT_EQ(r.Project.FrameWork, e.frameWork);
    EXPECT_EQ(r.Project.OptionsFile, e.options);
    EXPECT_EQ(r.Project.ExeFile, e.exeOutput);
    EXPECT_EQ(r.IdeVersion, e.ide);
    EXPECT_EQ(r.DelphiVersions, e.delphiList);
    EXPECT_EQ(r.NameCaption, e.caption);
    EXPECT_EQ(r.FilesInfo, e.filesInfo);
    const std::string full = Fixture(e.file);
    EXPECT_EQ(r.Project.ProjectFile, full);
    EXPECT_EQ(r.Project.ProjectDir, ExtractFilePath(full));
    EXPECT_EQ(r.Project.ProjectFileName, ExtractFileName(full));
}

}  // namespace

TEST(ProjectReaders, Fixtures) {
    // After the project and options file, names sort without regard to case (about, lib\...,
    // Main), .. names come last, and each keeps the separators written in its source. Units and
    // forms are counted per kind: .pas/.frm, .pas/.lfm, .psc/.sfm.
    const Expected cases[] = {
        {"delphi/app/App.dpr",
         {"App.dpr", "App.dproj", "about.dfm", "about.pas", "lib\\Dialog.dfm", "lib\\Dialog.pas",
          "lib\\Helpers.pas", "Main.dfm", "Main.pas", "..\\common\\Shared.pas"},
         5, 3, "VCL", "App.dproj", "..\\bin", "Delphi 10 Seattle", true, "App (VCL)",
         "9 Dateien (5 .pas, 3 .frm) "},
        {"delphi7/Old.dpr", {"Old.dpr", "Unit1.dfm", "Unit1.pas"}, 1, 1, "VCL", "", "", "Delphi 7", true,
         "Old (VCL)", "3 Dateien (1 .pas, 1 .frm) "},
        {"package/Pack.dpk",
         {"Pack.dpk", "Pack.dproj", "PackReg.pas", "src\\PackFrame.dfm", "src\\PackFrame.pas"}, 2, 1, "VCL",
         "Pack.dproj", "", "Delphi XE5", true, "Pack (VCL)", "4 Dateien (2 .pas, 1 .frm) "},
        {"fmx/FmxApp.dpr",
         {"FmxApp.dpr", "FmxApp.dproj", "Data.pas", "Unit1.fmx", "Unit1.pas", "Unit2.fmx", "Unit2.pas"}, 3, 2,
         "FMX", "FmxApp.dproj", "", "Delphi 10 Berlin", true, "FmxApp (FMX)", "6 Dateien (3 .pas, 2 .frm) "},
        {"lazarus/app/LazApp.lpr",
         {"LazApp.lpr", "LazApp.lpi", "unit1.lfm", "unit1.pas", "unit2.lfm", "unit2.pas", "../shared/tools.pas"},
         3, 3, "LCL", "LazApp.lpi", "", "Lazarus 1.2.6.0", false, "LazApp (LCL)", "7 Dateien (3 .pas, 3 .lfm) "},
        {"script/Tools.ssproj",
         {"Tools.ssproj", "Helper.psc", "lib\\Extra.psc", "lib\\Extra.sfm", "Main.psc", "Main.sfm"}, 3, 2, "SCR",
         "", "", "", false, "Tools (SCR)", "6 Dateien (3 .psc, 2 .sfm) "},
    };
    for (const auto& e : cases) ExpectRead(ReadProject(Fixture(e.file)), e);
}

TEST(ProjectReaders, ProjectFilesInOtherEncodings) {
    // A code-page 1252 source naming "Übersicht.pas", and a UTF-16 source with a UTF-16 (big
    // endian) .dproj: names come out in UTF-8 and resolve to the files on disk.
    const Expected cases[] = {
        {"encodings/ansi/Ansi.dpr",
         {"Ansi.dpr", "lib\\Größen.pas", "Übersicht.dfm", "Übersicht.pas"}, 2, 1, "VCL", "", "", "", true,
         "Ansi (VCL)", "4 Dateien (2 .pas, 1 .frm) "},
        {"encodings/wide/Wide.dpr",
         {"Wide.dpr", "Wide.dproj", "Daten.pas", "Haupt.fmx", "Haupt.pas"}, 2, 1, "FMX", "Wide.dproj",
         ".\\Ausgabe", "Delphi 10 Seattle", true, "Wide (FMX)", "4 Dateien (2 .pas, 1 .frm) "},
    };
    for (const auto& e : cases) {
        const ProjectReadResult r = ReadProject(Fixture(e.file));
        ExpectRead(r, e);
        // Each listed name, backslashes included, must resolve against the project folder to an
        // existing file, which shows the decoded UTF-8 matches the names on disk.
        for (const auto& f : r.Files)
            EXPECT_TRUE(FileExists(ResolveProjectPath(r.Project.ProjectDir, f))) << f;
    }
    // The manager's detection reads them the same way.
    const EntryDetection wide = ExtractDelphiProjectInfos(Fixture("encodings/wide/Wide.dpr"), "passed");
    EXPECT_EQ(wide.FrameWork, "FMX");
    EXPECT_EQ(wide.IDEVersion, "Delphi 10 Seattle");
    std::string ide = "passed", frameWork;
    ExtractDelphiProjectInfos(Fixture("encodings/wide/Wide.dpr"), ide, frameWork);
    EXPECT_EQ(ide, "Delphi 10 Seattle");
    EXPECT_EQ(frameWork, "FMX");
}

TEST(ProjectReaders, OptionFilesInEveryEncodingOfTheLoader) {
    const std::string dproj =
        "<?xml version=\"1.0\"?>\r\n<Project>\r\n  <PropertyGroup>\r\n    <ProjectVersion>18.2</ProjectVersion>\r\n"
        "    <FrameworkType>FMX</FrameworkType>\r\n    <DCC_ExeOutput>Aus\u00e4</DCC_ExeOutput>\r\n"
        "  </PropertyGroup>\r\n</Project>\r\n";
    const std::string dpr = "program P;\r\nuses\r\n  \u00c4 in '\u00c4.pas' {F};\r\nbegin\r\nend.\r\n";
    const std::string lpi = "<CONFIG>\n<Units Count=\"1\">\n<Unit0>\n<Filename Value=\"\u00e4.pas\"/>\n"
                            "<IsPartOfProject Value=\"True\"/>\n<A/>\n<B/>\n"
                            "<ResourceBaseClass Value=\"Form\"/>\n</Unit0>\n</Units>\n</CONFIG>\n";
    // Each file is written as the encoding's mark followed by the converted text, so the readers
    // must detect the encoding before parsing. FrameworkType FMX lists Ä.fmx though no form file
    // exists. The Lazarus unit with ResourceBaseClass Form lists ä.lfm.
    for (const char* enc : {kEncUtf8, kEncUtf8Bom, kEncCp1252, kEncUcs2Le, kEncUcs2Be, kEncUtf32Le}) {
        SCOPED_TRACE(enc);
        TempDir d;
        auto put = [&](const std::string& name, const std::string& text) {
            WriteText(d / name, EncodingMark(enc) + ConvertFromUtf8(text, enc));
        };
        put("P.dpr", dpr);
        put("P.dproj", dproj);
        put("L.lpr", "program L;\n");
        put("L.lpi", lpi);
        const ProjectReadResult r = ReadDelphiProject(d / "P.dpr");
        EXPECT_EQ(r.Project.FrameWork, "FMX");
        EXPECT_EQ(r.Project.ExeFile, "Aus\u00e4");
        EXPECT_EQ(r.IdeVersion, "Delphi 10 Seattle");
        EXPECT_EQ(r.Files, (Strings{"P.dpr", "P.dproj", "\u00c4.fmx", "\u00c4.pas"}));
        EXPECT_EQ(ReadLazarusProject(d / "L.lpr").Files, (Strings{"L.lpr", "L.lpi", "\u00e4.lfm", "\u00e4.pas"}));
    }
}

TEST(ProjectReaders, ExecutableLabels) {
    // Found through the output folder "..\bin" of the .dproj, resolved against the project folder.
    ProjectReadResult app = ReadDelphiProject(Fixture("delphi/app/App.dpr"));
    const std::string exe = Fixture("delphi/bin/App.exe");
    EXPECT_EQ(app.ExeFound, exe);
    // NameHint shows the size in kb and the full path. FileDateHint has 19 characters, of which
    // the caption keeps the first 10.
    EXPECT_EQ(app.NameHint, "Größe: 0.01 kb(" + exe + ")");
    EXPECT_EQ(app.FileDateHint, GetFileDateText(exe));
    EXPECT_EQ(app.FileDateCaption, app.FileDateHint.substr(0, 10));
    EXPECT_EQ(app.FileDateHint.size(), 19u);

    // Not found: the output folder text as written.
    ProjectReadResult old = ReadDelphiProject(Fixture("delphi7/Old.dpr"));
    EXPECT_EQ(old.ExeFound, "");
    EXPECT_EQ(old.NameHint, "Exe-Output: ");
    EXPECT_EQ(old.FileDateHint, "");

    // Lazarus looks beside the project, then in its parent folder.
    ProjectReadResult laz = ReadLazarusProject(Fixture("lazarus/app/LazApp.lpr"));
    EXPECT_EQ(laz.ExeFound, Fixture("lazarus/LazApp.exe"));

    // A package has no executable.
    EXPECT_EQ(ReadDelphiPackage(Fixture("package/Pack.dpk")).NameHint, "");
}

TEST(ProjectReaders, BuildVariantFoldersAreReadWithSlashes) {
    TempDir d;
    WriteText(d / "P.dpr", "program P;\nuses\n  A in 'A.pas';\nbegin\nend.\n");
    WriteText(d / "Win64/Debug/P.exe", "MZ");
    EXPECT_EQ(ReadDelphiProject(d / "P.dpr").ExeFound, d / "Win64/Debug/P.exe");
    // Without an options file the reader probes build variant folders. Once both exist,
    // Win32/Release is reported ahead of Win64/Debug.
    WriteText(d / "Win32/Release/P.exe", "MZ");
    EXPECT_EQ(ReadDelphiProject(d / "P.dpr").ExeFound, d / "Win32/Release/P.exe");
}

TEST(ProjectReaders, DelphiUnitLines) {
    TempDir d;
    const std::string longName = "..\\" + std::string(300, 'n') + ".pas";
    WriteText(d / "P.dpr",
              "program P;\n"
              "// Old in 'Old.pas' is not used any more\n"
              "{ Gone in 'Gone.pas' {GoneForm}\n"
              "(* Was in 'Was.pas' {WasForm} *)\n"
              "USES\n"
              "  A in 'A.pas', B in 'B.pas',\n"
              "  NoQuote in NoQuote.pas,\n"
              "  // Enable padding in customized tooltips\n"
              "  Vcl.Forms,\n"
              "  {$IFDEF DEBUG} Yak in 'Yak.pas', {$ENDIF}\n"
              "  Up in '..\\x\\Up.pas' {UpForm},\n"
              "  Long in '" + longName + "',\n"
              "  Zeta IN 'Zeta.pas' { ZetaFrame: TFrame };\n"
              "  After in 'After.pas';\n"
              "{$R *.res}\n"
              "begin\n"
              "  // Be aware that the slashes in ShortDateFormat\n"
              "  ShowMessage('Text in ''quotes'' {x}');\n"
              "end.\n");
    // The six units are A, B, Long, Up, Yak and Zeta; Up and Zeta bring forms. NoQuote lacks
    // quotes and Vcl.Forms lacks in, so neither counts. Yak counts although it sits inside
    // {$IFDEF}, and the keyword IN matches in any case.
    ProjectReadResult r = ReadDelphiProject(d / "P.dpr");
    // Every entry of the clause that names a file counts, and only those: neither comments nor
    // what follows the clause's ";". ".." names sort as if they began with "XXXXX", keep their
    // text whole and bring their form along.
    EXPECT_EQ(r.Files, (Strings{"P.dpr", "A.pas", "B.pas", longName, "..\\x\\Up.dfm", "..\\x\\Up.pas",
                                "Yak.pas", "Zeta.dfm", "Zeta.pas"}));
    EXPECT_EQ(r.Project.UnitCount, 6);
    EXPECT_EQ(r.Project.FormCount, 2);
    EXPECT_EQ(r.FilesInfo, "9 Dateien (6 .pas, 2 .frm) ");
    // With no .dof, .bdsproj or .dproj, the IDE version and options file stay empty.
    EXPECT_EQ(r.IdeVersion, "");
    EXPECT_EQ(r.Project.OptionsFile, "");

    // A package names its units after "contains"; its requires clause names none.
    WriteText(d / "K.dpk",
              "package K;\n{$R *.res}\nrequires\n  rtl, // in 'x'\n  vcl;\n"
              "contains\n  KReg in 'KReg.pas',\n  KFrame in 'src\\KFrame.pas' {KFrame: TFrame};\nend.\n");
    r = ReadDelphiPackage(d / "K.dpk");
    EXPECT_EQ(r.Files, (Strings{"K.dpk", "KReg.pas", "src\\KFrame.dfm", "src\\KFrame.pas"}));
    EXPECT_EQ(r.Project.UnitCount, 2);
    EXPECT_EQ(r.Project.FormCount, 1);

    // A file that ends inside the clause, a comment or a string keeps the entries that were whole.
    const struct {
        const char* text;
        int units;
    } cuts[] = {{"uses\n  A in 'A.pas',\n  B in 'B.pas' {B", 2},
                {"uses\n  A in 'A.pas',\n  B in 'B.p", 1},
                {"uses\n  A in 'A.pas', (* B in 'B.pas'", 1},
                {"uses\n  A in 'A.pas', B in", 1}};
    // Traced: a cut inside B's form comment still counts B, a cut inside B's quoted name drops B,
    // an unclosed (* hides everything after it, and "B in" with no name counts nothing.
    for (const auto& c : cuts) {
        WriteText(d / "C.dpr", c.text);
        EXPECT_EQ(ReadDelphiProject(d / "C.dpr").Project.UnitCount, c.units) << c.text;
    }
}

TEST(ProjectReaders, AnEntryWithoutItsCommaKeepsTheNextEntry) {
    // A word after an entry's file name starts the next entry; only a comment right after an
    // entry's own file name marks its form.
    const struct {
        const char* clause;
        Strings files;
        int units, forms;
    } cases[] = {
        {"  a in 'a.pas' {FormA},\n  b in 'b.pas'\n\n  {$IFDEF never}\n  c in 'c.pas' {FormC},\n  {$ENDIF}\n;\n",
         {"P.dpr", "a.dfm", "a.pas", "b.pas", "c.dfm", "c.pas"}, 3, 2},
        {"  a in 'a.pas' b in 'b.pas' {FormB};\n", {"P.dpr", "a.pas", "b.dfm", "b.pas"}, 2, 1},
        {"  a in 'a.pas' // note\n  {FormA} (* x *) {$R a.res}, b in 'b.pas';\n",
         {"P.dpr", "a.dfm", "a.pas", "b.pas"}, 2, 1},
        {"  a in 'a.pas', {FormB} b in 'b.pas', c {FormC} in 'c.pas';\n", {"P.dpr", "a.pas", "b.pas", "c.pas"}, 3, 0},
    };
    // Case 0: b has no comma, and the {$IFDEF never} after it is a directive, not b's form, so c
    // keeps FormC. Case 2: a line comment and a line break may stand between a's name and {FormA},
    // while (* x *) and {$R a.res} add nothing. Case 3: a comment after the comma or before in
    // marks no form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clause);
        TempDir d;
        WriteText(d / "P.dpr", std::string("program P;\n\nuses\n") + c.clause + "begin\nend.\n");
        const ProjectReadResult r = ReadDelphiProject(d / "P.dpr");
        EXPECT_EQ(r.Files, c.files);
        EXPECT_EQ(r.Project.UnitCount, c.units);
        EXPECT_EQ(r.Project.FormCount, c.forms);
    }
    TempDir d;
    WriteText(d / "P.dpr", std::string("program P;\n\nuses\n") + cases[0].clause + "begin\nend.\n");
    const ProjectReadResult r = ReadDelphiProject(d / "P.dpr");
    EXPECT_EQ(r.FilesInfo, "6 Dateien (3 .pas, 2 .frm) ");
    // In the tree c.pas carries its form and b.pas none.
    const ProjectTree tree = BuildProjectTree(r, FolderListing{});
    std::vector<std::string> units;
    for (const TreeNode& n : tree.Nodes)
        if (n.Level >= 1) units.push_back(std::string(static_cast<size_t>(n.Level - 1), ' ') + n.Text);
    EXPECT_EQ(units, (Strings{"P.dpr", "a.pas", " a.dfm", "b.pas", "c.pas", " c.dfm"}));
}

TEST(ProjectReaders, FrameworkNoneTurnsToFmxAtTheFirstFmxForm) {
    TempDir d;
    WriteText(d / "P.dproj", "<Project>\n<FrameworkType>None</FrameworkType>\n</Project>\n");
    WriteText(d / "P.dpr",
              "uses\n  A in 'A.pas' {FA},\n  B in 'B.pas' {FB},\n  C in 'C.pas' {FC};\n");
    WriteText(d / "A.dfm", "");  // a VCL form exists: stays .dfm, framework stays None
    // B.fmx on disk switches the framework to FMX at B. C is read after the switch, so it is
    // listed as C.fmx though no such file exists.
    WriteText(d / "B.fmx", "");
    ProjectReadResult r = ReadDelphiProject(d / "P.dpr");
    EXPECT_EQ(r.Files, (Strings{"P.dpr", "P.dproj", "A.dfm", "A.pas", "B.fmx", "B.pas", "C.fmx", "C.pas"}));
    EXPECT_EQ(r.Project.FrameWork, "FMX");
    EXPECT_EQ(r.FormExt, ".fmx");

    // With FrameworkType FMX every form is .fmx from the start, even A, whose .dfm exists.
    WriteText(d / "P.dproj", "<Project>\n<FrameworkType>FMX</FrameworkType>\n</Project>\n");
    EXPECT_EQ(ReadDelphiProject(d / "P.dpr").Files,
              (Strings{"P.dpr", "P.dproj", "A.fmx", "A.pas", "B.fmx", "B.pas", "C.fmx", "C.pas"}));
}

TEST(ProjectReaders, DelphiIdeVersion) {
    const char* dproj18 = "<Project>\n  <ProjectVersion>18.2</ProjectVersion>\n</Project>\n";
    // In these rows a .dproj decides over a .dof, and a .bdsproj version counts only inside
    // <Personality>. The .dof value 4.0 gives Delphi 5. A .dproj without a version gives Delphi
    // 2007, while one holding only blanks gives nothing.
    const struct {
        const char* dof;
        const char* bdsproj;
        const char* dproj;
        const char* ide;
    } cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {"[FileVersion]\nVersion=6.0\n", nullptr, nullptr, "Delphi 6"},
        {"[FileVersion]\nVersion=7.0\n", nullptr, nullptr, "Delphi 7"},
        {"[FileVersion]\nVersion=4.0\n", nullptr, nullptr, "Delphi 5"},
        {nullptr, "<Personality>\n<Option Name=\"Version\">1.0</Option>\n</Personality>\n", nullptr, "Delphi 2005"},
        {nullptr, "<Option Name=\"Version\">2.0</Option>\n", nullptr, ""},
        {"[FileVersion]\nVersion=6.0\n", nullptr, dproj18, "Delphi 10 Seattle"},
        {nullptr, nullptr, "<Project>\n<ProjectVersion>11.1</ProjectVersion>\n</Project>\n", "Delphi 2007"},
        {nullptr, nullptr, "<Project>\n</Project>\n", "Delphi 2007"},
        {nullptr, nullptr, "  \n\n", ""},
        // the version is the text of the tag even when it is not the first tag of its line
        {nullptr, nullptr, "<Project><PropertyGroup><ProjectVersion>15.4</ProjectVersion>", "Delphi XE6"},
    };
    for (const auto& c : cases) {
        TempDir d;
        WriteText(d / "P.dpr", "program P;\nbegin\nend.\n");
        if (c.dof) WriteText(d / "P.dof", c.dof);
        if (c.bdsproj) WriteText(d / "P.bdsproj", c.bdsproj);
        if (c.dproj) WriteText(d / "P.dproj", c.dproj);
        EXPECT_EQ(ReadDelphiProject(d / "P.dpr").IdeVersion, c.ide) << (c.dof ? c.dof : "")
                                                                   << (c.bdsproj ? c.bdsproj : "")
                                                                   << (c.dproj ? c.dproj : "");
    }
}

TEST(ProjectReaders, LazarusUnitBlocks) {
    TempDir d;
    const std::string longName = std::string(300, 'l') + ".pas";
    // Builds one <UnitN> block of six lines. part adds IsPartOfProject True and form adds
    // ResourceBaseClass Form; the other lines are filler.
    auto block = [](int i, const std::string& file, bool part, bool form) {
        std::string n = std::to_string(i);
        return "<Unit" + n + ">\n<Filename Value=\"" + file + "\"/>\n" +
               (part ? "<IsPartOfProject Value=\"True\"/>\n" : "<Other/>\n") + "<A/>\n<B/>\n" +
               (form ? "<ResourceBaseClass Value=\"Form\"/>\n" : "<C/>\n") + "</Unit" + n + ">\n";
    };
    WriteText(d / "P.lpr", "program P;\n");
    // Only the long name and R&D.pas are listed. P.lpr is the project itself, the backslashed
    // ..\Indy name and x.lrs do not appear, and hidden.pas is outside the project. &amp; is
    // decoded to &, and R&D gets its form through ResourceBaseClass.
    WriteText(d / "P.lpi", "<CONFIG>\n<Units Count=\"6\">\n" + block(0, "P.lpr", true, false) +
                               block(1, "..\\Indy\\IdHTTP.pas", true, false) +
                               block(2, "R&amp;D.pas", true, true) + block(3, longName, true, false) +
                               block(4, "hidden.pas", false, true) + block(5, "x.lrs", true, false) +
                               "</Units>\n<UnitName Value=\"x\"/>\n</CONFIG>\n");
    WriteText(d / "R&D.lfm", "object F: TF\n  LCLVersion = \"2.2.0.4\"\nend\n");
    ProjectReadResult r = ReadLazarusProject(d / "P.lpr");
    EXPECT_EQ(r.Files, (Strings{"P.lpr", "P.lpi", longName, "R&D.lfm", "R&D.pas"}));
    EXPECT_EQ(r.Project.UnitCount, 2);
    EXPECT_EQ(r.Project.FormCount, 2);  // the form of the unit outside the project counts too
    EXPECT_EQ(r.IdeVersion, "Lazarus 2.2.0.4");

    // Without the .lpi only the .lpr is listed and nothing is counted.
    std::remove((d / "P.lpi").c_str());
    ProjectReadResult bare = ReadLazarusProject(d / "P.lpr");
    EXPECT_EQ(bare.Files, Strings{"P.lpr"});
    EXPECT_EQ(bare.Project.UnitCount + bare.Project.FormCount, 0);
    EXPECT_EQ(bare.Project.OptionsFile, "");
}

TEST(ProjectReaders, ScriptProjectKeys) {
    TempDir d;
    // Keys File1 up to FileCount are read in any case, with values trimmed. File4 lies beyond the
    // count and File01 adds nothing, so d.psc and e.psc are dropped. Only A has a form file on
    // disk, so only it lists a .sfm.
    WriteText(d / "S.ssproj", "[Files]\nFileCount=3\nFile3=c.psc\nFile1=b.psc\nfile2 = A.psc \nFile4=d.psc\nFile01=e.psc\n");
    WriteText(d / "A.sfm", "");
    ProjectReadResult r = ReadScriptProject(d / "S.ssproj");
    EXPECT_EQ(r.Files, (Strings{"S.ssproj", "A.psc", "A.sfm", "b.psc", "c.psc"}));
    EXPECT_EQ(r.Project.UnitCount, 3);
    EXPECT_EQ(r.Project.FormCount, 1);

    // A missing script project gives an empty project.
    ProjectReadResult missing = ReadScriptProject(d / "none.ssproj");
    EXPECT_EQ(missing.Files, Strings{"none.ssproj"});
    EXPECT_EQ(missing.Project.FrameWork, "SCR");
}

TEST(ProjectReaders, DamagedInputsAreRefused) {
    TempDir d;
    WriteText(d / "cut.lpr", "program cut;\n");
    WriteText(d / "cut.lpi", "<CONFIG>\n<Units Count=\"1\">\n<Unit0>\n");
    WriteText(d / "cut2.lpr", "program cut2;\n");
    WriteText(d / "cut2.lpi", "<CONFIG>\n<Units Count=\"1\">\n<Unit0>\n<Filename Value=\"a.pas\"/>\n"
                              "<IsPartOfProject Value=\"True\"/>\n");
    std::filesystem::create_directory(d / "folder.dpr");
    std::filesystem::create_directory(d / "folder.ssproj");
    // Regular files that cannot be read, even by root.
    std::filesystem::create_symlink("/proc/self/mem", d / "unreadable.dpr");
    WriteText(d / "lpi.lpr", "program lpi;\n");
    std::filesystem::create_symlink("/proc/self/mem", d / "lpi.lpi");
    WriteText(d / "dproj.dpr", "program dproj;\n");
    std::filesystem::create_symlink("/proc/self/mem", d / "dproj.dproj");

    // An unreadable-file message names the file that failed, which for lpi.lpr and dproj.dpr is
    // the options file, not the project given.
    const std::string unreadable = "Fehler beim Laden der Datei ";
    const struct {
        std::string project;
        std::string message;
    } cases[] = {
        // A cut file was read: it is damaged, not unreadable.
        {d / "cut.lpr", "Die Datei " + d / "cut.lpi" + " ist beschädigt: sie endet im Eintrag <Unit0>."},
        {d / "cut2.lpr", "Die Datei " + d / "cut2.lpi" + " ist beschädigt: sie endet im Eintrag <Unit0>."},
        {d / "folder.dpr", unreadable + d / "folder.dpr"},
        {d / "folder.ssproj", unreadable + d / "folder.ssproj"},
        {d / "unreadable.dpr", unreadable + d / "unreadable.dpr"},
        {d / "missing.dpr", unreadable + d / "missing.dpr"},
        {d / "lpi.lpr", unreadable + d / "lpi.lpi"},
        {d / "dproj.dpr", unreadable + d / "dproj.dproj"},
    };

    // The state is loaded once from a good project. Each failing read must throw from ReadProject
    // before ApplyProject runs, leaving the record and the file list as they were.
    TProjectState p;
    ApplyProject(p, ReadProject(Fixture("delphi7/Old.dpr")));
    const TProject before = *p.CurrentProject;
    const Strings beforeFiles = p.ProjectFiles;
    for (const auto& c : cases) {
        try {
            ApplyProject(p, ReadProject(c.project));
            ADD_FAILURE() << "read " << c.project;
        } catch (const ProjectReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(*p.CurrentProject, before) << c.project;
        EXPECT_EQ(p.ProjectFiles, beforeFiles) << c.project;
    }
}

TEST(ProjectReaders, HugeCountsAndLinesStayBounded) {
    TempDir d;
    // A FileCount of INT_MAX lists only the two keys present, and the read still finishes.
    WriteText(d / "S.ssproj", "[Files]\nFileCount=2147483647\nFile1=a.psc\nFile2=b.psc\n");
    EXPECT_EQ(ReadScriptProject(d / "S.ssproj").Files, (Strings{"S.ssproj", "a.psc", "b.psc"}));

    // A .dproj of 50 MB on one line.
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += "<DCC_Define>DEBUG;</DCC_Define>";
    // Over 50 MiB of filler precede the wanted tags on one line, and they must still be found.
    // reserve keeps the test string from reallocating while it grows. FMX from this file turns U's
    // form into U.fmx.
    std::string line = "<Project><PropertyGroup>";
    line.reserve(51u << 20);
    for (int i = 0; i < 50; ++i) line += chunk;
    line += "<FrameworkType>FMX</FrameworkType><ProjectVersion>17.1</ProjectVersion>"
            "<DCC_ExeOutput>out</DCC_ExeOutput></PropertyGroup></Project>";
    WriteText(d / "Big.dproj", line);
    WriteText(d / "Big.dpr", "uses\n  U in 'U.pas' {F};\n");
    ProjectReadResult r = ReadDelphiProject(d / "Big.dpr");
    EXPECT_EQ(r.Project.FrameWork, "FMX");
    EXPECT_EQ(r.Project.ExeFile, "out");
    EXPECT_EQ(r.Files, (Strings{"Big.dpr", "Big.dproj", "U.fmx", "U.pas"}));
}

TEST(ProjectReaders, ApplyReusesTheRecordAndDropsTheOldOptionsFile) {
    TProjectState p;
    ApplyProject(p, ReadProject(Fixture("delphi/app/App.dpr")));
    // ApplyProject overwrites the existing TProject in place, so its address stays the same.
    // Fields the new project lacks, such as OptionsFile and ExeFile, are cleared, not kept.
    const TProject* record = &*p.CurrentProject;
    EXPECT_EQ(p.CurrentProject->OptionsFile, "App.dproj");
    ApplyProject(p, ReadProject(Fixture("delphi7/Old.dpr")));
    EXPECT_EQ(&*p.CurrentProject, record);
    EXPECT_EQ(p.CurrentProject->OptionsFile, "");
    EXPECT_EQ(p.CurrentProject->ExeFile, "");
    EXPECT_EQ(p.ProjectFiles, (Strings{"Old.dpr", "Unit1.dfm", "Unit1.pas"}));
    // ProjectDir now points at the delphi7 fixture folder.
    EXPECT_EQ(ExpandProjectFileName(p, "Unit1.pas"), Fixture("delphi7/Unit1.pas"));
}

TEST(ProjectReaders, ManagerDetectionLeavesTheOpenProjectAlone) {
    TProjectState p;
    ApplyProject(p, ReadProject(Fixture("delphi7/Old.dpr")));
    const Strings files = p.ProjectFiles;

    TempDir d;
    WriteText(d / "P.dpr", "uses\n  A in 'A.pas' {FA};\n");
    WriteText(d / "A.fmx", "");
    // ide stays "passed" with no .dproj. It becomes "" for version 11.1, where ReadDelphiProject
    // reports Delphi 2007. Framework None turns into FMX because A.fmx exists, but without a
    // .dproj the framework is VCL despite A.fmx.
    const struct {
        const char* dproj;
        const char* ide;
        const char* frameWork;
    } cases[] = {
        {nullptr, "passed", "VCL"},  // nothing tells the version: left as passed
        {"<Project>\n<ProjectVersion>11.1</ProjectVersion>\n</Project>\n", "", "VCL"},
        {"<Project>\n<ProjectVersion>18.2</ProjectVersion>\n<FrameworkType>None</FrameworkType>\n</Project>\n",
         "Delphi 10 Seattle", "FMX"},
    };
    for (const auto& c : cases) {
        if (c.dproj) WriteText(d / "P.dproj", c.dproj);
        std::string ide = "passed", frameWork;
        ExtractDelphiProjectInfos(d / "P.dpr", ide, frameWork);
        EXPECT_EQ(ide, c.ide) << (c.dproj ? c.dproj : "");
        EXPECT_EQ(frameWork, c.frameWork) << (c.dproj ? c.dproj : "");
    }
    // The main window keeps "Delphi 2007" where the manager gets nothing.
    WriteText(d / "P.dproj", "<Project>\n<ProjectVersion>11.1</ProjectVersion>\n</Project>\n");
    EXPECT_EQ(ReadDelphiProject(d / "P.dpr").IdeVersion, "Delphi 2007");

    std::string ide = "passed", frameWork;
    ExtractLazarusProjectInfos(Fixture("lazarus/app/LazApp.lpr"), ide, frameWork);
    EXPECT_EQ(ide, "Lazarus 1.2.6.0");
    EXPECT_EQ(frameWork, "LCL");
    ide = "passed";
    WriteText(d / "L.lpr", "program L;\n");
    // No .lpi and no form file: ide stays as passed.
    ExtractLazarusProjectInfos(d / "L.lpr", ide, frameWork);
    EXPECT_EQ(ide, "passed");

    // Neither detection call changed the project loaded before them.
    EXPECT_EQ(p.CurrentProject->ProjectFileName, "Old.dpr");
    EXPECT_EQ(p.ProjectFiles, files);
}
