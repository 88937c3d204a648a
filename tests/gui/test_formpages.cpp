/*
 * GTK tests that drive a source window's "Code" (0), "Form" (1) and "Form-Text" (2) pages through
 * TFormPages and TStructurePage, checking the form text, the object list, the viewer start and its
 * messages, and the exchange file. The fixture builds a window with the structure panel in the
 * left pane and at most one Tchild_Source in the right. The structure page learns the shown and
 * open windows through lambdas over the fixture's `current` and `children`. Each test writes a
 * unit and its form file into a temp folder, opens them with Open, and switches pages before
 * checking. Viewer commands are captured in `sent`, and the global hooks set by tests are cleared
 * again in TearDown.
 */
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/paned.h>
#include <gtkmm/window.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "GuiTestUtil.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/EventHandlers.h"
#include "forms/FHandlers.h"
#include "forms/FormCommands.h"
#include "forms/FMsgWin.h"
#include "forms/FormPages.h"
#include "forms/StructurePage.h"
#include "forms/ViewerCommands.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/XWindows.h"
#include "shell/Main.h"
#include "viewer/lclmain.h"
#include "../core/test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kUnit = {
    "unit Unit1;",                                       // 0
    "interface",                                         // 1
    "type TForm1 = class(TForm)",                        // 2
    "  procedure Button1Click(Sender: TObject);",        // 3
    "end;",                                              // 4
    "implementation",                                    // 5
    "procedure TForm1.Button1Click(Sender: TObject);",   // 6
    "begin",                                             // 7
    "end;",                                              // 8
    "end.",                                              // 9
};

const std::vector<std::string> kForm = {
    "object Form1: TForm1",              // 0
    "  Caption = 'Haupt'",               // 1
    "  object Notebook1: TNotebook",     // 2
    "    object Page1: TPage",           // 3
    "      Left = 0",                    // 4
    "      Top = 0",                     // 5
    "      Caption = 'Seite 1'",         // 6
    "    end",                           // 7
    "  end",                             // 8
    "  object Button1: TButton",         // 9
    "    OnClick = ButtonClick",         // 10
    "  end",                             // 11
    "  object Button2: TButton",         // 12
    "    OnClick = ButtonClick",         // 13
    "    OnEnter = Button2Enter",        // 14
    "  end",                             // 15
    "  object Button3: TButton",         // 16
    "    OnClick = ButtonClick",         // 17
    "  end",                             // 18
    "end",                               // 19
};

// Ends every line, the last included, with CR LF, so the tests can compare against a file that
// keeps Windows line ends; an empty vector yields an empty string.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

class FormPages : public ::testing::Test {
protected:
    // Each of these fixture members resets its own state per test: config, recorded message boxes
    // and the temp folder.
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    Gtk::Window win;
    Gtk::HPaned split;
    Gtk::VBox structureBox;
    std::unique_ptr<TStructurePage> structure;
    std::unique_ptr<TFormPages> pages;
    // Owns every opened window; `current` points at the one packed into the right pane, or is
    // null.
    std::vector<std::unique_ptr<Tchild_Source>> children;
    Tchild_Source* current = nullptr;
    // Texts passed to the viewer command sink, collected in order.
    std::vector<std::string> sent;

    void SetUp() override {
        // The structure page is built first because TFormPages is constructed from it below.
        structure = std::make_unique<TStructurePage>(structureBox);
        structure->CurrentChild = [this] { return current; };
        structure->Children = [this] {
            std::vector<Tchild_Source*> out;
            for (auto& c : children) out.push_back(c.get());
            return out;
        };
        pages = std::make_unique<TFormPages>(*structure);
        split.pack1(structureBox);
        win.add(split);
        win.set_default_size(1000, 700);
        win.show_all();
        // Viewer programs are looked up in ProgramDir, so pointing it at an empty tmp/App folder
        // makes them absent until InstallStub copies one there.
        Folders f = AppFolders();
        f.ProgramDir = tmp / "App";
        fs::create_directories(f.ProgramDir);
        SetAppFolders(f);
        SetViewerCommandSink([this](const std::string& t) { sent.push_back(t); });
    }
    void TearDown() override {
        // Global hooks set by individual tests are reset here so they cannot reach the next test.
        SetViewerCommandSink(nullptr);
        SetViewerClock(nullptr);
        SetLiveViewerEmbedder(nullptr);
        TF_Handlers::ExecuteHook() = nullptr;
        LCLViewerMessage.clear();
        // The shown window is taken out of the pane before the children are destroyed.
        if (current) split.remove(*current);
        current = nullptr;
        children.clear();
        // pages was built from a reference to structure, so it is reset first.
        pages.reset();
        structure.reset();
    }

    std::string Path(const std::string& name) const { return tmp / name; }

    // Opens unit name.pas with the given companion files and shows it, as the main window does.
    Tchild_Source& Open(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
        test::WriteText(Path(name + ".pas"), JoinLines(kUnit));
        for (const auto& [ext, bytes] : files) test::WriteText(Path(name + ext), bytes);
        auto c = std::make_unique<Tchild_Source>();
        EXPECT_TRUE(c->DoOpenFile("", Path(name + ".pas"), false, ""));
        pages->Attach(*c);
        children.push_back(std::move(c));
        Show(*children.back());
        return *children.back();
    }
    // Keeps only one window in the right pane, settles pending GTK events, and only then calls
    // FormActivate, which is what loads the tree for that window.
    void Show(Tchild_Source& c) {
        if (current) split.remove(*current);
        current = &c;
        split.pack2(c);
        c.show();
        test::Settle();
        pages->FormActivate(c);
    }
    // Reads column 0 of every row of the object combo's model, in model order.
    std::vector<std::string> ComboItems(Tchild_Source& c) {
        std::vector<std::string> out;
        Glib::RefPtr<Gtk::TreeModel> m = c.cbObjects.get_model();
        for (const auto& row : m->children()) {
            Glib::ustring t;
            row.get_value(0, t);
            out.push_back(t.raw());
        }
        return out;
    }
    // Index of the first tree node with exactly this text, or -1 if none; tests pass the result
    // straight to SelectNode and SelectedNode.
    int NodeNamed(const std::string& text) const {
        for (int n = 0; n < structure->Tree().Count(); ++n)
            if (structure->Tree()[n].Text == text) return n;
        return -1;
    }
    // The stub viewer as PeekVCL.exe in the program folder; its log file.
    std::string InstallStub(const char* program = "PeekVCL.exe") {
        const std::string exe = tmp / ("App/" + std::string(program));
        fs::copy_file(QAVI_STUB_VIEWER, exe, fs::copy_options::overwrite_existing);
        ::chmod(exe.c_str(), 0755);
        const std::string log = tmp / "stub.log";
        ::setenv("QAVI_STUB_LOG", log.c_str(), 1);
        return log;
    }
    // Uses a 5000 ms default; returns false if done never becomes true in that time.
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000) { return test::PumpUntil(done, ms); }
};

}  // namespace

// A new user's way: a unit with its .dfm beside it; "Form-Text" shows it, a caption is edited and
// "Speichern" writes that one line back in the file's own encoding and line ends.
TEST_F(FormPages, FormTextShowsTheDfmAndSavesOneChangedLineInItsEncoding) {
    std::vector<std::string> form = kForm;
    // A single-byte encoding in the file; the memo is expected to show it as UTF-8 below, and the
    // save must write it back in the file's bytes.
    form[1] = "  Caption = 'Gr\xF6\xDF" "e'";  // code page 1252
    Tchild_Source& c = Open("Unit1", {{".dfm", Crlf(form)}});
    // Form1, Notebook1, Page1 and the three buttons make 6 nodes, already present right after
    // Open, before any page is visited.
    EXPECT_EQ(structure->Tree().Count(), 6);  // the tree shows the form already
    c.pgWork.set_current_page(2);
    test::Settle();
    // Line takes a 0-based index, so index 1 is the caption line.
    EXPECT_EQ(c.AdvMemoDFM.Line(1), "  Caption = 'Größe'");
    EXPECT_EQ(c.lbDFM.get_text(), "[Unit1.dfm] ");
    EXPECT_EQ(c.FActiveMemo, &c.AdvMemoDFM);
    EXPECT_EQ(ComboItems(c).size(), 6u);
    // The first combo item is Button1's line, not Form1's, which comes first in the file.
    EXPECT_EQ(ComboItems(c).front(), "object Button1: TButton");

    // UTF-8 bytes typed into the memo; after the save, the expected file has them in the
    // single-byte form with CR LF kept.
    c.AdvMemoDFM.SetLine(1, "  Caption = 'Gr\xC3\xB6\xC3\x9F" "er'");
    c.bnSaveDFM.clicked();
    test::Settle();
    form[1] = "  Caption = 'Gr\xF6\xDF" "er'";
    EXPECT_EQ(test::ReadText(Path("Unit1.dfm")), Crlf(form));
    EXPECT_FALSE(c.AdvMemoDFM.Modified());
    EXPECT_EQ(structure->Tree().Count(), 6);
    // Shown again, an edited text is not read again.
    c.AdvMemoDFM.SetLine(1, "  Caption = 'neu'");
    // Leaving and reentering the page must keep the unsaved edit rather than reloading the file.
    c.pgWork.set_current_page(0);
    c.pgWork.set_current_page(2);
    EXPECT_EQ(c.AdvMemoDFM.Line(1), "  Caption = 'neu'");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FormPages, ObjectListFiltersAndJumps) {
    Tchild_Source& c = Open("Unit1", {{".dfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(2);
    test::Settle();
    // The filter text is upper case while the items are not, so the three button lines must still
    // match, and the entry keeps the typed text.
    c.cbObjects.get_entry()->set_text("BUTTON");
    c.cbObjectsKeyUp();
    EXPECT_EQ(ComboItems(c), (std::vector<std::string>{"object Button1: TButton", "object Button2: TButton",
                                                       "object Button3: TButton"}));
    EXPECT_EQ(c.cbObjects.get_entry()->get_text(), "BUTTON");
    c.cbObjects.set_active(1);  // Button2
    test::Settle();
    EXPECT_EQ(c.AdvMemoDFM.CaretY(), 13);
    c.bnClearCbObjectsClick();
    EXPECT_EQ(ComboItems(c).size(), 6u);
    EXPECT_EQ(c.cbObjects.get_entry()->get_text(), "");
    // A double click selects the caret line without its indentation.
    c.AdvMemoDFM.SetCaret(11, 1);
    c.AdvMemoDFMDblClick();
    EXPECT_EQ(c.AdvMemoDFM.SelText(), "OnClick = ButtonClick");
}

TEST_F(FormPages, FormPageWithoutViewerSaysWhy) {
    Tchild_Source& c = Open("Unit1", {{".dfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(1);
    test::Settle();
    // No viewer program was installed, so the panel caption names the missing program's full path.
    EXPECT_EQ(c.pnVCLWindowCaption.get_text(), "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm " +
                                                   ProgramFilePath("PeekVCL.exe") + " fehlt.");
    EXPECT_TRUE(c.pnVCLWindowCaption.get_visible());
    EXPECT_FALSE(c.ViewerRunning());
    EXPECT_TRUE(c.FViewerID.empty());
    // On the "Form" page the code memo stays the active memo.
    EXPECT_EQ(c.FActiveMemo, &c.AdvMemo1);
}

TEST_F(FormPages, LiveViewerSeamGetsTheStartStringAndItsPanel) {
    std::vector<std::string> starts;
    Gtk::Box* host = nullptr;
    // Stands in for the live viewer: records each start string and the panel it gets, packs a
    // label there and hands ownership of it back.
    SetLiveViewerEmbedder([&](const std::string& start, Gtk::Box& panel) -> std::unique_ptr<Gtk::Widget> {
        starts.push_back(start);
        host = &panel;
        auto w = std::make_unique<Gtk::Label>("live");
        panel.pack_start(*w);
        return w;
    });
    Tchild_Source& c = Open("Unit1", {{".lfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(1);
    test::Settle();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], ViewerStartString(Path("Unit1.lfm"), c.FViewerID));
    EXPECT_EQ(LCLViewerStart, starts[0]);
    // 38 characters, the same length as the braced ID text in the other window's messages in the
    // message test.
    EXPECT_EQ(c.FViewerID.size(), 38u);
    EXPECT_EQ(host, &c.pnVCLWindow);
    EXPECT_EQ(c.pnVCLWindowHint, Path("Unit1.lfm"));
    // The LCL message timer is running once the live viewer is embedded.
    EXPECT_TRUE(c.SwitchTimerLCL.Enabled());
    EXPECT_TRUE(c.FLiveViewer && c.FLiveViewer->get_visible());
    // A later visit starts nothing.
    c.pgWork.set_current_page(0);
    c.pgWork.set_current_page(1);
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(FormPages, PlaceholderStandsInForTheLiveViewer) {
    Tchild_Source& c = Open("Unit1", {{".lfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(1);
    test::Settle();
    // With no embedder set, the live viewer slot holds a label naming the form file.
    auto* label = dynamic_cast<Gtk::Label*>(c.FLiveViewer.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_parent(), &c.pnVCLWindow);
    EXPECT_EQ(label->get_text(), "Live-Ansicht von Unit1.lfm");
}

TEST_F(FormPages, LiveViewerMessagesJumpOnceAndOnlyInTheirWindow) {
    Tchild_Source& c = Open("Unit1", {{".lfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(1);
    test::Settle();
    // Messages from the viewer start with this window's ID followed by a double quote, then
    // ":<sequence>:<routine>" or ":<sequence>@<object or command>".
    const std::string id = ParseViewerStartString(LCLViewerStart).ID + "\"";  // as the viewer keeps it
    auto tick = [&](const std::string& message) {
        LCLViewerMessage = message;
        // Each tick sets the shared message and runs the timer handler once for this window, as
        // the timer would.
        pages->SwitchTimerLCLTimer(c);
        test::Settle();
    };
    // A routine jump: the code page, the handler's implementation line.
    tick(id + ":1:Button1Click");
    EXPECT_EQ(c.pgWork.get_current_page(), 0);
    EXPECT_EQ(c.AdvMemo1.CaretY(), 7);
    // The same message read again does nothing.
    c.AdvMemo1.SetCaret(1, 1);
    tick(id + ":1:Button1Click");
    EXPECT_EQ(c.AdvMemo1.CaretY(), 1);
    // An object jump: the form text at the object's line.
    tick(id + ":2:Button2 (TButton)");
    EXPECT_EQ(c.pgWork.get_current_page(), 2);
    EXPECT_EQ(c.AdvMemoDFM.CaretY(), 13);
    // "@SWAPF12" switches back to the code page.
    tick(id + ":3@SWAPF12");
    EXPECT_EQ(c.pgWork.get_current_page(), 0);
    // A click on an object selects its node.
    tick(id + ":4@Button3");
    EXPECT_EQ(structure->SelectedNode(), NodeNamed("Button3: TButton"));
    // Another window's message is left alone.
    c.pgWork.set_current_page(2);
    // These two messages carry a different window ID, so neither the page nor the selected node
    // may change.
    tick("{00000000-0000-0000-0000-000000000000}\":5:Button1Click");
    tick("{00000000-0000-0000-0000-000000000000}\":6@Button1");
    EXPECT_EQ(c.pgWork.get_current_page(), 2);
    EXPECT_EQ(structure->SelectedNode(), NodeNamed("Button3: TButton"));
    // Sequences 1, 2, 3 and 4 were handled, the repeated 1 counted once; 5 and 6 belonged to
    // another window.
    EXPECT_EQ(c.FHandledViewerMessages.size(), 4u);
}

TEST_F(FormPages, StubViewerGetsItsArgumentAndEveryCommandThroughX) {
    const std::string log = InstallStub();
    InstallViewerMessageWindow();
    int64_t now = 1700000007123;  // 07 s 123 ms
    SetViewerClock([&now] { return now; });
    Tchild_Source& c = Open("Unit1", {{".dfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(1);
    // Right after the page switch no window is known yet; the test then pumps events until the
    // timer finds it.
    EXPECT_EQ(c.FViewerWindow, 0u);  // looked for on a timer, the window keeps painting
    ASSERT_TRUE(PumpUntil([&] { return c.FViewerWindow != 0; }));
    EXPECT_TRUE(c.ViewerRunning());
    EXPECT_EQ(FindWindowByTitle(nullptr, "VCLWindowDisplay"), c.FViewerWindow);
    const std::string id = c.FViewerID;
    // The stub logs its command-line argument as one "ARG" line: form file, run-time view flag and
    // this window's ID.
    const std::string arg = "ARG File=" + Path("Unit1.dfm") + ",RunTimeView=True,ID=" + id + "\n";
    ASSERT_TRUE(PumpUntil([&] { return test::ReadText(log) == arg; }));
    // A second visit starts nothing.
    c.pgWork.set_current_page(0);
    c.pgWork.set_current_page(1);

    std::string want = arg;
    // Header of each command: window ID, "-Send:Time=", the clock's second within the minute and
    // its milliseconds, then a 0x05 separator; for the start value the time part is "27 123", and
    // each += 1000 raises the seconds by one.
    auto head = [&] {
        char t[16];
        // Sized for two small numbers, a space and the terminator.
        std::snprintf(t, sizeof t, "%02d %03d", static_cast<int>(now / 1000 % 60), static_cast<int>(now % 1000));
        return id + "-Send:Time=" + t + "\x05";
    };
    // Waits until the stub has read each command since the last call from the title over X.
    auto seen = [&](const std::vector<std::string>& commands) {
        for (const std::string& command : commands) want += "CMD " + head() + command + "\n";
        const bool ok = PumpUntil([&] { return test::ReadText(log) == want; });
        EXPECT_EQ(WindowTitle(F_GETEDITORCOMMAND().XWindow()), head() + commands.back());
        return ok;
    };
    // Show object (a page), delete (exchange file, then the update), refresh, save all.
    structure->SelectNode(NodeNamed("Page1: TPage (Seite 1)"));
    // Bringing a notebook page forward sends ShowNotebookPage with the notebook's name and class
    // and the page's caption.
    structure->pmi_ObjToForeGroundClick();
    EXPECT_TRUE(seen({"Action=ShowNotebookPage\x05ObjectName=Notebook1\x05" "ClassName=TNotebook\x05PageName=Seite 1"}));
    now += 1000;
    structure->SelectNode(NodeNamed("Button3: TButton"));
    // Deleting an object writes the exchange file, sends its name with UseTmpFile, then asks for
    // DoUpdateForm.
    structure->pmi_ObjDeleteClick();
    ASSERT_FALSE(c.FTempFormFile.empty());
    EXPECT_TRUE(seen({"Action=UseTmpFile\x05" "FileName=" + c.FTempFormFile, "Action=DoUpdateForm"}));
    now += 1000;
    c.AdvMemoDFM.SetLine(1, "  Caption = 'Neu'");
    // Updating from the form text rewrites the existing exchange file and sends only DoUpdateForm.
    c.bnUpdateDFMTest.clicked();
    EXPECT_TRUE(seen({"Action=DoUpdateForm"}));
    EXPECT_NE(test::ReadText(c.FTempFormFile).find("Caption = 'Neu'"), std::string::npos);
    now += 1000;
    // Save All writes the form file itself and points the viewer at it; the deleted Button3 is
    // gone from the saved file.
    structure->bnSaveAllClick();
    EXPECT_TRUE(seen({"Action=UseTmpFile\x05" "FileName=" + Path("Unit1.dfm"), "Action=DoUpdateForm"}));
    EXPECT_EQ(test::ReadText(Path("Unit1.dfm")).find("Button3"), std::string::npos);
}

// Form files copied from Windows carry upper-case extensions; the "Form" page finds them as
// the tree and the form text do.
TEST_F(FormPages, FormPageFindsAFormFileOfAnyCase) {
    std::vector<std::string> starts;
    SetLiveViewerEmbedder([&](const std::string& start, Gtk::Box& panel) -> std::unique_ptr<Gtk::Widget> {
        starts.push_back(start);
        auto w = std::make_unique<Gtk::Label>("live");
        panel.pack_start(*w);
        return w;
    });
    // An empty caption means the case expects the live viewer to start instead of a
    // missing-program message.
    struct Case {
        const char* unit;
        const char* ext;
        std::string caption;  // of the panel; "" the live viewer runs
    };
    // .DFM and .Fmx need external viewers, neither installed; only the .LFM case uses the
    // embedder, so exactly one start is recorded.
    const Case cases[] = {
        {"Unit2", ".DFM", "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm " + ProgramFilePath("PeekVCL.exe") + " fehlt."},
        {"Unit3", ".Fmx", "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm " + ProgramFilePath("PeekFMX.exe") + " fehlt."},
        {"Unit4", ".LFM", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ext);
        Tchild_Source& c = Open(k.unit, {{k.ext, JoinLines(kForm)}});
        c.pgWork.set_current_page(2);
        test::Settle();
        // The form text must load for every extension case before the "Form" page is tried.
        EXPECT_EQ(c.AdvMemoDFM.Line(0), kForm[0]);
        c.pgWork.set_current_page(1);
        test::Settle();
        if (k.caption.empty()) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0], ViewerStartString(Path(std::string(k.unit) + k.ext), c.FViewerID));
            EXPECT_TRUE(c.ViewerRunning());
        } else {
            EXPECT_EQ(c.pnVCLWindowCaption.get_text(), k.caption);
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// An unreadable form file: its box comes once per visit of "Form-Text", never on "Code" or
// "Form", and it names the file in German.
TEST_F(FormPages, FailedFormTextLoadIsShownOncePerVisit) {
    // The form file is empty, which is what the load reports as the error.
    Tchild_Source& c = Open("Unit1", {{".lfm", ""}});
    const std::string want = "Fehler beim Laden der Datei " + Path("Unit1.lfm") + "\nDie Formulardatei ist leer.";
    // Activating the window may already show the error once while the tree loads; that box is
    // checked and cleared.
    ASSERT_LE(boxes.shown.size(), 1u);  // the tree's loading when the window was activated
    for (const auto& b : boxes.shown) EXPECT_EQ(b.second, want);
    boxes.shown.clear();
    auto visit = [&](int page) {
        c.pgWork.set_current_page(page);
        test::Settle();
    };
    // Visits to "Form" and "Code" must not show the form text error.
    visit(1);
    visit(0);
    visit(1);
    EXPECT_TRUE(boxes.shown.empty());
    visit(2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, want);
    // Repeating the page-change and activation handlers within the same visit adds no box.
    pages->pgWorkChange(c);  // the same visit
    pages->FormActivate(c);
    EXPECT_EQ(boxes.shown.size(), 1u);
    visit(0);
    // Another window activated and this one again: the tree's loader is no visit.
    Tchild_Source& other = Open("Unit2", {{".dfm", JoinLines(kForm)}});
    (void)other;
    // Switching windows and back only reactivates; the box comes again only when "Form-Text" is
    // visited.
    Show(c);
    EXPECT_EQ(boxes.shown.size(), 1u);
    visit(2);
    EXPECT_EQ(boxes.shown.size(), 2u);
    // Mended meanwhile: the next visit loads it.
    visit(0);
    // The file is repaired between visits, so the next visit loads it without a box.
    test::WriteText(Path("Unit1.lfm"), JoinLines(kForm));
    visit(2);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(c.AdvMemoDFM.Line(0), kForm[0]);
}

// A window whose form text is still empty: the first visit of "Form" loads the script form and
// starts its viewer all the same.
TEST_F(FormPages, FirstFormVisitLoadsAndStartsTheViewer) {
    InstallStub();
    // A script unit with an upper-case .SFM form beside it; the window is wired up by hand without
    // Show, so FormActivate is not called.
    test::WriteText(Path("Unit1.psc"), JoinLines(kUnit));
    test::WriteText(Path("Unit1.SFM"), JoinLines(kForm));
    auto owned = std::make_unique<Tchild_Source>();
    Tchild_Source& c = *owned;
    ASSERT_TRUE(c.DoOpenFile("", Path("Unit1.psc"), false, ""));
    pages->Attach(c);
    children.push_back(std::move(owned));
    current = &c;
    split.pack2(c);
    c.show();
    test::Settle();
    // Precondition: no form text has been loaded before the first "Form" visit.
    ASSERT_TRUE(Trim(c.AdvMemoDFM.GetText()).empty());
    c.pgWork.set_current_page(1);
    test::Settle();
    EXPECT_EQ(c.AdvMemoDFM.Line(0), kForm[0]);
    EXPECT_EQ(c.FFormFileName, Path("Unit1.SFM"));
    EXPECT_TRUE(c.ViewerRunning());
    // The installed stub really runs, so a process ID is recorded.
    EXPECT_GT(c.FViewerPid, 0);
    c.pgWork.set_current_page(0);
    EXPECT_EQ(c.FActiveMemo, &c.AdvMemo1);
    EXPECT_TRUE(boxes.shown.empty());
}

// Both writers of the exchange file keep the form file's line ends.
TEST_F(FormPages, ExchangeFileKeepsTheFormFilesLineEnds) {
    // Each pass uses its own unit so the two form files and windows do not clash.
    for (const bool crlf : {true, false}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        const std::string unit = crlf ? "Unit1" : "Unit2";
        Tchild_Source& c = Open(unit, {{".dfm", crlf ? Crlf(kForm) : JoinLines(kForm) + "\n"}});
        c.pgWork.set_current_page(2);
        test::Settle();
        // The ID is set by hand here; the checks that follow expect the exchange file to be
        // written.
        c.FViewerID = "{X}";
        structure->SelectNode(NodeNamed("Button3: TButton"));
        structure->pmi_ObjDeleteClick();
        ASSERT_FALSE(c.FTempFormFile.empty());
        std::vector<std::string> rest = kForm;
        // Removes indices 16 to 18, Button3's three lines, which the deletion dropped.
        rest.erase(rest.begin() + 16, rest.begin() + 19);
        EXPECT_EQ(test::ReadText(c.FTempFormFile), crlf ? Crlf(rest) : JoinLines(rest) + "\n");
        c.AdvMemoDFM.SetLine(1, "  Caption = 'Neu'");
        rest[1] = "  Caption = 'Neu'";
        c.bnUpdateDFMTest.clicked();
        EXPECT_EQ(test::ReadText(c.FTempFormFile), crlf ? Crlf(rest) : JoinLines(rest) + "\n");
    }
}

TEST_F(FormPages, EventAssignmentsOfTwoButtonsBecomeStatements) {
    Tchild_Source& c = Open("Unit1", {{".dfm", JoinLines(kForm)}});
    c.pgWork.set_current_page(2);
    test::Settle();
    // The form itself is refused.
    structure->SelectNode(0);
    pages->EventhandlerzurLaufzeiterzeugen1Click(c);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, kMsgHandlersRootNode);

    std::vector<std::string> items;
    // Replaces the handler dialog: records each item with its check state, unchecks item 2 and
    // confirms.
    TF_Handlers::ExecuteHook() = [&](TF_Handlers& d) {
        for (int i = 0; i < d.Count(); ++i) items.push_back(d.Item(i) + (d.Checked(i) ? " [x]" : ""));
        // Item 2 is Button2.OnEnter; unchecked, it stays in the form and is not copied as a
        // statement.
        d.SetChecked(2, false);  // Button2.OnEnter stays
        return true;
    };
    structure->SelectNode(NodeNamed("Button1: TButton"));
    structure->SelectNode(NodeNamed("Button2: TButton"), true);
    pages->EventhandlerzurLaufzeiterzeugen1Click(c);
    EXPECT_EQ(items, (std::vector<std::string>{"Button1.OnClick = ButtonClick [x]", "Button2.OnClick = ButtonClick [x]",
                                               "Button2.OnEnter = Button2Enter [x]"}));
    // Each checked assignment becomes a Pascal statement on its own line in the clipboard.
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "Button1.OnClick := ButtonClick;\nButton2.OnClick := ButtonClick;\n");
    std::vector<std::string> rest = kForm;
    // Index 13 is erased before 10 so the lower index is not shifted: these are Button2's and
    // Button1's OnClick lines.
    rest.erase(rest.begin() + 13);
    rest.erase(rest.begin() + 10);
    EXPECT_EQ(c.AdvMemoDFM.Lines(), rest);
    EXPECT_TRUE(c.AdvMemoDFM.Modified());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].second, kMsgHandlersDone);
    // The tree was rebuilt: every node stands on its line.
    for (int n = 0; n < structure->Tree().Count(); ++n) EXPECT_TRUE(NodeIsCurrent(rest, structure->Tree(), n)) << n;
    // Cancel changes nothing.
    TF_Handlers::ExecuteHook() = [](TF_Handlers&) { return false; };
    structure->SelectNode(NodeNamed("Button3: TButton"));
    pages->EventhandlerzurLaufzeiterzeugen1Click(c);
    EXPECT_EQ(c.AdvMemoDFM.Lines(), rest);
}

TEST_F(FormPages, ActivationRestoresTheNodeAndSkipsProjectFiles) {
    Tchild_Source& a = Open("Unit1", {{".dfm", JoinLines(kForm)}});
    structure->SelectNode(NodeNamed("Button2: TButton"));
    // Opening a second window replaces the tree with that window's form.
    Tchild_Source& b = Open("Unit2", {{".dfm", "object Form2: TForm2\n  object Edit1: TEdit\n  end\nend\n"}});
    EXPECT_EQ(structure->Tree()[0].Text, "Form2: TForm2");
    EXPECT_EQ(LastActivatedChild, &b);
    Show(a);
    EXPECT_EQ(structure->Tree()[0].Text, "Form1: TForm1");
    // Returning to the first window rebuilds its tree and restores the node selected there.
    EXPECT_EQ(structure->SelectedNode(), NodeNamed("Button2: TButton"));
    // A project file's window leaves the tree as it was.
    test::WriteText(Path("P.dproj"), "<Project/>");
    auto p = std::make_unique<Tchild_Source>();
    ASSERT_TRUE(p->DoOpenFile("", Path("P.dproj"), false, ""));
    pages->Attach(*p);
    children.push_back(std::move(p));
    Show(*children.back());
    EXPECT_EQ(structure->Tree()[0].Text, "Form1: TForm1");
    // The project file's window still becomes the last activated child even though the tree keeps
    // Form1.
    EXPECT_EQ(LastActivatedChild, children.back().get());
}

// In the main window the "Form" page of an LCL form holds the live viewer, whose jumps reach
// the editor window that started it.
TEST(FormPagesInMainWindow, LiveViewerOfAnLfmJumpsToItsHandler) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    test::WriteText(tmp / "Unit1.pas", JoinLines(kUnit));
    test::WriteText(tmp / "Unit1.lfm", JoinLines(kForm));
    // The real main window opens the unit, so the "Form" page gets the real LCL viewer widget.
    TMainForm f;
    f.show();
    test::Settle();
    f.OpenThisFileType(tmp / "Unit1.pas", false, "");
    Tchild_Source* c = f.FCurrentChild;
    ASSERT_NE(c, nullptr);
    c->pgWork.set_current_page(1);
    test::Settle();
    auto* viewer = dynamic_cast<TF_LCLWindowDisplay*>(c->FLiveViewer.get());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->get_parent(), &c->pnVCLWindow);
    EXPECT_EQ(viewer->FormFile(), tmp / "Unit1.lfm");
    // A click in the viewer on a handler line puts a message naming that handler into
    // LCLViewerMessage.
    viewer->bngotoProcClick("OnClick = Button1Click");
    EXPECT_NE(LCLViewerMessage.find(":Button1Click"), std::string::npos);
    f.FormPages->SwitchTimerLCLTimer(*c);
    EXPECT_EQ(c->pgWork.get_current_page(), 0);
    EXPECT_EQ(c->AdvMemo1.CaretY(), 7);
    // This test has no fixture TearDown, so it clears the message and the embedder itself.
    LCLViewerMessage.clear();
    SetLiveViewerEmbedder(nullptr);
}
