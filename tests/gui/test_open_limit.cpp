// A file above the size limit is refused, unread, by every way of opening it: one message that
// names its size and the limit, and no page. The files are sparse: they take no room on disk.
#include <gtest/gtest.h>

#include <gtkmm/treeselection.h>

#include <csignal>
#include <filesystem>
#include <algorithm>
#include <functional>

#include "ChildProgram.h"
#include "GuiTestUtil.h"
#include "XWindows.h"
#include "common/ModalRun.h"
#include "common/OpenLimit.h"
#include "common/Project.h"
#include "editor/childSource.h"
#include "projects/ProjectTreePage.h"
#include "shell/FolderPage.h"
#include "shell/Main.h"
#include "shell/RecentPage.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

// resize_file needs an existing file, so an empty one is written first and then extended to size.
void MakeSparse(const std::string& path, std::int64_t size) {
    WriteText(path, "");
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

class OpenLimit : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::string dir = cfg.File("src/");
    std::string huge = dir + "Huge.pas";

    void SetUp() override {
        fs::create_directories(dir);
        MakeSparse(huge, kOpenLimitBytes + 1);
        WriteText(dir + "App.dpr", "program App;\n\nuses\n  Huge in 'Huge.pas';\n\nbegin\nend.\n");
        WriteText(dir + "Small.pas", "unit Small;\n\ninterface\n\nimplementation\n\nend.\n");
    }
    // The chooser lambdas capture the fixture by reference, so the hook is removed before the
    // fixture goes away.
    void TearDown() override { SetChooserHook(nullptr); }

    // Settle runs before the form is returned, so files named in args have already been handled
    // when the test looks at pages and messages.
    std::unique_ptr<TMainForm> Started(std::vector<std::string> args = {}) {
        auto f = std::make_unique<TMainForm>(std::move(args));
        f->show();
        Settle();
        return f;
    }
    // Only the message texts (second) of the recorded boxes, in the order they were shown.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.shown) out.push_back(b.second);
        return out;
    }
    // Exactly the one message about file, and the pages as they were.
    void ExpectRefused(TMainForm& f, const std::string& file, int pages) {
        // Comparing with a one-element vector also fails on a missing message or an extra one.
        EXPECT_EQ(Messages(), std::vector<std::string>{TooLargeToOpen(file)});
        EXPECT_EQ(f.PageCount(), pages);
        for (int i = 0; i < f.PageCount(); ++i) EXPECT_NE(f.PageChild(i)->FFileName, file);
        EXPECT_EQ(f.lbLastfiles.IndexOf(file), -1) << "not remembered as opened";
        // Clearing the recorded boxes lets the next case start from no messages.
        boxes.shown.clear();
    }
};

}  // namespace

TEST_F(OpenLimit, CommandLineAndMenuOpen) {
    // The oversized file comes first on the command line, and the small file after it must still
    // open as page 0.
    auto form = Started({huge, dir + "Small.pas"});
    {
        SCOPED_TRACE("command line");
        EXPECT_EQ(Messages(), std::vector<std::string>{TooLargeToOpen(huge)});
        ASSERT_EQ(form->PageCount(), 1) << "the other file still opens";
        EXPECT_EQ(form->PageChild(0)->FFileName, dir + "Small.pas");
        boxes.shown.clear();
    }
    SCOPED_TRACE("menu Öffnen");
    // The hook takes the place of the file chooser and reports Huge.pas as picked.
    SetChooserHook([&](ChooserRequest& r) {
        r.files = {huge};
        return true;
    });
    form->FileOpen1Click("");
    ExpectRefused(*form, huge, 1);
    // A form file and a project file above the limit: no page, no project.
    for (const char* name : {"Huge.dfm", "Huge.dpr", "Huge.lpr"}) {
        SCOPED_TRACE(name);
        MakeSparse(dir + name, kOpenLimitBytes + 1);
        form->OpenThisFileType(dir + name, true, "");
        ExpectRefused(*form, dir + name, 1);
        // No project may be set even for .dpr and .lpr files, whose opening would otherwise load a
        // project.
        EXPECT_FALSE(form->Project.CurrentProject.has_value());
    }
}

TEST_F(OpenLimit, RecentListFolderPageAndProjectTree) {
    const std::string listed = dir + "Listed.pas";
    MakeSparse(listed, kOpenLimitBytes + 1);
    // Lastfiles.dat is written before the form starts, so the oversized file is entry 0 of the
    // recent list.
    WriteText(cfg.DataFile("Lastfiles.dat"), listed + "\n");
    auto form = Started();
    {
        SCOPED_TRACE("recent list");
        form->lbLastfiles.SetItemIndex(0);
        form->RecentPage->lbLastfilesDblClick();
        EXPECT_EQ(Messages(), std::vector<std::string>{TooLargeToOpen(listed)});
        EXPECT_EQ(form->PageCount(), 0);
        // A refused open does not remove the file from the recent list.
        EXPECT_EQ(form->lbLastfiles.Items(), std::vector<std::string>{listed}) << "the entry stays";
        boxes.shown.clear();
    }
    {
        SCOPED_TRACE("folder page");
        TFolderPage& page = *form->FolderPage;
        ASSERT_TRUE(page.ChooseFolder(dir));
        // Filter 0 lists all files, so Huge.pas appears in the list view.
        form->edFilter.set_active(0);  // "*.*"
        const std::vector<std::string> files = page.Files();
        const auto at = std::find(files.begin(), files.end(), "Huge.pas");
        ASSERT_NE(at, files.end());
        // The list view row is chosen by the file's index in page.Files(), so the view's order
        // must match that list.
        form->LVFiles.get_selection()->select(Gtk::TreePath(std::to_string(at - files.begin())));
        page.LVFilesDblClick();
        ExpectRefused(*form, huge, 0);
    }
    SCOPED_TRACE("project tree");
    // App.dpr itself is small, so it opens with one page and no message, and fills the project
    // tree.
    form->OpenThisFileType(dir + "App.dpr", true, "");
    // The streamed text is only evaluated when the assertion fails, that is when shown is not
    // empty, so front() has an element.
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().second;
    ASSERT_EQ(form->PageCount(), 1);
    TProjectTreePage& tree = *form->ProjectTree;
    int node = -1;
    for (size_t i = 0; i < tree.Tree().Nodes.size(); ++i)
        if (tree.Tree().Nodes[i].Text == "Huge.pas") node = static_cast<int>(i);
    ASSERT_GE(node, 0);
    // Both ways of opening from the tree, double click and the context-menu item, must refuse the
    // file and keep the project's single page.
    for (const auto& open : std::vector<std::function<void()>>{[&] { tree.TVUnitsDblClick(); },
                                                                [&] { tree.ffneimEditor1Click(); }}) {
        // The node is selected again before each try, and Settle lets the selection take effect
        // before the handler runs.
        tree.SelectNode(node);
        Settle();
        open();
        ExpectRefused(*form, huge, 1);
    }
}

TEST_F(OpenLimit, AFileThatGrewPastItIsNotReloadedAndKeepsItsText) {
    auto form = Started({dir + "Small.pas"});
    ASSERT_EQ(form->PageCount(), 1);
    Tchild_Source& page = *form->PageChild(0);
    const std::string text = page.AdvMemo1.GetText();
    // The open file grows past the limit on disk, so the reload must be refused while the editor
    // keeps its current text.
    MakeSparse(dir + "Small.pas", kOpenLimitBytes + 1);
    form->ReloadActivePage();
    EXPECT_EQ(Messages(), std::vector<std::string>{TooLargeToOpen(dir + "Small.pas")});
    EXPECT_EQ(page.AdvMemo1.GetText(), text);
}

TEST_F(OpenLimit, AFormFileBesideAUnitIsNotReadAndTheUnitOpens) {
    MakeSparse(dir + "Small.dfm", kOpenLimitBytes + 1);
    auto form = Started({dir + "Small.pas"});
    ASSERT_EQ(form->PageCount(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message only has to contain the refusal text; its other wording is not checked.
    EXPECT_NE(boxes.shown[0].second.find(TooLargeToOpen(dir + "Small.dfm")), std::string::npos)
        << boxes.shown[0].second;
    // The form file beside the unit is not read, so the DFM memo stays empty while the unit's page
    // opens.
    EXPECT_EQ(form->PageChild(0)->AdvMemoDFM.GetText(), "");
}

// A second instance gets its files on the command line: the real program, started so, shows the
// one message at once (instead of reading the file), and a signal ends it normally.
TEST_F(OpenLimit, TheProgramStartedWithSuchAFileShowsItsMessageAndEndsOnSigterm) {
    const std::string home = cfg.File("child");
    // The program runs as a separate process with its own home folder and the oversized file as
    // its argument.
    pid_t pid = child::StartQavi(home, {huge});
    ASSERT_GT(pid, 0);
    // Success means exactly one window titled "Qavi", the message box, came up within the wait.
    const bool boxShown = child::WaitFor([] { return ShownWindows("Qavi") == 1; }, 30000);
    EXPECT_TRUE(boxShown) << "no message came up";
    kill(pid, SIGTERM);
    // WaitExit must report exit status 0, meaning the program ended on its own after SIGTERM.
    EXPECT_EQ(child::WaitExit(pid, 20000), 0) << "the program did not end on SIGTERM by itself";
}
