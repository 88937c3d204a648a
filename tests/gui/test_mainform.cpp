#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/WinPos.h"
#include "forms/StructurePage.h"
#include "shell/Application.h"
#include "projects/ProjectTreePage.h"
#include "shell/Main.h"
#include "../core/test_project_util.h"

#include <algorithm>
#include <filesystem>

using namespace qavi;
using namespace qavi::test;

namespace {

// Collects the label text of each menu item directly under the shell, in child order. Children
// that are not menu items are skipped, and an item whose child is not a `Gtk::Label` gives "-".
std::vector<std::string> Captions(Gtk::MenuShell& shell) {
    std::vector<std::string> out;
    for (Gtk::Widget* w : shell.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(w)) {
            auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
            out.push_back(label ? std::string(label->get_label()) : "-");
        }
    return out;
}

std::string Ini(const std::string& section, const std::string& key) {
    return IniFile(AppFolders().IniFileName).ReadString(section, key, "<none>");
}

}  // namespace

TEST(MainForm, CreatesMenusPanelsAndHiddenItems) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    EXPECT_EQ(form.get_title(), "Qavi & Editor 2.02");
    int w = 0, h = 0;
    form.get_size(w, h);
    // 1112 x 718 is the size the form takes with no stored position, and the later tests rely on
    // the same numbers.
    EXPECT_EQ(w, 1112);
    EXPECT_EQ(h, 718);

    EXPECT_EQ(Captions(form.MainMenu),
              (std::vector<std::string>{"_Datei", "_Bearbeiten", "_Ansicht", "Aktionen", "Methoden",
                                        "E_xtras", "_Hilfe"}));
    // Separator lines and the conversion and option items stay hidden.
    for (Gtk::Widget* top : form.MainMenu.get_children()) {
        // Each top-level child is cast to a menu item without a check. The ASSERT stops the test
        // at the first one that has no submenu.
        Gtk::Menu* sub = dynamic_cast<Gtk::MenuItem*>(top)->get_submenu();
        ASSERT_NE(sub, nullptr);
        for (Gtk::Widget* item : sub->get_children()) {
            if (dynamic_cast<Gtk::SeparatorMenuItem*>(item)) {
                EXPECT_FALSE(item->get_visible());
            }
        }
    }
    // Each name must be found by `FindControl`. The ASSERT makes a renamed or missing widget fail
    // here, rather than pass as "not visible".
    for (const char* name : {"bnConv1", "bnConv2", "bnConv3", "Bevel6", "mnu_ConvertImageList",
                             "mnu_ConvertTreeView", "MenuItem14", "mnu_CopyAndConvert", "mnu_ConvertToLCL",
                             "Konvertierungslisteverwalten1", "DelphiOptionen1", "mnu_MultiStart",
                             "SpeedButton3", "bnFMX", "bnLCL", "bnVCL", "pnFindBar", "pnSearch",
                             "pnProjBack"}) {
        Gtk::Widget* widget = form.FindControl(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->get_visible()) << name;
    }
    // Showing every widget again (as a careless caller might) keeps them hidden.
    form.show_all();
    // One item that must stay hidden and one that must be visible, so the test also shows that
    // `show_all()` did not simply leave everything hidden.
    EXPECT_FALSE(form.FindMenuItem("mnu_MultiStart")->get_visible());
    EXPECT_TRUE(form.FindMenuItem("EditMenu")->get_visible());

    // Shortcuts as listed.
    const std::pair<const char*, const char*> keys[] = {
        {"Save1", "<Control>s"}, {"Print1", "<Control>p"}, {"Suchen1", "<Control>f"},
        {"Weitersuchen1", "F3"}, {"Toolbox1", "F9"}, {"Unitauswhlen1", "<Control>F12"},
        {"WechselnCodeForm1", "F12"}, {"GehezurProjektliste1", "<Control><Alt>F11"}};
    // Each accelerator string is parsed into a key and its modifiers, so "<Control><Alt>F11"
    // becomes F11 with Control and Alt. A non-null result from `gtk_accel_group_query` on the
    // form's group means the shortcut is registered.
    for (auto [name, accel] : keys) {
        guint key = 0;
        Gdk::ModifierType mods{};
        Gtk::AccelGroup::parse(accel, key, mods);
        EXPECT_TRUE(gtk_accel_group_query(form.Accel->gobj(), key, static_cast<GdkModifierType>(mods), nullptr))
            << name;
    }

    // Tabs, pages, status bar, grid headers, captions changed when shown.
    ASSERT_EQ(form.AdvMDITabSet1.get_n_pages(), 2);
    EXPECT_EQ(form.AdvMDITabSet1.get_tab_label_text(*form.AdvMDITabSet1.get_nth_page(0)), "Manager");
    EXPECT_EQ(form.AdvMDITabSet1.get_tab_label_text(*form.AdvMDITabSet1.get_nth_page(1)), "Editor");
    EXPECT_EQ(form.AdvMDITabSet1.get_current_page(), 0);
    EXPECT_EQ(form.nbPages.get_current_page(), 1);
    EXPECT_FALSE(form.pc.get_show_tabs());
    EXPECT_EQ(form.pcManage.get_current_page(), 0);
    EXPECT_EQ(form.Structure->sgProp.Header(0), "Eigenschaft");
    EXPECT_EQ(form.Structure->sgProp.Header(1), "Wert");
    EXPECT_EQ(form.Structure->sgEvents.Header(0), "Name");
    EXPECT_EQ(form.Structure->sgEvents.Header(1), "Event-Prozedur");
    EXPECT_EQ(form.pcInfos.get_tab_label_text(form.TabFind), "Suchergebnis");
    EXPECT_EQ(form.pcInfos.get_tab_label_text(form.TabCompile), "Ausgabe");
    EXPECT_EQ(ToolCaption(*form.FindButton("bnUndo")), "Rückg.");
    EXPECT_EQ(ToolCaption(*form.FindButton("bnCut")), "Ausschn.");
    EXPECT_FALSE(form.bnSaveView.get_sensitive());
    EXPECT_EQ(form.cbView.get_active_text(), "Ohne");
    EXPECT_TRUE(boxes.shown.empty());
    form.FileExit();
    EXPECT_TRUE(form.Closed());
}

TEST(MainForm, StoresSettingsListsAndPositionAtClose) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::string lastFind, lastRepl;
    // Writes 60 lines, find1 to find60. After the close the file holds 50 lines starting at
    // find11, so the first 10 were dropped.
    for (int i = 1; i <= 60; ++i) lastFind += "find" + std::to_string(i) + "\n";
    WriteText(cfg.DataFile("LastFind.dat"), lastFind);
    // Holds a whitespace-only line and an empty line, and both are expected to be gone after the
    // save ("a\nb\n").
    WriteText(cfg.DataFile("LastRepl.dat"), "a\n  \n\nb\n");
    WriteText(cfg.DataFile("Lastfiles.dat"), "/x/a.pas\n/x/b.txt\n");
    {
        // The form lives in its own block, so it is closed and destroyed before the ini file and
        // data files are read below.
        TMainForm form;
        form.show();
        Settle();
        form.move(40, 30);
        Settle();
        form.FileExit();
    }
    for (const char* key : {"ProjektWidth", "pnProjektsVisible", "LastSaveDir", "ShowToolbar",
                            "ShowStatusLine", "LastAddPath", "FindInOpenFiles", "ListbackHeight",
                            "ProjBackWidth", "sgPropColW", "sgEventsColW", "SPFolder"})
        EXPECT_NE(Ini("Optionen", key), "<none>") << key;
    // With no stored settings beforehand, these are the values the close writes for the panels at
    // the default window size.
    EXPECT_EQ(Ini("Optionen", "ProjektWidth"), "249");
    EXPECT_EQ(Ini("Optionen", "ListbackHeight"), "166");
    EXPECT_EQ(Ini("Optionen", "ProjBackWidth"), "272");
    EXPECT_EQ(Ini("Optionen", "ShowToolbar"), "1");
    EXPECT_EQ(Ini("Optionen", "SPFolder"), "179");
    EXPECT_EQ(Ini("View", "Last"), "Ohne");
    // `DecodeWinPos` yields an optional. Width is right minus left (1112), and left and top are
    // the 40 and 30 given by `move()`.
    auto pos = DecodeWinPos(Ini(WinPosSection(), "MainForm"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->right - pos->left, 1112);
    EXPECT_EQ(pos->bottom - pos->top, 718);
    EXPECT_EQ(pos->left, 40);
    EXPECT_EQ(pos->top, 30);
    EXPECT_EQ(pos->state, 1);

    std::vector<std::string> lines = SplitLines(ReadText(cfg.DataFile("LastFind.dat")));
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), "find11");
    EXPECT_EQ(ReadText(cfg.DataFile("LastRepl.dat")), "a\nb\n");
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), "/x/a.pas\n/x/b.txt\n");
    EXPECT_TRUE(FileExists(cfg.DataFile("PositionInfo.dat")));

    // A second start comes back where the window was.
    TMainForm again;
    again.show();
    Settle();
    int x = 0, y = 0;
    again.get_position(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    again.FileExit();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainForm, MalformedPositionStartsCentredAndLayoutKeyIsUsed) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    {
        IniFile ini(AppFolders().IniFileName);
        // "abc" does not decode as a position, so the form has to fall back to centring. On a
        // 1920-pixel-wide screen that gives x of about (1920 - 1112) / 2 = 404.
        ini.WriteString(WinPosSection(), "MainForm", "abc");
        ini.UpdateFile();
    }
    {
        TMainForm form;
        form.show();
        Settle();
        int x = 0, y = 0;
        form.get_position(x, y);
        int sw = form.get_screen()->get_width(), sh = form.get_screen()->get_height();
        EXPECT_NEAR(x, (sw - 1112) / 2, 2);
        // The vertical check allows 40 pixels, against 2 for the horizontal one.
        EXPECT_NEAR(y, (sh - 718) / 2, 40);
        form.FileExit();
    }
    EXPECT_TRUE(boxes.shown.empty());

    // With a layout chosen, its position is used; the close stores under "MainForm" anyway.
    {
        IniFile ini(AppFolders().IniFileName);
        ini.WriteString("View", "Last", "Ansicht2");
        // "70^60^870^660^1^" reads as left 70, top 60, right 870, bottom 660, so the form must
        // open at 70,60 with a size of 800 x 600, as asserted below.
        ini.WriteString(WinPosSection(), "Ansicht2", "70^60^870^660^1^");
        ini.WriteString(WinPosSection(), "MainForm", "5^5^500^500^1^");
        ini.UpdateFile();
    }
    TMainForm form;
    form.show();
    Settle();
    int x = 0, y = 0, w = 0, h = 0;
    form.get_position(x, y);
    form.get_size(w, h);
    EXPECT_EQ(form.cbView.get_active_text(), "Ansicht2");
    // Choosing a layout other than "Ohne" enables the save-view button, which was off in the first
    // test.
    EXPECT_TRUE(form.bnSaveView.get_sensitive());
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    form.FileExit();
    EXPECT_EQ(Ini(WinPosSection(), "Ansicht2"), "70^60^870^660^1^");
    // The chosen layout's position also replaces the "5^5^500^500" entry under "MainForm" at
    // close.
    EXPECT_EQ(Ini(WinPosSection(), "MainForm"), "70^60^870^660^1^");
    EXPECT_EQ(Ini("View", "Last"), "Ansicht2");
}

TEST(MainForm, PositionOffTheScreenIsBroughtBack) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    {
        IniFile ini(AppFolders().IniFileName);
        // Places the window far beyond any screen with its 1112 x 718 size. It is expected to come
        // back flush with the bottom-right corner: x = sw - 1112, y = sh - 718.
        ini.WriteString(WinPosSection(), "MainForm", "40000^40000^41112^40718^1^");
        ini.UpdateFile();
    }
    TMainForm form;
    form.show();
    Settle();
    int x = 0, y = 0, w = 0, h = 0;
    form.get_position(x, y);
    form.get_size(w, h);
    const int sw = form.get_screen()->get_width(), sh = form.get_screen()->get_height();
    EXPECT_EQ(w, 1112);
    EXPECT_EQ(h, 718);
    EXPECT_EQ(x, sw - 1112);
    EXPECT_EQ(y, sh - 718);
    form.FileExit();
    auto stored = DecodeWinPos(Ini(WinPosSection(), "MainForm"));
    ASSERT_TRUE(stored.has_value());
    // The stored rectangle is the corrected one, so right and bottom equal the screen width and
    // height.
    EXPECT_EQ(*stored, (WinPos{sw - 1112, sh - 718, sw, sh, 1}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainForm, ProgramClosesNormallyOnSigterm) {
    ScopedConfig cfg;
    // The same folder serves as HOME and XDG_CONFIG_HOME. The ini file is expected at home +
    // "/qavi.cfg" and the data files under home + "/qavi".
    const std::string home = cfg.File("child");  // the program makes its folders here itself
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        // `_exit(127)` runs only if `execl` fails. `_exit` keeps the forked copy of the test
        // process from running its exit handlers.
        execl(QAVI_EXE, QAVI_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string ini = home + "/qavi.cfg";
    // The data folder appears once the program has started; a signal from then on is handled.
    for (int i = 0; i < 200 && !DirectoryExists(home + "/qavi"); ++i) usleep(20000);
    kill(pid, SIGTERM);
    int status = 0;
    // Waits up to 400 times 50 ms, about 20 s, for the child without blocking.
    for (int i = 0; i < 400 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end on SIGTERM";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    IniFile stored(ini);
    // After SIGTERM the view, the window position and the recent-files list are all stored, as
    // they are after `FileExit()`.
    EXPECT_EQ(stored.ReadString("View", "Last", ""), "Ohne");
    EXPECT_TRUE(DecodeWinPos(stored.ReadString(WinPosSection(), "MainForm", "")).has_value());
    EXPECT_TRUE(FileExists(home + "/qavi/Lastfiles.dat"));
}

TEST(MainForm, UnreadableListFileIsReportedOnceAndNotWrittenOver) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // A folder where a list file should be: there, but not readable as a list.
    ForceDirectories(cfg.DataFile("LastFind.dat"));
    WriteText(cfg.DataFile("Lastfiles.dat"), "/x/a.pas\n");
    {
        TMainForm form;
        form.show();
        Settle();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
        // `rfind(prefix, 0) == 0` tests that the message starts with the error text and the file's
        // full path.
        EXPECT_EQ(boxes.shown[0].second.rfind("Fehler beim Laden der Datei " + cfg.DataFile("LastFind.dat"), 0), 0u);
        form.FileExit();
    }
    // The same single box after the close shows that the failed file was not written back either.
    // The folder and the other list stay untouched.
    EXPECT_EQ(boxes.shown.size(), 1u);  // no write error at exit either
    EXPECT_TRUE(DirectoryExists(cfg.DataFile("LastFind.dat")));
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), "/x/a.pas\n");
}

TEST(MainForm, ProjectPanelWidthIsStoredAsShownAndStructureGoesWithTheLastPage) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string unit = cfg.File("Form1.pas");
    WriteText(unit, "unit Form1;\ninterface\nimplementation\nend.\n");
    // The form file beside the unit gives the structure page a tree to show once the unit is
    // opened.
    WriteText(cfg.File("Form1.dfm"), "object Form1: TForm1\n  Left = 1\n  object B: TButton\n  end\nend\n");
    TMainForm form;
    form.show();
    Settle();
    form.OpenThisFileType(unit, false, "");
    Settle();
    EXPECT_GT(form.Structure->Tree().Count(), 0);
    form.pnProjBack.show();
    Settle();
    const int total = form.Splitter3.get_allocation().get_width();
    // `Splitter3` divides the width between its two sides, so a position of total minus 300 leaves
    // about 300 pixels for the project panel on the right.
    form.Splitter3.set_position(total - 300);
    Settle();
    const int shown = form.pnProjBack.get_allocation().get_width();
    EXPECT_NEAR(shown, 300, 10);
    form.CloseActivePage();
    EXPECT_EQ(form.PageCount(), 0);
    // Closing the only page empties the structure tree and the property grid.
    EXPECT_EQ(form.Structure->Tree().Count(), 0);
    EXPECT_EQ(form.Structure->sgProp.RowCount(), 0);
    form.pnProjBack.show();
    // The panel width is set again after the page is closed, so the value stored at exit comes
    // from this test and not from the start value 272.
    form.Splitter3.set_position(total - 300);
    Settle();
    form.FileExit();
    EXPECT_EQ(Ini("Optionen", "ProjBackWidth"), std::to_string(form.pnProjBack.get_allocation().get_width()));
    EXPECT_NE(Ini("Optionen", "ProjBackWidth"), "272");
}

TEST(Application, FilesOnTheCommandLineNeverReachTheToolkit) {
    ScopedConfig cfg;
    const auto old = std::filesystem::current_path();
    // The working folder changes so the two relative names written next exist as files. It is
    // restored before the expectations run.
    std::filesystem::current_path(cfg.Dir());
    WriteText("--gtk-module=a.pas", "x\n");
    WriteText("b.pas", "y\n");
    // Contains a file whose name looks like a GTK option, an option with its value (`--display
    // :9`), a plain word and a second file.
    std::vector<std::string> given = {"qavi", "--gtk-module=a.pas", "--sync", "Extended", "--display", ":9", "b.pas"};
    std::vector<char*> argv;
    for (auto& a : given) argv.push_back(a.data());
    std::vector<std::string> seen;
    // Takes its options as GTK does: "--gtk-…", "--sync", "--display VALUE".
    auto parse = [&](int& n, char**& v) {
        seen.assign(v, v + n);
        std::vector<char*> keep;
        for (int i = 0; i < n; ++i) {
            std::string a = v[i];
            if (a == "--display") {
                ++i;
                continue;
            }
            if (a.rfind("--gtk-", 0) == 0 || a == "--sync") continue;
            keep.push_back(v[i]);
        }
        std::copy(keep.begin(), keep.end(), v);
        n = static_cast<int>(keep.size());
    };
    std::vector<std::string> args = CommandLineArguments(static_cast<int>(argv.size()), argv.data(), parse);
    std::filesystem::current_path(old);
    // Neither file reached the parser, while "Extended" did, since no such file exists. The result
    // is both files plus what the parser left, in the original order, without the program name.
    EXPECT_EQ(seen, (std::vector<std::string>{"qavi", "--sync", "Extended", "--display", ":9"}));
    EXPECT_EQ(args, (std::vector<std::string>{"--gtk-module=a.pas", "Extended", "b.pas"}));
}

TEST(MainForm, CommandLineFilesOpenAsFilesAndAreRememberedAbsolute) {
    ScopedConfig cfg;
    const std::string home = cfg.File("child");
    const std::string work = cfg.File("work");
    std::filesystem::create_directories(work);
    // Three names are passed to the executable. One looks like a GTK option, one is relative, and
    // one contains a line break.
    WriteText(work + "/--gtk-module=Unit1.pas", "unit Unit1;\n");
    WriteText(work + "/rel.pas", "unit rel;\n");
    WriteText(work + "/two\nlines.pas", "x\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        if (chdir(work.c_str()) != 0) _exit(126);
        execl(QAVI_EXE, QAVI_EXE, "--gtk-module=Unit1.pas", "rel.pas", "two\nlines.pas",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200 && !DirectoryExists(home + "/qavi"); ++i) usleep(20000);
    kill(pid, SIGTERM);  // handled once the window has opened the files
    int status = 0;
    for (int i = 0; i < 400 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(50000);
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end on SIGTERM";
    std::vector<std::string> recent = SplitLines(ReadText(home + "/qavi/Lastfiles.dat"));
    // Sorted, since only the set of remembered names is checked and not their order.
    std::sort(recent.begin(), recent.end());
    EXPECT_EQ(recent, (std::vector<std::string>{work + "/--gtk-module=Unit1.pas", work + "/rel.pas"}))
        << "absolute names; a name with a line break is left out";
}

namespace {
// The widget shows all it asks for, and lies wholly inside the panel.
void ExpectWhole(Gtk::Widget& w, Gtk::Widget& panel, const std::string& what) {
    // The checks are: drawable, allocated at least its requisition, and horizontally within the
    // panel's allocation. A button's label must also be allocated at least its text's pixel width.
    SCOPED_TRACE(what);
    EXPECT_TRUE(w.is_drawable());
    const Gtk::Allocation a = w.get_allocation(), p = panel.get_allocation();
    GtkRequisition r{};
    gtk_widget_get_child_requisition(w.gobj(), &r);
    EXPECT_GE(a.get_width(), r.width);
    EXPECT_GE(a.get_height(), r.height);
    EXPECT_GE(a.get_x(), p.get_x());
    EXPECT_LE(a.get_x() + a.get_width(), p.get_x() + p.get_width());
    // A button's caption gets its whole width too.
    if (auto* b = dynamic_cast<Gtk::Button*>(&w))
        if (auto* l = dynamic_cast<Gtk::Label*>(b->get_child())) {
            int tw = 0, th = 0;
            l->get_layout()->get_pixel_size(tw, th);
            EXPECT_GE(l->get_allocation().get_width(), tw);
        }
}
}  // namespace

TEST(MainForm, ProjectPanelAndStatusBarShowEveryCaptionWholeAtTheDefaultSize) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    struct Case {
        const char* project;
        bool delphi;  // cbDVersions shown, else CBLVersions
    };
    for (const Case& c : {Case{"delphi/app/App.dpr", true}, Case{"lazarus/app/LazApp.lpr", false}}) {
        SCOPED_TRACE(c.project);
        form.OpenThisFileType(projtest::Fixture(c.project), false, "");
        Settle();
        TProjectTreePage& p = *form.ProjectTree;
        ASSERT_TRUE(form.pnProjBack.is_drawable());
        for (auto [w, name] : std::initializer_list<std::pair<Gtk::Widget*, const char*>>{
                 {&p.bnRun, "bnRun"}, {&p.bnOpenInDelphi, "bnOpenInDelphi"},
                 {&p.bnSearchInAllFiles, "bnSearchInAllFiles"}, {&p.bnSaveAll, "bnSaveAll"}})
            ExpectWhole(*w, form.pnProjBack, name);
        // A Delphi project must show `cbDVersions` and hide `CBLVersions`, and a Lazarus project
        // the reverse.
        Gtk::ComboBoxText& shown = c.delphi ? p.cbDVersions : p.CBLVersions;
        Gtk::ComboBoxText& hidden = c.delphi ? p.CBLVersions : p.cbDVersions;
        ExpectWhole(shown, form.pnProjBack, "version list");
        EXPECT_FALSE(hidden.get_visible());
        // The panel keeps its stored width when that is enough.
        EXPECT_EQ(form.pnProjBack.get_allocation().get_width(), 272);
        form.CloseAllPages();
        Settle();
    }
    // Each status panel shows its usual text whole.
    const char* texts[] = {" *  Ze 1234 von 5678 : Sp 120  (chr: 101)", " Pos 12345 von 56789 (55.46 kb)",
                           " 1234 markiert", " 0 Datei(en) geöffnet", "", "Unicode utf-16-little endian"};
    form.Timer1.Stop();
    // The loop reads `texts[i]` for each status panel, so it needs `StatusPanelCount` to be at
    // most the six texts given.
    for (int i = 0; i < TMainForm::StatusPanelCount; ++i) form.SetStatusText(i, texts[i]);
    Settle();
    for (int i = 0; i < TMainForm::StatusPanelCount; ++i) {
        SCOPED_TRACE(texts[i]);
        Gtk::Label& l = form.StatusPanels[i];
        // Shown whole means the layout is not ellipsized and the panel ends inside the window.
        EXPECT_FALSE(l.get_layout()->is_ellipsized());
        const Gtk::Allocation a = l.get_allocation();
        EXPECT_LE(a.get_x() + a.get_width(), form.get_allocation().get_width());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainForm, ProjectListShortcutAndTheProjectPicturesPopup) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TMainForm form;
    form.show();
    Settle();
    EXPECT_EQ(form.bnSaveView.get_tooltip_text(), "Name und Einstellung speichern");
    auto press = [&] {
        form.Structure->tvObjects.grab_focus();
        // Sends Ctrl+Alt+F11 straight to the form's accelerator groups. The focus is put on the
        // object tree first, so a move of focus to the project's unit list can be seen.
        gtk_accel_groups_activate(G_OBJECT(form.gobj()), GDK_F11,
                                  static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_MOD1_MASK));
        Settle();
    };
    // Without a project the panel is hidden and the focus stays.
    press();
    // With no project open the shortcut must not move the focus to the unit list.
    EXPECT_NE(form.get_focus(), &form.ProjectTree->TVUnits);
    form.OpenThisFileType(projtest::Fixture("delphi/app/App.dpr"), false, "");
    Settle();
    press();
    EXPECT_EQ(form.get_focus(), &form.ProjectTree->TVUnits);

    // A right click on the project picture offers "Alle schließen".
    Gtk::EventBox& pic = form.ProjectTree->iProjBox;
    ASSERT_TRUE(pic.is_drawable());
    EXPECT_GE(pic.get_allocation().get_width(), 16);
    GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
    // The window gets an extra reference because `gdk_event_free` releases the event's window.
    ev->button.window = GDK_WINDOW(g_object_ref(form.get_window()->gobj()));
    ev->button.button = 3;
    ev->button.time = GDK_CURRENT_TIME;
    gtk_widget_event(GTK_WIDGET(pic.gobj()), ev);
    gdk_event_free(ev);
    Settle();
    // The right-button press opens `PopP2`, which is closed again before its "close all" item is
    // activated directly.
    EXPECT_TRUE(form.PopP2.get_visible());
    form.PopP2.popdown();
    EXPECT_GT(form.PageCount(), 0);
    form.FindMenuItem("Alleschlieen2")->activate();
    Settle();
    EXPECT_EQ(form.PageCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}
