/*
 * Tests the rules behind the manager trees, the IDE menus, project entry detection and the unit
 * chooser, each checked against small trees or temporary folders built inside the test. Tree
 * results are compared as text made by Shape, so a mismatch shows the whole tree layout at once.
 * Each case that changes a tree starts from its own Sample, because placing and dropping nodes
 * change the tree in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/IniFile.h"
#include "common/uCommon.h"
#include "projects/ChooseUnitList.h"
#include "projects/EntryDetection.h"
#include "projects/IdeVersions.h"
#include "projects/ManagerRules.h"
#include "projects/ProjectReaders.h"
#include "test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

using projtest::TempDir;

// Writes one line per node in ForEach order: two spaces per level, then the text, "/" and the
// image index, plus "+" when expanded. For example, E1 in Sample sits at level 2 with image 2 and
// comes out as "    E1/2".
std::string Shape(const TTreeModel& t) {
    std::string out;
    t.ForEach([&](TTreeNode& n) {
        out += std::string(static_cast<size_t>(n.Level()) * 2, ' ') + n.Text + "/" + std::to_string(n.ImageIndex) +
               (n.Expanded ? "+" : "") + "\n";
    });
    return out;
}

// Main groups A and B; A has sub-group S with entries E1 (with a child entry E1a) and E2.
struct Sample {
    // The pointers refer to nodes owned by tree and stay valid only as long as this Sample exists.
    TTreeModel tree;
    TTreeNode *A, *B, *S, *E1, *E1a, *E2;
    Sample() {
        A = tree.AddRoot("A", imgMainGroup);
        S = A->AddChild("S", imgSubGroup);
        E1 = S->AddChild("E1", imgEntry);
        E1a = E1->AddChild("E1a", imgEntryPicture);
        E2 = S->AddChild("E2", imgEntry);
        B = tree.AddRoot("B", imgMainGroup);
    }
};

}  // namespace

// Projects and Docs get two expanded main groups each with their sub-groups. Internet gets 5
// groups plus the 13 default links, 18 items in all.
TEST(ManagerRules, PredefinedItemsAndDefaultLinks) {
    TTreeModel proj, docs, net;
    AddPredefinedItems(ManagerList::Projects, proj);
    AddPredefinedItems(ManagerList::Docs, docs);
    AddPredefinedItems(ManagerList::Internet, net);
    EXPECT_EQ(Shape(proj), "Aktuelle Projekte/0+\n  VCL/1\n  FMX/1\n  LCL/1\nArchiv/0+\n  VCL/1\n  FMX/1\n  LCL/1\n");
    EXPECT_EQ(Shape(docs), "PDF-Dateien/0+\n  TMS/1\n  Gnostice/1\n  ImageEn/1\nCHM-Dateien/0+\n  RichView/1\n  ScaleRichview/1\n");
    EXPECT_EQ(net.ItemCount(), 5u + 13u);
    ASSERT_EQ(DefaultLinks().size(), 13u);
    for (const DefaultLink& l : DefaultLinks()) {
        SCOPED_TRACE(l.Path);
        ASSERT_TRUE(AddDefaultLink(net, l));
        auto* d = dynamic_cast<TFileLinkInfo*>(FindNodeByPath(net, l.Path)->Data.get());
        ASSERT_NE(d, nullptr);
        // The maker's own pages have no known address; the others are the outside parties' sites.
        if (StartsWith(l.Path, "Zendrova\\")) {
            EXPECT_EQ(d->FileName, "");
        } else {
            EXPECT_TRUE(StartsWith(d->FileName, "https://"));
        }
        EXPECT_EQ(d->Description, "");
        // A link's line is the file name, two \x01 separators with the empty description between
        // them, then the link's info text.
        EXPECT_EQ(FileLinkInfoToLine(d), d->FileName + "\x01\x01" + l.Info);
    }
    // Every node below the top level is an entry picture, and only the 13 link nodes carry data.
    int withData = 0;
    net.ForEach([&](TTreeNode& n) {
        if (n.Data) ++withData;
        if (n.Parent()) {
            EXPECT_EQ(n.ImageIndex, imgEntryPicture);
        }
    });
    EXPECT_EQ(withData, 13);
    // Adding a link to the projects tree fails.
    EXPECT_FALSE(AddDefaultLink(proj, DefaultLinks()[0]));
}

TEST(ManagerRules, WhereNewEntriesGo) {
    struct Case {
        ManagerList list;
        const char* selected;
        bool subProgram;
        const char* parent;  // "" for the root level
    };
    // In Projects, selecting a main group adds the entry at the root, a sub-group takes it as a
    // child and an entry places it beside itself. subProgram puts it under the selection. In
    // Internet, the E2 case shows subProgram still places the entry beside E2.
    const Case cases[] = {
        {ManagerList::Projects, "A", false, ""},
        {ManagerList::Projects, "S", false, "S"},
        {ManagerList::Projects, "E1", false, "S"},
        {ManagerList::Projects, "E1", true, "E1"},
        {ManagerList::Projects, "A", true, "A"},
        {ManagerList::Docs, "A", false, "A"},
        {ManagerList::Docs, "S", false, "S"},
        {ManagerList::Internet, "E1a", false, "E1"},
        {ManagerList::Internet, "E2", true, "S"},
    };
    for (const Case& c : cases) {
        Sample s;
        SCOPED_TRACE(std::string(ListName(c.list)) + " " + c.selected + (c.subProgram ? " sub" : ""));
        TTreeNode* sel = nullptr;
        s.tree.ForEach([&](TTreeNode& n) {
            if (n.Text == c.selected) sel = &n;
        });
        TTreeNode* n = PlaceNewEntry(s.tree, c.list, sel, c.subProgram, "Neu", imgEntry);
        // An empty string stands for a new node at the root level.
        EXPECT_EQ(n->Parent() ? n->Parent()->Text : std::string(), c.parent);
        auto& sibs = s.tree.SiblingsOf(n);
        // The new node is always appended as the last of its siblings.
        EXPECT_EQ(sibs.back().get(), n);
    }
}

TEST(ManagerRules, DragAcceptance) {
    Sample s;
    struct Case {
        DragSource src;
        TTreeNode* dragged;
        TTreeNode* target;
        bool ok;
    };
    // Only SameTree and RecentFiles drags can be accepted. Recent files may land on a sub-group
    // only. Within the tree, a node can never land on itself, on its own descendant, or a main
    // group on an entry.
    const Case cases[] = {
        {DragSource::OtherTree, s.E1, s.S, false},
        {DragSource::Other, s.E1, s.S, false},
        {DragSource::SameTree, s.E1, nullptr, false},
        {DragSource::SameTree, s.A, s.B, true},
        {DragSource::SameTree, s.A, s.E2, false},
        {DragSource::SameTree, s.A, s.E1a, false},
        {DragSource::SameTree, s.S, s.E1, false},  // onto its own descendant
        {DragSource::SameTree, s.E1, s.E1, false},
        {DragSource::SameTree, s.E2, s.B, true},
        {DragSource::RecentFiles, nullptr, s.A, false},
        {DragSource::RecentFiles, nullptr, s.S, true},
        {DragSource::RecentFiles, nullptr, nullptr, false},
    };
    // The index is the trace because the cases hold pointers rather than names.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DragAccepted(cases[i].src, cases[i].dragged, cases[i].target), cases[i].ok);
    }
}

TEST(ManagerRules, DropsWithinATree) {
    struct Case {
        const char* dragged;
        const char* target;
        bool changed;
        const char* shape;
    };
    const char* unchanged = "A/0\n  S/1\n    E1/2\n      E1a/3\n    E2/2\nB/0\n";
    // A main group dropped on another goes before it at the root. A sub-group or entry dropped on
    // a main group becomes its last child, and E1 takes its child E1a along. Refused drops return
    // false and leave the tree untouched.
    const Case cases[] = {
        {"B", "A", true, "B/0\nA/0\n  S/1\n    E1/2\n      E1a/3\n    E2/2\n"},
        {"S", "B", true, "A/0\nB/0\n  S/1\n    E1/2\n      E1a/3\n    E2/2\n"},
        {"E2", "B", true, "A/0\n  S/1\n    E1/2\n      E1a/3\nB/0\n  E2/2\n"},
        {"E1", "A", true, "A/0\n  S/1\n    E2/2\n  E1/2\n    E1a/3\nB/0\n"},
        {"E2", "E1", false, unchanged},   // entry onto entry
        {"A", "S", false, unchanged},     // main group onto its own child
        {"S", "E1", false, unchanged},    // onto its own descendant
        {"E1", "E1", false, unchanged},
        {"S", "S", false, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " -> " + c.target);
        Sample s;
        std::map<std::string, TTreeNode*> by;
        s.tree.ForEach([&](TTreeNode& n) { by[n.Text] = &n; });
        EXPECT_EQ(DropWithinTree(s.tree, by[c.dragged], by[c.target]), c.changed);
        EXPECT_EQ(Shape(s.tree), c.shape);
    }
    // A sub-group dropped on an entry goes before it.
    Sample s;
    // S2 starts under B and moves into S, just before the entry it was dropped on.
    TTreeNode* s2 = s.B->AddChild("S2", imgSubGroup);
    EXPECT_TRUE(DropWithinTree(s.tree, s2, s.E2));
    EXPECT_EQ(Shape(s.tree), "A/0\n  S/1\n    E1/2\n      E1a/3\n    S2/1\n    E2/2\nB/0\n");
}

TEST(ManagerRules, FilterAndPopup) {
    // Filter length is counted in characters: empty shows the tree, one character changes nothing,
    // two or more switch to the list.
    EXPECT_EQ(FilterStateFor(""), FilterState::ShowTree);
    EXPECT_EQ(FilterStateFor("a"), FilterState::Unchanged);
    EXPECT_EQ(FilterStateFor("ä"), FilterState::Unchanged);  // one character, two bytes
    EXPECT_EQ(FilterStateFor("ab"), FilterState::ShowList);
    Sample s;
    s.E2->Text = "Werkzeug E";
    // The match is case-insensitive on entry texts, and child entries such as E1a are included.
    std::vector<TTreeNode*> hits = FilterEntries(s.tree, "e1");
    EXPECT_EQ(hits, (std::vector<TTreeNode*>{s.E1, s.E1a}));
    EXPECT_EQ(FilterEntries(s.tree, "WERK"), std::vector<TTreeNode*>{s.E2});
    s.S->Text = "Werkzeuge";  // groups are never listed
    EXPECT_EQ(FilterEntries(s.tree, "werk"), std::vector<TTreeNode*>{s.E2});

    // The second argument decides whether starting a new instance is enabled. With no selection,
    // the main-entry item stays visible.
    PopupState root = PopupStateFor(s.A, false), entry = PopupStateFor(s.E1, true), none = PopupStateFor(nullptr, false);
    EXPECT_TRUE(root.AddMainEntryVisible);
    EXPECT_FALSE(root.ShowFolderVisible);
    EXPECT_FALSE(root.NewInstanceEnabled);
    EXPECT_FALSE(entry.AddMainEntryVisible);
    EXPECT_TRUE(entry.ShowFolderVisible);
    EXPECT_TRUE(entry.NewInstanceEnabled);
    EXPECT_TRUE(none.AddMainEntryVisible);
    // The question is a title and the text joined by two carriage returns, and it names the list's
    // display name.
    EXPECT_EQ(RemoveQuestion("E1", ManagerList::Docs),
              "Eintrag löschen\r\rSoll der Eintrag \"E1\" aus der Liste \"Dokumentation\" wirklich gelöscht werden?");
    // Only CRLF becomes \x02, so the bare \n stays as it is. InfoToText turns \x02 back into CRLF.
    EXPECT_EQ(TextToInfo("a\r\nb\nc"), "a\x02" "b\nc");
    EXPECT_EQ(InfoToText("a\x02" "b"), "a\r\nb");
}

TEST(IdeVersions, ListsIconsAndMenus) {
    // The icon choice splits Lazarus versions between 0.9 and 1.x. A name in another form, such as
    // "Laz 0.9", falls back to index 1.
    ASSERT_EQ(DelphiVersionList().size(), 23u);
    EXPECT_EQ(DelphiVersionList().front(), "Delphi 1");
    EXPECT_EQ(DelphiVersionList().back(), "Delphi 10 Berlin");
    EXPECT_EQ(LazarusVersionList().size(), 9u);
    EXPECT_EQ(LazarusIconIndex("Lazarus 0.9.2"), 0);
    EXPECT_EQ(LazarusIconIndex("Lazarus 1.2"), 1);
    EXPECT_EQ(LazarusIconIndex("Laz 0.9"), 1);
    EXPECT_EQ(LazarusMenuImage("Lazarus 0.9.30"), 0);
    EXPECT_EQ(LazarusMenuImage("Lazarus 1.8"), 1);

    TempDir d;
    std::string ide7 = d.Write("d7/bin/delphi32.exe"), laz = d.Write("laz/lazarus"), laz09 = d.Write("laz09/lazarus");
    IniFile ini(d / "qavi.cfg");
    // Items come only from configured paths: empty values and files that do not exist are skipped.
    EXPECT_TRUE(DelphiIdeItems(ini).empty());
    EXPECT_TRUE(LazarusIdeItems(ini).empty());
    ini.WriteString("Delphi", "Delphi 7", ide7);
    ini.WriteString("Delphi", "Delphi XE", d / "fehlt.exe");
    ini.WriteString("Delphi", "Delphi 2", "");
    ini.WriteString("Lazarus", "Lazarus 1.8", laz);
    ini.WriteString("Lazarus", "Lazarus 0.9.30", laz09);
    ini.WriteString("Lazarus", "Lazarus 2.0", d / "fehlt");
    auto delphi = DelphiIdeItems(ini);
    ASSERT_EQ(delphi.size(), 1u);
    EXPECT_EQ(delphi[0].Caption, "Delphi 7");
    EXPECT_EQ(delphi[0].Path, ide7);
    EXPECT_EQ(delphi[0].Image, 6);
    // The two Lazarus items come back in the order they were written, 1.8 before 0.9.30, each with
    // the image for its version.
    auto lazItems = LazarusIdeItems(ini);
    ASSERT_EQ(lazItems.size(), 2u);
    EXPECT_EQ(lazItems[0].Caption, "Lazarus 1.8");
    EXPECT_EQ(lazItems[0].Image, 1);
    EXPECT_EQ(lazItems[1].Caption, "Lazarus 0.9.30");
    EXPECT_EQ(lazItems[1].Image, 0);
    // The compiler is DCC32.exe in the same folder as the IDE executable.
    EXPECT_EQ(CompilerOf(ide7), d / "d7/bin/DCC32.exe");
}

TEST(IdeVersions, RunPlans) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string output;  // output folder text
        std::vector<std::string> menu;  // captions
        bool runNow;
    };
    // With only App.exe beside the project, it is run at once and no menu is shown. When any build
    // variant exists, a menu lists each one, captioned with its path relative to the project
    // folder. An output folder is taken relative to the project folder, so "..\\proj\\bin" finds
    // proj/bin/App.exe.
    const Case cases[] = {
        {"nothing", {}, "", {}, false},
        {"only the exe", {"App.exe"}, "", {}, true},
        {"variants", {"App.exe", "Win32/Release/App.exe", "Win64/Debug/App.exe"}, "",
         {"App.exe", "Win32\\Release\\App.exe", "Win64\\Debug\\App.exe"}, false},
        {"variant without exe", {"Win32/Debug/App.exe"}, "", {"Win32\\Debug\\App.exe"}, false},
        {"output folder", {"bin/App.exe"}, "..\\proj\\bin", {"<out>"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        std::string project = d.Write("proj/App.dpr");
        for (const auto& f : c.files) d.Write("proj/" + f);
        RunPlan plan = PlanRun(project, c.output);
        std::vector<std::string> captions;
        for (const auto& i : plan.Menu) {
            // Output-folder items are captioned with their full path, which varies with each
            // temporary folder, so they are compared as "<out>".
            captions.push_back(i.Caption == d / "proj/bin/App.exe" ? "<out>" : i.Caption);
            EXPECT_TRUE(FileExists(i.Path)) << i.Path;
        }
        EXPECT_EQ(captions, c.menu);
        EXPECT_EQ(!plan.RunNow.empty(), c.runNow);
        if (c.menu.empty() && !c.runNow) {
            // When no file is found, the message names the expected exe beside the project.
            EXPECT_EQ(plan.Message, "Es existiert keine Dateit mit dem Namen: \r\n\r\n" + d / "proj/App.exe");
        }
        if (c.menu.size() == 3) {
            EXPECT_EQ(plan.Menu[2].Path, d / "proj/Win64/Debug/App.exe");
        }
    }
    TempDir d;
    std::string project = d.Write("App.dpr");
    // The output folder is read from DCC_ExeOutput in the .dproj named after the .dpr. Without
    // such a file the result is empty.
    d.Write("App.dproj", "<Project>\n  <DCC_ExeOutput>out</DCC_ExeOutput>\n</Project>\n");
    EXPECT_EQ(DprojExeOutput(project), "out");
    EXPECT_EQ(DprojExeOutput(d.Write("B.dpr")), "");
}

TEST(EntryDetection, DelphiAndLazarusProjects) {
    TempDir d;
    const std::string dpr = "program App;\nuses\n  Forms,\n  Main in 'Main.pas' {Form1};\nbegin\nend.\n";
    struct Case {
        const char* name;
        std::string dproj, dof;
        std::string expectVersion, expectFramework;
    };
    // Without option files, the version passed in is kept and VCL is assumed, while a .dof version
    // 6.0 gives Delphi 6. A .dproj takes precedence over the .dof: an unknown ProjectVersion gives
    // an empty version even when the .dof says 7.0. A FrameworkType of None is kept as the text
    // "None".
    const Case cases[] = {
        {"no option files", "", "", "Delphi 7 (vorher)", "VCL"},
        {"dof 6.0", "", "[FileVersion]\nVersion=6.0\n", "Delphi 6", "VCL"},
        {"dproj FMX Seattle",
         "<Project>\n<ProjectVersion>18.1</ProjectVersion>\n<FrameworkType>FMX</FrameworkType>\n</Project>\n", "",
         "Delphi 10 Seattle", "FMX"},
        {"dproj unknown version", "<Project>\n<ProjectVersion>9.9</ProjectVersion>\n</Project>\n",
         "[FileVersion]\nVersion=7.0\n", "", "VCL"},
        {"dproj None", "<Project>\n<FrameworkType>None</FrameworkType>\n</Project>\n", "", "", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir p;
        std::string file = p.Write("App.dpr", dpr);
        if (!c.dproj.empty()) p.Write("App.dproj", c.dproj);
        if (!c.dof.empty()) p.Write("App.dof", c.dof);
        EntryDetection e = ExtractDelphiProjectInfos(file, "Delphi 7 (vorher)");
        EXPECT_EQ(e.IDEVersion, c.expectVersion);
        EXPECT_EQ(e.FrameWork, c.expectFramework);
        EXPECT_FALSE(e.ExeFound);
        EXPECT_EQ(e.Picture, "");
    }
    // A project file that does not exist throws rather than returning an empty result.
    EXPECT_THROW(ExtractDelphiProjectInfos(d / "fehlt.dpr", ""), ProjectReadError);

    std::string lpr = d.Write("L/Prog.lpr", "program Prog;\n");
    d.Write("L/Prog.lpi",
            "<CONFIG>\n<Units Count=\"1\">\n<Unit0>\n<Filename Value=\"main.pas\"/>\n"
            "<IsPartOfProject Value=\"True\"/>\n<ComponentName Value=\"Form1\"/>\n<HasResources Value=\"True\"/>\n"
            "<ResourceBaseClass Value=\"Form\"/>\n</Unit0>\n</Units>\n</CONFIG>\n");
    // With no .lfm for the form named in the .lpi, the version passed in is kept and the framework
    // is LCL.
    EntryDetection none = ExtractLazarusProjectInfos(lpr, "Lazarus 1.0");
    EXPECT_EQ(none.IDEVersion, "Lazarus 1.0");
    EXPECT_EQ(none.FrameWork, "LCL");
    d.Write("L/main.lfm", "object Form1: TForm1\n  LCLVersion = '1.2.6.0'\nend\n");
    d.Write("L/Prog.exe", "kein Programm");
    EntryDetection found = ExtractLazarusProjectInfos(lpr, "Lazarus 1.0");
    EXPECT_EQ(found.IDEVersion, "Lazarus 1.2.6.0");
    EXPECT_TRUE(found.ExeFound);
    EXPECT_EQ(found.Picture, "");  // no readable icon: errors are dropped
}

TEST(ChooseUnit, ListsTheProjectsUnitsAndFiltersTheTree) {
    // The numbers in the expected items count tree nodes in order from 0: Units 0, its four units
    // 1–4, (Units) 5, Fremd.pas 6, and the second Main.pas 7. Only nodes below level 0 whose name
    // is one of the project's files are listed, which is why Fremd.pas and the root Main.pas never
    // appear. An empty filter lists the units with index -1.
    const std::vector<std::string> files = {"App.dpr", "App.dproj", "Main.pas", "Main.dfm", "lib\\Helpers.pas",
                                            "Data.pas", "Data.fmx", "Frm.PAS", "Frm.lfm"};
    ProjectTree tree;
    int units = tree.AddRoot("Units", imgUnitsGroup);
    for (const char* u : {"Main.pas", "lib\\Helpers.pas", "Data.pas", "Frm.PAS"}) tree.AddChild(units, u, imgUnit);
    int other = tree.AddRoot("(Units)", imgOtherUnitsGroup);
    tree.AddChild(other, "Fremd.pas", imgUnit);
    tree.AddChild(other, "Main.pas", imgUnit);  // shown twice, listed twice
    tree.AddRoot("Main.pas", imgUnit);           // level 0 never counts

    struct Case {
        std::string filter;
        std::vector<UnitListItem> expect;
    };
    const Case cases[] = {
        {"", {{"Main.pas", -1}, {"lib\\Helpers.pas", -1}, {"Data.pas", -1}, {"Frm.PAS", -1}}},
        {"MA", {{"Main.pas", 1}, {"Main.pas", 7}}},
        {"fremd", {}},
        {"pas", {{"Main.pas", 1}, {"lib\\Helpers.pas", 2}, {"Data.pas", 3}, {"Frm.PAS", 4}, {"Main.pas", 7}}},
        {"dfm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<UnitListItem> items{{"alt", -1}};
        ASSERT_TRUE(ChooseUnitItems(c.filter, files, tree, items));
        EXPECT_EQ(items, c.expect);
    }
    std::vector<UnitListItem> kept{{"alt", -1}};
    // A one-character filter returns false and leaves the list as it was, whereas every accepted
    // filter replaces "alt".
    EXPECT_FALSE(ChooseUnitItems("m", files, tree, kept));
    EXPECT_EQ(kept.size(), 1u);

    // A unit shows the form image when a .dfm or .lfm with its base name is among the files,
    // matched without regard to case as Frm.PAS and Frm.lfm show.
    EXPECT_EQ(ChooseUnitImage("Main.pas", files), imgUnitWithForm);
    EXPECT_EQ(ChooseUnitImage("Frm.PAS", files), imgUnitWithForm);
    EXPECT_EQ(ChooseUnitImage("Data.pas", files), imgUnit);  // FMX forms are not looked for
    EXPECT_EQ(ChooseUnitImage("lib\\Helpers.pas", files), imgUnit);

    // Moving down from no selection goes to the first item. A move past either end keeps the
    // current index, and an empty list stays at -1.
    EXPECT_EQ(MoveUnitSelection(-1, 3, true), 0);
    EXPECT_EQ(MoveUnitSelection(2, 3, true), 2);
    EXPECT_EQ(MoveUnitSelection(0, 3, false), 0);
    EXPECT_EQ(MoveUnitSelection(-1, 3, false), -1);
    EXPECT_EQ(MoveUnitSelection(-1, 0, true), -1);
}
