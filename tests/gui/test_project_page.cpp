/*
 * Exercises the project tree page inside a real GTK window. Each test builds a Page, which points
 * HOME at a scoped config folder, fills the Delphi and Lazarus version combos, and records the
 * four page callbacks into plain string vectors instead of acting on them. Tests then open fixture
 * projects, select nodes by their text and call handlers directly, comparing what the view's store
 * shows (Shown) with the page's node model (Model). Deletion tests replace the delete dialog's
 * modal step with a hook that answers at once, then inspect the trash under the scoped HOME and
 * the recorded message boxes. The Page destructor clears that hook and restores HOME.
 */
#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "projects/IdeVersions.h"
#include "common/Project.h"
#include "common/fDeleteFiles.h"
#include "projects/ProjectTreePage.h"
#include "projects/ProjectTree.h"
#include "../core/test_project_util.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

using projtest::Fixture;

// A window with the page, the version lists filled, and every outside call recorded.
// The options' resource editor, as the main window hands it to the page; the project it
// reads into is the host's own.
struct ToolsHost : ProjectsHost {
    // Empty until a test assigns a path; the popup hides the resource-editor item while it is
    // empty, as DoubleClickAndOpenInEditorNeverRunProjectFiles checks before and after setting it.
    std::string resEditor;
    std::string ResourceEditor() override { return resEditor; }
};

// Members are built in declaration order, so cfg and boxes exist before any widget, and page is
// built after the host box and tools it is handed; destruction runs in reverse, so the page goes
// before them.
struct Page {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // Read before the constructor body overwrites HOME; an unset HOME becomes an empty string,
    // because building a std::string from a null pointer is undefined.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    Gtk::Window window;
    Gtk::VBox host;
    ToolsHost tools;
    TProjectTreePage page{host, &tools};
    std::vector<std::string> opened, documents, typed, programs;

    Page() {
        ::setenv("HOME", cfg.Dir().c_str(), 1);
        window.add(host);
        window.set_default_size(300, 600);
        for (const std::string& v : DelphiVersionList()) page.cbDVersions.append_text(v);
        for (const char* v : {"Lazarus 1.0", "Lazarus 1.2", "Lazarus 1.4"}) page.CBLVersions.append_text(v);
        page.InitVersionLists();
        // Every callback only records; nothing is opened or run, so the vectors show exactly which
        // route the page chose for a node.
        page.OnOpenThis = [this](const std::string& f) { opened.push_back(f); };
        page.OnOpenDocument = [this](const std::string& f) { documents.push_back(f); };
        // Encodes the recent flag and mode into one string: a file opened with recent=false and an
        // empty mode is stored as ".../notes.txt -".
        page.OnOpenThisFileType = [this](const std::string& f, bool recent, const std::string& mode) {
            typed.push_back(f + (recent ? " +" : " -") + mode);
        };
        // Stored as program, space, parameter, e.g. "/usr/bin/reseditor /.../App.res", so a single
        // string comparison checks both.
        page.OnRunProgram = [this](const std::string& p, const std::string& param) {
            programs.push_back(p + " " + param);
        };
        window.show_all();
        Settle();
    }
    ~Page() {
        // The hook outlives any one dialog; clearing it stops a lambda that captured a finished
        // test's locals from being called in a later test.
        Tf_DeleteFiles::ShowModalHook() = nullptr;
        ::setenv("HOME", savedHome.c_str(), 1);
    }

    // Linear search of the page's node model by text; the first match wins and -1 means absent,
    // which the deletion tests use to confirm a node was removed.
    int Node(const std::string& text) const {
        const auto& nodes = page.Tree().Nodes;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].Text == text) return static_cast<int>(i);
        return -1;
    }
    void Select(const std::string& text) {
        int i = Node(text);
        // An ASSERT inside a void helper only returns from Select, not from the test, so the test
        // carries on after a missing node is reported.
        ASSERT_GE(i, 0) << text;
        page.SelectNode(i);
        Settle();
    }
    // The tree as shown: level and text of every row, in order.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // A std::function is needed because a lambda declared with auto cannot name itself inside
        // its own initializer, and the walk recurses into each row's children.
        std::function<void(const Gtk::TreeModel::Children&, int)> walk = [&](const Gtk::TreeModel::Children& rows,
                                                                             int level) {
            for (const auto& row : rows) {
                Glib::ustring text;
                // The row text is read from store column 1; the level is not stored but counted
                // from 0 at the roots.
                row.get_value(1, text);
                out.push_back(std::to_string(level) + " " + std::string(text));
                walk(row.children(), level + 1);
            }
        };
        walk(page.TVUnits.get_model()->children(), 0);
        return out;
    }
    // Flat "level text" strings in node order; it equals Shown only if the store holds the nodes
    // as a pre-order walk, e.g. "0 Units", "1 Main.pas", "2 Main.dfm".
    std::vector<std::string> Model() const {
        std::vector<std::string> out;
        for (const auto& n : page.Tree().Nodes) out.push_back(std::to_string(n.Level) + " " + n.Text);
        return out;
    }
    std::vector<std::string> FilterTexts() const {
        std::vector<std::string> out;
        // The filter list's entries in display order, used to check both matching and ordering.
        for (int i = 0; i < page.lbUFind.Count(); ++i) out.push_back(page.lbUFind.Item(i));
        return out;
    }
};

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    // A missing folder yields an empty set instead of the exception directory_iterator would
    // throw.
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

// All cases run on one page in turn, so each open must fully replace the previous tree, caption,
// file counts and version combo.
TEST(ProjectTreePage, OpensEachProjectWithItsTreeLabelsAndVersion) {
    Page p;
    const struct {
        const char* file;
        const char* caption;
        const char* filesInfo;
        bool delphiList;
        const char* version;
        const char* firstUnit;
    } cases[] = {
        {"delphi/app/App.dpr", "App (VCL)", "9 Dateien (5 .pas, 3 .frm) ", true, "Delphi 10 Seattle", "about.pas"},
        // Its program body has comments and a string with " in ".
        {"delphi/notes/Notes.dpr", "Notes (VCL)", "6 Dateien (3 .pas, 2 .frm) ", true, "", "Helpers.pas"},
        {"delphi7/Old.dpr", "Old (VCL)", "3 Dateien (1 .pas, 1 .frm) ", true, "Delphi 7", "Unit1.pas"},
        {"package/Pack.dpk", "Pack (VCL)", "4 Dateien (2 .pas, 1 .frm) ", true, "Delphi XE5", "Pack.dpk"},
        {"fmx/FmxApp.dpr", "FmxApp (FMX)", "6 Dateien (3 .pas, 2 .frm) ", true, "Delphi 10 Berlin", "Data.pas"},
        {"lazarus/app/LazApp.lpr", "LazApp (LCL)", "7 Dateien (3 .pas, 3 .lfm) ", false, "Lazarus 1.2.6.0",
         "unit1.pas"},
        {"script/Tools.ssproj", "Tools (SCR)", "6 Dateien (3 .psc, 2 .sfm) ", false, "", "Helper.psc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The extension picks exactly one opener per case; the four ifs are mutually exclusive.
        const std::string ext = ExtractFileExt(c.file);
        if (ext == ".dpr") p.page.OpenDelphiProj(Fixture(c.file));
        if (ext == ".dpk") p.page.OpenDelphiPackage(Fixture(c.file));
        if (ext == ".lpr") p.page.OpenLazProj(Fixture(c.file));
        if (ext == ".ssproj") p.page.OpenScripterProj(Fixture(c.file));
        Settle();
        EXPECT_TRUE(p.host.get_visible());
        EXPECT_EQ(p.Shown(), p.Model());
        EXPECT_EQ(p.page.Tree().Nodes.at(0).Text, "Projektdateien");
        EXPECT_EQ(p.page.SelectedNode(), 0);
        EXPECT_EQ(p.page.lbPName.get_text(), c.caption);
        EXPECT_EQ(p.page.pnFilesInfo.get_text(), c.filesInfo);
        EXPECT_EQ(p.page.cbDVersions.get_visible(), c.delphiList);
        EXPECT_EQ(p.page.CBLVersions.get_visible(), !c.delphiList);
        // Only the combo the project kind makes visible is checked; an empty expected version
        // means no entry is active.
        Gtk::ComboBoxText& list = c.delphiList ? p.page.cbDVersions : p.page.CBLVersions;
        EXPECT_EQ(std::string(list.get_active_text()), c.version);
        EXPECT_EQ(p.page.Project().CurrentProject->ProjectFile, Fixture(c.file));
        if (c.delphiList) {
            // The panel counts what the tree lists under "Units": the units and their forms.
            const std::vector<std::string> model = p.Model();
            // The "Units" group is located by its level-0 row, and its section runs to the next
            // level-0 row or the end of the model.
            const auto units = std::find(model.begin(), model.end(), "0 Units");
            ASSERT_NE(units, model.end());
            const auto end = std::find_if(units + 1, model.end(), [](const std::string& n) { return n[0] == '0'; });
            // Only level-1 rows ending in .pas (compared in lower case) count as units, and every
            // level-2 row counts as a form: for App that is 5 + 3 + 1 = 9, matching "9 Dateien (5
            // .pas, 3 .frm) ".
            const long pas = std::count_if(units, end, [](const std::string& n) {
                return n[0] == '1' && AsciiLower(ExtractFileExt(n)) == ".pas";
            });
            const long forms = std::count_if(units, end, [](const std::string& n) { return n[0] == '2'; });
            EXPECT_EQ(p.page.pnFilesInfo.get_text(), std::to_string(pas + forms + 1) + " Dateien (" +
                                                         std::to_string(pas) + " .pas, " + std::to_string(forms) +
                                                         " .frm) ");
        }

        // A double-click on the first unit asks the main window to open it by its name as written.
        p.opened.clear();
        // OnOpenThis receives the node text as written, not an expanded path.
        p.Select(c.firstUnit);
        p.page.TVUnitsDblClick();
        EXPECT_EQ(p.opened, std::vector<std::string>{c.firstUnit});
    }
    // The Lazarus version that the list did not hold was added, and the list sorted.
    std::vector<std::string> items;
    // Reads combo column 0 so the check covers the order of the store itself, not just the active
    // text.
    for (const auto& row : p.page.CBLVersions.get_model()->children()) {
        Glib::ustring t;
        row.get_value(0, t);
        items.push_back(t);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Lazarus 1.0", "Lazarus 1.2", "Lazarus 1.2.6.0", "Lazarus 1.4"}));

    // Units named with "\" and ".." resolve to their files.
    p.page.OpenDelphiProj(Fixture("delphi/app/App.dpr"));
    // Names using backslashes and ".." still go to OnOpenThis as written, while the file-info
    // panel shows a leading space followed by the path ExpandProjectFileName resolves, which must
    // exist.
    for (const char* unit : {"lib\\Helpers.pas", "lib\\Dialog.dfm", "..\\common\\Shared.pas"}) {
        p.opened.clear();
        p.Select(unit);
        p.page.TVUnitsDblClick();
        ASSERT_EQ(p.opened, std::vector<std::string>{unit});
        EXPECT_TRUE(FileExists(ExpandProjectFileName(p.page.Project(), unit))) << unit;
        EXPECT_EQ(p.page.pnFileInfo.get_text(), " " + ExpandProjectFileName(p.page.Project(), unit));
    }
    // Selecting a group node empties the file-info panel.
    p.Select("Units");
    EXPECT_EQ(p.page.pnFileInfo.get_text(), "");
}

TEST(ProjectTreePage, DoubleClickAndOpenInEditorNeverRunProjectFiles) {
    Page p;
    p.page.OpenDelphiProj(Fixture("delphi/app/App.dpr"));
    const std::string dir = Fixture("delphi/app/");

    // The image, the shell script and the sub-folder are handed to OnOpenDocument with full paths,
    // the text file goes to OnOpenThis by name, and the group node triggers nothing; OnRunProgram
    // is never called, so build.sh is not executed.
    p.Select("logo.png");
    p.page.TVUnitsDblClick();
    p.Select("build.sh");
    p.page.TVUnitsDblClick();
    p.Select("docs");
    p.page.TVUnitsDblClick();
    p.Select("notes.txt");
    p.page.TVUnitsDblClick();
    p.Select("TXT");
    p.page.TVUnitsDblClick();  // a group does nothing
    EXPECT_EQ(p.documents, (std::vector<std::string>{dir + "logo.png", dir + "build.sh", dir + "docs"}));
    EXPECT_EQ(p.opened, std::vector<std::string>{"notes.txt"});

    p.documents.clear();
    // "Open in editor" sends non-text files to OnOpenDocument and text and source files to
    // OnOpenThisFileType with recent=false and an empty mode.
    for (const char* f : {"logo.png", "App.res", "notes.txt", "Main.pas"}) {
        p.Select(f);
        p.page.ffneimEditor1Click();
    }
    EXPECT_EQ(p.documents, (std::vector<std::string>{dir + "logo.png", dir + "App.res"}));
    EXPECT_EQ(p.typed, (std::vector<std::string>{dir + "notes.txt -", dir + "Main.pas -"}));
    EXPECT_TRUE(p.programs.empty());

    // The popup: no delete for a sub-folder; the resource editor only when one is set.
    p.Select("docs");
    p.page.PopProjPopup();
    EXPECT_FALSE(p.page.pmi_DelFile.get_visible());
    EXPECT_FALSE(p.page.pmi_openInResEditor.get_visible());
    // Setting the editor path before PopProjPopup makes the resource-editor item visible; clicking
    // it passes the selected file's full path as the parameter.
    p.tools.resEditor = "/usr/bin/reseditor";
    p.Select("App.res");
    p.page.PopProjPopup();
    EXPECT_TRUE(p.page.pmi_DelFile.get_visible());
    EXPECT_TRUE(p.page.pmi_openInResEditor.get_visible());
    p.page.pmi_openInResEditorClick();
    EXPECT_EQ(p.programs, std::vector<std::string>{"/usr/bin/reseditor " + dir + "App.res"});
}

TEST(ProjectTreePage, MenuKeyOpensThePopupOfTheFocusedTree) {
    Page p;
    p.page.OpenDelphiProj(Fixture("delphi/app/App.dpr"));
    p.Select("docs");
    // The delete item is shown first so that its hidden state afterwards proves the popup handler
    // re-evaluated it for the selected sub-folder.
    p.page.pmi_DelFile.show();
    p.page.TVUnits.grab_focus();
    // gtk_bindings_activate returns true only when a key binding on the tree handled the Menu key,
    // so this checks that the key is bound, not just that a popup appeared.
    EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(p.page.TVUnits.gobj()), GDK_Menu, GdkModifierType(0)));
    Settle();
    EXPECT_TRUE(p.page.PopProj.get_visible());
    EXPECT_FALSE(p.page.pmi_DelFile.get_visible());  // set up for the selected node
    // Closed here so an open menu does not hold a grab into the next test.
    p.page.PopProj.popdown();
}

TEST(ProjectTreePage, FilterListSurvivesARebuild) {
    Page p;
    p.page.OpenDelphiProj(Fixture("delphi/app/App.dpr"));
    const std::vector<std::string> tree = p.Model();
    // A one-character filter leaves the tree shown; two characters open the list, matched without
    // regard to case ("mA" finds Main.pas and Main.dfm).
    p.page.edFileFilter.set_text("m");
    Settle();
    EXPECT_FALSE(p.page.FilterListShown());
    p.page.edFileFilter.set_text("mA");
    Settle();
    ASSERT_TRUE(p.page.FilterListShown());
    // The tree's scrolled window is hidden while the filter list takes its place.
    EXPECT_FALSE(p.page.TVUnitsScroll.get_visible());
    EXPECT_EQ(p.FilterTexts(), (std::vector<std::string>{"Main.pas", "Main.dfm"}));

    // Reading the project again while the list is shown: the list is rebuilt for the new tree.
    p.page.OpenDelphiProj(Fixture("delphi/app/App.dpr"));
    Settle();
    EXPECT_EQ(p.FilterTexts(), (std::vector<std::string>{"Main.pas", "Main.dfm"}));
    for (int node : p.page.FilterListNodes()) EXPECT_LT(node, static_cast<int>(p.page.Tree().Nodes.size()));

    p.page.edFileFilter.set_text("app");
    Settle();
    EXPECT_EQ(p.FilterTexts(), (std::vector<std::string>{"App.dpr (VCL)", "App.dproj"}));
    // Choosing a filter entry selects the matching tree node, and a double-click opens it by its
    // node text.
    p.page.lbUFind.SetItemIndex(1);
    Settle();
    EXPECT_EQ(p.page.SelectedNode(), p.Node("App.dproj"));
    p.page.lbUFindDblClick();
    EXPECT_EQ(p.opened, std::vector<std::string>{"App.dproj"});

    // The filter's right button closes the list, shows the tree again and keeps the node chosen in
    // the list selected, with the model unchanged.
    p.page.edFileFilterRightButtonClick();
    Settle();
    EXPECT_FALSE(p.page.FilterListShown());
    EXPECT_TRUE(p.page.TVUnitsScroll.get_visible());
    EXPECT_EQ(p.page.SelectedNode(), p.Node("App.dproj"));
    EXPECT_EQ(p.Model(), tree);
}

TEST(ProjectTreePage, DeletingToTheTrashTwice) {
    Page p;
    // The fixture is copied into the scoped config so deleting files never touches the fixtures.
    const std::string dir = p.cfg.File("prj");
    fs::copy(Fixture("delphi/app"), dir, fs::copy_options::recursive);
    WriteText(dir + "/a.txt", "one");

    std::vector<std::string> memo;
    int shownPasses = 0;
    // The hook stands in for the modal run: it records the prompt and the pass count the dialog
    // was created with, sets 7 passes and answers OK with the default trash choice.
    Tf_DeleteFiles::ShowModalHook() = [&](Tf_DeleteFiles& dlg) {
        memo.push_back(dlg.InfoText());
        shownPasses = dlg.Passes();
        EXPECT_TRUE(dlg.rbPaperbin.get_active());
        dlg.seWriteCount.set_value(7);
        return int(Tf_DeleteFiles::mrOk);
    };
    // The same name is trashed twice; the second copy is stored as a2.txt because a.txt already
    // exists in the trash, and its .trashinfo records the original path.
    for (const char* content : {"one", "two"}) {
        WriteText(dir + "/a.txt", content);
        p.page.OpenDelphiProj(dir + "/App.dpr");
        p.Select("a.txt");
        p.page.pmi_DelFileClick();
        EXPECT_EQ(p.Node("a.txt"), -1);
        EXPECT_EQ(p.Shown(), p.Model());
        // The rows after it lead to their nodes.
        p.Select("notes.txt");
        EXPECT_EQ(p.page.SelectedNode(), p.Node("notes.txt"));
        EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    }
    const std::string trash = p.cfg.Dir() + "/.local/share/Trash/";
    EXPECT_EQ(ReadText(trash + "files/a.txt"), "one");
    EXPECT_EQ(ReadText(trash + "files/a2.txt"), "two");
    EXPECT_EQ(Names(trash + "info"), (std::set<std::string>{"a.txt.trashinfo", "a2.txt.trashinfo"}));
    EXPECT_NE(ReadText(trash + "info/a2.txt.trashinfo").find("Path=" + dir + "/a.txt\n"), std::string::npos);
    EXPECT_TRUE(p.boxes.shown.empty());

    EXPECT_EQ(memo.at(0), "Löschbestätigung:\n\nDatei \n" + dir + "/a.txt\nlöschen?");
    // The dialog shows the count stored last.
    EXPECT_EQ(shownPasses, 7);
    // The count is stored under section "Optionen", key "DeleteFileSafe".
    EXPECT_EQ(IniFile(AppFolders().IniFileName).ReadInteger("Optionen", "DeleteFileSafe", 0), 7);
}

TEST(ProjectTreePage, FailedDeletesAreReportedAndKeepTheNode) {
    Page p;
    const std::string dir = p.cfg.File("prj");
    fs::copy(Fixture("delphi/app"), dir, fs::copy_options::recursive);
    const std::string target = p.cfg.File("target.txt");
    WriteText(target, "precious");
    // The safe delete is pointed at a symlink; it must fail without touching the target, keep the
    // link and its node, and raise exactly one message.
    fs::create_symlink(target, dir + "/link.txt");
    WriteText(dir + "/gone.txt", "");
    p.page.OpenDelphiProj(dir + "/App.dpr");

    Tf_DeleteFiles::ShowModalHook() = [](Tf_DeleteFiles& dlg) {
        dlg.RbDeleteSafe.set_active(true);
        return int(Tf_DeleteFiles::mrOk);
    };
    p.Select("link.txt");
    p.page.pmi_DelFileClick();
    EXPECT_EQ(ReadText(target), "precious");
    EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
    EXPECT_GE(p.Node("link.txt"), 0);
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].second, "Datei " + dir + "/link.txt konnte nicht gelöscht werden");

    // A failed move to the trash is reported the same way.
    WriteText(p.cfg.Dir() + "/.local", "no folder here");
    Tf_DeleteFiles::ShowModalHook() = [](Tf_DeleteFiles&) { return int(Tf_DeleteFiles::mrOk); };
    p.Select("notes.txt");
    p.page.pmi_DelFileClick();
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
    EXPECT_GE(p.Node("notes.txt"), 0);
    ASSERT_EQ(p.boxes.shown.size(), 2u);
    EXPECT_EQ(p.boxes.shown[1].second, "Datei " + dir + "/notes.txt konnte nicht gelöscht werden");
    // Dropping the second message brings the count back to one, so the count of two checked at the
    // end covers only the vanished-file message.
    p.boxes.shown.pop_back();

    // A file that vanished since the tree was built.
    fs::remove(dir + "/gone.txt");
    p.Select("gone.txt");
    p.page.pmi_DelFileClick();
    EXPECT_EQ(p.boxes.shown.back().second, "Datei existiert nicht.");

    // Cancel deletes nothing; a group node offers nothing to delete.
    Tf_DeleteFiles::ShowModalHook() = [](Tf_DeleteFiles&) { return int(Tf_DeleteFiles::mrCancel); };
    p.Select("notes.txt");
    p.page.pmi_DelFileClick();
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
    p.Select("TXT");
    p.page.pmi_DelFileClick();
    // Still two messages: the cancelled dialog and the group node added none.
    EXPECT_EQ(p.boxes.shown.size(), 2u);

    // A plain delete removes the file and its node.
    Tf_DeleteFiles::ShowModalHook() = [](Tf_DeleteFiles& dlg) {
        dlg.RbDeleteSimpel.set_active(true);
        return int(Tf_DeleteFiles::mrOk);
    };
    p.Select("notes.txt");
    p.page.pmi_DelFileClick();
    EXPECT_FALSE(fs::exists(dir + "/notes.txt"));
    EXPECT_EQ(p.Node("notes.txt"), -1);
    // A successful simple delete removes the node, and the store is rebuilt to match the model.
    EXPECT_EQ(p.Shown(), p.Model());
}

// Pages without a main window each keep the project they read.
TEST(ProjectTreePage, PagesOfTheirOwnDoNotShareTheirProject) {
    Page p;
    Gtk::VBox box1, box2;
    // Pages built without a host each hold their own project, so reading into one leaves the other
    // and the hosted page empty.
    TProjectTreePage alone(box1), other(box2);
    alone.OpenDelphiProj(Fixture("delphi7/Old.dpr"));
    ASSERT_TRUE(alone.Project().CurrentProject.has_value());
    EXPECT_EQ(alone.Project().CurrentProject->ProjectFileName, "Old.dpr");
    EXPECT_FALSE(other.Project().CurrentProject.has_value());
    EXPECT_FALSE(p.page.Project().CurrentProject.has_value());
    // No message box appeared, so the hostless open succeeded without falling back to an error.
    EXPECT_TRUE(p.boxes.shown.empty());
}

TEST(ProjectTreePage, UnreadableProjectKeepsTheOpenOne) {
    Page p;
    p.page.OpenDelphiProj(Fixture("delphi7/Old.dpr"));
    const std::vector<std::string> tree = p.Model();
    const std::string folder = p.cfg.File("folder.dpr");
    // A folder named like a project cannot be read; the page must report one error and keep the
    // old project, tree, view and caption.
    fs::create_directory(folder);
    p.page.OpenDelphiProj(folder);
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].first, MsgKind::Error);
    EXPECT_EQ(p.boxes.shown[0].second, "Fehler beim Laden der Datei " + folder);
    EXPECT_EQ(p.Model(), tree);
    EXPECT_EQ(p.Shown(), tree);
    EXPECT_EQ(p.page.Project().CurrentProject->ProjectFileName, "Old.dpr");
    EXPECT_EQ(p.page.lbPName.get_text(), "Old (VCL)");
}

TEST(DeleteFilesDialog, TextsAndStoredPasses) {
    ScopedConfig cfg;
    {
        IniFile ini(AppFolders().IniFileName);
        ini.WriteInteger("Optionen", "DeleteFileSafe", 12);
        ini.UpdateFile();
    }
    Tf_DeleteFiles dlg;
    EXPECT_EQ(dlg.get_title(), "Dateilöschen bestätigen...");
    EXPECT_EQ(dlg.Label1.get_text(), "Datei(en) löschen:");
    EXPECT_EQ(dlg.rbPaperbin.get_label(), "In _Papierkorb löschen");
    EXPECT_EQ(dlg.RbDeleteSimpel.get_label(), "_Einfaches löschen");
    EXPECT_EQ(dlg.RbDeleteSafe.get_label(), "_Sicheres Löschen (endgültig)");
    EXPECT_EQ(dlg.Label3.get_text(), "Datei kann u.U. mit speziellen Tools  wiederhergestellt werden.");
    EXPECT_EQ(dlg.Label5.get_text(), "mal überschreiben");
    EXPECT_EQ(dlg.bnOk->get_label(), "Ok");
    EXPECT_EQ(dlg.bnCancel->get_label(), "Abbrechen");
    EXPECT_TRUE(dlg.rbPaperbin.get_active());
    // Passes comes from the stored value and the trash choice is preselected.
    EXPECT_EQ(dlg.Passes(), 12);
    EXPECT_EQ(dlg.ChosenWay(), Tf_DeleteFiles::Way::Trash);

    // A changed count is stored even when the dialog is cancelled; the range is 1 to 1000.
    Tf_DeleteFiles::ShowModalHook() = [](Tf_DeleteFiles& d) {
        // 5000 is above the range, so the stored value is clamped to 1000, and it is written even
        // though the dialog returns Cancel.
        d.seWriteCount.set_value(5000);
        return int(Tf_DeleteFiles::mrCancel);
    };
    EXPECT_EQ(dlg.ShowModal(), Tf_DeleteFiles::mrCancel);
    // Cleared here because no Page destructor runs in this test.
    Tf_DeleteFiles::ShowModalHook() = nullptr;
    EXPECT_EQ(IniFile(AppFolders().IniFileName).ReadInteger("Optionen", "DeleteFileSafe", 0), 1000);
}

TEST(ProjectTreePage, ABigTreeGoesInWithoutWalkingRows) {
    // A project of 3,000 units with forms: every row goes into the store as the first of its
    // siblings, as do its ancestors; the view shows the tree, "Projektdateien" and "Units" open.
    Page p;
    // The read result is assembled directly, with the .dfm of each unit listed before its .pas,
    // and BuildProjectTree turns it into nodes without any files on disk.
    ProjectReadResult r;
    r.Kind = ProjectKind::Delphi;
    r.FormExt = ".dfm";
    r.Project.ProjectFileName = "Big.dpr";
    r.Files = {"Big.dpr"};
    for (int i = 0; i < 3000; ++i) {
        r.Files.push_back("Unit" + std::to_string(i) + ".dfm");
        r.Files.push_back("Unit" + std::to_string(i) + ".pas");
    }
    FolderListing folder;
    folder.Files = {"Big.res", "notes.txt"};
    const ProjectTree tree = BuildProjectTree(r, folder);
    // An empty tree is shown first so the view has a store whose insert signal can be watched.
    p.page.ShowTree(ProjectTree());
    size_t rows = 0, walked = 0;
    // Every insert adds its path indices to walked; a total of zero means each row was inserted at
    // index 0 under its parent, i.e. as the first of its siblings, with no walking to an end
    // position.
    sigc::connection watch = p.page.TVUnits.get_model()->signal_row_inserted().connect(
        [&](const Gtk::TreeModel::Path& path, const Gtk::TreeModel::iterator&) {
            ++rows;
            for (int k : path) walked += static_cast<size_t>(k);
        });
    p.page.ShowTree(tree);
    watch.disconnect();
    Settle();
    // One insert per node: the store is filled in a single pass, not rebuilt or updated row by
    // row.
    EXPECT_EQ(rows, tree.Nodes.size());
    EXPECT_EQ(walked, 0u);
    EXPECT_EQ(p.Shown(), p.Model());
    // Paths "0" and "1" are the first two top-level rows and must be expanded, while the first
    // child under "1" stays collapsed.
    for (const char* open : {"0", "1"}) EXPECT_TRUE(p.page.TVUnits.row_expanded(Gtk::TreeModel::Path(open))) << open;
    EXPECT_FALSE(p.page.TVUnits.row_expanded(Gtk::TreeModel::Path("1:0")));
    EXPECT_EQ(p.page.SelectedNode(), 0);
    p.Select("Unit2999.dfm");
    EXPECT_EQ(p.page.SelectedNode(), p.Node("Unit2999.dfm"));
}
