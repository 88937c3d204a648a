/*
 * Tests that turn project read results and folder contents into the flat node list of a project
 * tree, then check grouping, masks, filtering, node removal, click actions, file info and build
 * cost. BuildProjectTree returns a ProjectTree whose Nodes vector is in display order. A node's
 * children follow it directly, with a higher Level. Dump and Group flatten that vector into text,
 * so whole trees or single groups can be compared with expected strings.
 */
#include <gtest/gtest.h>

#include "common/Project.h"
#include "common/uCommon.h"
#include "projects/ProjectReaders.h"
#include "projects/ProjectTree.h"
#include "test_project_util.h"

#include <sstream>

using namespace qavi;
using namespace projtest;

namespace {

// One line per node: indentation by level, text, image.
std::string Dump(const ProjectTree& t) {
    std::ostringstream out;
    // Two spaces per level, so "  about.pas" is level 1 and "    about.dfm" is its level-2 child;
    // the image index follows after one space.
    for (const auto& n : t.Nodes) out << std::string(static_cast<size_t>(n.Level) * 2, ' ') << n.Text << " " << n.Image << "\n";
    return out.str();
}

// The children of the root node caption.
std::vector<std::string> Group(const ProjectTree& t, const std::string& caption) {
    std::vector<std::string> out;
    for (size_t i = 0; i < t.Nodes.size(); ++i) {
        // Only level-0 nodes with exactly this text start a group; if a caption occurred twice,
        // both groups' nodes would be appended.
        if (t.Nodes[i].Level != 0 || t.Nodes[i].Text != caption) continue;
        // The scan stops at the next level-0 node and takes every deeper level, so a unit's form
        // node appears right after its unit in the result.
        for (size_t j = i + 1; j < t.Nodes.size() && t.Nodes[j].Level > 0; ++j)
            out.push_back(t.Nodes[j].Text + " " + std::to_string(t.Nodes[j].Image));
    }
    return out;
}

// The read result is dropped here; the Filter test keeps it because FilterNodes also needs its
// file list.
ProjectTree TreeOf(const std::string& file) { return BuildProjectTree(ReadProject(file)); }

}  // namespace

TEST(ProjectTree, DelphiProject) {
    ProjectTree t = TreeOf(Fixture("delphi/app/App.dpr"));
    EXPECT_EQ(Dump(t),
              "Projektdateien 70\n"
              "  App.dpr 60\n"
              "  App.dproj 68\n"
              "  App.manifest 5\n"
              "  App.res 5\n"
              "Units 71\n"
              "  about.pas 56\n"
              "    about.dfm 69\n"
              "  lib\\Dialog.pas 56\n"
              "    lib\\Dialog.dfm 69\n"
              "  lib\\Helpers.pas 39\n"
              "  Main.pas 56\n"
              "    Main.dfm 69\n"
              "  ..\\common\\Shared.pas 39\n"
              "(Units) 78\n"
              "  Extra.pas 39\n"
              "  Extra.dfm 56\n"
              "  Lone.dfm 56\n"
              "TXT 72\n"
              "  notes.txt 18\n"
              "IMG 77\n"
              "  logo.png 81\n"
              "DIR 79\n"
              "  docs 38\n"
              "  lib 38\n"
              "??? 80\n"
              "  App.manifest 81\n"
              "  App.res 81\n"
              "  build.sh 81\n");
    // The first root node is selected and scrolled to the top.
    EXPECT_EQ(t.Selected, 0);
    EXPECT_EQ(t.TopItem, 0);
    for (size_t i = 0; i < t.Nodes.size(); ++i) {
        // Indexes 0 to 4 are "Projektdateien" and its four children; apart from them, only the
        // "Units" root starts open, so units with forms stay collapsed.
        const bool expanded = i <= 4 || t.Nodes[i].Text == "Units";
        EXPECT_EQ(t.Nodes[i].Expanded, expanded) << t.Nodes[i].Text;
    }
}

TEST(ProjectTree, PackageFmxLazarusAndScriptProjects) {
    ProjectTree pack = TreeOf(Fixture("package/Pack.dpk"));
    EXPECT_EQ(Group(pack, "Projektdateien"), (std::vector<std::string>{"Pack.dpk 66", "Pack.dproj 68"}));
    // The package file is expected a second time, under "Units", with image -1.
    EXPECT_EQ(Group(pack, "Units"), (std::vector<std::string>{"Pack.dpk -1", "PackReg.pas 39",
                                                              "src\\PackFrame.pas 56", "src\\PackFrame.dfm 69"}));
    EXPECT_EQ(Group(pack, "???"), (std::vector<std::string>{"Pack.res 81"}));

    // FMX: the form extension of the read; unlisted .fmx files count as units, not paired.
    ProjectTree fmx = TreeOf(Fixture("fmx/FmxApp.dpr"));
    // Listed FMX units carry their .fmx form as a child, which Group flattens in after the unit.
    EXPECT_EQ(Group(fmx, "Units"), (std::vector<std::string>{"Data.pas 39", "Unit1.pas 56", "Unit1.fmx 69",
                                                             "Unit2.pas 56", "Unit2.fmx 69"}));
    // Both unlisted files get image 39, and they keep sorted order, so Spare.fmx comes before
    // Spare.pas.
    EXPECT_EQ(Group(fmx, "(Units)"), (std::vector<std::string>{"Spare.fmx 39", "Spare.pas 39"}));

    EXPECT_EQ(Dump(TreeOf(Fixture("lazarus/app/LazApp.lpr"))),
              "Projektdateien 70\n"
              "  LazApp.lpr 65\n"
              "  LazApp.lpi 68\n"
              "  LazApp.res 5\n"
              "Units 71\n"
              "  unit1.pas 56\n"
              "    unit1.lfm 69\n"
              "  unit2.pas 56\n"
              "    unit2.lfm 69\n"
              "  ../shared/tools.pas 39\n"
              "(Units) 78\n"
              "  notpart.pas 39\n"
              "  notpart.lfm 56\n"
              "??? 80\n"
              "  LazApp.res 81\n");

    // The script project keeps only two groups; units with a .sfm form get image 56, the others
    // 39.
    EXPECT_EQ(Dump(TreeOf(Fixture("script/Tools.ssproj"))),
              "Projektdateien 70\n"
              "  Tools.ssproj 60\n"
              "Units 71\n"
              "  Helper.psc 39\n"
              "  lib\\Extra.psc 56\n"
              "    lib\\Extra.sfm 69\n"
              "  Main.psc 56\n"
              "    Main.sfm 69\n");
}

TEST(ProjectTree, OtherFilesAndLetterCase) {
    TempDir d;
    WriteText(d / "P.dpr", "uses\n  Unit1 in 'Unit1.pas';\n");
    for (const char* f : {"Unit1.pas", "UNIT1.pas", "x.dcu", "x.lrs", "x.po", "x.db", "lib.a", "data.dat",
                          "README", "Pic.PNG", "P.RES"})
        WriteText(d / f, "");
    ProjectTree t = TreeOf(d / "P.dpr");
    // Masks ignore letter case; "???" skips names shown already (exact case) and build products.
    EXPECT_EQ(Group(t, "IMG"), (std::vector<std::string>{"Pic.PNG 81"}));
    EXPECT_EQ(Group(t, "(Units)"), (std::vector<std::string>{}));
    // x.dcu, x.lrs, x.po, x.db and lib.a appear in no group; the rest is sorted without regard to
    // case.
    EXPECT_EQ(Group(t, "???"), (std::vector<std::string>{"data.dat 81", "P.RES 81", "README 81",
                                                         "UNIT1.pas 81"}));
    EXPECT_EQ(Group(t, "Projektdateien"), (std::vector<std::string>{"P.dpr 60", "P.RES 5"}));
}

TEST(ProjectTree, Masks) {
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"Unit1.pas", "*.pas", true},  {"UNIT1.PAS", "*.pas", true}, {"Unit1.pas.bak", "*.pas", false},
        {"README", "*.*", true},       {"a.dfm", "*.pas", false},    {"x.pas", "?.pas", true},
        {"xy.pas", "?.pas", false},    {"a.b.c", "*.c", true},       {".pas", "*.pas", true},
    };
    // Each case pins one mask rule: "*" may match nothing (".pas"), "*.*" matches a name without a
    // dot, "?" takes exactly one character, and the whole name must match ("Unit1.pas.bak" fails).
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
    EXPECT_TRUE(HasFilesWithMask(Fixture("delphi/app"), "*.res"));
    EXPECT_FALSE(HasFilesWithMask(Fixture("delphi/app"), "*.dll"));
}

TEST(ProjectTree, Filter) {
    ProjectReadResult r = ReadProject(Fixture("delphi/app/App.dpr"));
    ProjectTree t = BuildProjectTree(r);

    // The mode follows the count of characters, not bytes: empty gives the full tree, one
    // character leaves the view as it is, two or more give a list.
    EXPECT_EQ(FilterModeFor(""), FilterMode::Tree);
    EXPECT_EQ(FilterModeFor("a"), FilterMode::Unchanged);
    EXPECT_EQ(FilterModeFor("ä"), FilterMode::Unchanged);  // one character of two bytes
    EXPECT_EQ(FilterModeFor("ab"), FilterMode::List);

    auto texts = [&](const std::string& filter) {
        std::vector<std::string> out;
        // FilterNodes returns indexes into t.Nodes, which are turned back into node texts here.
        for (int i : FilterNodes(t, filter, r.Files)) out.push_back(t.Nodes[static_cast<size_t>(i)].Text);
        return out;
    };
    // Project files only, in tree order, any letter case; "Extra.pas" of "(Units)" is no project file.
    EXPECT_EQ(texts("PP"), (std::vector<std::string>{"App.dpr", "App.dproj"}));
    EXPECT_EQ(texts("dIa"), (std::vector<std::string>{"lib\\Dialog.pas", "lib\\Dialog.dfm"}));
    EXPECT_EQ(texts("ex"), (std::vector<std::string>{}));
    // The filter also matches inside a relative path, so ".." finds the unit outside the project
    // folder.
    EXPECT_EQ(texts(".."), (std::vector<std::string>{"..\\common\\Shared.pas"}));

    const struct {
        const char* name;
        int image;
        const char* text;
    } items[] = {
        {"App.dpr", 60, "App.dpr (VCL)"}, {"App.dproj", 68, "App.dproj"}, {"a.LPR", 65, "a.LPR (VCL)"},
        {"u.dfm", 56, "u.dfm"},           {"u.fmx", 56, "u.fmx"},          {"u.lfm", 56, "u.lfm"},
        {"u.pas", 39, "u.pas"},           {"x.lpi", 39, "x.lpi"},
    };
    // Program files (.dpr, .LPR in any case) get the framework name in brackets; forms of all
    // three kinds share image 56, and other names, .lpi included, get 39.
    for (const auto& i : items) {
        EXPECT_EQ(FilterItemImage(i.name), i.image) << i.name;
        EXPECT_EQ(FilterItemText(i.name, "VCL"), i.text) << i.name;
    }
}

TEST(ProjectTree, RemoveKeepsTheSelectionOnItsNode) {
    ProjectTree t;
    int a = t.AddRoot("A", 70);
    t.AddChild(a, "a1", 39);
    int b = t.AddRoot("B", 71);
    int b1 = t.AddChild(b, "b1", 39);
    t.AddChild(b1, "b1x", 69);
    t.AddChild(a, "a2", 39);  // inserted inside A, before B
    // AddChild puts a2 after A's last descendant a1, so B, b1 and b1x move down to indexes 3, 4
    // and 5.
    EXPECT_EQ(t.Nodes[2].Text, "a2");
    t.Selected = 5;  // b1x
    t.Remove(1);     // a1
    // Removing a1 shifts every later node up by one, so Selected must follow from 5 to 4 to still
    // name b1x.
    EXPECT_EQ(t.Nodes[static_cast<size_t>(t.Selected)].Text, "b1x");
    t.Remove(3);  // b1 with b1x
    // b1 goes together with its child b1x; the selected node is gone, so the selection is cleared
    // rather than moved.
    EXPECT_EQ(t.Selected, -1);
    EXPECT_EQ(Dump(t), "A 70\n  a2 39\nB 71\n");
    EXPECT_EQ(t.Parent(1), 0);
    // B is a root node now at index 2, and a root has parent -1.
    EXPECT_EQ(t.Parent(2), -1);
}

TEST(ProjectTree, Commands) {
    // Nodes built here are all collapsed; only level, text and image matter to the actions tested.
    auto node = [](int level, const char* text, int image) { return TreeNode{level, text, image, false}; };
    const struct {
        TreeNode node;
        NodeAction action;
    } clicks[] = {
        {node(0, "Units", 71), NodeAction::Nothing},
        {node(1, "docs", 38), NodeAction::ShowFolder},
        {node(1, "logo.png", 81), NodeAction::OpenWithDesktop},
        {node(1, "build.sh", 81), NodeAction::OpenWithDesktop},
        {node(1, "notes.txt", 18), NodeAction::OpenThis},
        {node(2, "lib\\Dialog.dfm", 69), NodeAction::OpenThis},
        {node(1, "App.exe", 74), NodeAction::OpenThis},
    };
    // A root caption does nothing, image 38 shows a folder, image 81 goes to the desktop, and
    // every other case listed, the exe with image 74 included, is opened in place.
    for (const auto& c : clicks) EXPECT_EQ(DoubleClickAction(c.node), c.action) << c.node.Text;

    for (const char* f : {"a.exe", "a.CHM", "a.res", "a.bmp", "a.jpg", "a.png", "a.ico", "a.zip", "a.rtf",
                          "a.doc", "a.hlp"})
        EXPECT_EQ(OpenInEditorAction(f), NodeAction::OpenWithDesktop) << f;
    for (const char* f : {"a.pas", "a.txt", "a.docx", "a.c", "README"})
        EXPECT_EQ(OpenInEditorAction(f), NodeAction::OpenInEditor) << f;

    // A folder node (image 38) may not be deleted; a plain file node may.
    EXPECT_FALSE(CanDeleteNode(node(1, "docs", 38)));
    EXPECT_TRUE(CanDeleteNode(node(1, "notes.txt", 18)));
    // The question is split into lines so that the full path stands alone on its own line.
    EXPECT_EQ(DeleteQuestionLines("/p/a.txt"),
              (std::vector<std::string>{"Löschbestätigung:", "", "Datei ", "/p/a.txt", "löschen?"}));

    TProjectState project;
    project.CurrentProject.emplace().ProjectDir = "/p/prj/";
    EXPECT_EQ(FolderOfNode(project, node(1, "docs", 38)), "/p/prj/docs");
    // A file node gives the folder of its relative path under ProjectDir, with the backslash
    // turned into "/" and no trailing separator.
    EXPECT_EQ(FolderOfNode(project, node(1, "lib\\Helpers.pas", 39)), "/p/prj/lib");
}

TEST(ProjectTree, FileInfo) {
    TempDir d;
    WriteText(d / "a.txt", std::string(2048, 'x'));
    FileInfoTexts info = FileInfoFor(d / "a.txt");
    EXPECT_EQ(info.Name, " " + (d / "a.txt"));
    // 2048 bytes show as "2 kb", with the file date in brackets; both texts start with a space.
    EXPECT_EQ(info.SizeDate, " 2 kb (" + GetFileDateText(d / "a.txt") + ")");
    FileInfoTexts none = FileInfoFor(d.str());  // a folder, like a group node
    // A folder gets empty texts, as group nodes do.
    EXPECT_EQ(none.Name, "");
    EXPECT_EQ(none.SizeDate, "");
}
TEST(ProjectTree, ABigProjectIsBuiltWithoutSearchesPerNode) {
    // 100,000 units with their forms, and a folder whose files fill every group, with many
    // files below "Projektdateien" (added after the other groups).
    constexpr int kUnits = 100000;
    ProjectReadResult r;
    r.Kind = ProjectKind::Delphi;
    r.FormExt = ".dfm";
    r.Project.ProjectFileName = "Big.dpr";
    r.Files = {"Big.dpr"};
    // Each form is listed before its unit, yet the tree must still show the unit first with the
    // form as its child.
    for (int i = 0; i < kUnits; ++i) {
        const std::string n = "u\\Unit" + std::to_string(i);
        r.Files.push_back(n + ".dfm");
        r.Files.push_back(n + ".pas");
    }
    FolderListing folder;
    for (int i = 0; i < 2000; ++i)
        for (const char* ext : {".res", ".txt", ".pas"}) folder.Files.push_back("F" + std::to_string(i) + ext);
    // The folder listing is sorted without regard to case before it is passed in.
    SortNoCase(folder.Files);
    const ProjectTree t = BuildProjectTree(r, folder);

    // Linear: no node is passed over more than once in all.
    EXPECT_LE(t.Steps, t.Nodes.size());
    ASSERT_EQ(t.Nodes.size(), 2u + 2000 + 1 + 2u * kUnits + 1 + 2000 + 1 + 2000 + 1 + 2000);
    EXPECT_EQ(t.Nodes[0].Text, "Projektdateien");
    EXPECT_EQ(t.Nodes[1].Text, "Big.dpr");
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(t.Nodes[2 + static_cast<size_t>(i)].Level, 1);
    EXPECT_EQ(t.Nodes[2002].Text, "Units");
    for (int i = 0; i < kUnits; ++i) {
        const TreeNode& unit = t.Nodes[2003 + 2 * static_cast<size_t>(i)];
        const TreeNode& form = t.Nodes[2004 + 2 * static_cast<size_t>(i)];
        ASSERT_EQ(unit.Level, 1);
        ASSERT_EQ(unit.Image, imgUnitWithForm);
        ASSERT_EQ(form.Level, 2);
        // Each unit node is directly followed by its form, whose name is the unit's name with
        // ".dfm" in place of ".pas".
        ASSERT_EQ(form.Text, ProjectChangeExt(unit.Text, ".dfm"));
    }
    std::vector<std::string> groups;
    for (const TreeNode& n : t.Nodes)
        if (n.Level == 0) groups.push_back(n.Text);
    EXPECT_EQ(groups, (std::vector<std::string>{"Projektdateien", "Units", "(Units)", "TXT", "???"}));
    EXPECT_TRUE(t.Nodes[0].Expanded);
    EXPECT_EQ(t.Selected, 0);
}
