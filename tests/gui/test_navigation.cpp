// Bookmarks, the position history, go to declaration, the editing helpers of the context
// menu and the go-to-routine dialog, driven through their handlers.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/Project.h"
#include "editor/childSource.h"
#include "editor/fGotoProc.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

namespace {

// A real-sized unit: "unit", a class and routines with bodies, numbered lines.
std::string RealUnit(int lines) {
    std::string s = "unit Real;\n\ninterface\n\nuses SysUtils;\n\nimplementation\n\n";
    int n = 8, k = 0;
    // For 200 lines, routines are added while n < 198, which gives 24 routines and n = 200,
    // followed by "end.".
    while (n < lines - 2) {
        s += "procedure Step" + std::to_string(k) + "(A: Integer);\nvar\n  X: Integer;\nbegin\n";
        s += "  X := A + " + std::to_string(k++) + ";\n  Writeln(X);\nend;\n\n";
        n += 8;
    }
    return s + "end.\n";
}

// A standalone window with one editor page. `host` is declared before `child` so that it is built
// before the page receives its address, and `cfg` comes first so the file path exists.
struct Editor {
    ScopedConfig cfg;
    Gtk::Window win;
    EditorHost host;  // keeps the bookmarks of every file, as the main window does
    Tchild_Source child{&host};
    std::string file;

    explicit Editor(const std::string& text, const std::string& name = "u.pas") {
        file = cfg.File(name);
        WriteText(file, text);
        win.set_default_size(900, 600);
        win.add(child);
        win.show_all();
        EXPECT_TRUE(child.DoOpenFile("open", file, false, ""));
        Settle();
    }
};

// Pending events are settled first; wait_for_text then blocks until the clipboard answers.
std::string ClipboardText() {
    Settle();
    return Gtk::Clipboard::get()->wait_for_text();
}

// Items whose child is not a Label, such as separators, are listed as "-".
std::vector<std::string> MenuLabels(Gtk::Menu& m) {
    std::vector<std::string> out;
    for (Gtk::Widget* w : m.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(w)) {
            auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
            out.push_back(label ? std::string(label->get_text()) : "-");
        }
    return out;
}

}  // namespace

TEST(BookmarkButtons, SetClearMenusAndStore) {
    Editor e(RealUnit(200));
    Tchild_Source& c = e.child;
    c.AdvMemo1.SetCaret(5, 3);
    // The second argument is the mouse button: 1 on a free bookmark sets it at the caret line, and
    // 3 clears it.
    c.bnPos2MouseDown(3, 1);  // free: set
    c.AdvMemo1.SetCaret(12, 1);
    c.bnPos2MouseDown(5, 1);
    EXPECT_TRUE(c.BookmarkButtonShownSet(3));
    EXPECT_TRUE(c.BookmarkButtonShownSet(5));
    EXPECT_EQ(c.AdvMemo1.BookmarkLine(3), 5);
    ASSERT_EQ(e.host.Positions().PositionInfo.size(), 1u);
    EXPECT_EQ(e.host.Positions().PositionInfo[0], e.file + "\x01pos3\x02" "4\x02uses SysUtils;\x03pos5\x02" "11\x02" "begin\x03");

    // Clearing 5 leaves bookmark 3 and its stored part unchanged.
    c.bnPos2MouseDown(5, 3);  // right click: clear
    EXPECT_FALSE(c.BookmarkButtonShownSet(5));
    EXPECT_EQ(c.AdvMemo1.BookmarkLine(5), 0);
    EXPECT_EQ(c.AdvMemo1.BookmarkLine(3), 5);
    EXPECT_EQ(e.host.Positions().PositionInfo[0], e.file + "\x01pos3\x02" "4\x02uses SysUtils;\x03");

    // The popup is rebuilt from the bookmarks set at the time it opens.
    c.PopBookmarkPopup();
    EXPECT_EQ(MenuLabels(c.PopBookmark),
              (std::vector<std::string>{"Gehe zum Lesezeichen (Strg+Q-Befehl):", "-", "[3] uses SysUtils; (Zeile 5)", "-",
                                        "Alle Bookmarks löschen"}));
    // Ctrl+K 3 elsewhere moves bookmark 3; a left click on its button goes there.
    c.AdvMemo1.SetCaret(20, 1);
    c.pmi_SetBookmarkClick(3);
    c.PopCtrlKPopup();
    const auto ctrlK = MenuLabels(c.PopCtrlK);
    ASSERT_EQ(ctrlK.size(), 14u);
    EXPECT_EQ(ctrlK[0], "Setze Lesezeichen ( Strg+K-Befehl ) :");
    EXPECT_EQ(ctrlK[4], "3 : begin (20)");
    // A free slot shows its number with nothing after it.
    EXPECT_EQ(ctrlK[5], "4 : ");
    EXPECT_EQ(ctrlK[13], "u : Text ausrücken");
    c.AdvMemo1.SetCaret(1, 1);
    c.bnPos2MouseDown(3, 1);
    EXPECT_EQ(c.AdvMemo1.CaretY(), 20);

    // Delete all: marks and buttons go, the stored line stays.
    c.DelAllbookmarks1Click();
    EXPECT_FALSE(c.BookmarkButtonShownSet(3));
    EXPECT_EQ(c.AdvMemo1.BookmarkLine(3), 0);
    c.PopBookmarkPopup();
    EXPECT_TRUE(c.PopBookmark.get_children().empty());
    EXPECT_EQ(e.host.Positions().PositionInfo[0], e.file + "\x01pos3\x02" "19\x02" "begin\x03");
}

TEST(BookmarkButtons, RestoredOnAShortenedFileWithoutError) {
    MessageRecorder boxes;
    Editor e("a\nb\nc\n");
    e.host.Positions().PositionInfo = {e.file + "\x01pos7\x02" "50\x02z\x03posX\x02" "1\x02q\x03pos2\x02" "1\x02" "b\x03"};
    // A second page on the same host reads the bookmarks back from it.
    Tchild_Source again(&e.host);
    ASSERT_TRUE(again.DoOpenFile("open", e.file, false, ""));
    EXPECT_TRUE(again.BookmarkButtonShownSet(7));
    EXPECT_TRUE(again.BookmarkButtonShownSet(2));
    // Bookmark 7's button still shows as set, even though the editor has no line for it.
    EXPECT_EQ(again.AdvMemo1.BookmarkLine(7), 0);
    EXPECT_EQ(again.AdvMemo1.BookmarkLine(2), 2);
    again.bnPos2MouseDown(7, 1);
    EXPECT_EQ(again.AdvMemo1.CaretY(), 3);
    EXPECT_TRUE(boxes.shown.empty());
}

// The bookmarks belong to the host that holds the editor: a page of another host opening the
// same file has none of them.
TEST(BookmarkButtons, KeptByTheirHostOnly) {
    Editor e("a\nb\nc\n");
    e.child.AdvMemo1.SetCaret(2, 1);
    e.child.bnPos2MouseDown(4, 1);
    ASSERT_EQ(e.host.Positions().PositionInfo.size(), 1u);
    // `other` has its own host, which stores no positions.
    Tchild_Source same(&e.host), other;
    ASSERT_TRUE(same.DoOpenFile("open", e.file, false, ""));
    ASSERT_TRUE(other.DoOpenFile("open", e.file, false, ""));
    EXPECT_TRUE(same.BookmarkButtonShownSet(4));
    EXPECT_FALSE(other.BookmarkButtonShownSet(4));
}

// Tried as a new user: Ctrl+K then 3 on line 120 of a real unit, close the program, start
// again, open the unit, and button "3" jumps to line 120.
TEST(BookmarkButtons, OutliveTheProgram) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string unit = cfg.File("Real.pas");
    WriteText(unit, RealUnit(400));
    {
        TMainForm form;
        form.show();
        Settle();
        form.OpenThisFileType(unit, true, "");
        Tchild_Source* c = form.FCurrentChild;
        ASSERT_TRUE(c);
        c->AdvMemo1.SetCaret(120, 1);
        form.FindMenuItem("Lesezeichensetzen1")->activate();  // Ctrl+K
        Settle();
        // The Ctrl+K popup is closed, then its entry for 3 is activated directly.
        c->PopCtrlK.popdown();
        dynamic_cast<Gtk::MenuItem*>(c->FMenuItems.Find("pmi_SetBookmark3"))->activate();
        form.FileExit();
        // The bookmark is stored while the program closes, and the second window reads it back.
        ASSERT_TRUE(form.Closed());
    }
    TMainForm form;
    form.show();
    Settle();
    form.OpenThisFileType(unit, true, "");
    Tchild_Source* c = form.FCurrentChild;
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->BookmarkButtonShownSet(3));
    EXPECT_EQ(c->AdvMemo1.BookmarkLine(3), 120);
    c->AdvMemo1.SetCaret(1, 1);
    c->bnPos2MouseDown(3, 1);  // button "3"
    EXPECT_EQ(c->AdvMemo1.CaretY(), 120);
    form.FileExit();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(DeclarationJump, AcrossTwoUnitsOfAProject) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string dir = cfg.Dir() + "/proj/";
    ForceDirectories(dir);
    WriteText(dir + "u0.pas", "unit u0;\ninterface\nuses u1;\nimplementation\nprocedure Go;\nbegin\n  Foo;\nend;\nend.\n");
    WriteText(dir + "u1.pas", "unit u1;\ninterface\nprocedure Foo;\nimplementation\nprocedure Foo;\nbegin\nend;\nend.\n");
    TMainForm form;
    form.show();
    Settle();
    // A project is set up by hand: its folder and its two files.
    form.Project.CurrentProject.emplace().ProjectDir = dir;
    form.Project.ProjectFiles = {"u0.pas", "u1.pas"};
    form.OpenThisFileType(dir + "u0.pas", false, "");
    Tchild_Source* from = form.FCurrentChild;
    ASSERT_TRUE(from);
    // A click on a blank does nothing.
    from->AdvMemo1.SetCaret(7, 1);
    ASSERT_EQ(from->AdvMemo1.WordAtCaret(), "");
    from->AdvMemo1MouseUp(from->AdvMemo1.WordAtCaret());
    EXPECT_EQ(form.PageCount(), 1);
    EXPECT_TRUE(form.Positions.NavLines.empty());

    from->AdvMemo1.SetCaret(7, 4);
    from->AdvMemo1MouseUp(from->AdvMemo1.WordAtCaret());
    PumpUntil([&] { return form.PageCount() == 2; });
    ASSERT_EQ(form.PageCount(), 2);
    Tchild_Source* to = form.PageChild(1);
    EXPECT_EQ(to->FFileName, dir + "u1.pas");
    EXPECT_EQ(form.ActivePageIndex(), 1);
    EXPECT_EQ(to->AdvMemo1.CaretY(), 5);  // the last declaring line of the file
    // The history records where the jump started: line "7" as text, its file, and index 0.
    EXPECT_EQ(form.Positions.NavLines, std::vector<std::string>{"7"});
    EXPECT_EQ(form.Positions.NavFiles, std::vector<std::string>{dir + "u0.pas"});
    EXPECT_EQ(form.Positions.NavIndex, 0);
    // Once more: the open page is used.
    from->AdvMemo1MouseUp("foo");
    EXPECT_EQ(form.PageCount(), 2);
    EXPECT_EQ(form.Positions.NavLines.size(), 2u);

    // Without a project the window's own text is searched.
    form.Project.Close();
    Tchild_Source* unit1 = form.PageChild(1);
    unit1->AdvMemo1.SetCaret(3, 12);
    unit1->AdvMemo1MouseUp(unit1->AdvMemo1.WordAtCaret());
    EXPECT_EQ(unit1->AdvMemo1.CaretY(), 5);
    EXPECT_EQ(form.Positions.NavLines.size(), 3u);
    EXPECT_EQ(form.Positions.NavLines.back(), "3");

    // The file named in quotes: found in the window's folder.
    WriteText(dir + "defs.inc", "const A = 1;\n");
    from->AdvMemo1.SetText("{$I 'sub/defs.inc'}\n{$I defs.inc}\n");
    // On the unquoted include, nothing is opened and the page count stays 2.
    from->AdvMemo1.SetCaret(2, 1);
    from->DateibeimCursorffnen1Click();
    EXPECT_EQ(form.PageCount(), 2);
    from->AdvMemo1.SetCaret(1, 1);
    // On the quoted "sub/defs.inc", the file opened is defs.inc in u0.pas's folder.
    from->DateibeimCursorffnen1Click();
    ASSERT_EQ(form.PageCount(), 3);
    EXPECT_EQ(form.PageChild(2)->FFileName, dir + "defs.inc");
    EXPECT_TRUE(boxes.shown.empty());
    form.FileExit();
}

TEST(EditorMenus, CopyIndentTemplatesAndSelection) {
    Editor e("implementation\nprocedure A;\nvar x: Integer;\nbegin\n  x := 1;\nend;\nprocedure B;\nbegin\nend;\nend.\n");
    Tchild_Source& c = e.child;
    c.AdvMemo1.SetCaret(5, 3);
    // Copies the whole routine around the caret, from its header to its "end;", without a trailing
    // newline.
    c.MenuItem2Click();
    EXPECT_EQ(ClipboardText(), "procedure A;\nvar x: Integer;\nbegin\n  x := 1;\nend;");
    c.AdvMemo1.SetCaret(9, 1);
    c.MenuItem2Click();
    EXPECT_EQ(ClipboardText(), "procedure B;\nbegin\nend;");
    c.AdvMemo1.SetCaret(10, 2);
    c.KopiereaktiveZeile1Click();
    EXPECT_EQ(ClipboardText(), "end.");

    // Indent three selected lines, then one undo: the same bytes.
    const std::string before = c.AdvMemo1.GetText();
    c.AdvMemo1.SetSelectionLC(2, 3, 4, 2);
    c.iTexteinrcken1Click();
    EXPECT_EQ(c.AdvMemo1.Line(1), "  procedure A;");
    EXPECT_EQ(c.AdvMemo1.Line(3), "  begin");
    EXPECT_EQ(c.AdvMemo1.Line(4), "  x := 1;");
    c.AdvMemo1.Undo();
    EXPECT_EQ(c.AdvMemo1.GetText(), before);
    // The single undo also restores the unmodified state.
    EXPECT_FALSE(c.AdvMemo1.Modified());
    // Unindent on the caret line; modified afterwards even where nothing changed.
    c.AdvMemo1.SetCaret(5, 1);
    c.uTextausrcken1Click();
    EXPECT_EQ(c.AdvMemo1.Line(4), "x := 1;");
    c.AdvMemo1.SetModified(false);
    c.AdvMemo1.SetCaret(1, 1);
    c.uTextausrcken1Click();
    EXPECT_TRUE(c.AdvMemo1.Modified());

    // Templates replace the selection in one undo step.
    std::vector<std::string> items;
    // The template names are read from column 0 of the combo's model.
    for (const auto& row : c.lbCode.get_model()->children()) {
        Glib::ustring s;
        row.get_value(0, s);
        items.push_back(s.raw());
    }
    ASSERT_EQ(items.size(), 11u);
    // Sorted by byte value: "{" (0x7B) comes after all letters.
    EXPECT_EQ(items.front(), "Function-Rumpf");  // ASCII order: "{" after the letters
    EXPECT_EQ(items.back(), "{$UNDEFINE }");
    c.AdvMemo1.SetText("a xyz b\n");
    c.AdvMemo1.SetSelectionLC(1, 3, 1, 6);
    // Picking an entry replaces the selected "xyz" (columns 3 to 6) and resets the combo to no
    // row, which is why the active row is -1 afterwards.
    c.lbCode.set_active(static_cast<int>(std::find(items.begin(), items.end(), "Procedure-Rumpf") - items.begin()));
    EXPECT_EQ(c.AdvMemo1.GetText(), "a Procedure ();\nVar\n\nbegin\n\nend; b\n");
    EXPECT_EQ(c.lbCode.get_active_row_number(), -1);
    c.AdvMemo1.Undo();
    EXPECT_EQ(c.AdvMemo1.GetText(), "a xyz b\n");
    // With no selection, the template is inserted at the caret.
    c.AdvMemo1.SetCaret(1, 3);
    c.lbCode.set_active(static_cast<int>(std::find(items.begin(), items.end(), "{$REGION }") - items.begin()));
    EXPECT_EQ(c.AdvMemo1.GetText(), "a {$REGION }xyz b\n");

    // Selection helpers, double-clicks and the active line.
    c.Allesmarkieren2Click();
    // Select all stops before the final newline.
    EXPECT_EQ(c.AdvMemo1.SelText(), "a {$REGION }xyz b");
    c.Markierungaufheben1Click();
    EXPECT_FALSE(c.AdvMemo1.SelAvail());
    EXPECT_EQ(c.AdvMemo1.SelStart(), 0);
    c.AdvMemo1.SetText("  Foo bar\n");
    c.AdvMemo1.SetCaret(1, 4);
    // With true, the selection runs from the first non-blank to the line's end; with false, only
    // the word under the caret is selected.
    c.AdvMemo1DblClick(true);
    EXPECT_EQ(c.AdvMemo1.SelText(), "Foo bar");
    c.AdvMemo1.SetCaret(1, 4);
    c.AdvMemo1DblClick(false);
    EXPECT_EQ(c.AdvMemo1.SelText(), "Foo");
    EXPECT_TRUE(c.AdvMemo1.ActiveLineHighlight());
    c.az.set_active(false);
    EXPECT_FALSE(c.AdvMemo1.ActiveLineHighlight());

    // The context menu holds every item.
    EXPECT_EQ(MenuLabels(c.AdvPopupMenu1()),
              (std::vector<std::string>{"Kopieren", "Kopiere aktive Zeile", "Kopiere procedure", "Ausschneiden", "Einfügen",
                                        "-", "Datei beim Cursor öffnen", "-", "Suche markierten Begriff",
                                        "Gehe zur Methode... ", "-", "Alle Zusammenfalten", "Alle Expandieren", "-",
                                        "Alles markieren", "Markierung aufheben"}));
}

TEST(EditorMenus, SearchTheMarkedTermOpensTheFindBar) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string unit = cfg.File("s.pas");
    WriteText(unit, "  Foo := 1;\n" + std::string(90, 'x') + "\n");
    TMainForm form;
    form.show();
    Settle();
    form.OpenThisFileType(unit, false, "");
    Tchild_Source* c = form.FCurrentChild;
    ASSERT_TRUE(c);
    form.pnProjekts.hide();
    form.ckRepl.set_active(true);
    // "  Foo " is trimmed to "Foo". The hidden project panel is shown again, and the replace
    // option is turned off.
    c->AdvMemo1.SetSelectionLC(1, 1, 1, 7);  // "  Foo "
    c->SucheBegriff1Click();
    EXPECT_TRUE(form.pnFindBar.get_visible());
    EXPECT_TRUE(form.pnProjekts.get_visible());
    EXPECT_FALSE(form.ckRepl.get_active());
    EXPECT_EQ(form.edFind.get_entry()->get_text(), "Foo");
    // A selection of 80 characters or more starts nothing.
    form.edFind.get_entry()->set_text("");
    // Columns 1 to 91 select 90 characters, which is over the limit, so the find field stays
    // empty.
    c->AdvMemo1.SetSelectionLC(2, 1, 2, 91);
    c->SucheBegriff1Click();
    EXPECT_EQ(form.edFind.get_entry()->get_text(), "");
    form.FileExit();
}

TEST(GotoProcDialog, EntriesFilterAndChoice) {
    ScopedConfig cfg;
    const std::vector<std::string> lines = {"unit U;", "interface", "uses SysUtils;", "type", "  TFoo = class(TObject)",
                                            "    procedure Bar;", "    class function Make: TFoo;", "  end;",
                                            "implementation", "procedure TFoo.Bar;", "begin end;",
                                            "class function TFoo.Make: TFoo;", "begin end;", "// causes trouble"};
    // The dialog is driven without being shown.
    Tf_GotoProc dlg;
    EXPECT_EQ(dlg.get_title(), "Gehe zur Procedure / Funktion");
    dlg.FillFromLines(lines);
    ASSERT_EQ(dlg.Count(), 8);
    // The numbers are zero-based lines, padded to the digit count of the line count: 14 lines give
    // two digits, so this comment's line is [13] and the class header is [04].
    EXPECT_EQ(dlg.ItemText(0), "#// causes trouble");
    EXPECT_EQ(dlg.ItemNumber(0), "[13]");
    EXPECT_EQ(dlg.ItemText(7), "procedure TFoo.Bar;");
    EXPECT_EQ(dlg.ItemNumber(2), "[04]");
    dlg.edFind.set_text("make");
    ASSERT_EQ(dlg.Count(), 2);
    EXPECT_EQ(dlg.ItemIndex(), 0);
    EXPECT_EQ(dlg.SelectedLine(), 6);
    dlg.edFind.set_text("zzz");
    EXPECT_EQ(dlg.Count(), 0);
    EXPECT_EQ(dlg.SelectedLine(), -1);
    dlg.edFind.set_text("");
    EXPECT_EQ(dlg.Count(), 8);
    EXPECT_EQ(dlg.ItemIndex(), 0);
    // The list's keys, also typed into the edit.
    EXPECT_TRUE(dlg.lb.MoveByKey(GDK_Down));
    EXPECT_EQ(dlg.ItemIndex(), 1);
    EXPECT_TRUE(dlg.lb.MoveByKey(GDK_End));
    EXPECT_EQ(dlg.ItemIndex(), 7);
    EXPECT_TRUE(dlg.lb.MoveByKey(GDK_Home));
    EXPECT_EQ(dlg.ItemIndex(), 0);
    EXPECT_FALSE(dlg.lb.MoveByKey(GDK_a));
    dlg.SetItemIndex(7);
    dlg.bnOKClick();
    EXPECT_TRUE(dlg.Confirmed());
    EXPECT_EQ(dlg.SelectedLine(), 9);
    dlg.FormCloseQuery();
    // Closing the dialog stores its settings under "GotoProc=" in the ini file.
    EXPECT_NE(ReadText(AppFolders().IniFileName).find("GotoProc="), std::string::npos);

    // A unit of 1,234 lines draws four digits.
    std::vector<std::string> many(1234, "x;");
    many[7] = "procedure Seven;";
    dlg.FillFromLines(many);
    ASSERT_EQ(dlg.Count(), 1);
    EXPECT_EQ(dlg.ItemNumber(0), "[0007]");

    // An editor without any entry: typing does nothing, nothing is chosen.
    Tf_GotoProc empty;
    empty.FillFromLines({"x := 1;"});
    empty.edFind.set_text("x");
    // A list without entries stays empty under any filter, and nothing is selected (-1).
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.SelectedLine(), -1);
}
