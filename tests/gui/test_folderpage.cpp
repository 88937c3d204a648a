/*
 * GUI tests for the main form's folder page and for the back and forward walk over recorded
 * positions. Each test uses ScopedConfig, whose Dir() is both the home folder and scratch space,
 * and a MessageRecorder that catches every message box so a test can require that none, or exactly
 * some, were shown. Started builds, shows and later closes one TMainForm. The folder test fills a
 * project folder and then drives the page through ChooseFolder, the mask combo and a double-click.
 * The walk tests write the Positions history (NavLines, NavFiles, NavIndex) directly and check
 * which page, file and caret each step lands on.
 */
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/treeselection.h>

#include <filesystem>

#include "GuiTestUtil.h"
#include "common/Project.h"
#include "shell/FolderPage.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Owns one shown main form for the length of a test: the member initializer builds it, the
// constructor shows it, and the destructor closes it through FileExit when the test's scope ends.
struct Started {
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
    Started() {
        form->show();
        // Settle runs after show, so the test starts from a form that has already been shown.
        Settle();
    }
    ~Started() { form->FileExit(); }
};

// The texts of the rows below the chosen folder's row.
Names ChildFolders(TMainForm& f) {
    Names out;
    auto it = f.TVDir.get_selection()->get_selected();
    // With no chosen row the iterator is empty, and the result is an empty list rather than a walk
    // over nothing.
    if (!it) return out;
    for (const auto& row : it->children()) {
        Glib::ustring name;
        // Column 0 holds the text that is compared with folder names.
        row.get_value(0, name);
        out.push_back(name);
    }
    return out;
}

}  // namespace

// Of the six entries written, the default mask should list only Form1.dfm and Form1.pas, and no
// list should ever show .hidden.pas or the .git folder.
TEST(FolderPage, OpensAtHomeAndListsByMask) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string home = cfg.Dir();
    const std::string proj = home + "/proj";
    fs::create_directories(proj + "/sub");
    fs::create_directories(proj + "/.git");
    for (const char* f : {"Form1.pas", "b.txt", "c.bat", ".hidden.pas"})
        WriteText(proj + "/" + f, "unit Form1;\ninterface\nend.\n");
    // Form1.pas gets a matching form file so that the double-click below, made on the .dfm, has a
    // unit to open.
    WriteText(proj + "/Form1.dfm", "object Form1: TForm1\nend\n");
    Started s;
    TMainForm& f = *s.form;
    TFolderPage& page = *f.FolderPage;
    // The page stays empty until it is first shown; switching pcManage to page 1 shows it, and it
    // then opens at home.
    EXPECT_EQ(page.Folder(), "");  // filled when the page is first shown
    f.pcManage.set_current_page(1);
    EXPECT_EQ(page.Folder(), home);
    EXPECT_TRUE(page.HasMask());
    EXPECT_EQ(f.edFilter.get_entry()->get_text(), "*.pas;*.dfm;*.dpr;*.inc;*.fmx;*.lfm");
    // ChooseFolder returns true for an existing folder and selects its row, which the expand below
    // relies on.
    ASSERT_TRUE(page.ChooseFolder(proj));
    EXPECT_EQ(page.Files(), (Names{"Form1.dfm", "Form1.pas"}));
    // The chosen row is expanded so that its child rows exist before ChildFolders reads them.
    f.TVDir.expand_row(f.TVDir.get_model()->get_path(f.TVDir.get_selection()->get_selected()), false);
    EXPECT_EQ(ChildFolders(f), (Names{"sub"}));  // hidden folders are hidden
    // A hidden folder has no row: its parent is chosen.
    ASSERT_TRUE(page.ChooseFolder(proj + "/.git"));
    EXPECT_EQ(page.Folder(), proj);

    // The expected order sorts by name ignoring case: b.txt and c.bat come before Form1.dfm.
    f.edFilter.set_active(0);  // "*.*"
    EXPECT_EQ(page.Files(), (Names{"b.txt", "c.bat", "Form1.dfm", "Form1.pas"}));
    f.edFilter.get_entry()->set_text("*.txt");
    // Setting the entry text alone leaves the "*.*" list of four files; only Return, passed
    // through edFilterKeyDown, applies the typed mask.
    EXPECT_EQ(page.Files().size(), 4u);  // typing alone applies nothing
    page.edFilterKeyDown(GDK_Return);
    EXPECT_EQ(page.Files(), (Names{"b.txt"}));
    f.edFilter.set_active(11);  // the empty mask shows every file
    EXPECT_EQ(page.Files().size(), 4u);
    // The trailing semicolon adds no empty pattern that matches everything: c.bat and b.txt are
    // listed, while Form1.dfm and Form1.pas are not.
    f.edFilter.set_active(7);  // "*.txt;*.bat;"
    EXPECT_EQ(page.Files(), (Names{"b.txt", "c.bat"}));

    // A double-click on the form file opens its unit on the page "Form".
    f.edFilter.set_active(0);
    // In the "*.*" list of b.txt, c.bat, Form1.dfm and Form1.pas, row "2" is Form1.dfm.
    f.LVFiles.get_selection()->select(Gtk::TreePath("2"));
    page.LVFilesDblClick();
    ASSERT_EQ(f.PageCount(), 1);
    EXPECT_EQ(f.PageChild(0)->FFileName, proj + "/Form1.pas");
    // Opening from the form file selects pgWork's page 1, the "Form" page, and the page's file
    // name is the unit's, not the .dfm's.
    EXPECT_EQ(f.PageChild(0)->pgWork.get_current_page(), 1);
    // A file is not a folder, so ChooseFolder returns false, and it shows no message.
    EXPECT_FALSE(page.ChooseFolder(proj + "/b.txt"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(PositionWalk, ZurueckAndVorwaertsOverThePages) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
    const std::string a = cfg.Dir() + "/a.txt", b = cfg.Dir() + "/b.txt", c = cfg.Dir() + "/c.txt";
    for (const std::string& n : {a, b, c}) WriteText(n, text);
    Started s;
    TMainForm& f = *s.form;
    // With no page open, a back step has nothing to record or show, and it must neither fail nor
    // show a message.
    f.bnPrevPosClick();  // no page: nothing
    f.OpenThisFileType(a, true, "");
    f.OpenThisFileType(b, true, "");
    ASSERT_EQ(f.FCurrentChild, f.PageChild(1));
    f.PageChild(1)->AdvMemo1.SetCaretY(12);
    f.Positions.NavLines = {"5", "7", "9"};
    f.Positions.NavFiles = {a, c, cfg.Dir() + "/gone.txt"};
    f.Positions.NavIndex = 2;
    // Timer1Timer sets the buttons' sensitivity from Positions: at NavIndex 2, the last entry,
    // back is enabled and forward is not.
    f.Timer1Timer();
    EXPECT_TRUE(f.FindButton("bnPrevPos")->get_sensitive());
    EXPECT_FALSE(f.FindButton("bnNextPos")->get_sensitive());
    // The gone file is stepped over; c is opened on a new page at its line.
    f.bnPrevPosClick();
    ASSERT_EQ(f.PageCount(), 3);
    EXPECT_EQ(f.FCurrentChild, f.PageChild(2));
    EXPECT_EQ(f.FCurrentChild->FFileName, c);
    EXPECT_EQ(f.FCurrentChild->AdvMemo1.CaretY(), 7);
    EXPECT_EQ(f.FCurrentChild->AdvMemo1.CaretX(), 1);
    EXPECT_EQ(f.Positions.NavFiles.back(), b);  // the place left is recorded
    EXPECT_EQ(f.Positions.NavLines.back(), "12");
    EXPECT_EQ(f.Positions.NavIndex, 0);
    // Files opened by the walk are not added to lbLastfiles.
    EXPECT_EQ(f.lbLastfiles.IndexOf(c), -1);  // not added to the recent files
    f.bnPrevPosClick();
    EXPECT_EQ(f.FCurrentChild, f.PageChild(0));
    EXPECT_EQ(f.AdvMDITabSet1.get_current_page(), 2);
    EXPECT_EQ(f.FCurrentChild->AdvMemo1.CaretY(), 5);
    for (int i = 0; i < 3; ++i) f.bnNextPosClick();
    EXPECT_EQ(f.FCurrentChild, f.PageChild(1));
    EXPECT_EQ(f.FCurrentChild->AdvMemo1.CaretY(), 12);
    // At the end of the history Timer1Timer disables forward again.
    f.Timer1Timer();
    EXPECT_FALSE(f.FindButton("bnNextPos")->get_sensitive());
    EXPECT_TRUE(boxes.shown.empty());
}

// A step that fails shows its reason instead of doing nothing without a word.
TEST(PositionWalk, AFailedStepShowsItsError) {
    // OpenProjectHook is replaced by a lambda that throws, so a step to the .dpr entry fails. Each
    // of the two steps must show exactly one error box with the exception's text and leave a as
    // the current page.
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string a = cfg.Dir() + "/a.txt", dpr = cfg.Dir() + "/p.dpr";
    WriteText(a, "one\ntwo\n");
    WriteText(dpr, "program p;\nbegin\nend.\n");
    Started s;
    TMainForm& f = *s.form;
    f.OpenThisFileType(a, true, "");
    f.OpenProjectHook = [](const std::string&) { throw std::runtime_error("Projekt nicht lesbar"); };
    f.Positions.NavLines = {"1", "1"};
    f.Positions.NavFiles = {a, dpr};
    f.Positions.NavIndex = 0;
    f.bnNextPosClick();
    f.Positions.NavIndex = 1;
    f.bnPrevPosClick();
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& [kind, text] : boxes.shown) {
        EXPECT_EQ(kind, MsgKind::Error);
        EXPECT_EQ(text, "Projekt nicht lesbar");
    }
    EXPECT_EQ(f.FCurrentChild->FFileName, a);
    // The hook is cleared before the form is closed at the end of the scope.
    f.OpenProjectHook = nullptr;
}
