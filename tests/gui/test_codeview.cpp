// The editor control on screen: folding, bookmarks, undo, modified flag, search, events.
#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "platform/codeview/CodeView.h"

using namespace qavi::codeview;
using qavi::test::SendKey;
using qavi::test::Settle;

namespace {

const char* kUnit =
    "unit U;\n"          // 0
    "\n"                 // 1
    "interface\n"        // 2
    "\n"                 // 3
    "implementation\n"   // 4
    "\n"                 // 5
    "procedure A;\n"     // 6
    "begin\n"            // 7
    "  x := 1;\n"        // 8
    "  y := 2;\n"        // 9
    "end;\n"             // 10
    "\n"                 // 11
    "procedure B;\n"     // 12
    "begin\n"            // 13
    "  z := 3;\n"        // 14
    "end;\n"             // 15
    "\n"                 // 16
    "end.\n";            // 17

struct Editor {
    Gtk::Window win;
    CodeView cv;
    Editor(const std::string& text = kUnit, HighlighterKind kind = HighlighterKind::Pascal) {
        win.set_default_size(500, 600);
        win.add(cv);
        cv.SetHighlighter(kind);
        cv.SetText(text);
        win.show_all();
        Settle();
    }
    // Runs the main loop until the editor's delayed work (folds, highlighting, marks) is done.
    void Idle() {
        EXPECT_TRUE(qavi::test::PumpUntil([&] { return !cv.WorkPending(); }));
        Settle();
    }
    // Height of a line as laid out on screen: 0 when a fold hides it.
    int Height(int line) {
        Settle();
        int y = 0, h = 0;
        cv.View().get_line_yrange(cv.View().get_buffer()->get_iter_at_line(line), y, h);
        return h;
    }
    std::vector<int> HiddenOnScreen() {
        std::vector<int> v;
        for (int i = 0; i < cv.LineCount(); ++i)
            if (Height(i) == 0) v.push_back(i);
        return v;
    }
    void Type(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) cv.View().get_buffer()->insert_interactive_at_cursor(s.substr(i, 1), true);
        Settle();
    }
    // Sends a key press and release straight to the view.
    void Key(guint key, guint mods = 0) {
        SendKey(cv.View().get_window(Gtk::TEXT_WINDOW_WIDGET)->gobj(), key, mods, GTK_WIDGET(cv.View().gobj()));
    }
    // Sends a mouse button event to the text window at the first character of a line.
    void Click(GdkEventType type, guint button, guint state, int line) {
        Gdk::Rectangle r;
        cv.View().get_iter_location(cv.View().get_buffer()->get_iter_at_line(line), r);
        int wx = 0, wy = 0;
        cv.View().buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, r.get_x() + 1, r.get_y() + 1, wx, wy);
        GdkEvent* ev = gdk_event_new(type);
        ev->button.window = GDK_WINDOW(g_object_ref(cv.View().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj()));
        ev->button.button = button;
        ev->button.state = state;
        ev->button.x = wx;
        ev->button.y = wy;
        ev->button.time = GDK_CURRENT_TIME;
        gtk_widget_event(GTK_WIDGET(cv.View().gobj()), ev);
        gdk_event_free(ev);
        Settle();
    }
};

std::vector<int> Range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

}  // namespace

TEST(CodeView, FoldHidesTheRightLinesAndSurvivesAnEditAbove) {
    Editor e;
    ASSERT_TRUE(e.cv.FoldRangeAt(8));
    EXPECT_EQ(e.cv.FoldRangeAt(8)->startLine, 7);  // innermost: begin..end of A
    e.cv.Fold(6);
    EXPECT_TRUE(e.cv.IsFolded(6));
    EXPECT_EQ(e.HiddenOnScreen(), Range(7, 10));

    e.cv.InsertLine(1, "// neu");
    e.Idle();  // the fold ranges are computed again
    EXPECT_TRUE(e.cv.IsFolded(7));
    EXPECT_FALSE(e.cv.IsFolded(6));
    EXPECT_EQ(e.HiddenOnScreen(), Range(8, 11));
    EXPECT_EQ(e.cv.Line(7), "procedure A;");

    e.cv.ToggleFold(7);
    EXPECT_TRUE(e.HiddenOnScreen().empty());
}

TEST(CodeView, EditsAtAFoldKeepTheScreenInStep) {
    Editor e;
    e.cv.Fold(6);
    e.cv.DeleteLine(8);  // a hidden line
    EXPECT_EQ(e.HiddenOnScreen(), Range(7, 9));
    e.Idle();
    EXPECT_TRUE(e.cv.IsFolded(6));
    EXPECT_EQ(e.HiddenOnScreen(), Range(7, 9));
    e.cv.SetLine(6, "procedure A2;");  // the first line stays visible and the range folded
    EXPECT_EQ(e.HiddenOnScreen(), Range(7, 9));
    e.cv.SetCaret(7, 100);
    e.Type("\n");  // a new line right after the folded header: the caret opens the range
    EXPECT_FALSE(e.cv.IsFolded(6));
    EXPECT_TRUE(e.HiddenOnScreen().empty());
    EXPECT_EQ(e.cv.CaretY(), 8);
}

TEST(CodeView, FoldAllKeepsNestedStateAndUnfoldsWhereTheCaretLands) {
    Editor e;
    e.cv.Fold(13);  // B's body
    e.cv.FoldAll();
    EXPECT_EQ(e.HiddenOnScreen(), (std::vector<int>{3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    e.cv.SetCaret(9, 3);  // inside A: its ranges open, the unit part around it too
    EXPECT_FALSE(e.cv.IsLineHidden(8));
    EXPECT_EQ(e.cv.CaretY(), 9);
    EXPECT_TRUE(e.cv.IsFolded(13));
    EXPECT_EQ(e.HiddenOnScreen(), (std::vector<int>{3, 14, 15}));

    EXPECT_EQ(e.cv.SearchReplace("z", "z", ssoWholeWord), 1);  // a hit inside B opens it
    EXPECT_FALSE(e.cv.IsFolded(13));
    EXPECT_EQ(e.cv.SelText(), "z");
    EXPECT_EQ(e.cv.CaretY(), 15);

    e.cv.FoldLevel(2);  // routines folded, the unit parts open
    EXPECT_EQ(e.HiddenOnScreen(), (std::vector<int>{7, 8, 9, 10, 13, 14, 15}));
    EXPECT_FALSE(e.cv.IsLineHidden(e.cv.CaretY() - 1));  // the caret moved out of the fold
    e.cv.UnfoldAll();
    EXPECT_TRUE(e.HiddenOnScreen().empty());
}

TEST(CodeView, FoldStateIsRestoredWhereItStillMatches) {
    Editor e;
    e.cv.Fold(6);
    e.cv.Fold(12);
    std::string state = e.cv.GetFoldState();
    EXPECT_EQ(state, "F1:6-10,12-15");

    e.cv.SetText(kUnit);  // loading forgets folds
    EXPECT_TRUE(e.HiddenOnScreen().empty());
    e.cv.SetFoldState(state);  // kept until the fold ranges of the new text are computed
    e.Idle();
    EXPECT_EQ(e.HiddenOnScreen(), (std::vector<int>{7, 8, 9, 10, 13, 14, 15}));

    std::string changed = kUnit;
    changed.insert(changed.find("  z"), "  w := 0;\n");  // B now ends one line later
    e.cv.SetText(changed);
    e.cv.SetFoldState(state);
    EXPECT_TRUE(e.cv.IsFolded(6));
    EXPECT_FALSE(e.cv.IsFolded(12));
    e.cv.SetFoldState("kaputt");
    EXPECT_TRUE(e.HiddenOnScreen().empty());
}

TEST(CodeView, BookmarkFollowsInsertedAndDeletedLines) {
    Editor e;
    e.cv.SetBookmark(3, 15);
    e.cv.SetBookmark(5, 8);
    e.cv.InsertLine(0, "// oben");
    EXPECT_EQ(e.cv.BookmarkLine(3), 16);
    EXPECT_EQ(e.cv.BookmarkLine(5), 9);
    e.cv.SetCaret(14, 100);  // end of "begin" above the mark, then Enter
    e.Type("\n");
    EXPECT_EQ(e.cv.BookmarkLine(3), 17);
    EXPECT_EQ(e.cv.BookmarkLine(5), 9);
    e.cv.DeleteLine(0);
    EXPECT_EQ(e.cv.BookmarkLine(3), 16);
    e.cv.ClearBookmark(5);
    EXPECT_EQ(e.cv.BookmarkLine(5), 0);
    EXPECT_EQ(e.cv.BookmarkLine(3), 16);
    e.cv.ClearAllBookmarks();
    EXPECT_EQ(e.cv.BookmarkLine(3), 0);
    e.cv.SetBookmark(1, 99);  // beyond the text: not set
    EXPECT_EQ(e.cv.BookmarkLine(1), 0);
}

TEST(CodeView, ReplaceAllIsOneUndoStep) {
    Editor e("a b a\nc a\nA", HighlighterKind::None);
    e.cv.SetCaret(1, 2);
    EXPECT_EQ(e.cv.SearchReplace("a", "xy", ssoReplaceAll | ssoWholeWord | ssoPrompt), 3);  // from the caret on
    EXPECT_EQ(e.cv.GetText(), "a b xy\nc xy\nxy");
    EXPECT_EQ(e.cv.CaretY(), 3);
    EXPECT_TRUE(e.cv.CanUndo());
    e.cv.Undo();
    EXPECT_EQ(e.cv.GetText(), "a b a\nc a\nA");
    EXPECT_FALSE(e.cv.CanUndo());  // loading left nothing to undo
    EXPECT_FALSE(e.cv.Modified());
    e.cv.Redo();
    EXPECT_EQ(e.cv.GetText(), "a b xy\nc xy\nxy");
    e.cv.SetCaret(1, 1);
    EXPECT_EQ(e.cv.SearchReplace("xy", "", ssoReplaceAll | ssoMatchCase), 3);
    EXPECT_EQ(e.cv.SearchReplace("nix", "x", ssoReplaceAll), 0);
}

TEST(CodeView, ReplaceAllKeepsChangeBarsBookmarksAndFolds) {
    // Hits on saved and unsaved lines, two on a line, inside a folded routine; a bookmark after
    // a hit on its line. Replace all, undo, redo: text, bars, marks and caret each time.
    Editor e(kUnit);
    e.cv.SetCaret(9, 1);
    e.Type("  ");  // line 8 (0-based) changed before the save
    e.cv.SetModified(false);
    e.cv.SetCaret(15, 1);
    e.Type("x");  // line 14 changed since
    e.cv.SetBookmark(2, 10, 9);  // "  y := 2;" after the "y"
    e.cv.Fold(12);  // procedure B, holding line 14
    const std::string before = e.cv.GetText();
    auto bars = [&] {
        std::string s;
        for (int i = 0; i < e.cv.LineCount(); ++i) s += static_cast<char>('0' + e.cv.LineChange(i));
        return s;
    };
    const std::string barsBefore = bars();
    EXPECT_EQ(barsBefore, "000000002000001000");
    e.cv.SetCaret(1, 1);
    EXPECT_EQ(e.cv.SearchReplace(":=", "=:=", ssoReplaceAll), 3);
    EXPECT_EQ(e.cv.Line(8), "    x =:= 1;");
    EXPECT_EQ(e.cv.Line(9), "  y =:= 2;");
    EXPECT_EQ(e.cv.Line(14), "x  z =:= 3;");
    EXPECT_EQ(bars(), "000000001100001000");
    EXPECT_EQ(e.cv.BookmarkLine(2), 10);
    EXPECT_EQ(e.cv.CaretY(), 15);  // after the last hit, its fold opened
    EXPECT_FALSE(e.cv.IsFolded(12));
    EXPECT_EQ(e.cv.SearchReplace("y", "yy", ssoReplaceAll | ssoWholeWord | ssoMatchCase), 0);  // from the caret
    e.cv.SetCaret(1, 1);
    EXPECT_EQ(e.cv.SearchReplace("Y", "yy", ssoReplaceAll | ssoWholeWord), 1);
    EXPECT_EQ(e.cv.Line(9), "  yy =:= 2;");
    e.cv.Undo();
    e.cv.Undo();
    EXPECT_EQ(e.cv.GetText(), before);
    EXPECT_EQ(bars(), "000000001100001000");  // undone lines stay marked
    EXPECT_EQ(e.cv.BookmarkLine(2), 10);
    EXPECT_TRUE(e.cv.Modified());
    e.cv.Redo();
    EXPECT_EQ(e.cv.Line(9), "  y =:= 2;");
    e.cv.Undo();
    e.cv.Undo();  // the typed "x"
    EXPECT_FALSE(e.cv.Modified());  // back at the save: its bars
    EXPECT_EQ(bars(), "000000002000000000");
}

TEST(CodeView, FindNextSelectsHitsUpToTheEnd) {
    Editor e("Foo foo\nxfoo FOO", HighlighterKind::None);
    e.cv.SetCaret(1, 1);
    std::vector<std::pair<int, int>> sel;
    while (e.cv.SearchReplace("foo", "foo", 0)) sel.emplace_back(e.cv.SelStart(), e.cv.SelEnd());
    EXPECT_EQ(sel, (std::vector<std::pair<int, int>>{{0, 3}, {4, 7}, {9, 12}, {13, 16}}));
    EXPECT_EQ(e.cv.SelText(), "FOO");  // the last hit stays selected
    e.cv.SetCaret(1, 1);
    EXPECT_EQ(e.cv.SearchReplace("foo", "", ssoWholeWord | ssoMatchCase), 1);
    EXPECT_EQ(e.cv.SelStart(), 4);
    EXPECT_EQ(e.cv.SearchReplace("foo", "", ssoWholeWord | ssoMatchCase), 0);
    auto hits = e.cv.FindAll("foo", 0, false);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(e.cv.HitSelStart(hits[3]), 13);
}

namespace {
// Foreground colour ("" for none) and boldness of the text at a line and byte column.
std::pair<std::string, bool> StyleAt(CodeView& cv, int line, int col) {
    std::string color;
    bool bold = false;
    for (const auto& t : cv.View().get_buffer()->get_iter_at_line_index(line, col).get_tags()) {
        if (t->property_foreground_set()) {
            Gdk::Color c = t->property_foreground_gdk();
            char buf[8];
            snprintf(buf, sizeof buf, "#%02X%02X%02X", c.get_red() >> 8, c.get_green() >> 8, c.get_blue() >> 8);
            color = buf;
        }
        if (t->property_weight_set() && t->property_weight() >= Pango::WEIGHT_BOLD) bold = true;
    }
    return {color, bold};
}
}  // namespace

TEST(CodeView, HighlighterStylesAndRemoval) {
    Editor e("{$IFDEF X} {%Frame} // note\nprocedure P; begin s := 'abc' + 42; end;\n");
    e.Idle();
    using S = std::pair<std::string, bool>;
    EXPECT_EQ(StyleAt(e.cv, 0, 1), (S{"#FF0000", true}));   // directive
    EXPECT_EQ(StyleAt(e.cv, 0, 12), (S{"#FF0000", false}));  // IDE directive
    EXPECT_EQ(StyleAt(e.cv, 0, 23), (S{"#0000FF", true}));   // comment
    EXPECT_EQ(StyleAt(e.cv, 1, 2), (S{"", true}));           // keyword
    EXPECT_EQ(StyleAt(e.cv, 1, 26), (S{"#0000FF", false}));  // string
    EXPECT_EQ(StyleAt(e.cv, 1, 32), (S{"#0000FF", false}));  // number
    EXPECT_EQ(StyleAt(e.cv, 1, 19), (S{"", false}));         // identifier
    e.cv.SetHighlighter(HighlighterKind::None);
    e.Idle();
    EXPECT_EQ(StyleAt(e.cv, 1, 2), (S{"", false}));
    EXPECT_TRUE(e.cv.FoldRanges().empty());
    e.cv.SetHighlighter(HighlighterKind::Ini);
    e.cv.SetText("[Optionen]\nKey=1\n");
    e.Idle();
    EXPECT_TRUE(StyleAt(e.cv, 0, 1).second);  // section
}

TEST(CodeView, ModifiedFlagFollowsEditsUndoAndSaving) {
    Editor e("abc\n", HighlighterKind::None);
    int signals = 0;
    e.cv.signal_modified_changed().connect([&] { ++signals; });
    EXPECT_FALSE(e.cv.Modified());
    e.cv.SetCaret(1, 4);
    e.Type("d");
    EXPECT_TRUE(e.cv.Modified());
    EXPECT_EQ(signals, 1);
    e.cv.Undo();
    EXPECT_FALSE(e.cv.Modified());
    e.cv.Redo();
    EXPECT_TRUE(e.cv.Modified());
    e.cv.SetModified(false);  // saved
    EXPECT_FALSE(e.cv.Modified());
    e.cv.Undo();  // now differs from the saved text
    EXPECT_TRUE(e.cv.Modified());
    e.cv.Redo();
    EXPECT_FALSE(e.cv.Modified());
    e.cv.SetText("neu");
    EXPECT_FALSE(e.cv.Modified());
    EXPECT_FALSE(e.cv.CanUndo());
}

TEST(CodeView, TextKeepsLineRulesAndByteLength) {
    Editor e("a\r\nb", HighlighterKind::None);
    EXPECT_EQ(e.cv.LineCount(), 2);
    EXPECT_EQ(e.cv.GetText(), "a\nb");  // no final break added
    e.cv.SetCaret(2, 2);
    e.cv.InsertText("x\r\ny\rz");
    EXPECT_EQ(e.cv.Lines(), (std::vector<std::string>{"a", "bx", "y", "z"}));
    EXPECT_EQ(e.cv.ByteLength(), e.cv.GetText().size());
    e.cv.SetLine(0, "äöü");
    e.cv.DeleteLine(3);
    EXPECT_EQ(e.cv.GetText(), "äöü\nbx\ny");
    EXPECT_EQ(e.cv.ByteLength(), e.cv.GetText().size());
    e.cv.SetText("eins\nzwei\n");
    EXPECT_EQ(e.cv.LineCount(), 2);
    EXPECT_EQ(e.cv.GetText(), "eins\nzwei\n");
    e.cv.SetText("\n");
    EXPECT_EQ(e.cv.LineCount(), 1);
    EXPECT_EQ(e.cv.GetText(), "\n");
    e.cv.SetText("");
    EXPECT_EQ(e.cv.LineCount(), 0);
    e.cv.AddLine("x");
    EXPECT_EQ(e.cv.GetText(), "x");
}

TEST(CodeView, TextTheBufferCannotHoldIsKept) {
    using namespace std::string_literals;
    std::string withNul = "a\0b\n\xE2\x90\x80 c\n"s;  // a NUL and the usual NUL symbol
    Editor e(withNul, HighlighterKind::None);
    EXPECT_EQ(e.cv.GetText(), withNul);
    EXPECT_EQ(e.cv.Line(0), "a\0b"s);
    EXPECT_EQ(e.cv.ByteLength(), withNul.size());
    e.cv.SetCaret(1, 2);
    e.cv.InsertText("\0"s);
    EXPECT_EQ(e.cv.Lines()[0], "a\0\0b"s);
    EXPECT_EQ(e.cv.SearchReplace("\0\0"s, "-", ssoReplaceAll), 0);  // from the caret on
    e.cv.SetCaret(1, 1);
    EXPECT_EQ(e.cv.SearchReplace("\0\0"s, "-", ssoReplaceAll), 1);
    EXPECT_EQ(e.cv.GetText(), "a-b\n\xE2\x90\x80 c\n"s);

    e.cv.SetText("ok \xFF\xFE end");  // broken UTF-8 is shown repaired, not dropped
    EXPECT_EQ(e.cv.LineCount(), 1);
    EXPECT_NE(e.cv.Line(0).find("end"), std::string::npos);
}

TEST(CodeView, UpdateBracketIsOneStepAndOneChange) {
    Editor e("x1\nx2\nx3\n", HighlighterKind::None);
    int changes = 0;
    e.cv.signal_change().connect([&] { ++changes; });
    e.cv.BeginUpdate();
    for (int i = 0; i < e.cv.LineCount(); ++i) e.cv.SetLine(i, "  " + e.cv.Line(i));
    e.cv.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.cv.GetText(), "  x1\n  x2\n  x3\n");
    e.cv.Undo();
    EXPECT_EQ(e.cv.GetText(), "x1\nx2\nx3\n");
    EXPECT_FALSE(e.cv.CanUndo());
}

TEST(CodeView, InsertedTextIsAnUndoStepOfItsOwn) {
    // Typing, a one-character insertion (as a class member is put in), typing again.
    for (const std::string inserted : {"X", "Add("}) {
        Editor e("begin\n", HighlighterKind::Pascal);
        e.cv.SetFocus();
        e.cv.SetCaret(1, 6);
        e.Type("ab");
        e.cv.InsertText(inserted);
        e.Type("cd");
        EXPECT_EQ(e.cv.Line(0), "beginab" + inserted + "cd");
        e.cv.Undo();
        EXPECT_EQ(e.cv.Line(0), "beginab" + inserted) << inserted;
        e.cv.Undo();
        EXPECT_EQ(e.cv.Line(0), "beginab") << inserted;
        e.cv.Undo();
        EXPECT_EQ(e.cv.Line(0), "begin") << inserted;
        EXPECT_FALSE(e.cv.CanUndo());
    }
}

TEST(CodeView, CaretSelectionAndWords) {
    Editor e("  Form1.Show;\n  x := Größe;", HighlighterKind::None);
    e.cv.SetCaret(2, 10);
    EXPECT_EQ(e.cv.CaretX(), 10);
    EXPECT_EQ(e.cv.WordAtCaret(), "Größe");
    EXPECT_TRUE(e.cv.SelectWordAtCaret());
    EXPECT_EQ(e.cv.SelText(), "Größe");
    e.cv.SelectLineTrimmed(1);
    EXPECT_EQ(e.cv.SelText(), "Form1.Show;");
    e.cv.SelectNone();
    EXPECT_FALSE(e.cv.SelAvail());
    e.cv.SetSelStart(2);
    e.cv.SetSelEnd(7);
    EXPECT_EQ(e.cv.SelText(), "Form1");
    e.cv.SetSelText("Dlg");
    EXPECT_EQ(e.cv.Line(0), "  Dlg.Show;");
    e.cv.SelectAll();
    EXPECT_EQ(e.cv.SelText(), e.cv.GetText());
    e.cv.SetCaretY(99);
    EXPECT_EQ(e.cv.CaretY(), 2);
    EXPECT_EQ(e.cv.WordAt(1, 4), "Dlg");
}

TEST(CodeView, TopLineJump) {
    std::string t;
    for (int i = 1; i <= 300; ++i) t += "line " + std::to_string(i) + "\n";
    Editor e(t, HighlighterKind::None);
    e.cv.SetCaret(150, 1);
    e.cv.SetTopLine(150);
    e.Idle();
    EXPECT_EQ(e.cv.TopLine(), 150);
    EXPECT_GT(e.cv.LinesInWindow(), 10);
    EXPECT_GT(e.cv.View().get_border_window_size(Gtk::TEXT_WINDOW_LEFT), 57);  // room for "300"
    e.cv.SetText("kurz\n");
    Settle();
    EXPECT_EQ(e.cv.View().get_border_window_size(Gtk::TEXT_WINDOW_LEFT), 57);
}

TEST(CodeView, MouseEventsReachTheOwner) {
    Editor e;
    std::vector<bool> doubles, moves;
    std::vector<std::string> ctrlWords;
    int menus = 0;
    e.Click(GDK_BUTTON_PRESS, 1, 0, 12);
    e.Click(GDK_2BUTTON_PRESS, 1, 0, 12);  // no handler yet: the word is selected
    EXPECT_EQ(e.cv.SelText(), "procedure");

    e.cv.signal_double_click().connect([&](bool shift) { doubles.push_back(shift); });
    e.cv.signal_ctrl_mouse_up().connect([&](const std::string& w) { ctrlWords.push_back(w); });
    e.cv.signal_context_menu().connect([&] { ++menus; });
    e.Click(GDK_2BUTTON_PRESS, 1, GDK_SHIFT_MASK, 12);
    e.Click(GDK_2BUTTON_PRESS, 1, 0, 12);
    EXPECT_EQ(doubles, (std::vector<bool>{true, false}));

    e.cv.SetCaret(7, 1);
    e.Click(GDK_BUTTON_RELEASE, 1, GDK_CONTROL_MASK, 6);
    Settle();
    EXPECT_EQ(ctrlWords, (std::vector<std::string>{"procedure"}));

    e.cv.signal_mouse_move().connect([&](int, int, bool ctrl) { moves.push_back(ctrl); });
    for (guint state : {guint(GDK_CONTROL_MASK), 0u}) {
        GdkEvent* ev = gdk_event_new(GDK_MOTION_NOTIFY);
        ev->motion.window = GDK_WINDOW(g_object_ref(e.cv.View().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj()));
        ev->motion.x = 20;
        ev->motion.y = 5;
        ev->motion.state = state;
        gtk_widget_event(GTK_WIDGET(e.cv.View().gobj()), ev);
        gdk_event_free(ev);
        if (state) {
            EXPECT_EQ(StyleAt(e.cv, 0, 1).first, "#0000FF");  // the word under the mouse as a link
        }
    }
    EXPECT_EQ(moves, (std::vector<bool>{true, false}));
    EXPECT_EQ(StyleAt(e.cv, 0, 1).first, "");

    // The owner is asked to fill the menu; an empty menu is not shown (a shown menu would grab
    // the display that the other window tests share).
    e.cv.SetCaret(1, 1);
    e.Click(GDK_BUTTON_PRESS, 3, 0, 12);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(e.cv.CaretY(), 13);  // a right click outside the selection moves the caret
    EXPECT_FALSE(e.cv.ContextMenu().get_visible());
}

TEST(CodeView, KeysForFoldLevelUndoAndDeleteLine) {
    Editor e;
    e.cv.SetFocus();
    Settle();
    GtkWidget* w = GTK_WIDGET(e.cv.View().gobj());
    std::vector<guint> released;
    e.cv.signal_key_up().connect([&](guint key, guint) { released.push_back(key); });
    // Key events go straight to the view (no pointer warp on the shared test display).
    auto send = [&](guint key, guint mods) {
        SendKey(e.cv.View().get_window(Gtk::TEXT_WINDOW_WIDGET)->gobj(), key, mods, w);
    };
    send(GDK_2, GDK_MOD1_MASK | GDK_SHIFT_MASK);
    EXPECT_EQ(e.HiddenOnScreen(), (std::vector<int>{7, 8, 9, 10, 13, 14, 15}));
    send(GDK_0, GDK_MOD1_MASK | GDK_SHIFT_MASK);
    EXPECT_TRUE(e.HiddenOnScreen().empty());

    e.cv.SetCaret(9, 1);
    send(GDK_y, GDK_CONTROL_MASK);
    EXPECT_EQ(e.cv.Line(8), "  y := 2;");
    send(GDK_z, GDK_CONTROL_MASK);
    EXPECT_EQ(e.cv.Line(8), "  x := 1;");
    EXPECT_FALSE(e.cv.Modified());
    EXPECT_NE(std::find(released.begin(), released.end(), GDK_z), released.end());
}

TEST(CodeView, TabAndShiftTabIndentTheSelectedLinesAsOneStep) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += (i % 3 == 0 ? " x" : "  y") + std::to_string(i) + "\n";
    Editor e(text, HighlighterKind::None);
    e.cv.SetFocus();
    e.cv.SetSelectionLC(2, 2, 12, 1);  // lines 2..11; the last one is not touched
    e.Key(GDK_Tab);
    std::vector<std::string> lines = e.cv.Lines();
    for (int i = 0; i < 12; ++i) {
        std::string want = (i % 3 == 0 ? " x" : "  y") + std::to_string(i);
        if (i >= 1 && i <= 10) want = "  " + want;
        EXPECT_EQ(lines[static_cast<size_t>(i)], want) << i;
    }
    EXPECT_TRUE(e.cv.SelAvail());
    std::string selected;  // from the same character on, up to the start of line 12
    for (int i = 1; i <= 10; ++i) selected += lines[static_cast<size_t>(i)] + "\n";
    EXPECT_EQ(e.cv.SelText(), selected.substr(3));
    e.Key(GDK_z, GDK_CONTROL_MASK);
    EXPECT_EQ(e.cv.GetText(), text);
    EXPECT_FALSE(e.cv.Modified());

    e.cv.SetSelectionLC(1, 1, 4, 3);
    e.Key(GDK_ISO_Left_Tab, GDK_SHIFT_MASK);  // only lines starting with two blanks lose them
    EXPECT_EQ(e.cv.Lines()[0], " x0");
    EXPECT_EQ(e.cv.Lines()[1], "y1");
    EXPECT_EQ(e.cv.Lines()[3], " x3");
    EXPECT_EQ(e.cv.Lines()[4], "  y4");
    e.Key(GDK_z, GDK_CONTROL_MASK);
    EXPECT_EQ(e.cv.GetText(), text);

    e.cv.SetCaret(2, 1);  // without a selection Tab is a tab character
    e.Key(GDK_Tab);
    EXPECT_EQ(e.cv.Lines()[1], "\t  y1");
}

TEST(CodeView, EnterKeepsTheLeadingBlanks) {
    Editor e("begin\n    x := 1;\n", HighlighterKind::Pascal);
    e.cv.SetFocus();
    e.cv.SetCaret(2, 12);
    e.Key(GDK_Return);
    EXPECT_EQ(e.cv.Line(2), "    ");
    EXPECT_EQ(e.cv.CaretY(), 3);
    EXPECT_EQ(e.cv.CaretX(), 5);
    e.Type("y");
    EXPECT_EQ(e.cv.Line(2), "    y");
    e.cv.SetCaret(2, 3);  // inside the blanks: only those before the caret
    e.Key(GDK_KP_Enter);
    EXPECT_EQ(e.cv.Line(1), "  ");
    EXPECT_EQ(e.cv.Line(2), "    x := 1;");
    e.Key(GDK_z, GDK_CONTROL_MASK);
    EXPECT_EQ(e.cv.GetText(), "begin\n    x := 1;\n    y\n");
}

TEST(CodeView, CharactersTheBufferTakesDifferentlyComeBack) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string ch;
    } cases[] = {
        {"NUL", "\0"s}, {"U+0085", "\xC2\x85"}, {"U+2028", "\xE2\x80\xA8"}, {"U+2029", "\xE2\x80\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "a" + c.ch + "b\nzwei " + c.ch + c.ch + "\n";
        Editor e(text, HighlighterKind::Pascal);
        EXPECT_EQ(e.cv.LineCount(), 2);
        EXPECT_EQ(e.cv.GetText(), text);
        EXPECT_EQ(e.cv.Line(0), "a" + c.ch + "b");
        EXPECT_EQ(e.cv.ByteLength(), text.size());
        e.cv.SetCaret(1, 3);  // after the character
        e.Type("xy");
        EXPECT_EQ(e.cv.Line(0), "a" + c.ch + "xyb");
        e.cv.SetSelection(0, 3);
        EXPECT_EQ(e.cv.SelText(), "a" + c.ch + "x");
        e.cv.SetSelText("");
        EXPECT_EQ(e.cv.Line(0), "yb");
        e.cv.Undo();
        e.cv.Undo();
        EXPECT_EQ(e.cv.GetText(), text);
        e.cv.Redo();
        e.cv.SetCaret(2, 1);
        e.cv.InsertText(c.ch + "\n");  // inserted through the editor's own calls
        EXPECT_EQ(e.cv.Lines(), (std::vector<std::string>{"a" + c.ch + "xyb", c.ch, "zwei " + c.ch + c.ch}));
        e.Idle();
        EXPECT_EQ(e.cv.LineCount(), 3);
    }
}

TEST(CodeView, TypedStandInGlyphsStayWhatTheyAre) {
    using namespace std::string_literals;
    Editor e("a\0b\n"s, HighlighterKind::None);
    e.cv.SetCaret(1, 4);
    auto buffer = e.cv.View().get_buffer();
    for (const char* glyph : {"\xE2\x90\x80", "\xC2\xB6", "\xE2\x86\xB5", "\xE2\x90\xA4"})
        buffer->insert_interactive_at_cursor(glyph, true);
    EXPECT_EQ(e.cv.GetText(), "a\0b\xE2\x90\x80\xC2\xB6\xE2\x86\xB5\xE2\x90\xA4\n"s);
    // Typed or pasted breaks and separators: the separators are kept as they are.
    buffer->insert_interactive_at_cursor("\r\n", true);
    buffer->insert_interactive_at_cursor("p\xE2\x80\xA9q", true);
    EXPECT_EQ(e.cv.Lines().back(), "p\xE2\x80\xA9q");
    EXPECT_EQ(e.cv.LineCount(), 2);
}

TEST(CodeView, ChangeBarsAfterUndoBackToTheSavedText) {
    Editor e("a\nb\nc\n", HighlighterKind::None);
    e.cv.SetCaret(1, 2);
    e.Type("1");
    EXPECT_EQ(e.cv.LineChange(0), 1);
    e.cv.Undo();  // back to the text as loaded: nothing was ever saved
    EXPECT_FALSE(e.cv.Modified());
    EXPECT_EQ(e.cv.LineChange(0), 0);

    e.cv.SetCaret(2, 2);
    e.Type("2");
    e.cv.SetModified(false);  // saved
    EXPECT_EQ(e.cv.LineChange(1), 2);
    e.cv.SetCaret(3, 2);
    e.Type("3");
    e.cv.SetCaret(1, 2);
    e.Type("4");
    EXPECT_EQ(e.cv.LineChange(2), 1);
    e.cv.Undo();
    e.cv.Undo();
    EXPECT_FALSE(e.cv.Modified());
    EXPECT_EQ(e.cv.LineChange(0), 0);
    EXPECT_EQ(e.cv.LineChange(1), 2);
    EXPECT_EQ(e.cv.LineChange(2), 0);
    e.cv.Undo();  // before the save: a change again
    EXPECT_EQ(e.cv.LineChange(1), 1);
}

TEST(CodeView, BracketsInStringsAndCommentsDoNotCount) {
    Editor e("x := (a + ')' { ( } + [b]);\n// )\ny := (c\n  (* ] *) + d);\n", HighlighterKind::Pascal);
    auto bold = [&](int line, int col) { return StyleAt(e.cv, line, col).second; };
    e.cv.SetCaret(1, 6);  // before the first "("
    Settle();
    EXPECT_TRUE(bold(0, 5));
    EXPECT_TRUE(bold(0, 25));
    EXPECT_FALSE(bold(0, 11));
    e.cv.SetCaret(3, 6);
    Settle();
    EXPECT_TRUE(bold(2, 5));
    EXPECT_TRUE(bold(3, 13));
    e.cv.SetCaret(1, 12);  // the ")" in the string matches nothing
    Settle();
    EXPECT_FALSE(bold(0, 11));
    EXPECT_FALSE(bold(0, 5));
}

// A text with a line too long to lay out is shown with that line cut, takes no edit (typed,
// pasted or by the program) and gives its text back whole; other texts are untouched.
TEST(CodeView, ATextWithAHugeLineIsShownCutAndKeptWhole) {
    const std::string huge = "const S = '" + std::string(3 * CodeView::kLongLineBytes, 'a') + "\xC3\xA4';";
    const std::string text = "unit L;\r\n" + huge + "\r\nend.";
    Editor e(text);
    EXPECT_TRUE(e.cv.LinesCut());
    EXPECT_TRUE(e.cv.ReadOnly());
    EXPECT_EQ(e.cv.GetText(), "unit L;\n" + huge + "\nend.");
    EXPECT_EQ(e.cv.ByteLength(), e.cv.GetText().size());
    EXPECT_FALSE(e.cv.TrailingLineBreak());
    EXPECT_EQ(e.cv.LineCount(), 3);
    EXPECT_EQ(e.cv.Line(1).size(), CodeView::kShownLineBytes + 4);  // " …"
    EXPECT_EQ(e.cv.Line(2), "end.");
    e.cv.SetCaret(3, 1);
    e.Type("x");
    e.cv.InsertText("y");
    e.cv.SetLine(0, "z");
    e.cv.DeleteLine(2);
    e.cv.SetReadOnly(false);
    e.Type("x");
    EXPECT_FALSE(e.cv.Modified());
    EXPECT_EQ(e.cv.GetText(), "unit L;\n" + huge + "\nend.");
    // A text without such lines is as before.
    e.cv.SetText(kUnit);
    EXPECT_FALSE(e.cv.LinesCut());
    EXPECT_FALSE(e.cv.ReadOnly());
    e.cv.SetCaret(1, 1);
    e.Type("x");
    EXPECT_EQ(e.cv.GetText(), std::string("x") + kUnit);
}
