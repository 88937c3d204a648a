/*
 * Tests the structure page, which turns a form file beside a unit into an object tree with images,
 * property and event grids, a search list, clipboard copy, move, delete and viewer commands. The
 * fixture puts a TStructurePage into a plain window and gives it the single test child through the
 * CurrentChild and Children callbacks. Viewer commands are captured in `sent` instead of being
 * sent. Open writes Unit1.pas and a form file into a temporary folder, opens the unit in a
 * Tchild_Source and calls loadObjects; helpers read the tree store, the grids and the form-text
 * editor. The last tests drive the same page inside a full TMainForm.
 */
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/TempDir.h"
#include "editor/childSource.h"
#include "forms/FormCommands.h"
#include "forms/StructurePage.h"
#include "forms/ViewerCommands.h"
#include "projects/ProjectTreePage.h"
#include "shell/Main.h"
#include "../core/test_project_util.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

// The trailing numbers are zero-based line indexes, which nodes use as their Line. Form1 spans
// 0–16, Notebook1 2–8, Page1 3–7, Button1 9–12 and Label1 13–15.
const std::vector<std::string> kForm = {
    "object Form1: TForm1",               // 0
    "  Caption = 'Haupt'",                // 1
    "  object Notebook1: TNotebook",      // 2
    "    object Page1: TPage",            // 3
    "      Left = 0",                     // 4
    "      Top = 0",                      // 5
    "      Caption = 'Seite 1'",          // 6
    "    end",                            // 7
    "  end",                              // 8
    "  object Button1: TButton",          // 9
    "    Caption = 'OK'",                 // 10
    "    OnClick = Button1Click",         // 11
    "  end",                              // 12
    "  object Label1: TLabel",            // 13
    "    Caption = 'L'",                  // 14
    "  end",                              // 15
    "end",                                // 16
};

const std::vector<std::string> kUnit = {
    "unit Unit1;",
    "interface",
    "  procedure Button1Click(Sender: TObject);",
    "implementation",
    "procedure TForm1.Button1Click(Sender: TObject);",
    "begin",
    "end;",
    "end.",
};

using projtest::Concat;
using projtest::Slice;

// One store row: its text, image index and form line. The defaulted == lets whole row vectors be
// compared.
struct Row {
    std::string text;
    int image, line;
    bool operator==(const Row&) const = default;
};

class Structure : public ::testing::Test {
protected:
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    fs::path dir = tmp.path;
    Gtk::Window win;
    Gtk::VBox box;
    // TearDown resets the page before the child, because the page's callbacks hand out the child's
    // raw pointer.
    std::unique_ptr<TStructurePage> page;
    std::unique_ptr<Tchild_Source> child;
    std::vector<std::string> sent;  // viewer commands

    void SetUp() override {
        win.add(box);
        page = std::make_unique<TStructurePage>(box);
        // Both callbacks read the fixture's current child, so after child.reset() Children returns
        // an empty list.
        page->CurrentChild = [this] { return child.get(); };
        page->Children = [this] {
            return child ? std::vector<Tchild_Source*>{child.get()} : std::vector<Tchild_Source*>{};
        };
        win.show_all();
        // Viewer commands land in `sent`; TearDown removes the sink before the fixture is
        // destroyed.
        SetViewerCommandSink([this](const std::string& text) { sent.push_back(text); });
    }
    void TearDown() override {
        SetViewerCommandSink(nullptr);
        page.reset();
        child.reset();
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Opens Unit1.pas with form file bytes beside it and loads the tree for it.
    void Open(const std::string& formBytes, const std::string& formExt = ".dfm") {
        test::WriteText(Path("Unit1.pas"), JoinLines(kUnit));
        test::WriteText(Path("Unit1" + formExt), formBytes);
        child = std::make_unique<Tchild_Source>();
        // The unit must open, or the test stops here; the form file beside it is loaded by the
        // structure page.
        ASSERT_TRUE(child->DoOpenFile("", Path("Unit1.pas"), false, ""));
        // loadObjects fills the tree only when it is empty, so tests that reopen call Clear first.
        page->loadObjects(child.get());
    }

    std::vector<Row> StoreRows() const {
        std::vector<Row> out;
        // The rows are walked depth first in pre-order, matching the order of node lines. Each row
        // must also carry a pixbuf, not just an index.
        std::function<void(const Gtk::TreeModel::Children&)> walk = [&](const Gtk::TreeModel::Children& rows) {
            for (const auto& r : rows) {
                out.push_back({Glib::ustring(r[page->Cols.text]).raw(), r[page->Cols.image_index], r[page->Cols.line]});
                EXPECT_TRUE(Glib::RefPtr<Gdk::Pixbuf>(r[page->Cols.image]));
                walk(r.children());
            }
        };
        walk(page->Store->children());
        return out;
    }

    std::vector<std::vector<std::string>> Grid(const TStringGrid& g) const {
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < g.RowCount(); ++r) out.push_back({g.Cell(0, r), g.Cell(1, r)});
        return out;
    }

    // Selects the node whose Line is the given form line; the test fails if no node starts there.
    void SelectLine(int line) {
        const int n = page->Tree().NodeAtLine(line);
        ASSERT_GE(n, 0) << line;
        page->SelectNode(n);
    }
    std::string SelectedText() const {
        const int n = page->SelectedNode();
        // Returns an empty string when nothing is selected.
        return n < 0 ? "" : page->Tree()[n].Text;
    }
    std::vector<std::string> FormLines() const { return child->AdvMemoDFM.Lines(); }
};

}  // namespace

TEST_F(Structure, TreeFromTheFormFileWithImagesAndGrids) {
    Open(JoinLines(kForm));
    // Page1's caption is appended to its text. Only object lines become nodes, so five rows stand
    // for the 17 lines.
    EXPECT_EQ(StoreRows(), (std::vector<Row>{{"Form1: TForm1", 0, 0},
                                             {"Notebook1: TNotebook", 26, 2},
                                             {"Page1: TPage (Seite 1)", 34, 3},
                                             {"Button1: TButton", 3, 9},
                                             {"Label1: TLabel", 7, 13}}));
    // The form text is loaded into the form-text editor, the form node selected and expanded.
    EXPECT_EQ(FormLines(), kForm);
    EXPECT_EQ(child->FFormFileName, Path("Unit1.dfm"));
    // Loading switches back to the first work page.
    EXPECT_EQ(child->pgWork.get_current_page(), 0);  // its page is shown again
    EXPECT_FALSE(NoFormTextFocus);
    EXPECT_EQ(SelectedText(), "Form1: TForm1");
    EXPECT_TRUE(page->tvObjects.row_expanded(page->PathOfNode(0)));
    // The form node's grid shows only its own property lines, not those of its children.
    EXPECT_EQ(Grid(page->sgProp), (std::vector<std::vector<std::string>>{{"Caption", "'Haupt'"}}));
    EXPECT_EQ(page->lbObjNr.get_text(), "5 obj");

    SelectLine(9);
    EXPECT_EQ(page->lbObjName.get_text(), "Button1: TButton");
    EXPECT_EQ(Grid(page->sgProp), (std::vector<std::vector<std::string>>{{"Caption", "'OK'"}}));
    EXPECT_EQ(Grid(page->sgEvents), (std::vector<std::vector<std::string>>{{"OnClick", "Button1Click"}}));
    // The events tab names its row count. Label1 has no events, so its tab shows the plain title
    // and an empty grid.
    EXPECT_EQ(page->pgObject.get_tab_label_text(page->sgEvents), "Ereignisse (1)");
    SelectLine(13);
    EXPECT_EQ(page->pgObject.get_tab_label_text(page->sgEvents), "Ereignisse");
    EXPECT_EQ(page->sgEvents.RowCount(), 0);

    // Only siblings join a selection.
    SelectLine(9);
    page->SelectNode(page->Tree().NodeAtLine(3), true);
    page->SelectNode(page->Tree().NodeAtLine(13), true);
    std::vector<int> lines;
    for (int n : page->SelectedNodes()) lines.push_back(page->Tree()[n].Line);
    EXPECT_EQ(lines, (std::vector<int>{9, 13}));

    // A tree is filled only when empty; Clear empties tree and grids.
    page->loadObjects(child.get());
    // A second load on a filled tree adds nothing.
    EXPECT_EQ(StoreRows().size(), 5u);
    page->Clear();
    EXPECT_TRUE(StoreRows().empty());
    EXPECT_TRUE(page->Tree().Empty());
    EXPECT_EQ(page->sgProp.RowCount(), 0);
}

TEST_F(Structure, BinaryAndAnsiFormFiles) {
    std::string binary, expected;
    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/all-values.dfm", binary));
    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/all-values.expected.txt", expected));
    Open(binary);
    std::vector<Row> want;
    // The expected rows come from parsing the reference text, so the binary form must yield the
    // same tree as its text form.
    for (const FormNode& n : ParseFormTextToTree(expected).Nodes) want.push_back({n.Text, n.Image, n.Line});
    EXPECT_EQ(StoreRows(), want);
    // The binary form is shown as text in the form editor.
    EXPECT_EQ(child->AdvMemoDFM.Line(0), "object Form1: TForm1");

    // Code page 1252: node texts and form text are valid UTF-8, and the commands see the
    // tree and the form text alike.
    page->Clear();
    // The old child is dropped before Open replaces it, after the page was cleared.
    child.reset();
    // The bytes E4 and F6 are "ä" and "ö" in code page 1252; both the tree and the editor must
    // hold them as UTF-8.
    Open("object Fenster: TForm\n  object B\xE4r: TButton\n  end\n  object K\xF6nig: TLabel\n  end\nend\n");
    EXPECT_EQ(StoreRows(), (std::vector<Row>{{"Fenster: TForm", 0, 0}, {"Bär: TButton", 3, 1}, {"König: TLabel", 7, 3}}));
    SelectLine(3);
    page->pmi_OrderUpClick();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(child->AdvMemoDFM.Line(1), "  object König: TLabel");

    // A damaged binary form: a German message, no tree.
    page->Clear();
    child.reset();
    boxes.shown.clear();
    std::string bad;
    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/bad-nohdr.dfm", bad));
    // A binary form without its header gives no tree and a message that starts with the German
    // load-error text and the path.
    Open(bad);
    EXPECT_TRUE(StoreRows().empty());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().second.rfind("Fehler beim Laden der Datei " + Path("Unit1.dfm"), 0), 0u);
}

TEST_F(Structure, CopyPutsTheSelectedBlocksOnTheClipboard) {
    Open(JoinLines(kForm));
    SelectLine(13);
    // Label1 is selected first, yet the clipboard holds Button1's four lines before Label1's
    // three: the blocks go in text order.
    page->SelectNode(page->Tree().NodeAtLine(9), true);
    page->Kopieren1Click();
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), JoinLines(Concat({Slice(kForm, 9, 4), Slice(kForm, 13, 3)})));

    std::vector<std::string> target{"x"};
    // GetSelectedObjectsText appends to the vector it gets and keeps the existing "x".
    page->GetSelectedObjectsText(target);
    EXPECT_EQ(target, Concat({{"x"}, Slice(kForm, 9, 4), Slice(kForm, 13, 3)}));

    // Select all: every object directly below the form.
    page->AlleObjekteauswhlen1Click();
    std::vector<int> lines;
    for (int n : page->SelectedNodes()) lines.push_back(page->Tree()[n].Line);
    EXPECT_EQ(lines, (std::vector<int>{2, 9, 13}));
}

TEST_F(Structure, MoveUpMoveDownDeleteAndUndo) {
    Open(JoinLines(kForm));
    // These slices are the blocks of kForm, so each expected text below is a reordering of them.
    const auto head = Slice(kForm, 0, 2), notebook = Slice(kForm, 2, 7), button = Slice(kForm, 9, 4),
               label = Slice(kForm, 13, 3), tail = Slice(kForm, 16, 1);
    struct Case {
        const char* what;
        void (TStructurePage::*command)();
        int line;
        std::vector<std::string> after;
        std::string selected;
        int caret;
    };
    // Carets are one-based. Button1 moved up starts at index 2, giving caret 3; moved down it
    // starts at index 12, giving 13. After deleting Label1 the caret is 14. The last two cases
    // change nothing and leave the caret where it was.
    const std::vector<Case> cases = {
        {"up", &TStructurePage::pmi_OrderUpClick, 9, Concat({head, button, notebook, label, tail}),
         "Button1: TButton", 3},
        {"down", &TStructurePage::pmi_OrderDnClick, 9, Concat({head, notebook, label, button, tail}),
         "Button1: TButton", 13},
        {"delete", &TStructurePage::pmi_ObjDeleteClick, 13, Concat({head, notebook, button, tail}),
         "Button1: TButton", 14},
        {"up: the first child", &TStructurePage::pmi_OrderUpClick, 2, kForm, "Notebook1: TNotebook", -1},
        {"delete: the form", &TStructurePage::pmi_ObjDeleteClick, 0, kForm, "Form1: TForm1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectLine(c.line);
        const int caretBefore = child->AdvMemoDFM.CaretY();
        (page.get()->*c.command)();
        EXPECT_EQ(FormLines(), c.after);
        EXPECT_EQ(SelectedText(), c.selected);
        EXPECT_EQ(child->AdvMemoDFM.CaretY(), c.caret < 0 ? caretBefore : c.caret);
        // The tree count equals that of a fresh parse, which shows the tree was rebuilt after the
        // command.
        EXPECT_EQ(page->Tree().Count(), static_cast<int>(ParseFormLinesToTree(c.after).Count()));
        if (c.after != kForm) {
            // The editor's undo restores kForm, and UpdateObjectsFromEditor rebuilds the tree so
            // the next case starts from the original lines.
            child->AdvMemoDFM.Undo();
            EXPECT_EQ(FormLines(), kForm);
            page->UpdateObjectsFromEditor();
        }
    }
    // Neither refused case above showed a message.
    EXPECT_TRUE(boxes.shown.empty());

    SelectLine(2);
    // Notebook1 has a child, so the delete is refused with a message and the text stays as it was.
    page->pmi_ObjDeleteClick();
    EXPECT_EQ(FormLines(), kForm);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, "Objekte mit Unterobjekten können nicht gelöschten werden.");
}

TEST_F(Structure, StaleNodesCutNothing) {
    Open(JoinLines(kForm));
    SelectLine(13);
    // The inserted line moves every object down by one while the tree still holds the old lines.
    child->AdvMemoDFM.InsertLine(1, "  Top = 0");  // shifts every object line below it
    std::vector<std::string> edited = kForm;
    edited.insert(edited.begin() + 1, "  Top = 0");
    // The delete finds the stale lines, cuts nothing, reports kMsgFormTextChanged and rebuilds the
    // tree from the edited text.
    page->pmi_ObjDeleteClick();
    EXPECT_EQ(FormLines(), edited);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, kMsgFormTextChanged);
    // The tree was rebuilt from the edited text: the same command now does its work.
    EXPECT_EQ(page->Tree().NodeAtLine(14), 4);
    SelectLine(14);
    page->pmi_ObjDeleteClick();
    // Label1's three lines, 14 to 16, are gone from the edited text.
    EXPECT_EQ(FormLines(), Concat({Slice(edited, 0, 14), Slice(edited, 17, 1)}));

    // Copy from a stale tree copies nothing.
    child->AdvMemoDFM.DeleteLine(1);
    Gtk::Clipboard::get()->set_text("before");
    SelectLine(10);
    page->Kopieren1Click();
    // The stale copy leaves the clipboard as it was.
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "before");
}

TEST_F(Structure, DeleteWritesTheExchangeFileOnceAnnounced) {
    Open(JoinLines(kForm));
    // With a viewer ID set, edits go to an exchange file that the viewer is told about.
    child->FViewerID = "{VIEWER}";
    SelectLine(13);
    page->pmi_ObjDeleteClick();
    const std::string temp = PrivateTempDir() + "Unit1.dfm";
    EXPECT_EQ(child->FTempFormFile, temp);
    // The exchange file in the private temp folder holds the edited text, while the form file
    // keeps its old contents.
    EXPECT_EQ(test::ReadText(temp), child->AdvMemoDFM.GetText());
    EXPECT_TRUE(child->AdvMemoDFM.Modified());
    EXPECT_EQ(test::ReadText(Path("Unit1.dfm")), JoinLines(kForm));  // the form file is untouched
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("{VIEWER}-Send:Time="), std::string::npos);
    // The command is prefixed with the viewer ID; its fields are separated by \x05 and point the
    // viewer at the exchange file.
    EXPECT_NE(sent[0].find("\x05" "Action=UseTmpFile\x05" "FileName=" + temp), std::string::npos);

    SelectLine(9);
    page->pmi_ObjDeleteClick();
    // A second delete rewrites the exchange file but sends nothing new.
    EXPECT_EQ(sent.size(), 1u);  // announced once
    EXPECT_EQ(test::ReadText(temp), child->AdvMemoDFM.GetText());

    // Save all writes the form file and tells the viewer to use it again.
    page->bnSaveAllClick();
    EXPECT_EQ(test::ReadText(Path("Unit1.dfm")), child->AdvMemoDFM.GetText());
    EXPECT_FALSE(child->AdvMemoDFM.Modified());
    EXPECT_TRUE(child->FTempFormFile.empty());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[1].find("Action=UseTmpFile\x05" "FileName=" + Path("Unit1.dfm")), std::string::npos);
    EXPECT_NE(sent[2].find("Action=DoUpdateForm"), std::string::npos);

    // Show a page in the viewer: the page node with its caption, the parent's name and class.
    sent.clear();
    SelectLine(3);
    // The popup shows "bring to foreground" only for a page node. Clicking it sends the parent
    // notebook's name and class with the page caption, and switches the work page to 1.
    page->PopObjectsPopup();
    EXPECT_TRUE(page->Items.Find("pmi_ObjToForeGround")->get_visible());
    page->pmi_ObjToForeGroundClick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("Action=ShowNotebookPage\x05ObjectName=Notebook1\x05"
                           "ClassName=TNotebook\x05PageName=Seite 1"),
              std::string::npos);
    EXPECT_EQ(child->pgWork.get_current_page(), 1);
    SelectLine(2);
    page->PopObjectsPopup();
    EXPECT_FALSE(page->Items.Find("pmi_ObjToForeGround")->get_visible());
}

TEST_F(Structure, SearchAndJumps) {
    Open(JoinLines(kForm));
    // Two or more characters switch from the tree to the hit list. The match ignores case: "bu"
    // finds Button1.
    page->edSearchInTree.set_text("bu");
    EXPECT_TRUE(page->lbObjects.get_visible());
    EXPECT_FALSE(page->tvObjectsScroll.get_visible());
    EXPECT_EQ(page->lbObjects.Items(), (std::vector<std::string>{"Button1: TButton"}));
    EXPECT_EQ(page->lbObjNr.get_text(), "1 obj");
    // A one-character text leaves the previous hits in place.
    page->edSearchInTree.set_text("B");  // one character changes nothing
    EXPECT_TRUE(page->lbObjects.get_visible());
    EXPECT_EQ(page->lbObjects.Count(), 1);
    page->edSearchInTree.set_text("bu");
    page->lbObjects.SetItemIndex(0);
    EXPECT_EQ(SelectedText(), "Button1: TButton");
    // The clear button empties the text and brings the tree back, keeping the node chosen in the
    // list.
    page->edSearchInTreeRightButtonClick();
    EXPECT_EQ(page->edSearchInTree.get_text(), "");
    EXPECT_TRUE(page->tvObjectsScroll.get_visible());
    EXPECT_FALSE(page->lbObjects.get_visible());
    EXPECT_EQ(SelectedText(), "Button1: TButton");

    // Node: the form-text page, its line on top.
    page->tvObjectsDblClick();
    EXPECT_EQ(child->pgWork.get_current_page(), 2);
    EXPECT_EQ(child->AdvMemoDFM.CaretY(), 10);
    // Property row: its line.
    page->sgProp.SetRow(0);
    page->sgPropDblClick();
    // The Caption row is the line below the object line: 11.
    EXPECT_EQ(child->AdvMemoDFM.CaretY(), 11);
    // Event row: the handler below "implementation".
    page->sgEvents.SetRow(0);
    page->sgEventsDblClick();
    EXPECT_EQ(child->pgWork.get_current_page(), 0);
    EXPECT_EQ(child->AdvMemo1.CaretY(), 5);
}

TEST_F(Structure, HitListFollowsEveryRebuildAndClear) {
    Open(JoinLines(kForm));
    page->edSearchInTree.set_text("bu");
    page->edSearchInTree.set_text("b");  // one letter: the hits of "bu" stay shown
    ASSERT_EQ(page->lbObjects.Count(), 1);
    page->lbObjects.SetItemIndex(0);
    // Moving Button1 renumbers the nodes; the hit list must follow so that it does not point at
    // the old node number.
    page->pmi_OrderUpClick();  // Button1 before Notebook1: the node numbers change
    ASSERT_EQ(child->AdvMemoDFM.Line(2), "  object Button1: TButton");
    // The hit shown is the node it selects, and the command acts on that object.
    ASSERT_EQ(page->lbObjects.Items(), (std::vector<std::string>{"Button1: TButton"}));
    // Setting -1 first makes the next SetItemIndex(0) a real change, so it selects again.
    page->lbObjects.SetItemIndex(-1);
    page->lbObjects.SetItemIndex(0);
    EXPECT_EQ(SelectedText(), "Button1: TButton");
    page->pmi_ObjDeleteClick();
    EXPECT_EQ(FormLines(), Concat({Slice(kForm, 0, 9), Slice(kForm, 13, 4)}));
    EXPECT_TRUE(page->lbObjects.Items().empty());
    EXPECT_TRUE(boxes.shown.empty());

    // Clear: no hit, name, count or event count of the old form is left.
    page->edSearchInTree.set_text("ab");
    // "ab" matches only "Label1: TLabel".
    ASSERT_EQ(page->lbObjects.Count(), 1);
    page->lbObjects.SetItemIndex(0);
    page->edSearchInTree.set_text("");
    ASSERT_EQ(SelectedText(), "Label1: TLabel");
    SelectLine(0);
    page->edSearchInTree.set_text("la");
    // Clear must also empty the hits, the name, the count ("-") and the event count in the tab
    // title.
    page->Clear();
    EXPECT_EQ(page->lbObjects.Count(), 0);
    EXPECT_EQ(page->lbObjName.get_text(), "");
    EXPECT_EQ(page->lbObjNr.get_text(), "-");
    EXPECT_EQ(page->pgObject.get_tab_label_text(page->sgEvents), "Ereignisse");
}

TEST_F(Structure, LastObjectWithoutEndIsNotCut) {
    // Label1 has no "end" of its own; the last "end" closes Form1. Its Caption line contains the
    // word "object", and the tree has a node at that line too.
    const std::vector<std::string> broken = {"object Form1: TForm1", "  object Button1: TButton", "  end",
                                             "  object Label1: TLabel", "    Caption = 'object list'", "end"};
    Open(JoinLines(broken));
    for (int line : {3, 4}) {
        SCOPED_TRACE(line);
        boxes.shown.clear();
        SelectLine(line);
        // Both commands refuse on each of the two lines, one message each, and the text stays
        // unchanged.
        page->pmi_ObjDeleteClick();
        page->pmi_OrderUpClick();
        EXPECT_EQ(FormLines(), broken);
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].second,
                  line == 3 ? std::string(kMsgBlockWithoutEnd) : NotAnObjectMessage("Caption = 'list'", "Label1: TLabel"));
    }
    EXPECT_FALSE(child->AdvMemoDFM.Modified());
    // Nor are its lines handed to commands that edit the objects they get.
    boxes.shown.clear();
    SelectLine(3);
    std::vector<std::string> target;
    // The block without an end is not handed out either; one message is shown.
    page->GetSelectedObjectsText(target);
    EXPECT_TRUE(target.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, kMsgBlockWithoutEnd);
}

TEST_F(Structure, FormFileWithUpperCaseExtension) {
    test::WriteText(Path("UNIT1.PAS"), JoinLines(kUnit));
    test::WriteText(Path("UNIT1.DFM"), JoinLines(kForm));
    child = std::make_unique<Tchild_Source>();
    ASSERT_TRUE(child->DoOpenFile("", Path("UNIT1.PAS"), false, ""));
    // The form-text tab appears although the extensions are upper case.
    EXPECT_TRUE(child->TabDFMText.get_visible());
    page->loadObjects(child.get());
    EXPECT_EQ(page->Tree().Count(), 5);
    EXPECT_EQ(child->FFormFileName, Path("UNIT1.DFM"));
    EXPECT_EQ(FormLines(), kForm);
}

TEST_F(Structure, ValueColumnFitsTheGrid) {
    // A narrow window forces the value column to fit the space left over.
    win.resize(260, 600);
    Open(JoinLines(kForm));
    SelectLine(9);
    test::Settle();
    for (TStringGrid* g : {&page->sgProp, &page->sgEvents}) {
        page->pgObject.set_current_page(g == &page->sgProp ? 0 : 1);
        test::Settle();
        SCOPED_TRACE(g->Header(0));
        const int client = g->View().get_allocation().get_width();
        EXPECT_GT(client, 100);
        EXPECT_LT(client, g->get_allocation().get_width());  // inside the frame
        // The value column takes the view's width minus the name column and 2 pixels, so no
        // horizontal scroll bar is needed.
        EXPECT_EQ(g->ColWidth(1), client - g->ColWidth(0) - 2);
        EXPECT_FALSE(g->get_hscrollbar()->get_visible());
    }
    win.resize(400, 600);
    test::Settle();
    // After widening, the events grid's name column is 100 wide and the value column grows with
    // the view.
    EXPECT_EQ(page->sgEvents.ColWidth(1), page->sgEvents.View().get_allocation().get_width() - 100 - 2);
}

TEST_F(Structure, KeyboardOpensThePopup) {
    Open(JoinLines(kForm));
    SelectLine(3);
    page->tvObjects.grab_focus();
    // Shift+F10 and the Menu key go through GTK's key bindings on the tree view; each must open
    // the popup.
    for (auto [key, mods] : {std::pair<guint, GdkModifierType>{GDK_F10, GDK_SHIFT_MASK}, {GDK_Menu, GdkModifierType(0)}}) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(page->PopObjects.get_visible());
        // The item is hidden first, so its visibility afterwards shows that the popup was set up
        // for the selected Page1 node.
        page->Items.Find("pmi_ObjToForeGround")->hide();
        EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(page->tvObjects.gobj()), key, mods));
        EXPECT_TRUE(test::PumpUntil([&] { return page->PopObjects.get_visible(); }));
        EXPECT_TRUE(page->Items.Find("pmi_ObjToForeGround")->get_visible());  // set up for the page node
        page->PopObjects.popdown();
        test::Settle();
    }
    // The hit list too.
    page->edSearchInTree.set_text("bu");
    page->lbObjects.View().grab_focus();
    EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(page->lbObjects.View().gobj()), GDK_Menu, GdkModifierType(0)));
    EXPECT_TRUE(test::PumpUntil([&] { return page->PopObjects.get_visible(); }));
    page->PopObjects.popdown();
}

TEST(StructureInMainWindow, OpeningAUnitFillsTheTree) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    const std::string d = config.Dir() + "/src";
    ForceDirectories(d);
    test::WriteText(d + "/Unit1.pas", JoinLines(kUnit));
    test::WriteText(d + "/Unit1.dfm", JoinLines(kForm));
    TMainForm form;
    form.show();
    test::Settle();
    // In the main window the tree is filled right after opening, without pumping.
    form.OpenThisFileType(d + "/Unit1.pas", false, "");
    const TStructurePage& s = *form.Structure;
    ASSERT_EQ(s.Tree().Count(), 5);
    EXPECT_EQ(s.Tree()[3].Text, "Button1: TButton");
    ASSERT_TRUE(form.FCurrentChild);
    EXPECT_EQ(form.FCurrentChild->AdvMemoDFM.Lines(), kForm);

    // Save all through the project panel's button.
    form.Structure->SelectNode(3);
    form.Structure->pmi_ObjDeleteClick();
    // The project panel's save-all writes the edited form file, and the tree keeps the four
    // objects left.
    form.ProjectTree->bnSaveAll.clicked();
    EXPECT_EQ(test::ReadText(d + "/Unit1.dfm"), form.FCurrentChild->AdvMemoDFM.GetText());
    EXPECT_EQ(s.Tree().Count(), 4);
}

// A form text opened as such is its own form: it is loaded once, into its code page, and the
// tree, the grids, the jumps and the commands work on that page.
TEST(StructureInMainWindow, AFormTextOpenedAsSuchIsLoadedOnce) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    const std::string d = config.Dir() + "/src";
    ForceDirectories(d);
    test::WriteText(d + "/Unit1.lfm", JoinLines(kForm));
    TMainForm form;
    form.show();
    test::Settle();
    // The .lfm is its own form. Its text goes into the code editor, the form-text editor stays
    // empty and no separate form file name is set.
    form.OpenThisFileType(d + "/Unit1.lfm", false, "");
    TStructurePage& s = *form.Structure;
    Tchild_Source* c = form.FCurrentChild;
    ASSERT_TRUE(c);
    ASSERT_EQ(s.Tree().Count(), 5);
    EXPECT_EQ(c->AdvMemo1.Lines(), kForm);
    EXPECT_EQ(c->AdvMemoDFM.LineCount(), 0);
    EXPECT_EQ(c->FFormFileName, "");
    EXPECT_EQ(s.Tree()[3].Line, 9);
    s.SelectNode(3);
    s.tvObjectsClick();
    EXPECT_EQ(s.sgProp.Cell(1, 0), "'OK'");
    EXPECT_EQ(s.sgEvents.Cell(1, 0), "Button1Click");
    s.tvObjectsDblClick();
    EXPECT_EQ(c->pgWork.get_current_page(), WorkPage::Code);
    EXPECT_EQ(c->AdvMemo1.CaretY(), 10);

    // Switching pages away and back builds the tree from the code page again.
    form.Structure->Clear();
    // Reloading reads the code page again and still leaves the form-text editor empty.
    s.loadObjects(c);
    EXPECT_EQ(s.Tree().Count(), 5);
    EXPECT_EQ(c->AdvMemoDFM.LineCount(), 0);

    // A delete edits the code page; saving writes the file once, from it.
    s.SelectNode(3);
    s.pmi_ObjDeleteClick();
    EXPECT_EQ(c->AdvMemo1.Lines(), Concat({Slice(kForm, 0, 9), Slice(kForm, 13, 4)}));
    EXPECT_EQ(s.Tree().Count(), 4);
    form.ProjectTree->bnSaveAll.clicked();
    // Saving writes the .lfm once, from the code page.
    EXPECT_EQ(test::ReadText(d + "/Unit1.lfm"), c->AdvMemo1.GetText());
    EXPECT_FALSE(c->AdvMemo1.Modified());
    EXPECT_TRUE(boxes.shown.empty());
}

// Files on the command line: the window comes first, their structure tree after its first
// drawing; a form text opened as such is loaded once there too. Closing the pages before the
// tree came stops its loading.
TEST(StructureInMainWindow, AtTheStartTheTreeComesAfterTheWindow) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    const std::string d = config.Dir() + "/src";
    ForceDirectories(d);
    test::WriteText(d + "/Unit1.pas", JoinLines(kUnit));
    test::WriteText(d + "/Unit1.dfm", JoinLines(kForm));
    test::WriteText(d + "/Form2.lfm", JoinLines(kForm));
    struct Case {
        std::string file;
        bool ownForm;
    };
    for (const Case& k : {Case{d + "/Unit1.pas", false}, Case{d + "/Form2.lfm", true}}) {
        SCOPED_TRACE(k.file);
        // For files on the command line the tree is still empty right after show, and the form
        // text is not loaded yet.
        TMainForm form({k.file});
        form.show();
        Tchild_Source* c = form.FCurrentChild;
        ASSERT_TRUE(c);
        EXPECT_EQ(c->FFileName, k.file);
        EXPECT_TRUE(form.Structure->Tree().Empty());  // not before the window is drawn
        EXPECT_EQ(c->AdvMemoDFM.LineCount(), 0);
        // Loading ends after the first drawing. Then the first node is selected, its grid is
        // filled and the code page is shown.
        ASSERT_TRUE(test::PumpUntil([&] { return !form.Structure->Loading(); }));
        ASSERT_EQ(form.Structure->Tree().Count(), 5);
        EXPECT_EQ(form.Structure->SelectedNode(), 0);
        EXPECT_EQ(form.Structure->sgProp.Cell(1, 0), "'Haupt'");
        EXPECT_EQ(c->AdvMemoDFM.Lines(), k.ownForm ? std::vector<std::string>{} : kForm);
        EXPECT_EQ(c->pgWork.get_current_page(), WorkPage::Code);
    }
    {
        TMainForm form({d + "/Unit1.pas"});
        form.show();
        EXPECT_TRUE(form.Structure->Loading());
        // Closing the pages while loading is pending ends the loading, so no tree appears later.
        EXPECT_TRUE(form.CloseAllPages());
        EXPECT_FALSE(form.Structure->Loading());
        test::Settle();
        EXPECT_TRUE(form.Structure->Tree().Empty());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(StructureInMainWindow, UnitAndFormWithUpperCaseNames) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    const std::string d = config.Dir() + "/src";
    ForceDirectories(d);
    test::WriteText(d + "/UNIT1.PAS", JoinLines(kUnit));
    test::WriteText(d + "/UNIT1.DFM", JoinLines(kForm));
    TMainForm form;
    form.show();
    test::Settle();
    form.OpenThisFileType(d + "/UNIT1.PAS", false, "");
    ASSERT_TRUE(form.FCurrentChild);
    // Upper-case names are matched in the main window too: the form-text tab shows and UNIT1.DFM
    // is found.
    EXPECT_TRUE(form.FCurrentChild->TabDFMText.get_visible());
    EXPECT_EQ(form.Structure->Tree().Count(), 5);
    EXPECT_EQ(form.FCurrentChild->FFormFileName, d + "/UNIT1.DFM");
}

// A form text of 200,002 nodes (nested 100,000 deep by "end" lines alone) and one indented 300
// levels deep: the tree shows the first nodes down to its last level and says what it left out;
// the form text itself stays whole.
TEST_F(Structure, AHugeOrDeepFormShowsItsStartAndSaysWhatIsLeftOut) {
    // Each "object" line opens before any "end", so the panels nest 100,000 deep without
    // indentation, followed by 100,001 "end" lines.
    std::string deep = "object Form1: TForm1\n";
    for (int i = 0; i < 100000; ++i) deep += "object Panel" + std::to_string(i) + ": TPanel\n";
    for (int i = 0; i <= 100000; ++i) deep += "end\n";
    std::string indented;
    // Each object is indented two more spaces per level, and the ends close them in reverse.
    for (int i = 0; i < 300; ++i) indented += std::string(2 * i, ' ') + "object P" + std::to_string(i) + ": TPanel\n";
    for (int i = 299; i >= 0; --i) indented += std::string(2 * i, ' ') + "end\n";
    struct Case {
        // The case holds references to the two strings above, which outlive the loop.
        const std::string& text;
        int shown, leftOut;
        const char* root;
    };
    // The deep text keeps kShownTreeNodes nodes and reports the rest as left out. The indented
    // text shows 201 and reports 99, together its 300 objects.
    for (const Case& c : {Case{deep, kShownTreeNodes, 200002 - kShownTreeNodes, "Form1: TForm1"},
                          Case{indented, 201, 99, "P0: TPanel"}}) {
        // loadObjects fills only an empty tree, so each case starts with Clear.
        page->Clear();
        Open(c.text, ".lfm");
        EXPECT_EQ(page->Tree().Count(), c.shown);
        EXPECT_EQ(static_cast<int>(StoreRows().size()), c.shown);
        int deepest = 0;
        for (const FormNode& n : page->Tree().Nodes) deepest = std::max(deepest, n.Level);
        EXPECT_LE(deepest, kShownTreeLevel);
        EXPECT_TRUE(page->lbTreeCut.get_visible());
        EXPECT_EQ(page->lbTreeCut.get_text(), TreeLimitText(c.leftOut));
        // Only the tree is cut; the editor keeps the whole text.
        EXPECT_EQ(child->AdvMemoDFM.GetText(), c.text);
        EXPECT_EQ(SelectedText(), c.root);
    }
    page->Clear();
    // Clear hides the notice, and a small form does not show it again.
    EXPECT_FALSE(page->lbTreeCut.get_visible());
    Open(JoinLines(kForm));
    EXPECT_EQ(page->Tree().Count(), 5);
    EXPECT_FALSE(page->lbTreeCut.get_visible());
}
