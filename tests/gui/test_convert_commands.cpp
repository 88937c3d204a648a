/*
 * Drives the structure page's conversion commands end to end on a real form fixture. Each test
 * selects nodes in the page's object tree, calls a menu handler, and checks the clipboard, the
 * recorded message boxes, the files written to the exchange folder, or the arguments a stub viewer
 * received. The fixture points the program folder at a temporary directory, so viewers are looked
 * up where the tests write their stub scripts. It then loads the standard rule list, opens
 * Kunden.pas and runs Aktionen1Click before any command is tried. The conversion window is
 * intercepted by swapping ObjConvertWindowHook and restoring it afterwards; the main-window test
 * uses the modal hook instead.
 */
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "editor/childSource.h"
#include "common/ModalRun.h"
#include "forms/ConvertLists.h"
#include "forms/FObjConvert.h"
#include "forms/SourceConvert.h"
#include "forms/StructurePage.h"
#include "shell/Main.h"
#include "../core/test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Ends with a slash, so fixture file names are appended to it directly.
const std::string kFixtures = std::string(QAVI_FIXTURES_DIR) + "/convert/";
// Reaches the standard rule list beside the fixtures. SetUp loads it into the fixture's rules, and
// the main-window test loads it into the form's own rules.
const std::string kStdFile = std::string(QAVI_FIXTURES_DIR) + "/../../resources/StdConvert.conv";

// Plain substring test, used on clipboard text and exchange files alone or with a trailing
// newline.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A viewer program that writes its arguments, one per line, to its own name + ".args".
void WriteStubViewer(const std::string& path) {
    // The script writes to "$0.tmp" and only then renames it to "$0.args". The .args file
    // therefore appears only when complete, and WaitForArgs can treat its mere existence as "the
    // viewer has finished".
    test::WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(path.c_str(), 0755);
}

// Polls for the stub's .args file up to 500 times, calling test::Settle and sleeping 10 ms between
// checks, so it waits at least about five seconds before reading. The file's lines are returned,
// one per argument, for comparison with a Lines value.
Lines WaitForArgs(const std::string& stub) {
    const std::string file = stub + ".args";
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        test::Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return SplitLines(test::ReadText(file));
}

// Members are built in declaration order. The config and message recorder exist before the window
// and page, and tmp outlives the child that opened files inside it.
class ConvertCommandsGui : public ::testing::Test {
protected:
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    Gtk::Window win;
    Gtk::VBox box;
    // Held by pointer so TearDown can reset page before child, and a test can replace child with
    // another opened file.
    std::unique_ptr<TStructurePage> page;
    std::unique_ptr<Tchild_Source> child;
    std::string programDir;
    // Filled once per test in SetUp and handed to mnu_CopyAndConvertClick.
    ConvertRuleList rules;

    void SetUp() override {
        win.add(box);
        page = std::make_unique<TStructurePage>(box);
        // The callbacks capture this rather than the pointer, so they follow child when a test
        // replaces it. Children yields an empty list while no child is set.
        page->CurrentChild = [this] { return child.get(); };
        page->Children = [this] {
            return child ? std::vector<Tchild_Source*>{child.get()} : std::vector<Tchild_Source*>{};
        };
        win.show_all();
        // The program folder is moved to tmp/prog. Stubs such as PeekVCL.exe written there are the
        // viewers the commands find, and a viewer left unwritten is absent.
        Folders f = AppFolders();
        programDir = tmp.str() + "prog";
        f.ProgramDir = programDir;
        SetAppFolders(f);
        ForceDirectories(programDir);
        // An empty string from LoadConvertLists means success; a failing ASSERT here ends SetUp
        // and skips the test body.
        ASSERT_EQ(LoadConvertLists(rules, "", kStdFile), "");
        // A real Delphi form: CR LF line ends, events, a tree view and an image list.
        fs::copy(kFixtures + "Kunden.pas", tmp / "Kunden.pas");
        // The matching form file is copied beside the unit so that opening Kunden.pas also finds
        // its form text.
        fs::copy(kFixtures + "Kunden.dfm", tmp / "Kunden.dfm");
        child = std::make_unique<Tchild_Source>();
        ASSERT_TRUE(child->DoOpenFile("", tmp / "Kunden.pas", false, ""));
        page->loadObjects(child.get());
        NamedItems none;
        // Runs the same call the LCL test repeats after opening its own file; the tests read
        // FConvertFrameWork only after it.
        Aktionen1Click(*child, none, 1, NoProject());
    }
    void TearDown() override {
        page.reset();
        child.reset();
    }
    // Returns the first tree index whose text starts with name plus ":". For example, "btnSuchen"
    // matches "btnSuchen: TButton" but not "btnSuchenX: TButton". When nothing matches, it records
    // a failure and returns -1.
    int Node(const std::string& name) const {
        for (int n = 0; n < page->Tree().Count(); ++n)
            if (StartsWith(page->Tree()[n].Text, name + ":")) return n;
        ADD_FAILURE() << name;
        return -1;
    }
};

}  // namespace

// Expects copy-and-convert on two controls of a VCL form to put FMX object text on the clipboard.
TEST_F(ConvertCommandsGui, CopyAndConvertPutsFmxObjectsOnTheClipboard) {
    EXPECT_EQ(child->FConvertFrameWork, "VCL");
    page->SelectNode(Node("btnSuchen"));
    // The true flag adds lblName to the existing selection instead of replacing it.
    page->SelectNode(Node("lblName"), true);
    // The clipboard is seeded first, so text left from an earlier run cannot satisfy the checks.
    Gtk::Clipboard::get()->set_text("before");
    ConvertSession first;
    const ObjConvertWindowFn copying = ObjConvertWindowHook();
    // Wraps the previous hook rather than replacing it: the session is recorded, and the original
    // handling still runs and fills the clipboard.
    ObjConvertWindowHook() = [&](ConvertSession& s, Tchild_Source& src) {
        first = s;
        if (copying) copying(s, src);
    };
    mnu_CopyAndConvertClick(*child, *page, "Kopieren und zu FMX konvertieren (Dialog)...", rules);
    ObjConvertWindowHook() = copying;
    EXPECT_EQ(first.SourceFW, "VCL");
    EXPECT_EQ(first.TargetFW, "FMX");
    const std::string text = Gtk::Clipboard::get()->wait_for_text();
    const FormTree tree = ParseFormTextToTree(text);
    // Objects come back in the order lblName then btnSuchen, although btnSuchen was selected
    // first.
    ASSERT_EQ(tree.Count(), 2) << text;
    EXPECT_EQ(tree[0].Text, "lblName: TLabel");
    EXPECT_EQ(tree[1].Text, "btnSuchen: TButton");
    for (const char* part : {"    Text = 'Name:'", "    Position.X = 16", "    Position.Y = 19", "    AutoSize = True",
                             "    Text = '&Suchen'", "    Position.X = 264", "    Size.Width = 75", "    Default = True"})
        EXPECT_TRUE(Has(text, std::string(part) + "\n")) << part << "\n" << text;
    // The VCL names, the event handler and the carriage returns of the CR LF fixture must all be
    // gone from the converted text.
    for (const char* gone : {"Caption", "Left =", "Top =", "OnClick", "\r"}) EXPECT_FALSE(Has(text, gone)) << gone;
    EXPECT_TRUE(boxes.shown.empty());

    // The conversion window gets the session when there is one.
    ConvertSession seen;
    const ObjConvertWindowFn saved = ObjConvertWindowHook();
    ObjConvertWindowHook() = [&](ConvertSession& s, Tchild_Source& src) {
        seen = s;
        EXPECT_EQ(&src, child.get());
    };
    // This hook does not call the previous one, so only the session handed to the window is
    // inspected; nothing is copied.
    mnu_CopyAndConvertClick(*child, *page, "Kopieren und zu LCL konvertieren (Dialog)...", rules);
    ObjConvertWindowHook() = saved;
    EXPECT_EQ(seen.TargetFW, "LCL");
    EXPECT_EQ(seen.ConvertType, 2);
    EXPECT_EQ(seen.MinIDE.Items[seen.MinIDE.ItemIndex], "Alle");
    ASSERT_EQ(seen.Objects.size(), 2u);
    EXPECT_EQ(seen.Objects[1].Text, "btnSuchen: TButton");
}

// With only the form node selected, the command shows kMsgFormNodeNotConvertible and never opens
// the conversion window.
TEST_F(ConvertCommandsGui, TheFormNodeIsNotConverted) {
    // The form node is no sibling of a control: it does not join the control's selection.
    page->SelectNode(Node("btnSuchen"));
    // Node 0 is the form; adding it with the extend flag leaves the selection exactly as it was.
    page->SelectNode(0, true);
    EXPECT_EQ(page->SelectedNodes(), std::vector<int>{Node("btnSuchen")});
    page->SelectNode(0);
    ASSERT_EQ(page->SelectedNodes(), std::vector<int>{0});
    Gtk::Clipboard::get()->set_text("before");
    const ObjConvertWindowFn saved = ObjConvertWindowHook();
    // Any call of this hook fails the test, proving that no window is opened.
    ObjConvertWindowHook() = [](ConvertSession&, Tchild_Source&) { FAIL() << "no window"; };
    mnu_CopyAndConvertClick(*child, *page, "Kopieren und zu FMX konvertieren (Dialog)...", rules);
    ObjConvertWindowHook() = saved;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, kMsgFormNodeNotConvertible);
}

// The stub is named PeekVCL.exe, the viewer expected for this VCL page.
TEST_F(ConvertCommandsGui, TreeViewGoesToTheViewer) {
    const std::string stub = programDir + "/PeekVCL.exe";
    WriteStubViewer(stub);
    // Another node: the message, no file, no start.
    page->SelectNode(Node("lblName"));
    mnu_ConvertTreeViewClick(*child, *page, "TTreeView zu FMX konvertieren...");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, kMsgSelectTreeView);
    // A refused command writes no file for the wrongly chosen node.
    EXPECT_FALSE(fs::exists(ExchangeFolder() + "lblName.txt"));

    page->SelectNode(Node("tvKunden"));
    mnu_ConvertTreeViewClick(*child, *page, "TTreeView zu FMX konvertieren...");
    const std::string file = ExchangeFolder() + "tvKunden.txt";
    // The viewer gets one argument, "ConvertTextForFMXTreeView=" followed by the path of the
    // written block.
    EXPECT_EQ(WaitForArgs(stub), Lines{"ConvertTextForFMXTreeView=" + file});
    const std::string block = test::ReadText(file);
    // The block keeps the object's two-space indent, uses LF endings, ends with its data and
    // "end", and drops the OnChange event.
    EXPECT_TRUE(StartsWith(block, "  object tvKunden: TTreeView\n    Left = 16\n")) << block;
    EXPECT_TRUE(EndsWith(block, "      00000000000104410062006300}\n  end\n")) << block;
    EXPECT_FALSE(Has(block, "OnChange"));
    EXPECT_FALSE(Has(block, "\r"));
}

TEST_F(ConvertCommandsGui, ImageListOfAVclPage) {
    const std::string stub = programDir + "/PeekVCL.exe";
    WriteStubViewer(stub);
    // Reselecting the node before the second call is needed to try the VCL command under the same
    // conditions.
    page->SelectNode(Node("ilKunden"));
    mnu_ConvertImageListClick(*child, *page, "TImageList zu FMX konvertieren...");
    const std::string file = ExchangeFolder() + "ilKunden.txt";
    EXPECT_EQ(WaitForArgs(stub), Lines{"ConvertFMXImageList=" + file});
    EXPECT_EQ(test::ReadText(file), "  object ilKunden: TImageList\n    Left = 352\n    Top = 64\n  end\n");
    // A viewer that is not there: the error names it.
    page->SelectNode(Node("ilKunden"));
    // No stub for that command was written into the program folder, so starting its viewer throws
    // ProgramError.
    EXPECT_THROW(mnu_ConvertImageListClick(*child, *page, "TImageList zu VCL konvertieren..."), ProgramError);
}

// StartTestForm wraps the given lines in a FormTest form, writes it as NewObj.fmx in the exchange
// folder, and starts PeekFMX with "CreateNewTestObject=" followed by the path.
TEST_F(ConvertCommandsGui, TestFormForTheViewer) {
    const std::string stub = programDir + "/PeekFMX.exe";
    WriteStubViewer(stub);
    const std::string file = StartTestForm("Von VCL zu FMX", *child, {"  object X: TEdit", "  end"});
    EXPECT_EQ(file, ExchangeFolder() + "NewObj.fmx");
    EXPECT_EQ(WaitForArgs(stub), Lines{"CreateNewTestObject=" + file});
    // ClientWidth 418 and ClientHeight 281 of the page's form, each + 24.
    EXPECT_EQ(test::ReadText(file),
              "object FormTest: TForm\n  Height = 305\n  Width = 442\n  object X: TEdit\n  end\nend\n");
}

// Checks, on a full main window, that the conversion captions come from the loaded rules and that
// the bnConv1 button copies through the conversion window.
TEST(ConvertInMainWindow, CaptionsAndCopyAndConvert) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    const std::string d = config.Dir() + "/src";
    ForceDirectories(d);
    fs::copy(kFixtures + "Kunden.pas", d + "/Kunden.pas");
    fs::copy(kFixtures + "Kunden.dfm", d + "/Kunden.dfm");
    TMainForm form;
    form.show();
    test::Settle();
    ASSERT_EQ(LoadConvertLists(form.ConvertRules, "", kStdFile), "");
    form.OpenThisFileType(d + "/Kunden.pas", false, "");
    ASSERT_TRUE(form.FCurrentChild);
    // ConvertCommand("Aktionen") is run before the menu labels are read, and run again after the
    // selection changes.
    form.ConvertCommand("Aktionen");
    auto label = [&](const char* name) { return std::string(form.FindMenuItem(name)->get_label()); };
    EXPECT_EQ(label("mnu_CopyAndConvert"), "Kopieren und zu FMX konvertieren (Dialog)...");
    EXPECT_EQ(label("mnu_ConvertToLCL"), "Kopieren und zu LCL konvertieren (Dialog)...");
    EXPECT_EQ(label("mnu_ConvertTreeView"), "TTreeView zu FMX konvertieren...");
    EXPECT_EQ(ToolCaption(*form.FindButton("bnConv1")), "Konv. zu FMX");
    EXPECT_EQ(ToolCaption(*form.FindButton("bnConv2")), "Konv. zu LCL");
    // The commands stay hidden.
    EXPECT_FALSE(form.FindMenuItem("mnu_CopyAndConvert")->get_visible());

    const TStructurePage& s = *form.Structure;
    int button = -1;
    for (int n = 0; n < s.Tree().Count(); ++n)
        if (StartsWith(s.Tree()[n].Text, "btnSuchen:")) button = n;
    // Greater than zero: -1 means not found, and 0 is the form node, which cannot be converted.
    ASSERT_GT(button, 0);
    form.Structure->SelectNode(button);
    form.ConvertCommand("Aktionen");
    EXPECT_TRUE(form.FindMenuItem("mnu_ConvertTreeView")->get_sensitive());
    // The main window opens the conversion window; its "In Zw.Abl.+ schließen" copies.
    int windows = 0;
    // Dialogs other than the conversion window are cancelled. The conversion window must belong to
    // the current child, and its bnTakeOver click does the copying.
    SetModalHook([&](Gtk::Dialog& d) {
        auto* w = dynamic_cast<TF_ObjConvert*>(&d);
        if (!w) return static_cast<int>(Gtk::RESPONSE_CANCEL);
        ++windows;
        EXPECT_EQ(w->FSourceChild, form.FCurrentChild);
        w->bnTakeOver.clicked();
        return static_cast<int>(Gtk::RESPONSE_OK);
    });
    form.ConvertCommand("bnConv1");
    // Clearing the hook keeps it from answering dialogs after this test.
    SetModalHook(nullptr);
    EXPECT_EQ(windows, 1);
    const std::string text = Gtk::Clipboard::get()->wait_for_text();
    EXPECT_TRUE(Has(text, "  object btnSuchen: TButton\n")) << text;
    EXPECT_TRUE(Has(text, "    Text = '&Suchen'\n")) << text;
    EXPECT_TRUE(Has(text, "    Position.X = 264\n")) << text;
}

// A Lazarus-style page (.lfm) is rebuilt in place of Kunden; its two-line unit only has to open.
TEST_F(ConvertCommandsGui, ImageListOfAnLclPageAsPngFiles) {
    // Three pictures of 1 x 1 pixel, plain data: "Li", count, width, height, blue green red alpha.
    const std::string data = "4C69" "03000000" "01000000" "01000000" "0000FFFF" "00FF00FF" "FF0000FF";
    const Lines lfm = {"object Form1: TForm1", "  object ImageList1: TImageList", "    Left = 8",
                       "    Bitmap = {", "      " + data + "}", "  end", "  object Broken: TImageList",
                       "    Bitmap = {4C7A00}", "  end", "end"};
    test::WriteText(tmp / "Lazy.pas", "unit Lazy;\ninterface\nimplementation\nend.\n");
    test::WriteText(tmp / "Lazy.lfm", JoinLines(lfm));
    // The page is cleared before the old child is destroyed and the new one is loaded.
    page->Clear();
    child = std::make_unique<Tchild_Source>();
    ASSERT_TRUE(child->DoOpenFile("", tmp / "Lazy.pas", false, ""));
    page->loadObjects(child.get());
    NamedItems none;
    Aktionen1Click(*child, none, 1, NoProject());
    ASSERT_EQ(child->FConvertFrameWork, "LCL");
    const std::string stub = programDir + "/PeekFMX.exe";
    WriteStubViewer(stub);
    page->SelectNode(Node("ImageList1"));
    mnu_ConvertImageListClick(*child, *page, "TImageList zu FMX konvertieren...");
    const std::string folder = ExchangeFolder();
    // Only the path of the first picture is passed, prefixed with "ConvertImageList=".
    EXPECT_EQ(WaitForArgs(stub), Lines{"ConvertImageList=" + folder + "ImageList1_0.png"});
    // Exactly three pictures give three files numbered 0 to 2, and no fourth.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(folder + "ImageList1_" + std::to_string(i) + ".png")) << i;
    EXPECT_FALSE(fs::exists(folder + "ImageList1_3.png"));
    // Data that cannot be read: no picture, the viewer starts all the same.
    fs::remove(stub + ".args");
    page->SelectNode(Node("Broken"));
    mnu_ConvertImageListClick(*child, *page, "TImageList zu FMX konvertieren...");
    EXPECT_EQ(WaitForArgs(stub), Lines{"ConvertImageList=" + folder + "Broken_0.png"});
    // The unreadable Bitmap produces no picture and no message box, yet the viewer is still given
    // the path the first picture would have had.
    EXPECT_FALSE(fs::exists(folder + "Broken_0.png"));
    EXPECT_TRUE(boxes.shown.empty());
}
