/*
 * Exercises the main window's tab handling through GoogleTest: each test builds a TMainForm
 * against a private configuration, opens, closes and reloads files, and checks the tab captions,
 * the recent-files list, the current child and the message boxes shown. The Tabs fixture owns the
 * configuration, a MessageRecorder that captures boxes and hands them queued answers, and a source
 * folder inside the configuration. The tab set's first two tabs are the fixed "Manager" and
 * "Editor", so PageChild(i) belongs to tab i + 2, which many checks rely on. Started shows a form
 * and settles it before any check, and each test ends with FileExit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <glib.h>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "common/Project.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

// Reads the labels of all notebook pages in tab order, the two fixed tabs included, which is why
// every expected list begins with "Manager" and "Editor".
std::vector<std::string> TabCaptions(TMainForm& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.AdvMDITabSet1.get_n_pages(); ++i)
        out.push_back(f.AdvMDITabSet1.get_tab_label_text(*f.AdvMDITabSet1.get_nth_page(i)));
    return out;
}

// A folder of test files beside the private configuration.
class Tabs : public ::testing::Test {
protected:
    // Private configuration whose folder also holds the test files; DataFile gives paths inside
    // it, such as the recent-files store.
    ScopedConfig cfg;
    // Keeps each shown box in shown as a (kind, text) pair; Answer queues the reply the next
    // question receives.
    MessageRecorder boxes;
    fs::path dir;

    // The folder must exist before Put writes into it.
    void SetUp() override {
        dir = fs::path(cfg.Dir()) / "src";
        fs::create_directories(dir);
    }
    // Hooks set by a test capture that test's locals by reference, as the chooser hook does, so
    // they are cleared before the locals go out of scope.
    void TearDown() override {
        SetModalHook(nullptr);
        SetChooserHook(nullptr);
    }
    // The default text is a one-line Pascal unit; the returned full path is what the recent-files
    // list and FFileName are compared with.
    std::string Put(const std::string& name, const std::string& text = "unit x;\n") {
        WriteText((dir / name).string(), text);
        return (dir / name).string();
    }
    // Texts only, so tests can compare them without the box kinds.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.shown) out.push_back(b.second);
        return out;
    }
};

// Settle runs before returning so checks see the form after its startup handling.
std::unique_ptr<TMainForm> Started(std::vector<std::string> args = {}) {
    auto f = std::make_unique<TMainForm>(std::move(args));
    f->show();
    Settle();
    return f;
}

}  // namespace

// Existing arguments open in order; a first argument of "Extended" or a missing first file opens
// nothing, while a missing file later on is skipped, as in {a, missing, b} giving four tabs.
TEST_F(Tabs, CommandLineOpensItsFiles) {
    const std::string a = Put("a.pas"), b = Put("b.txt", "Text\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> tabs;
    } cases[] = {
        {{a, b}, {"Manager", "Editor", "a.pas", "b.txt"}},
        {{"Extended", a}, {"Manager", "Editor"}},
        {{(dir / "missing.pas").string(), a}, {"Manager", "Editor"}},
        {{a, (dir / "missing.pas").string(), b}, {"Manager", "Editor", "a.pas", "b.txt"}},
        {{}, {"Manager", "Editor"}},
    };
    for (const Case& c : cases) {
        // Each case's FileExit could leave recent files behind, so the store is removed first to
        // keep one case from reaching the next.
        fs::remove(cfg.DataFile("Lastfiles.dat"));
        auto form = Started(c.args);
        EXPECT_EQ(TabCaptions(*form), c.tabs) << c.args.size();
        // PageCount leaves out the two fixed tabs: four captions mean two pages.
        EXPECT_EQ(form->PageCount() + 2, static_cast<int>(c.tabs.size()));
        // With two files, b.txt was opened last, so it heads the recent list and its tab 3, which
        // is PageChild(1), is current.
        if (c.tabs.size() == 4) {
            // Newest first in the recent files; the structure page is shown.
            EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{b, a}));
            EXPECT_EQ(form->pcManage.get_current_page(), 2);
            EXPECT_EQ(form->AdvMDITabSet1.get_current_page(), 3);
            EXPECT_EQ(form->FCurrentChild, form->PageChild(1));
            EXPECT_EQ(form->nbPages.get_current_page(), 0);
        } else {
            EXPECT_TRUE(form->lbLastfiles.Items().empty());
            EXPECT_EQ(form->FCurrentChild, nullptr);
        }
        form->FileExit();
    }
    // No box appears in any case, missing files included: bad arguments are dropped silently.
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Tabs, OpenThisSelectsThePageAndMapsFormFiles) {
    const std::string unit = Put("Form1.pas", "unit Form1;\ninterface\nend.\n");
    const std::string form1 = Put("Form1.dfm", "object Form1: TForm1\nend\n");
    const std::string other = Put("other.txt", "x\n");
    {
        auto form = Started();
        form->OpenThis(unit);
        form->OpenThis(other);
        ASSERT_EQ(form->PageCount(), 2);
        // The page that shows the file is selected again; the form file stands for its unit.
        for (const std::string& name : {unit, form1}) {
            form->OpenThis(name);
            EXPECT_EQ(form->PageCount(), 2);
            EXPECT_EQ(form->AdvMDITabSet1.get_current_page(), 2);
            EXPECT_EQ(form->FCurrentChild, form->PageChild(0));
            // Moving to tab 3 first makes the next reselection of tab 2 observable, and shows
            // FCurrentChild following the tab.
            form->AdvMDITabSet1.set_current_page(3);
            EXPECT_EQ(form->FCurrentChild, form->PageChild(1));
        }
        // Opening by type does not look for the page: a second page.
        form->OpenThisFileType(unit, true, "");
        // The recent list keeps other.txt first: neither the reselections nor this second open of
        // the unit moved it to the front.
        EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "Form1.pas", "other.txt",
                                                                "Form1.pas"}));
        EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{other, unit}));

        // A missing file shows one German box and adds no page to the three already open.
        form->OpenThis((dir / "fehlt.pas").string());
        EXPECT_EQ(Messages(), std::vector<std::string>{"Datei nicht gefunden!"});
        EXPECT_EQ(form->PageCount(), 3);
        form->FileExit();
    }
    // A form file chosen first opens its unit on the page "Form".
    auto form = Started();
    // With only the form file given, the page opens on its unit, with form pages shown and pgWork
    // on page 1.
    form->OpenThis(form1);
    ASSERT_EQ(form->PageCount(), 1);
    Tchild_Source* c = form->PageChild(0);
    EXPECT_EQ(c->FFileName, unit);
    EXPECT_TRUE(c->FormPagesVisible());
    EXPECT_EQ(c->pgWork.get_current_page(), 1);
    // F12 switches between code and form.
    form->WechselnzwischenCodeundFormAnsicht1Click();
    EXPECT_EQ(c->pgWork.get_current_page(), 0);
    form->WechselnzwischenCodeundFormAnsicht1Click();
    EXPECT_EQ(c->pgWork.get_current_page(), 1);
    form->FileExit();
}

TEST_F(Tabs, OpenByTypeSetsPagesHighlightersAndProjectReaders) {
    // The form file beside Unit1.pas makes its page show form pages; the Unit1.dfm case builds its
    // path directly so Put does not overwrite this form text.
    Put("Unit1.dfm", "object Form1: TForm1\nend\n");
    using HK = codeview::HighlighterKind;
    struct Case {
        std::string name, mode;
        bool page, formPages;
        HK highlighter;
    } cases[] = {
        {"Unit1.pas", "", true, true, HK::Pascal},
        {"Unit1.dfm", "", true, false, HK::Pascal},
        {"Form1.lfm", "", true, false, HK::None},
        {"setup.ini", "", true, false, HK::Ini},
        {"a.xml", "", true, false, HK::Xml},
        {"index.html", "", true, false, HK::Html},
        {"run.bat", "", true, false, HK::Batch},
        {"main.c", "", true, false, HK::None},
        {"x.i", "", true, false, HK::None},
        {"README", "", true, false, HK::None},
        {"notes.txt", "PAS", true, true, HK::Pascal},
        {"App.exe", "", false, false, HK::None},
        {"Bild.JPEG", "", false, false, HK::None},
    };
    auto form = Started();
    std::vector<std::string> projects;
    // Records every call to the project readers; none of the table's files may reach them.
    form->OpenProjectHook = [&](const std::string& f) { projects.push_back(f); };
    for (const Case& c : cases) {
        // Executable and image cases must add no page, while the text-like ones add one at the
        // end.
        const std::string path = c.name == "Unit1.dfm" ? (dir / c.name).string() : Put(c.name);
        const int before = form->PageCount();
        form->OpenThisFileType(path, false, c.mode);
        ASSERT_EQ(form->PageCount(), before + (c.page ? 1 : 0)) << c.name;
        if (!c.page) continue;
        // The new page is appended, so its index is the old count.
        Tchild_Source* p = form->PageChild(before);
        // Only Unit1.pas, with its form file, and notes.txt forced to "PAS" show form pages.
        EXPECT_EQ(p->FormPagesVisible(), c.formPages) << c.name;
        EXPECT_EQ(p->AdvMemo1.Highlighter(), c.highlighter) << c.name;
        EXPECT_EQ(form->FCurrentChild, p) << c.name;
    }
    EXPECT_TRUE(projects.empty());
    // The second argument false keeps opened files out of the recent list.
    EXPECT_TRUE(form->lbLastfiles.Items().empty());
    // A project file goes to the project readers and opens on a page as well.
    const std::string dpr = Put("App.dpr", "program App;\nbegin\nend.\n");
    const int before = form->PageCount();
    // A .dpr both reaches the hook and opens a page, switching pcManage to page 2 without a box.
    form->OpenThisFileType(dpr, true, "");
    EXPECT_EQ(projects, std::vector<std::string>{dpr});
    EXPECT_EQ(form->PageCount(), before + 1);
    EXPECT_EQ(form->pcManage.get_current_page(), 2);
    EXPECT_TRUE(boxes.shown.empty());
    form->FileExit();
}

TEST_F(Tabs, AFileThatFailsToLoadLeavesNoPage) {
    auto form = Started();
    const std::string ok = Put("ok.txt", "x\n");
    form->OpenThisFileType(ok, true, "");
    // A directory named like a text file cannot be loaded, which gives the first box.
    fs::create_directories(dir / "folder.txt");
    form->OpenThisFileType((dir / "folder.txt").string(), true, "");
    // The missing file gives the second box.
    form->OpenThisFileType((dir / "gone.pas").string(), true, "");
    ASSERT_EQ(boxes.shown.size(), 2u);
    // rfind at position 0 checks the text starts with the load error and the path.
    EXPECT_EQ(boxes.shown[0].second.rfind("Fehler beim Laden der Datei " + (dir / "folder.txt").string(), 0), 0u);
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "ok.txt"}));
    // Failed loads leave no page behind in pc either.
    EXPECT_EQ(form->pc.get_n_pages(), 1);
    EXPECT_EQ(form->lbLastfiles.Items(), std::vector<std::string>{ok});
    EXPECT_EQ(form->FCurrentChild, form->PageChild(0));
    form->FileExit();
}

TEST_F(Tabs, NewSourceFilesAreNamedButNotWritten) {
    // An existing Unit1.pas in the data folder makes numbering start at Unit2.pas, so the two new
    // pages become Unit2 and Unit3 and the counter ends at 2.
    WriteText(cfg.DataFile("Unit1.pas"), "unit Unit1;\n");
    auto form = Started();
    Tchild_Source* u = form->NewSourcePage(true);
    Tchild_Source* a = form->NewSourcePage(false);
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "Unit2.pas", "Unit3.pas"}));
    EXPECT_EQ(u->FFileName, cfg.DataFile("Unit2.pas"));
    EXPECT_EQ(a->FFileName, cfg.DataFile("Unit3.pas"));
    // New pages only carry a name; nothing is written, not even by FileExit later.
    EXPECT_FALSE(fs::exists(u->FFileName));
    EXPECT_FALSE(fs::exists(a->FFileName));
    // The true argument gives a UTF-8 page, false a page that is not unicode.
    EXPECT_TRUE(u->FIsUnicode());
    EXPECT_EQ(u->FEncodingName(), "utf-8");
    EXPECT_FALSE(a->FIsUnicode());
    for (Tchild_Source* c : {u, a}) {
        EXPECT_FALSE(c->FormPagesVisible());
        EXPECT_TRUE(c->cf.get_active());
        EXPECT_EQ(c->ComboBox1.get_active_row_number(), 3);
        EXPECT_FALSE(c->AdvMemo1.Modified());
    }
    EXPECT_EQ(form->NewFileCounter, 2);
    EXPECT_TRUE(form->lbLastfiles.Items().empty());
    form->FileExit();
    EXPECT_FALSE(fs::exists(cfg.DataFile("Unit2.pas")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Tabs, ClosingPagesAndTheProject) {
    auto form = Started();
    const std::string a = Put("a.txt", "a\n"), b = Put("b.txt", "b\n"), c = Put("c.txt", "c\n");
    for (const std::string& f : {a, b, c}) form->OpenThisFileType(f, true, "");
    // A current project with one file lets the checks see when closing clears it.
    form->Project.CurrentProject.emplace();
    form->Project.ProjectFiles = {"App.dpr"};

    // A modified page whose question is answered "Abbrechen" stays.
    form->PageChild(2)->AdvMemo1.InsertText("neu ");
    boxes.Answer(MsgResult::Cancel);
    form->CloseActivePage();
    EXPECT_EQ(form->PageCount(), 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::YesNoCancel);

    // Closing the active page leaves a page of the tab control's choice active.
    form->SelectPage(1);
    // Tab 1 here is b.txt, unmodified, so it closes without a question.
    form->CloseActivePage();
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "a.txt", "c.txt"}));
    const int tab = form->AdvMDITabSet1.get_current_page();
    // Which tab becomes current is left to the tab control, so the check adapts: tab 2 or more
    // must match its child, otherwise no child.
    if (tab >= 2)
        EXPECT_EQ(form->FCurrentChild, form->PageChild(tab - 2));
    else
        EXPECT_EQ(form->FCurrentChild, nullptr);

    // "Alle schliessen": the refusing page stays, the project with it.
    boxes.Answer(MsgResult::Cancel);
    // a.txt closes, c.txt refuses, and the false result keeps the project.
    EXPECT_FALSE(form->CloseAllPages());
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "c.txt"}));
    EXPECT_TRUE(form->Project.CurrentProject.has_value());
    EXPECT_EQ(form->Project.ProjectFiles.size(), 1u);

    // Answering "Nein" closes it; the project goes with the last page.
    boxes.Answer(MsgResult::No);
    // Once every page is gone the project is cleared, pcManage returns to page 0 and pc is empty.
    EXPECT_TRUE(form->CloseAllPages());
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor"}));
    EXPECT_EQ(form->FCurrentChild, nullptr);
    EXPECT_EQ(LastActivatedChild, nullptr);
    EXPECT_FALSE(form->Project.CurrentProject.has_value());
    EXPECT_TRUE(form->Project.ProjectFiles.empty());
    EXPECT_EQ(form->pcManage.get_current_page(), 0);
    EXPECT_EQ(form->pc.get_n_pages(), 0);
    // Without a page the page commands do nothing.
    form->SaveActivePage();
    form->ReloadActivePage();
    form->GotoLineClick();
    form->CloseActivePage();
    form->PrintActivePage();
    form->UndoActivePage();
    form->WechselnzwischenCodeundFormAnsicht1Click();
    // The three boxes are the two earlier questions plus this "Nein"; the page commands add none.
    EXPECT_EQ(boxes.shown.size(), 3u);
    form->FileExit();
}

TEST_F(Tabs, AbbrechenWhileQuittingLeavesEveryPageAsItWas) {
    auto form = Started();
    const std::string project = std::string(QAVI_FIXTURES_DIR) + "/projects/delphi/notes/Notes.dpr";
    const std::string a = Put("a.txt", "a\n"), b = Put("b.txt", "b\n");
    // The project page is opened as a page like the two text files.
    for (const std::string& f : {project, a, b}) form->OpenThisFileType(f, true, "");
    const std::vector<std::string> open = {"Manager", "Editor", "Notes.dpr", "a.txt", "b.txt"};
    // Both text pages are edited; the project page stays unchanged and is never asked about.
    form->PageChild(1)->AdvMemo1.InsertText("neu ");
    form->PageChild(2)->AdvMemo1.InsertText("neu ");
    // SelectPage(0) is tab 2, the project page, which the loop checks stays current.
    form->SelectPage(0);

    // The unchanged project page stays too; after "Abbrechen" nothing more is asked.
    for (const std::vector<MsgResult>& answers :
         {std::vector<MsgResult>{MsgResult::Cancel}, std::vector<MsgResult>{MsgResult::No, MsgResult::Cancel}}) {
        boxes.shown.clear();
        // Cancel alone stops at the first question; No then Cancel shows the No is not acted on
        // once quitting stops, since both pages stay modified.
        for (MsgResult r : answers) boxes.Answer(r);
        form->FileExit();
        EXPECT_FALSE(form->Closed());
        EXPECT_EQ(boxes.shown.size(), answers.size());
        ASSERT_EQ(TabCaptions(*form), open);
        EXPECT_TRUE(form->PageChild(1)->AdvMemo1.Modified());
        EXPECT_TRUE(form->PageChild(2)->AdvMemo1.Modified()) << "answered \"Nein\", then the closing stopped";
        EXPECT_EQ(form->AdvMDITabSet1.get_current_page(), 2);
        EXPECT_EQ(form->FCurrentChild, form->PageChild(0));
        EXPECT_TRUE(form->Project.CurrentProject.has_value());
        EXPECT_TRUE(form->pnProjBack.get_visible());
    }
    // "Ja" to the one, "Nein" to the other: the program closes with the one saved.
    boxes.shown.clear();
    // Answers are used in order; with b.txt left as it was and a.txt saved, the first question,
    // answered "Nein", was for b.txt.
    boxes.Answer(MsgResult::No);
    boxes.Answer(MsgResult::Yes);
    form->FileExit();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(ReadText(b), "b\n");
    EXPECT_EQ(ReadText(a), "neu a\n");
}

TEST_F(Tabs, TabChangeShowsManagerOrPages) {
    auto form = Started({Put("a.txt", "a\n"), Put("b.txt", "b\n")});
    // The manager tab shows nbPages page 1 and hides the project panel.
    form->AdvMDITabSet1.set_current_page(0);
    EXPECT_EQ(form->nbPages.get_current_page(), 1);
    EXPECT_EQ(form->pnClient.get_current_page(), 0);
    EXPECT_EQ(form->pcManage.get_current_page(), 0);
    EXPECT_FALSE(form->pnProjBack.get_visible());
    // The editor tab shows nbPages page 0 and pcManage page 2.
    form->AdvMDITabSet1.set_current_page(1);
    EXPECT_EQ(form->nbPages.get_current_page(), 0);
    EXPECT_EQ(form->pnClient.get_current_page(), 1);
    EXPECT_EQ(form->pcManage.get_current_page(), 2);
    // The 0, 1, 0 order checks that switching back to a tab also updates pc and FCurrentChild.
    for (int page : {0, 1, 0}) {
        form->AdvMDITabSet1.set_current_page(page + 2);
        EXPECT_EQ(form->pc.get_current_page(), page);
        EXPECT_EQ(form->FCurrentChild, form->PageChild(page));
    }
    // The tab popup closes pages.
    std::vector<std::string> items;
    for (Gtk::Widget* w : form->popRegister.get_children())
        if (auto* m = dynamic_cast<Gtk::MenuItem*>(w))
            items.push_back(dynamic_cast<Gtk::Label*>(m->get_child())->get_text());
    EXPECT_EQ(items, (std::vector<std::string>{"Seite schließen", "Alle Schließen"}));
    // Items are found by their names as they stand; closing the current page, a.txt, leaves b.txt.
    form->FindMenuItem("Seiteschlieen2")->activate();
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "b.txt"}));
    form->FindMenuItem("Alleschlieen2")->activate();
    EXPECT_EQ(form->PageCount(), 0);
    form->FileExit();
}

TEST_F(Tabs, ReloadAndGotoLine) {
    const std::string f = Put("r.txt", "1\n2\n3\n4\n5\n6\n");
    auto form = Started({f});
    Tchild_Source* c = form->PageChild(0);
    // The inserted "x" lands at the start of the fourth line, read back as Line(3).
    c->AdvMemo1.SetCaret(4, 1);
    c->AdvMemo1.InsertText("x");
    const std::string question = "Aktueller Text wurde verändert.\r\n\r\nDatei trotzdem neu laden?";
    // Answering No keeps the edit.
    boxes.Answer(MsgResult::No);
    form->ReloadActivePage();
    EXPECT_EQ(c->AdvMemo1.Line(3), "x4");
    boxes.Answer(MsgResult::Yes);
    form->ReloadActivePage();
    EXPECT_EQ(c->AdvMemo1.GetText(), "1\n2\n3\n4\n5\n6\n");
    EXPECT_FALSE(c->AdvMemo1.Modified());
    EXPECT_EQ(c->AdvMemo1.CaretY(), 4);
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& b : boxes.shown) {
        EXPECT_EQ(b.first, MsgKind::YesNo);
        EXPECT_EQ(b.second, question);
    }
    // Unchanged text reloads without asking and sees the file's new content.
    WriteText(f, "neu\n");
    // With the text unchanged no question appears, and the new file content is read.
    form->ReloadActivePage();
    EXPECT_EQ(c->AdvMemo1.GetText(), "neu\n");
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(form->lbLastfiles.Items(), std::vector<std::string>{f});

    WriteText(f, "1\n2\n3\n4\n5\n6\n");
    form->ReloadActivePage();
    struct Case {
        std::string typed;
        int response, line;
    } cases[] = {{"5", Gtk::RESPONSE_OK, 5}, {" 2 ", Gtk::RESPONSE_OK, 2}, {"3", Gtk::RESPONSE_CANCEL, 2},
                 {"abc", Gtk::RESPONSE_OK, 1}, {"99", Gtk::RESPONSE_OK, 6}};
    for (const Case& k : cases) {
        // seen receives the dialog's title, prompt and starting text.
        InputSeen seen;
        auto& [title, prompt, start] = seen;
        AnswerInput(seen, k.typed, k.response);
        form->GotoLineClick();
        EXPECT_EQ(title, "Springe zur Zeile");
        EXPECT_EQ(prompt, "Geben Sie die Zeilen-Nummer an");
        EXPECT_EQ(start, "");
        EXPECT_EQ(c->AdvMemo1.CaretY(), k.line) << k.typed;
    }
    form->FileExit();
}

TEST_F(Tabs, OpenDialogWithShiftSkipsTheRecentFiles) {
    const std::string a = Put("a.txt", "a\n"), b = Put("b.txt", "b\n"), c = Put("c.txt", "c\n");
    auto form = Started();
    std::vector<ChooserRequest> seen;
    // Answers in call order: two files with Shift held, one file without, then no file, which
    // makes the hook return false.
    std::vector<std::pair<std::vector<std::string>, bool>> answers = {{{a, b}, true}, {{c}, false}, {{}, false}};
    SetChooserHook([&](ChooserRequest& r) {
        seen.push_back(r);
        auto [files, shift] = answers[seen.size() - 1];
        r.files = files;
        r.shiftHeld = shift;
        return !files.empty();
    });
    form->FileOpen1Click("");
    form->FileOpen1Click("ANSI");
    form->FileOpen1Click("");
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "a.txt", "b.txt", "c.txt"}));
    // Only c.txt, chosen without Shift, enters the recent list.
    EXPECT_EQ(form->lbLastfiles.Items(), std::vector<std::string>{c});
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_GE(seen[0].filters.size(), 2u);
    EXPECT_EQ(seen[0].filters[0], (FileFilter{"Alle Dateien (*.*)", {"*.*"}}));
    EXPECT_EQ(seen[0].filters[1], (FileFilter{"Text-Dateien (*.txt;*.rtf)", {"*.txt", "*.rtf"}}));
    EXPECT_TRUE(seen[0].multiple);
    form->FileExit();
}

TEST_F(Tabs, ResourceFilesGoToTheResourceEditorAsOneArgument) {
    // A stub resource editor that records its arguments.
    const std::string out = (dir / "args").string();
    // The space in the editor's path and the quotes in the resource name test that the file is
    // passed as a single argument.
    const std::string exe = (dir / "Res Edit").string();
    // The script writes each argument ending in a NUL to a temporary file and then renames it, so
    // the test never reads a half-written record.
    WriteText(exe, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + ".tmp'\nmv '" + out +
                       ".tmp' '" + out + "'\n");
    fs::permissions(exe, fs::perms::owner_all);
    const std::string res = Put("a \"b\" c.res", "x");
    auto form = Started();
    // With no editor configured there is no box and no page.
    form->OpenThis(res);  // none configured: nothing happens
    form->Tools.ResEditor = exe;
    form->OpenThis(res);
    // The script may finish after OpenThis returns, so events are pumped until the record appears.
    PumpUntil([&] { return ReadText(out) == res + std::string(1, '\0'); });
    EXPECT_EQ(ReadText(out), res + std::string(1, '\0'));
    EXPECT_EQ(form->PageCount(), 0);
    form->Tools.ResEditor = (dir / "nirgends").string();
    // A path that does not exist gives one error box.
    form->OpenThis(res);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
    form->FileExit();
}

TEST_F(Tabs, ProjectFilesFillTheProjectAndCloseWithAllPages) {
    const std::string fixtures = std::string(QAVI_FIXTURES_DIR) + "/projects/";
    auto form = Started();
    // The .dpr fills CurrentProject and its files, shows the project panel and opens as a page.
    form->OpenThisFileType(fixtures + "delphi/app/App.dpr", true, "");
    ASSERT_TRUE(form->Project.CurrentProject.has_value());
    EXPECT_EQ(form->Project.CurrentProject->ProjectFile, fixtures + "delphi/app/App.dpr");
    EXPECT_FALSE(form->Project.ProjectFiles.empty());
    EXPECT_TRUE(form->pnProjBack.get_visible());
    EXPECT_EQ(TabCaptions(*form), (std::vector<std::string>{"Manager", "Editor", "App.dpr"}));
    // The manager hides the project panel; a page tab brings it back.
    form->AdvMDITabSet1.set_current_page(0);
    EXPECT_FALSE(form->pnProjBack.get_visible());
    form->AdvMDITabSet1.set_current_page(2);
    EXPECT_TRUE(form->pnProjBack.get_visible());

    // A script project fills the project data and opens as plain text.
    form->OpenThisFileType(fixtures + "script/Tools.ssproj", true, "");
    EXPECT_EQ(form->Project.CurrentProject->FrameWork, "SCR");
    EXPECT_EQ(form->PageChild(1)->AdvMemo1.Highlighter(), codeview::HighlighterKind::None);

    // Closing all unmodified pages succeeds and takes the project with it, so even the editor tab
    // leaves the panel hidden.
    EXPECT_TRUE(form->CloseAllPages());
    EXPECT_FALSE(form->Project.CurrentProject.has_value());
    EXPECT_TRUE(form->Project.ProjectFiles.empty());
    EXPECT_FALSE(form->pnProjBack.get_visible());
    form->AdvMDITabSet1.set_current_page(1);
    EXPECT_FALSE(form->pnProjBack.get_visible());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    form->FileExit();
}
