/*
 * GUI tests for the main form's IDE and run commands: the "open in" popups built from the ini
 * file, starting the executable or its build variants, quick open of a project unit, the run
 * popup's item states, and a compiler that runs alongside the window. Small shell stubs stand in
 * for programs and record their argument count and arguments in a file, which WaitForFile reads
 * back. Each test runs in its own ScopedConfig, and a MessageRecorder captures the message boxes
 * so their count and text can be checked.
 */
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/imagemenuitem.h>

#include <sys/stat.h>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/Project.h"
#include "editor/childSource.h"
#include "projects/ChildManager.h"
#include "projects/ProjectTreePage.h"
#include "projects/fChooseunit.h"
#include "shell/Main.h"
#include "../core/test_project_util.h"

using namespace qavi;
using namespace qavi::test;

namespace {

using projtest::Fixture;

// A program that writes the number of its arguments and each argument, one a line, to out.
std::string Stub(const std::string& path, const std::string& out) {
    ForceDirectories(ExtractFilePath(path));
    // printf prints $# and then each argument on its own line, so one argument P gives "1\nP\n".
    // The output goes to a .tmp file first and is then renamed, so WaitForFile, which reads as
    // soon as the file exists, never sees it half written.
    WriteText(path, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + out + ".tmp\"\nmv \"" + out + ".tmp\" \"" + out + "\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Waits (with the window alive) until the file exists; its text, "" when it never came.
std::string WaitForFile(const std::string& path) {
    PumpUntil([&] { return FileExists(path); });
    return FileExists(path) ? ReadText(path) : std::string();
}

// Separators have no Label child, so the cast yields null and they appear as "-".
std::vector<std::string> Labels(Gtk::Menu& m) {
    std::vector<std::string> out;
    for (Gtk::Widget* w : m.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(w)) {
            auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
            out.push_back(label ? label->get_text().raw() : "-");
        }
    return out;
}

// The first item whose label equals the caption, or null. Callers dereference the result without a
// check.
Gtk::MenuItem* Item(Gtk::Menu& m, const std::string& caption) {
    for (Gtk::Widget* w : m.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(w))
            if (auto* label = dynamic_cast<Gtk::Label*>(item->get_child()); label && label->get_text() == caption)
                return item;
    return nullptr;
}

}  // namespace

TEST(IdeMenus, ConfiguredLazarusReceivesTheManagersProjectAsItsOneArgument) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string out = cfg.File("ide-args.txt");
    // The space in the stub's path means the stub only runs when its path reaches the system as
    // one piece.
    const std::string stub = Stub(cfg.File("ide/lazarus stub"), out);
    {
        IniFile ini(AppFolders().IniFileName);
        ini.WriteString("Lazarus", "Lazarus 1.8", stub);
        // This file is never created, so no "Lazarus 2.0" item is expected below.
        ini.WriteString("Lazarus", "Lazarus 2.0", cfg.File("ide/fehlt"));
        ini.WriteString("Delphi", "Delphi 7", cfg.File("ide/delphi32.exe"));  // missing: no item
        ini.UpdateFile();
    }
    TMainForm form;
    form.show();
    Settle();
    // Each popup begins with a heading and a separator. Since its only configured program is
    // missing, the Delphi popup holds nothing else.
    EXPECT_EQ(Labels(form.PopOpenInDelphi), (std::vector<std::string>{"Öffen in Delphi-Version:", "-"}));
    EXPECT_EQ(Labels(form.PopOpenInLazarus),
              (std::vector<std::string>{"Öffne in Lazarus Version:", "-", "Lazarus 1.8"}));
    ASSERT_TRUE(form.Child_Manager);

    TChild_Manager& mgr = *form.Child_Manager;
    const std::string project = cfg.File("Mein Projekt/App.lpr");
    // Tree paths are joined with a backslash.
    TTreeNode* lcl = FindNodeByPath(mgr.Model(ManagerList::Projects), "Aktuelle Projekte\\LCL");
    TTreeNode* n = lcl->AddChild("App", imgEntry);
    auto d = std::make_unique<TDataInfo>();
    d->ProjectFile = project;
    d->FrameWork = "LCL";
    d->DevVersion = "Lazarus 1.8";
    n->Data = std::move(d);
    // The list is refreshed before selecting, so the new node is in the shown list when Select
    // looks for it.
    mgr.Refresh(ManagerList::Projects);
    mgr.Select(ManagerList::Projects, n);

    form.AdvMDITabSet1.set_current_page(0);
    // The button takes its project file and IDE version from the selected manager entry.
    form.FindButton("bnOpenInIDE")->clicked();
    EXPECT_EQ(mgr.FProjectFile, project);
    EXPECT_EQ(mgr.FIDEVersion, "Lazarus 1.8");
    Item(form.PopOpenInLazarus, "Lazarus 1.8")->activate();
    // Closes the popup that activating the item left open, so the next steps do not run with it
    // still shown.
    form.PopOpenInLazarus.popdown();
    // The stub saw exactly one argument, the project path.
    EXPECT_EQ(WaitForFile(out), "1\n" + project + "\n");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(IdeMenus, RunCommandsStartTheExecutableOrOfferTheBuildVariants) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    const std::string dir = cfg.File("proj/");
    WriteText(dir + "App.dpr", "program App;\nbegin\nend.\n");
    auto project = std::make_unique<TProject>();
    project->ProjectDir = dir;
    project->ProjectFileName = "App.dpr";
    project->FrameWork = "VCL";
    form.Project.CurrentProject = *project;
    form.Project.ProjectFiles = {"App.dpr"};

    // Nothing there: the message names the executable.
    form.Ausfhren1Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // With no executable there, exactly one box appears. Its text joins the lines with "\r\n".
    EXPECT_EQ(boxes.shown[0].second, "Es existiert keine Dateit mit dem Namen: \r\n\r\n" + dir + "App.exe");

    // Only App.exe: started at once, without argument.
    Stub(dir + "App.exe", cfg.File("run-main.txt"));
    form.Ausfhren1Click();
    // "0\n" means the stub ran with no arguments.
    EXPECT_EQ(WaitForFile(cfg.File("run-main.txt")), "0\n");

    // With build variants a menu offers them, App.exe first; an item gets its own folder.
    Stub(dir + "Win32/Release/App.exe", cfg.File("run-w32.txt"));
    Stub(dir + "Win64/Debug/App.exe", cfg.File("run-w64.txt"));
    form.Ausfhren1Click();
    // The main App.exe comes first, then the variants as backslash-separated paths relative to the
    // project folder.
    EXPECT_EQ(Labels(form.popMoreExe),
              (std::vector<std::string>{"App.exe", "Win32\\Release\\App.exe", "Win64\\Debug\\App.exe"}));
    Item(form.popMoreExe, "Win64\\Debug\\App.exe")->activate();
    form.popMoreExe.popdown();
    // The chosen variant gets its own folder, with a trailing slash, as its one argument. The
    // other variant's stub must never have run.
    EXPECT_EQ(WaitForFile(cfg.File("run-w64.txt")), "1\n" + dir + "Win64/Debug/\n");
    EXPECT_FALSE(FileExists(cfg.File("run-w32.txt")));

    // "Starte EXE" for a manager entry whose .dproj names an output folder.
    TChild_Manager& mgr = *form.Child_Manager;
    TTreeNode* vcl = FindNodeByPath(mgr.Model(ManagerList::Projects), "Aktuelle Projekte\\VCL");
    TTreeNode* n = vcl->AddChild("Fixture", imgEntry);
    auto d = std::make_unique<TDataInfo>();
    d->ProjectFile = Fixture("delphi/app/App.dpr");
    d->FrameWork = "VCL";
    n->Data = std::move(d);
    mgr.Refresh(ManagerList::Projects);
    mgr.Select(ManagerList::Projects, n);
    form.FindButton("bnRunProg")->clicked();
    form.popMoreExe.popdown();
    // The fixture's .dproj names "..\\bin" as the output folder, so the menu lists only the
    // executable there. The box count stays at one: no new message.
    const std::string outExe = ResolveProjectPath(Fixture("delphi/app/"), "..\\bin") + "/App.exe";
    EXPECT_EQ(Labels(form.popMoreExe), std::vector<std::string>{outExe});
    EXPECT_EQ(boxes.shown.size(), 1u);

    // The compile command without a configured compiler.
    form.ProjectTree->cbDVersions.set_active(6);
    form.PMI_CompileClick();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].second, "Command Line Compiler nicht gefunden!");
}

TEST(IdeMenus, QuickOpenListsTheProjectsUnitsAndOpensTheChosenOne) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    // Without a project nothing is shown.
    int shown = 0;
    // The hook counts each dialog that would be shown and cancels it. No project files must mean
    // the dialog never opens.
    SetModalHook([&](Gtk::Dialog&) { return ++shown, int(Gtk::RESPONSE_CANCEL); });
    form.Project.ProjectFiles.clear();
    form.FindMenuItem("Unitauswhlen1")->activate();
    EXPECT_EQ(shown, 0);

    form.OpenThisFileType(Fixture("delphi/app/App.dpr"), false, "");
    Settle();
    const int pages = form.PageCount();
    std::vector<std::string> all, filtered, afterKeys;
    SetModalHook([&](Gtk::Dialog& d) {
        auto& c = dynamic_cast<Tf_Chooseunit&>(d);
        all = c.Items();
        // A filter of one character leaves the list unchanged. "HE" then keeps only Helpers, so
        // the match ignores case.
        c.edFileFilter.set_text("h");  // one character: unchanged
        EXPECT_EQ(c.Items(), all);
        c.edFileFilter.set_text("HE");
        filtered = c.Items();
        c.edFileFilterKeyDown(GDK_Down);
        // A second Down on the single item keeps it selected, and OK opens it.
        c.edFileFilterKeyDown(GDK_Down);  // stays on the last item
        return int(Gtk::RESPONSE_OK);
    });
    form.FindMenuItem("Unitauswhlen1")->activate();
    SetModalHook(nullptr);
    EXPECT_EQ(all, (std::vector<std::string>{"about.pas", "lib\\Dialog.pas", "lib\\Helpers.pas", "Main.pas",
                                             "..\\common\\Shared.pas"}));
    EXPECT_EQ(filtered, std::vector<std::string>{"lib\\Helpers.pas"});
    Settle();
    // Accepting opened the chosen unit as one new page, and it became the current child.
    EXPECT_EQ(form.PageCount(), pages + 1);
    ASSERT_NE(form.FCurrentChild, nullptr);
    EXPECT_EQ(form.FCurrentChild->FFileName, Fixture("delphi/app/lib/Helpers.pas"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(IdeMenus, RunPopupEnablesItsItemsByTheProjectsFramework) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    form.Project.ProjectFiles = {"App.dpr"};
    struct Case {
        const char* framework;
        bool compile;  // "Kompilieren und ausführen"
    };
    // LCL comes twice, once after FMX, so a disabled compile item must be set again on every
    // refresh, not only once.
    for (const Case& c : {Case{"VCL", true}, Case{"LCL", false}, Case{"FMX", true}, Case{"LCL", false}}) {
        SCOPED_TRACE(c.framework);
        auto project = std::make_unique<TProject>();
        project->FrameWork = c.framework;
        form.Project.CurrentProject = *project;
        // Showing the popup refreshes its items; hiding it at once leaves only that refresh
        // behind.
        form.PopRun.show();  // as its popup does: the items are refreshed first
        form.PopRun.hide();
        EXPECT_TRUE(form.FindMenuItem("Ausfhren1")->get_sensitive());
        EXPECT_EQ(form.FindMenuItem("PMI_Compile")->get_sensitive(), c.compile);
        EXPECT_FALSE(form.FindMenuItem("Alleskompilieren1")->get_visible());
    }
}

TEST(IdeMenus, CompilingRunsAlongsideTheWindowAndShowsItsOutput) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // Only the IDE executable is configured. The compile command looks for DCC32.exe in the same
    // folder, which each case writes below.
    const std::string ide = cfg.File("Delphi 7/bin/");
    ForceDirectories(ide);
    WriteText(ide + "delphi32.exe", "");
    {
        IniFile ini(AppFolders().IniFileName);
        ini.WriteString("Delphi", "Delphi 7", ide + "delphi32.exe");
        ini.UpdateFile();
    }
    TMainForm form;
    form.show();
    Settle();
    const std::string dir = cfg.File("Mein Projekt/");
    WriteText(dir + "App.dpr", "program App;\nbegin\nend.\n");
    WriteText(dir + "App.res", "");
    const std::string gate = cfg.File("weiter");
    auto project = std::make_unique<TProject>();
    project->ProjectDir = dir;
    project->ProjectFileName = "App.dpr";
    project->FrameWork = "VCL";
    form.Project.CurrentProject = *project;
    form.Project.ProjectFiles = {"App.dpr"};
    form.ProjectTree->cbDVersions.set_active_text("Delphi 7");

    struct Case {
        int code;
        bool started;  // the program was started afterwards
    };
    // Exit code 2 must report the failure and start nothing; exit code 0 must start App.exe.
    for (const Case& c : {Case{2, false}, Case{0, true}}) {
        SCOPED_TRACE(c.code);
        ::unlink(gate.c_str());
        boxes.shown.clear();
        const std::string ran = cfg.File("ran-" + std::to_string(c.code));
        Stub(dir + "App.exe", ran);
        // The compiler waits for the test, so a blocking run would hang here.
        WriteText(ide + "DCC32.exe", "#!/bin/sh\necho \"Übersetze $1 ($#)\"\nn=0\n"
                                     "while [ ! -e '" + gate + "' ] && [ $n -lt 500 ]; do sleep 0.02; n=$((n+1)); done\n"
                                     "echo 'App.dpr(3) Fehler' >&2\nexit " + std::to_string(c.code) + "\n");
        ::chmod((ide + "DCC32.exe").c_str(), 0755);
        form.PMI_CompileClick();
        // PMI_CompileClick returns while the compiler still runs: the search panel is visible and
        // the compile tab is current.
        EXPECT_TRUE(form.FCompiler.Running());
        EXPECT_TRUE(form.pnSearch.get_visible());
        EXPECT_EQ(form.pcInfos.get_current_page(), form.pcInfos.page_num(form.TabCompile));
        form.PMI_CompileClick();  // while it runs: said so, nothing started
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].second, "Der Compiler läuft noch.");
        // Opening the gate lets the compiler finish.
        WriteText(gate, "");
        PumpUntil([&] { return !form.FCompiler.Running(); });
        EXPECT_FALSE(form.FCompiler.Running());
        const std::string text = form.lbCompInfo.get_buffer()->get_text().raw();
        // "(1)" shows that the compiler got exactly one argument, the project file.
        EXPECT_NE(text.find("Übersetze " + dir + "App.dpr (1)\n"), std::string::npos) << text;
        EXPECT_NE(text.find("App.dpr(3) Fehler\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Exit-Code: " + std::to_string(c.code) + "\n"), std::string::npos) << text;
        if (c.started) {
            EXPECT_EQ(WaitForFile(ran), "0\n");
            EXPECT_EQ(boxes.shown.size(), 1u);
        } else {
            ASSERT_EQ(boxes.shown.size(), 2u);
            EXPECT_EQ(boxes.shown[1].second, "Compilation war nicht erfolgreich!");
            // Gives a failed build time to start the program wrongly before the file check.
            Pump(100);  // a while to show that nothing is started
            EXPECT_FALSE(FileExists(ran));
        }
    }
}

namespace {
void SendKey(Gtk::Window& w, guint key) { test::SendKey(w.get_window()->gobj(), key); }
}  // namespace

TEST(IdeMenus, QuickOpenArrowsMoveTheListWhileTypingGoesOnFiltering) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    form.OpenThisFileType(Fixture("delphi/app/App.dpr"), false, "");
    Settle();
    // The dialog is built directly, not run modally. edFileFilterChange fills the list before it
    // is shown.
    Tf_Chooseunit dlg(&form, form.ProjectTree.get());
    dlg.edFileFilterChange();
    dlg.show();
    Settle();
    dlg.edFileFilter.grab_focus();
    struct Step {
        guint key;
        const char* text;  // the filter afterwards
        size_t items;
        int index;
    };
    // Up on the first item stays there. "h" alone keeps all five items, "he" leaves one with
    // nothing selected (-1), and Down selects it and then stays. BackSpace back to "h" keeps that
    // single item selected.
    const Step steps[] = {
        {GDK_Down, "", 5, 0}, {GDK_Down, "", 5, 1},  {GDK_Up, "", 5, 0},    {GDK_Up, "", 5, 0},
        {GDK_h, "h", 5, 0},   {GDK_e, "he", 1, -1},  {GDK_Down, "he", 1, 0}, {GDK_Down, "he", 1, 0},
        {GDK_BackSpace, "h", 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(gdk_keyval_name(s.key)) + " -> " + s.text);
        SendKey(dlg, s.key);
        // Focus stays in the filter entry for every key, so arrows move the list while letters
        // keep editing the filter.
        EXPECT_EQ(dlg.get_focus(), &dlg.edFileFilter);
        EXPECT_EQ(dlg.edFileFilter.get_text(), s.text);
        EXPECT_EQ(dlg.Items().size(), s.items);
        EXPECT_EQ(dlg.ItemIndex(), s.index);
    }
    dlg.hide();
    EXPECT_TRUE(boxes.shown.empty());
}
