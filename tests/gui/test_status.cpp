/*
 * Tests the main window's status bar, tool-bar command states, timer-driven to-do list, named
 * layouts, view toggles and help pages. Each test builds a TMainForm through Started and drives it
 * through its editor, buttons and menu items. Status texts and button states are updated
 * asynchronously, so the tests pump the main loop with WaitFor until the expected state shows,
 * then check panel texts, button sensitivity and the ini file. The Status fixture keeps a scoped
 * configuration and records every message box, and tests install modal hooks to answer dialogs.
 */
#include <gtest/gtest.h>

#include <gtkmm/checkmenuitem.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/Project.h"
#include "common/WinPos.h"
#include "common/fMoreInfo.h"
#include "common/zq_input.h"
#include "editor/FindHits.h"
#include "forms/StructurePage.h"
#include "shell/Layouts.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Runs the main loop until cond holds (or a generous bound is reached); the result is cond.
bool WaitFor(const std::function<bool()>& cond) { return PumpUntil(cond); }

// Builds the form with the given command-line file arguments, shows it and lets pending events
// settle. Tests therefore start from a laid-out window, and the caller owns the form.
std::unique_ptr<TMainForm> Started(std::vector<std::string> args = {}) {
    auto f = std::make_unique<TMainForm>(std::move(args));
    f->show();
    Settle();
    return f;
}

// Reads the sensitivity of a tool-bar button by name. The result of FindButton is used unchecked,
// so the name must exist on the form.
bool Enabled(TMainForm& f, const char* name) { return f.FindButton(name)->get_sensitive(); }

std::string Ini(const std::string& section, const std::string& key) {
    return IniFile(AppFolders().IniFileName).ReadString(section, key, "<none>");
}

// The configuration and the message recorder live as long as each test, so ini writes and shown
// messages belong to that test alone.
class Status : public ::testing::Test {
protected:
    ScopedConfig cfg;
    // Collects the message boxes shown; the second member of each entry is the message text that
    // the tests compare.
    MessageRecorder boxes;
    // Writes the bytes under the configuration folder and returns the full path, ready to pass to
    // the form as a file to open.
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string p = cfg.Dir() + "/" + name;
        WriteText(p, bytes);
        return p;
    }
    // Clears any dialog hook a test installed, so a hook capturing that test's locals cannot run
    // after they are gone.
    void TearDown() override {
        SetModalHook(nullptr);
    }
};

}  // namespace

TEST_F(Status, TypingEnablesSaveAndMarksTheText) {
    auto form = Started({Put("a.txt", "eins\nzwei\n")});
    Tchild_Source* c = form->PageChild(0);
    c->AdvMemo1.SetCaret(1, 1);
    // Panel 3 counts the open files; waiting for it first makes sure the page is fully registered.
    ASSERT_TRUE(WaitFor([&] { return form->StatusText(3) == " 1 Datei(en) geöffnet"; }));
    // The caret panel fills later than the file count, so the test waits for its prefix before
    // comparing the whole text.
    ASSERT_TRUE(WaitFor([&] { return form->StatusText(0).rfind(" Ze 1 ", 0) == 0; }));
    EXPECT_EQ(form->StatusText(0), " Ze 1 von 2 : Sp 1  (chr: 101)");
    EXPECT_EQ(form->StatusText(1), " Pos 1 von 11 (0.01 kb)");
    EXPECT_EQ(form->StatusText(2), "");
    // An untouched file has nothing to save.
    EXPECT_FALSE(Enabled(*form, "bnSave1"));

    // Inserting one character moves the column from 1 to 2 and the length from 11 to 12. The " * "
    // prefix in panel 0 marks the page as modified, and saving becomes possible.
    c->AdvMemo1.InsertText("x");
    ASSERT_TRUE(WaitFor([&] { return form->StatusText(0).rfind(" * ", 0) == 0; }));
    EXPECT_EQ(form->StatusText(0), " *  Ze 1 von 2 : Sp 2  (chr: 101)");
    EXPECT_EQ(form->StatusText(1), " Pos 2 von 12 (0.01 kb)");
    EXPECT_TRUE(Enabled(*form, "bnSave1"));

    c->AdvMemo1.SetSelection(0, 3);
    // Panel 2 reports the length of the selection, here characters 0 to 3.
    EXPECT_TRUE(WaitFor([&] { return form->StatusText(2) == " 3 markiert"; }));

    // Saved (not modified any more): nothing to save, no mark.
    c->AdvMemo1.SetModified(false);
    EXPECT_TRUE(WaitFor([&] { return !Enabled(*form, "bnSave1"); }));
    // The " * " prefix is gone once the editor no longer counts as modified.
    EXPECT_EQ(form->StatusText(0).rfind(" Ze 1 von 2", 0), 0u);
    // The tool-bar undo acts on the page's editor: back to the saved text.
    c->AdvMemo1.SetCaret(2, 1);
    c->AdvMemo1.InsertText("y");
    ASSERT_TRUE(WaitFor([&] { return Enabled(*form, "bnSave1"); }));
    form->FindButton("bnUndo")->clicked();
    EXPECT_EQ(c->AdvMemo1.GetText(), "xeins\nzwei\n");
    // After the undo the text equals the state marked as saved, so the save button turns off
    // again.
    EXPECT_TRUE(WaitFor([&] { return !Enabled(*form, "bnSave1"); }));
    form->FileExit();
    // No page is modified, so exiting asks nothing.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Status, EncodingPanelFollowsTheActivePage) {
    // The byte strings use the s suffix because several contain NUL bytes, which a plain C string
    // would cut off. The first three start with the well-known byte-order marks of UTF-16 LE,
    // UTF-16 BE and UTF-8; the last one has none.
    struct Case {
        std::string name, bytes, panel;
    } cases[] = {
        {"u16.txt", "\xFF\xFE" "A\0\n\0"s, "Unicode utf-16-little endian"},
        {"u16be.txt", "\xFE\xFF\0A\0\n"s, "Unicode utf-16-big endian"},
        {"bom.txt", "\xEF\xBB\xBF" "x\n", "Unicode utf-8"},
        {"ansi.txt", "Gr\xFC\xDF" "e\n", "Ansi"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) files.push_back(Put(c.name, c.bytes));
    // All four files are opened at start, so page i holds case i.
    auto form = Started(files);
    // Two rounds check that returning to a page already shown updates panel 5 as well, not just
    // the first visit.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            form->SelectPage(i);
            EXPECT_TRUE(WaitFor([&] { return form->StatusText(5) == cases[i].panel; }))
                << cases[i].name << ": " << form->StatusText(5);
        }
    // A new Unicode page shows its encoding too.
    form->NewSourcePage(true);
    // A page created with true counts as Unicode and shows UTF-8; one created with false shows
    // Ansi.
    EXPECT_TRUE(WaitFor([&] { return form->StatusText(5) == "Unicode utf-8"; })) << form->StatusText(5);
    form->NewSourcePage(false);
    EXPECT_TRUE(WaitFor([&] { return form->StatusText(5) == "Ansi"; })) << form->StatusText(5);
    form->FileExit();
}

TEST_F(Status, CommandStatesFollowThePageAndTheHistory) {
    auto form = Started();
    // These buttons need an active editor page.
    const char* pageButtons[] = {"bnNextPos", "bnPrevPos", "bnGoto2", "bnFind"};
    ASSERT_TRUE(WaitFor([&] { return form->StatusText(3) == " 0 Datei(en) geöffnet"; }));
    // With no page open, every page command is off.
    for (const char* b : pageButtons) EXPECT_FALSE(Enabled(*form, b)) << b;

    form->OpenThisFileType(Put("a.txt", "a\n"), false, "");
    ASSERT_TRUE(WaitFor([&] { return Enabled(*form, "bnGoto2"); }));
    EXPECT_TRUE(Enabled(*form, "bnFind"));
    EXPECT_FALSE(Enabled(*form, "bnPrevPos"));
    // The position history is still empty, so neither history button is on.
    EXPECT_FALSE(Enabled(*form, "bnNextPos"));

    // The history is filled directly. The buttons follow NavIndex: at index 0 both are on, and at
    // index 1, the last entry, only "previous" stays on.
    form->Positions.NavLines = {"3", "7"};
    form->Positions.NavFiles = {"/a", "/a"};
    form->Positions.NavIndex = 0;
    ASSERT_TRUE(WaitFor([&] { return Enabled(*form, "bnNextPos"); }));
    EXPECT_TRUE(Enabled(*form, "bnPrevPos"));
    form->Positions.NavIndex = 1;
    EXPECT_TRUE(WaitFor([&] { return !Enabled(*form, "bnNextPos"); }));
    EXPECT_TRUE(Enabled(*form, "bnPrevPos"));

    // A page without an active editor window: the page commands are off.
    form->FCurrentChild = nullptr;
    // The page still exists, but without a current editor window every page command goes off.
    EXPECT_TRUE(WaitFor([&] { return !Enabled(*form, "bnGoto2"); }));
    for (const char* b : pageButtons) EXPECT_FALSE(Enabled(*form, b)) << b;

    // The last page closed: no texts of it stay behind.
    form->SelectPage(0);
    // The edit makes closing ask about saving; the recorder answers No, so the page closes without
    // writing.
    form->PageChild(0)->AdvMemo1.InsertText("x");
    ASSERT_TRUE(WaitFor([&] { return Enabled(*form, "bnSave1"); }));
    boxes.Answer(MsgResult::No);
    form->CloseActivePage();
    ASSERT_EQ(form->PageCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return form->StatusText(3) == " 0 Datei(en) geöffnet"; }));
    // With the last page gone, its caret and encoding panels are emptied rather than left showing
    // stale values.
    EXPECT_EQ(form->StatusText(0), "");
    EXPECT_EQ(form->StatusText(5), "");
    EXPECT_FALSE(Enabled(*form, "bnSave1"));
    form->FileExit();
}

TEST_F(Status, TimerReArmsAndRunsTheToDoListOnce) {
    auto form = Started();
    // After start-up the timer runs with a 250 ms interval.
    ASSERT_TRUE(WaitFor([&] { return form->Timer1.Interval() == 250; }));
    EXPECT_TRUE(form->Timer1.Enabled());

    form->lbFind.Add("hit 1");
    form->lbFind.Add("hit 2");
    std::vector<int> jumps;
    bool fail = false;
    // The double-click handler records which hit was jumped to. When fail is set it throws, to
    // stand in for a jump that goes wrong.
    form->lbFind.signal_double_click().connect([&](int i) {
        jumps.push_back(i);
        if (fail) throw std::runtime_error("Sprung misslungen");
    });
    // A timer tick takes this to-do entry, double-clicks the first hit and removes the entry.
    form->lbToDo.Add("JumpFirstFind");
    ASSERT_TRUE(WaitFor([&] { return form->lbToDo.Count() == 0; }));
    // 600 ms covers more than two 250 ms ticks; a single recorded jump shows the entry ran only
    // once.
    Pump(600);  // longer than a timer tick: no second jump comes
    EXPECT_EQ(jumps, std::vector<int>{0});
    EXPECT_EQ(form->lbFind.ItemIndex(), 0);

    // A failing jump is reported; its entry goes and the timer keeps running.
    fail = true;
    form->lbToDo.Add("JumpFirstFind");
    ASSERT_TRUE(WaitFor([&] { return form->lbToDo.Count() == 0; }));
    // The exception text becomes a message box. The entry is still removed and the timer keeps
    // running.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, "Sprung misslungen");
    EXPECT_TRUE(form->Timer1.Enabled());
    fail = false;
    form->lbToDo.Add("JumpFirstFind");
    EXPECT_TRUE(WaitFor([&] { return form->lbToDo.Count() == 0; }));
    // Three jumps: the first, the failing one (recorded before it threw), and the one after fail
    // was cleared.
    EXPECT_EQ(jumps.size(), 3u);

    // While a page is being freed a tick only stops the timer.
    PageClosing = true;
    // While a page is being freed, a tick only stops the timer; the next normal tick switches it
    // back on.
    form->Timer1Timer();
    EXPECT_FALSE(form->Timer1.Enabled());
    PageClosing = false;
    form->Timer1Timer();
    EXPECT_TRUE(form->Timer1.Enabled());
    // Closing a page starts it again.
    form->OpenThisFileType(Put("a.txt", "a\n"), false, "");
    // The timer is stopped by hand so that its restart can only come from closing the page.
    form->Timer1.Stop();
    form->CloseActivePage();
    EXPECT_TRUE(form->Timer1.Enabled());
    form->FileExit();
}

TEST_F(Status, LayoutSavedUnderANameComesBackAfterARestart) {
    int expectedListBack = 0;
    {
        // Everything below runs on a first form that is destroyed at the end of the block, to
        // simulate a restart.
        auto form = Started();
        form->move(123, 77);
        Settle();
        form->cbView.set_active(1);
        form->Splitter1.set_position(300);
        Settle();
        // The list-back height depends on the layout just set, so it is read here and compared
        // with the stored value.
        expectedListBack = form->Structure->ListBackHeight();
        InputSeen seen;
        // InputSeen records the title, prompt and start text of the input dialog, and the dialog
        // is answered with "Breit" and OK.
        auto& [title, prompt, start] = seen;
        AnswerInput(seen, "Breit", Gtk::RESPONSE_OK);
        form->bnSaveViewClick();
        EXPECT_EQ(title, "Neue Bezeichnung");
        EXPECT_EQ(prompt, "\"OK\" speichert / aktualisiert die Ansicht und den Namen dafür");
        EXPECT_EQ(start, "Ansicht1");
        EXPECT_EQ(form->cbView.get_active_text(), "Breit");
        // The name goes into the View list. Splitter position 300 goes under View-Manager, and the
        // window position under the WinPos section, encoded.
        EXPECT_EQ(Ini("View", "View1"), "Breit");
        EXPECT_EQ(Ini("View-Manager", "Breit"), "300");
        EXPECT_EQ(Ini("View-Project", "Breit"), "272");
        EXPECT_EQ(Ini("View-pnListBack", "Breit"), std::to_string(expectedListBack));
        auto pos = DecodeWinPos(Ini(WinPosSection(), "Breit"));
        ASSERT_TRUE(pos);
        EXPECT_EQ(pos->left, 123);
        EXPECT_EQ(pos->top, 77);

        // Names that cannot be keys are refused; nothing is written.
        for (const char* bad : {"a=b", "[x]", "zwei\nZeilen", "  "}) {
            SetModalHook([&](Gtk::Dialog& d) {
                dynamic_cast<TzqInput&>(d).SetText(bad);
                return Gtk::RESPONSE_OK;
            });
            form->bnSaveViewClick();
        }
        ASSERT_EQ(boxes.shown.size(), 4u);
        for (const auto& b : boxes.shown) EXPECT_EQ(b.second, InvalidLayoutNameText);
        EXPECT_EQ(form->cbView.get_active_text(), "Breit");
        // None of the four refused names reached the file: View-Manager still holds only "Breit".
        EXPECT_EQ(IniFile(AppFolders().IniFileName).ReadSection("View-Manager"),
                  std::vector<std::string>{"Breit"});

        // These changes come after the save and are not stored, so the restart below must bring
        // back 123/77 and 300.
        form->move(10, 10);
        form->Splitter1.set_position(200);
        Settle();
        form->FileExit();
    }
    // The last hook captured the loop variable, which is gone by now, so it is cleared before the
    // next form can open a dialog.
    SetModalHook(nullptr);
    // The second form reads the ini file: the saved layout is active and the window returns to its
    // stored position.
    auto form = Started();
    EXPECT_EQ(form->cbView.get_active_text(), "Breit");
    int x = 0, y = 0;
    form->get_position(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 77);
    // A layout without stored values changes nothing; a stored one brings its sizes.
    form->move(40, 50);
    form->Splitter1.set_position(222);
    Settle();
    // Entry 3 has no stored values, so choosing it leaves the position and splitter as they were.
    form->cbView.set_active(3);
    Settle();
    form->get_position(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(form->Splitter1.get_position(), 222);
    // Choosing entry 1 ("Breit") again restores its splitter and window position.
    form->cbView.set_active(1);
    Settle();
    EXPECT_EQ(form->Splitter1.get_position(), 300);
    form->get_position(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 77);
    form->FileExit();
}

TEST_F(Status, ViewTogglesFolderInformationAndHelpPages) {
    auto form = Started();
    // F9 shows and hides the left panel; the multi-start option is written at once.
    ASSERT_TRUE(form->pnProjekts.get_visible());
    // Opening "&Ansicht" only refreshes the check.
    form->FindMenuItem("ViewMenu")->get_submenu()->show();
    form->FindMenuItem("ViewMenu")->get_submenu()->hide();
    EXPECT_TRUE(form->pnProjekts.get_visible());
    form->FindMenuItem("Toolbox1")->activate();
    EXPECT_FALSE(form->pnProjekts.get_visible());
    form->FindMenuItem("Toolbox1")->activate();
    EXPECT_TRUE(form->pnProjekts.get_visible());
    // The speed button hides the same panel, and the menu check follows it after the next refresh.
    form->FindButton("SpeedButton3")->clicked();
    EXPECT_FALSE(form->pnProjekts.get_visible());
    form->FindMenuItem("ViewMenu")->get_submenu()->show();
    form->FindMenuItem("ViewMenu")->get_submenu()->hide();
    EXPECT_FALSE(form->pnProjekts.get_visible());
    EXPECT_FALSE(dynamic_cast<Gtk::CheckMenuItem*>(form->FindMenuItem("Toolbox1"))->get_active());
    form->FindMenuItem("Toolbox1")->activate();
    EXPECT_TRUE(form->pnProjekts.get_visible());
    // The multi-start flag is written to the ini file at each click.
    form->mnu_MultiStartClick();
    EXPECT_TRUE(form->MultiStart);
    EXPECT_EQ(Ini("Optionen", "Multistart"), "1");
    form->mnu_MultiStartClick();
    EXPECT_EQ(Ini("Optionen", "Multistart"), "0");

    std::vector<std::vector<std::string>> cells;
    std::string title;
    // The hook reads the information dialog's title and both columns of every row, header row
    // first.
    SetModalHook([&](Gtk::Dialog& d) {
        auto& info = dynamic_cast<Tf_MoreInfo&>(d);
        title = info.get_title();
        for (int r = 0; r < info.RowCount(); ++r) cells.push_back({info.Cell(0, r), info.Cell(1, r)});
        return Gtk::RESPONSE_OK;
    });
    form->FindMenuItem("Verzeichnisinformationen1")->activate();
    const Folders& f = AppFolders();
    EXPECT_EQ(title, "Information über Verzeichnispfade...");
    EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{{"Eigenschaft", "Inhalt"},
                                                           {"Programmverzeichnis aktuell", f.ProgramDir},
                                                           {"Programmdatenverzeichnis", f.AppDataDir},
                                                           {"Programm-Ini-Datei", f.IniFileName},
                                                           {"Datenverzeichnis aktuell", f.DocumentsDir}}));

    // The help pages lie beside the built program and go to the desktop's opener, a stub here.
    const std::string bin = cfg.Dir() + "/bin", out = cfg.Dir() + "/opened";
    // A stub xdg-open is placed first on PATH; it appends each argument as a line to `out`, so the
    // test can see which pages the form asked to open.
    fs::create_directories(bin);
    WriteText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + out + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    // The help folder is looked up beside HelpProgramFile, so it is pointed at the built program
    // and saved for restoring.
    const std::string savedProgram = HelpProgramFile();
    HelpProgramFile() = QAVI_EXE;
    const std::string help = ExtractFilePath(QAVI_EXE) + "help/";
    form->FindMenuItem("Inhalt1")->activate();
    // "Inhalt1" opens Index.htm, and the help-folder button then opens zqte96zy.htm in the same
    // folder.
    EXPECT_TRUE(WaitFor([&] { return ReadText(out) == help + "Index.htm\n"; })) << ReadText(out);
    form->bnHelpOrdnerClick();
    EXPECT_TRUE(WaitFor([&] { return ReadText(out) == help + "Index.htm\n" + help + "zqte96zy.htm\n"; }))
        << ReadText(out);
    // Each page opened is a German page, and its links lead to pages that are there too.
    for (const char* page : {"Index.htm", "zqte96zy.htm"}) {
        SCOPED_TRACE(page);
        const std::string html = ReadText(help + page);
        EXPECT_NE(html.find("<html lang=\"de\">"), std::string::npos);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_TRUE(g_utf8_validate(html.data(), static_cast<gssize>(html.size()), nullptr));
        // Each href value starts 6 characters after the match (the length of `href="`) and runs to
        // the next quote. It must name a file in the help folder.
        for (size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
            const std::string target = html.substr(at + 6, html.find('"', at + 6) - at - 6);
            EXPECT_TRUE(FileExists(help + target)) << target;
        }
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    // While the help pages were found, no message box appeared.
    EXPECT_TRUE(boxes.shown.empty());
    // A page that is not installed is reported.
    HelpProgramFile() = cfg.Dir() + "/qavi";
    // No help folder lies beside this path, so opening Index.htm is reported. The path is restored
    // before the assertions so a failure cannot leave it changed.
    form->FindMenuItem("Inhalt1")->activate();
    HelpProgramFile() = savedProgram;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].second.find("Die Hilfeseite \"Index.htm\" ist nicht installiert."), std::string::npos);
    boxes.shown.clear();
    EXPECT_TRUE(boxes.shown.empty());
    form->FileExit();
}

TEST_F(Status, EveryStatusTextIsReadableWholeAtTheDefaultSize) {
    auto form = Started();
    // A Pascal unit is opened so the find bar can build a hit entry for it.
    const std::string file = Put("a.pas", "unit a;\ninterface\nimplementation\nend.\n");
    form->OpenThisFileType(file, false, "");
    // Before the first allocation the window width is 1, so the test waits for a real width.
    ASSERT_TRUE(WaitFor([&] { return form->get_mapped() && form->get_allocation().get_width() > 1; }));
    const int window = form->get_allocation().get_width();
    // 1112 pixels is the default window width the panels must fit into.
    EXPECT_EQ(window, 1112);
    // The note of the find bar's jump to a hit whose line has changed, for long terms too.
    struct Case {
        std::string term, note;
    };
    const Case cases[] = {
        {"begin", "Zeile 99999: \"begin\" fehlt"},
        {"EinSehrLangerBezeichner", ""},
        {"Größenänderung_der_Spalten_im_Gitter", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.term);
        form->lbFind.Clear();
        form->lbFind.Add(MakeHitEntry(file, 0, 99998, k.term, "x"));
        form->lbFind.SetItemIndex(0);
        form->lbFindDblClick();
        // The panels take their new texts' widths once the window has laid them out again.
        WaitFor([&] {
            for (int i = 0; i < TMainForm::StatusPanelCount; ++i) {
                Gtk::Label& l = form->StatusPanels[i];
                int w = 0, h = 0;
                // A Pango layout of the label's own text gives its natural pixel width, and the
                // allocation must be at least that wide.
                l.create_pango_layout(l.get_text())->get_pixel_size(w, h);
                if (l.get_allocation().get_width() < w) return false;
            }
            return true;
        });
        const std::string note = form->StatusText(4);
        if (!k.note.empty()) {
            EXPECT_EQ(note, k.note);
        }
        EXPECT_EQ(note.rfind("Zeile 99999: \"", 0), 0u) << note;
        EXPECT_NE(note.find("\" fehlt"), std::string::npos) << note;
        int right = 0;
        for (int i = 0; i < TMainForm::StatusPanelCount; ++i) {
            SCOPED_TRACE(i);
            Gtk::Label& l = form->StatusPanels[i];
            int w = 0, h = 0;
            l.create_pango_layout(l.get_text())->get_pixel_size(w, h);
            EXPECT_GE(l.get_allocation().get_width(), w) << l.get_text();
            int x = 0, y = 0;
            // right ends up as the right edge of the last frame, which must still lie inside the
            // window.
            ASSERT_TRUE(form->StatusFrames[i].translate_coordinates(*form, 0, 0, x, y));
            right = x + form->StatusFrames[i].get_allocation().get_width();
        }
        EXPECT_LE(right, window);
    }
    // Longer notes must not have made the window grow.
    EXPECT_EQ(form->get_allocation().get_width(), window);
}
