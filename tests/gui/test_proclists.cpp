// The navigation bar of the editor window: structure combo, routine filter and its popup,
// nested routines, the go-to-routine calls.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "editor/childSource.h"

using namespace qavi;
using namespace qavi::test;

namespace {

const char* const UnitText =
    "unit U;\ninterface\nuses SysUtils;\ntype\n  TForm1 = class(TForm)\n"
    "    procedure Button1Click(Sender: TObject);\n  end;\nimplementation\n"
    "procedure TForm1.Button1Click(Sender: TObject);\nbegin\nend;\nclass function TFoo.Make: TFoo;\n"
    "  constructor TFoo.Create;\ninitialization\nend.\n";

// An editor window with a file loaded, in a shown window.
struct Editor {
    ScopedConfig cfg;
    Gtk::Window win;
    Tchild_Source child;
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
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < child.lbFind.Count(); ++i) out.push_back(child.lbFind.Item(i));
        return out;
    }
};

std::vector<std::string> ComboTexts(Gtk::ComboBoxText& c) {
    std::vector<std::string> out;
    for (const auto& row : c.get_model()->children()) {
        Glib::ustring s;
        row.get_value(0, s);
        out.push_back(s.raw());
    }
    return out;
}

// A realistic unit of about `lines` lines: a class with its methods, helpers, comments.
std::string BigUnit(int lines, int& headerOfRoutine500) {
    std::string s =
        "unit Big;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n  TWorker = class(TObject)\n  private\n"
        "    FCount: Integer;\n  public\n    procedure Run;\n  end;\n\nimplementation\n\n";
    int n = 17, k = 0;
    headerOfRoutine500 = -1;
    while (n < lines - 20) {
        if (k == 500) headerOfRoutine500 = n + 1;
        s += "{ Work" + std::to_string(k) + " }\n";
        s += "function TWorker.Work" + std::to_string(k) + "(const A: Integer): Integer;\n";
        s += "var\n  i: Integer;\nbegin\n  Result := 0;\n  for i := 1 to A do\n    Inc(Result, i);\n"
             "  FCount := FCount + Result;\nend;\n\n";
        n += 11;
        ++k;
    }
    s += "procedure TWorker.Run;\nbegin\n  Work1(3);\nend;\n\nend.\n";
    return s;
}

}  // namespace

TEST(ProcLists, StructureComboAndFilter) {
    Editor e(UnitText);
    Tchild_Source& c = e.child;
    EXPECT_EQ(ComboTexts(c.cbStruc),
              (std::vector<std::string>{"#interface", "#uses", "#TForm1 = class(TForm)", "#implementation",
                                        "#initialization"}));
    EXPECT_EQ(c.FImplLine, 7);
    c.cbStruc.set_active(3);  // "#implementation"
    EXPECT_EQ(c.AdvMemo1.CaretY(), 8);

    EXPECT_FALSE(c.FindPopupShown());
    // The filter only fills the list: nothing is selected, and Enter does nothing yet.
    c.cbProcs.set_text("tfoo");
    Settle();
    EXPECT_TRUE(c.FindPopupShown());
    EXPECT_EQ(c.lbFoundCount.get_text(), "2 Einträge");
    EXPECT_EQ(c.lbFind.ItemIndex(), -1);
    EXPECT_FALSE(c.cbProcsKeyPress(GDK_Return));
    EXPECT_TRUE(c.FindPopupShown());
    EXPECT_EQ(c.AdvMemo1.CaretY(), 8);
    // Down goes from none to the first entry, then to the next, never past the last.
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Down));
    EXPECT_EQ(c.lbFind.ItemIndex(), 0);
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Down));
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Down));
    EXPECT_EQ(c.lbFind.ItemIndex(), 1);
    EXPECT_EQ(c.lbFind.Item(1), "TFoo.Make: TFoo;");
    // Typing again empties the selection.
    c.cbProcs.set_text("tfo");
    EXPECT_EQ(c.lbFind.ItemIndex(), -1);
    c.cbProcs.set_text("button");
    EXPECT_EQ(c.lbFoundCount.get_text(), "1 Einträge");
    EXPECT_EQ(c.lbFind.ItemIndex(), -1);
    c.lbFindMouseMove(0);
    EXPECT_EQ(c.lbLineInfo.get_text(), "Zeile: 9");
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Return));
    Settle();
    EXPECT_FALSE(c.FindPopupShown());
    EXPECT_EQ(c.AdvMemo1.CaretY(), 9);
    EXPECT_EQ(c.AdvMemo1.TopLine(), 1);  // the text is shorter than the view
    EXPECT_EQ(c.cbProcs.get_text(), "");
    EXPECT_EQ(c.lbFind.Count(), 0);

    // The button opens the popup with every routine and closes it again.
    c.cbProcsRightButtonClick();
    EXPECT_TRUE(c.FindPopupShown());
    EXPECT_EQ(c.lbFoundCount.get_text(), "3 Einträge");
    EXPECT_EQ(e.Shown(), (std::vector<std::string>{" TFoo.Create;", " TForm1.Button1Click(Sender: TObject);",
                                                   "TFoo.Make: TFoo;"}));
    c.cbProcs.set_text("tfoo");
    EXPECT_EQ(c.lbFoundCount.get_text(), "2 Einträge");
    c.cbProcs.set_text("");
    EXPECT_EQ(c.lbFoundCount.get_text(), "3 Einträge");
    EXPECT_TRUE(c.FindPopupShown());  // an empty text keeps the popup as it is
    c.cbProcsRightButtonClick();
    EXPECT_FALSE(c.FindPopupShown());
    // The code editor taking the focus hides the popup.
    c.cbProcs.set_text("t");
    EXPECT_TRUE(c.FindPopupShown());
    c.AdvMemo1Enter();
    EXPECT_FALSE(c.FindPopupShown());
}

// A key press on the routine filter, as X delivers it to the focused entry.
bool PressKey(Gtk::Widget& w, guint keyval) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(w.get_window()->gobj()));
    e->key.send_event = TRUE;
    e->key.time = GDK_CURRENT_TIME;
    e->key.keyval = keyval;
    gboolean handled = FALSE;
    g_signal_emit_by_name(w.gobj(), "key-press-event", e, &handled);
    gdk_event_free(e);
    return handled;
}

TEST(ProcLists, EscapeClosesTheRoutinePopup) {
    Editor e(UnitText);
    Tchild_Source& c = e.child;
    // Opened by typing and by the button: Escape closes it, empties the filter and leaves the text.
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "button" : "typed");
        c.cbProcs.grab_focus();
        if (byButton)
            c.cbProcsRightButtonClick();
        else
            c.cbProcs.set_text("tfoo");
        ASSERT_TRUE(c.FindPopupShown());
        EXPECT_TRUE(PressKey(c.cbProcs, GDK_Escape));
        EXPECT_FALSE(c.FindPopupShown());
        EXPECT_EQ(c.cbProcs.get_text(), "");
        EXPECT_EQ(c.AdvMemo1.CaretY(), 1);
        EXPECT_FALSE(c.AdvMemo1.Modified());
    }
    // Without the popup Escape is not used up.
    EXPECT_FALSE(PressKey(c.cbProcs, GDK_Escape));
}

TEST(ProcLists, ListsFollowTheTextOnlyWhenRebuilt) {
    Editor e(UnitText);
    Tchild_Source& c = e.child;
    c.AdvMemo1.InsertLine(8, "procedure Added;");
    EXPECT_EQ(c.FRoutineList.size(), 3u);
    c.bnFillProcList.clicked();
    EXPECT_EQ(c.FRoutineList.size(), 4u);
    EXPECT_EQ(c.FRoutineList[0], (ProcEntry{" Added;", 8}));
}

TEST(ProcLists, IniAndBasicFilesGetTheirLists) {
    {
        Editor e("[A]\nx=1\n [B] \n", "a.ini");
        EXPECT_EQ(e.child.FRoutineList, (std::vector<ProcEntry>{{"[A]", 0}, {"[B]", 2}}));
        EXPECT_EQ(e.child.cbStruc.get_model()->children().size(), 0u);
    }
    {
        Editor e("Sub Main()\nEnd Sub\n", "m.bas");
        EXPECT_EQ(e.child.FRoutineList, (std::vector<ProcEntry>{{"Sub Main()", 0}}));
    }
}

TEST(ProcLists, NestedRoutinesMenu) {
    Editor e("procedure Outer;\n  procedure Inner(a: Integer);\n  begin\n  end;\nbegin\nend;\n", "n.pas");
    Tchild_Source& c = e.child;
    c.AdvMemo1.SetCaret(3, 1);
    c.bnProcsInsideClick();
    std::vector<std::string> captions;
    std::vector<Gtk::MenuItem*> items;
    for (Gtk::Widget* w : c.popProcsInside.get_children())
        if (auto* m = dynamic_cast<Gtk::MenuItem*>(w)) {
            captions.push_back(m->get_label());
            items.push_back(m);
        }
    EXPECT_EQ(captions, (std::vector<std::string>{"Inner", "BEGIN"}));
    c.popProcsInside.popdown();
    items.at(1)->activate();  // "BEGIN": caret on line 5
    EXPECT_EQ(c.AdvMemo1.CaretY(), 5);
    // Outside any routine (and on the last line) nothing pops up.
    Editor u("unit X;\nvar a: Integer;\n", "x.pas");
    u.child.AdvMemo1.SetCaret(2, 1);
    u.child.bnProcsInsideClick();
    EXPECT_TRUE(u.child.popProcsInside.get_children().empty());
}

TEST(ProcLists, GotoRoutineGoesThroughTheDialogSeam) {
    Editor e(UnitText);
    Tchild_Source& c = e.child;
    GotoProcRequest seen;
    Tchild_Source::GotoProcDialogHook() = [&](GotoProcRequest& r) {
        seen = r;
        r.ChosenLine = 11;
        return true;
    };
    c.AdvMemo1.SetCaret(9, 12);  // on "TForm1"; the line below holds no "."
    c.AdvMemo1KeyUp(GDK_Down, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    Tchild_Source::GotoProcDialogHook() = nullptr;
    EXPECT_EQ(seen.Routines.size(), 3u);
    EXPECT_EQ(seen.Find, "TForm1");
    EXPECT_EQ(seen.Preselect, 1);
    EXPECT_EQ(c.AdvMemo1.CaretY(), 12);
    EXPECT_EQ(seen.Lines, c.AdvMemo1.Lines());
}

// Tried as a new user: a real-sized unit, the first letters of a routine, Enter.
TEST(ProcLists, TypeFirstLettersDownAndEnterJumpsToTheHeader) {
    int header = 0;
    Editor e(BigUnit(8000, header), "big.pas");
    Tchild_Source& c = e.child;
    ASSERT_GT(c.AdvMemo1.LineCount(), 7900);
    ASSERT_GT(header, 0);
    c.cbProcs.grab_focus();
    for (const char* typed : {"w", "wo", "wor", "work", "work5", "work50", "work500"}) c.cbProcs.set_text(typed);
    Settle();
    EXPECT_EQ(c.lbFind.Item(0), " TWorker.Work500(const A: Integer): Integer;");
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Down));
    EXPECT_TRUE(c.cbProcsKeyPress(GDK_Return));
    // The view lays out its lines in idle time.
    PumpUntil([&] { return c.AdvMemo1.TopLine() == header + 1; });
    EXPECT_EQ(c.AdvMemo1.CaretY(), header + 1);
    EXPECT_EQ(c.AdvMemo1.TopLine(), header + 1);
    EXPECT_TRUE(c.AdvMemo1.View().is_focus());
}
