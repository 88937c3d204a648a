// Jumps that land in a large unit which is not open yet: the search in project files, go to
// declaration, "Zurück"/"Vorwärts" and the hit list's first jump each show the target line.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#define GTK_TEXT_USE_INTERNAL_UNSUPPORTED_API
#include <gtk/gtktextlayout.h>

#include <functional>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/Project.h"
#include "editor/FindAll.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

namespace {

constexpr int kTarget = 5000;  // 1-based line of the declaration in the big unit

// Real code around the target: the end of a routine with try ... finally, then the target
// routine, whose var block holds a nested routine. 32 lines; FernesZiel is on line kRealAt + 1.
constexpr int kRealAt = 13;
const char* const kRealCode =
    "procedure TMainCommands.DoCloseAllTabs(ANotebook: TFileViewNotebook; var bAbort: boolean);\n"
    "var\n"
    "  iPage: integer;\n"
    "  List: TStringList;\n"
    "begin\n"
    "  List := TStringList.Create;\n"
    "  try\n"
    "    for iPage := ANotebook.PageCount - 1 downto 0 do\n"
    "      if (not bAbort) and (iPage <> ANotebook.PageIndex) then List.Add(IntToStr(iPage));\n"
    "  finally\n"
    "    List.Free;\n"
    "  end;\n"
    "end;\n"
    "procedure FernesZiel(A: Integer);\n"
    "var\n"
    "  sMessage: string = '';\n"
    "\n"
    "  function Shown(const S: string): Integer;\n"
    "  var\n"
    "    k: Integer;\n"
    "  begin\n"
    "    Result := 0;\n"
    "    for k := 1 to Length(S) do\n"
    "      if S[k] = #$0A then Inc(Result);\n"
    "  end;\n"
    "begin\n"
    "  sMessage := 'Number of parameters: ' + IntToStr(A);\n"
    "  if Shown(sMessage) > 0 then\n"
    "  begin\n"
    "    Helfer(A);\n"
    "  end;\n"
    "end;\n";

// 8,000 lines; line kTarget declares FernesZiel, the only line holding that word. Plain, the
// other lines are comments; real, 32 lines of real code stand around the target.
std::string BigUnit(bool real = false) {
    // A real unit opens with a licence comment wider than the view.
    std::string s = real ? "{ This unit holds the commands of the main form; it is free software, "
                           "distributed under the terms of the licence named in the project file. }\n"
                         : "unit big;\n";
    s += "\ninterface\n\nimplementation\n\n";
    int n = 6;
    const int from = real ? kTarget - 1 - kRealAt : kTarget - 1;
    // Real comments run wider than the view.
    const std::string tail = real ? " " + std::string(100, '-') : "";
    for (; n < from; ++n) s += "// Zeile " + std::to_string(n + 1) + tail + "\n";
    if (real) {
        s += kRealCode;
        n += 32;
    } else {
        s += "procedure FernesZiel(A: Integer);\nbegin\n  Helfer(A);\nend;\n";
        n += 4;
    }
    for (; n < 7999; ++n) s += "// Zeile " + std::to_string(n + 1) + tail + "\n";
    return s + "end.\n";
}

bool Drawn(codeview::CodeView& m) {
    Gtk::TextView& v = m.View();
    return v.get_mapped() && v.get_allocation().get_height() > 50 && m.LinesInWindow() > 5;
}

// The target line is on screen within the first few lines of the view.
testing::AssertionResult NearTop(codeview::CodeView& m, int line) {
    const int top = m.TopLine(), rows = m.LinesInWindow();
    if (top <= line && line <= top + 3 && line < top + rows) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "visible lines " << top << ".." << top + rows - 1 << ", wanted " << line;
}

// 6,000 lines; Helfer is declared in the interface and, last, on line kHelfer.
constexpr int kHelfer = 3000;
std::string HelperUnit() {
    std::string s = "unit helfer;\n\ninterface\n\nprocedure Helfer(B: Integer);\n\nimplementation\n\n";
    int n = 8;
    for (; n < kHelfer - 1; ++n) s += "// Zeile " + std::to_string(n + 1) + "\n";
    s += "procedure Helfer(B: Integer);\n";
    for (++n; n < 5999; ++n) s += "// Zeile " + std::to_string(n + 1) + "\n";
    return s + "end.\n";
}

// A press and release of the left button at a point of the text window, as X sends them.
void Click(codeview::CodeView& m, int bx, int by, guint state) {
    Gtk::TextView& v = m.View();
    int wx = 0, wy = 0;
    v.buffer_to_window_coords(Gtk::TEXT_WINDOW_TEXT, bx, by, wx, wy);
    GdkWindow* w = v.get_window(Gtk::TEXT_WINDOW_TEXT)->gobj();
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        e->button.window = GDK_WINDOW(g_object_ref(w));
        e->button.send_event = TRUE;
        e->button.time = GDK_CURRENT_TIME;
        e->button.x = wx;
        e->button.y = wy;
        e->button.state = state | (type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0);
        e->button.button = 1;
        e->button.device = gdk_device_get_core_pointer();
        gtk_main_do_event(e);
        gdk_event_free(e);
    }
}

// Ctrl+click on the middle of the given word's first occurrence on a line (1-based).
void CtrlClickWord(codeview::CodeView& m, int line, const std::string& word) {
    const size_t col = m.Line(line - 1).find(word);
    ASSERT_NE(col, std::string::npos);
    Gtk::TextIter it = m.View().get_buffer()->get_iter_at_line_index(line - 1, static_cast<int>(col + word.size() / 2));
    Gdk::Rectangle r;
    m.View().get_iter_location(it, r);
    Click(m, r.get_x() + 1, r.get_y() + r.get_height() / 2, GDK_CONTROL_MASK);
}

class Jumps : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::unique_ptr<TMainForm> form;
    std::string dir;
    bool realCode = false;  // the big unit with real code around the target

    void SetUp() override {
        dir = cfg.Dir() + "/neu/";
        ForceDirectories(dir);
        WriteText(dir + "neu.lpr",
                  "program neu;\n\n{$mode objfpc}{$H+}\n\nuses\n  Interfaces, Forms, big, rufer;\n\n"
                  "begin\n  Application.Initialize;\n  Application.Run;\nend.\n");
        WriteText(dir + "neu.lpi",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n"
                  "    <Units Count=\"4\">\n"
                  "      <Unit0>\n        <Filename Value=\"neu.lpr\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit0>\n"
                  "      <Unit1>\n        <Filename Value=\"rufer.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit1>\n"
                  "      <Unit2>\n        <Filename Value=\"big.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit2>\n"
                  "      <Unit3>\n        <Filename Value=\"helfer.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit3>\n"
                  "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
        WriteText(dir + "big.pas", BigUnit(realCode));
        WriteText(dir + "helfer.pas", HelperUnit());
        WriteText(dir + "rufer.pas",
                  "unit rufer;\n\ninterface\n\nimplementation\n\nuses big;\n\nprocedure Los;\nbegin\n"
                  "  FernesZiel(1);\nend;\n\nend.\n");
        form = std::make_unique<TMainForm>();
        form->show();
        Settle();
    }
    void TearDown() override {
        if (form && !form->Closed()) {
            for (int i = form->PageCount() - 1; i >= 0; --i) form->PageChild(i)->AdvMemo1.SetModified(false);
            form->FileExit();
        }
        form.reset();
    }
    Tchild_Source* Page(const std::string& name) {
        for (int i = 0; i < form->PageCount(); ++i)
            if (form->PageChild(i)->FFileName == dir + name) return form->PageChild(i);
        return nullptr;
    }
    Tchild_Source& OpenPage(const std::string& name) {
        form->OpenThisFileType(dir + name, false, "");
        Tchild_Source* c = Page(name);
        EXPECT_NE(c, nullptr) << name;
        EXPECT_TRUE(PumpUntil([&] { return Drawn(c->AdvMemo1); }));
        return *c;
    }
    TF_FindAll& SearchAll(const std::string& term) {
        EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(form->gobj()), GDK_f,
                                              GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
        TF_FindAll& w = *form->F_FindAll;
        w.cbFind.get_entry()->set_text(term);
        w.bnStartSearch.clicked();
        w.WaitForSearch();
        return w;
    }
    static bool SelectHit(TF_FindAll& w, const std::string& file, int line) {
        for (const auto& f : w.Store->children()) {
            if (Glib::ustring(f[w.Cols.text]).raw().rfind(file, 0) != 0) continue;
            for (const auto& l : f.children())
                if (l[w.Cols.line] == line) {
                    w.TVFind.expand_all();
                    w.TVFind.get_selection()->select(l);
                    return true;
                }
        }
        return false;
    }
    // The big unit's page once the jump has put its caret on the target line.
    Tchild_Source* Landed(const std::string& name = "big.pas", int line = kTarget) {
        Tchild_Source* c = nullptr;
        PumpUntil([&] {
            c = Page(name);
            return c && form->FCurrentChild == c && c->AdvMemo1.CaretY() == line && Drawn(c->AdvMemo1);
        });
        return c;
    }
    // Once the view's size settles, the line is on screen near the top.
    static testing::AssertionResult ShownNearTop(codeview::CodeView& m, int line) {
        PumpUntil([&] { return bool(NearTop(m, line)); }, 1500);
        Settle();
        return NearTop(m, line);
    }
};

}  // namespace

TEST_F(Jumps, EachJumpIntoTheBigUnitShowsItsLineNearTheTop) {
    struct Case {
        const char* name;
        std::function<void()> jump;
    };
    const Case cases[] = {
        {"Suche in allen Projektdateien",
         [&] {
             OpenPage("neu.lpr");
             TF_FindAll& w = SearchAll("FernesZiel");
             ASSERT_TRUE(SelectHit(w, dir + "big.pas", kTarget - 1));
             w.TVFindDblClick();
         }},
        {"Gehe zur Deklaration",
         [&] {
             OpenPage("neu.lpr");
             Tchild_Source& r = OpenPage("rufer.pas");
             r.AdvMemo1.SetCaret(11, 5);
             r.AdvMemo1MouseUp(r.AdvMemo1.WordAtCaret());
         }},
        {"Zurück",
         [&] {
             Tchild_Source& r = OpenPage("rufer.pas");
             r.AdvMemo1.SetCaret(3, 1);
             form->Positions.NavLines = {std::to_string(kTarget)};
             form->Positions.NavFiles = {dir + "big.pas"};
             form->Positions.NavIndex = 0;
             form->bnPrevPosClick();
         }},
        {"Vorwärts",
         [&] {
             Tchild_Source& r = OpenPage("rufer.pas");
             r.AdvMemo1.SetCaret(3, 1);
             form->Positions.NavLines = {"3", std::to_string(kTarget)};
             form->Positions.NavFiles = {dir + "rufer.pas", dir + "big.pas"};
             form->Positions.NavIndex = 0;
             form->bnNextPosClick();
         }},
        {"erste Suche mit Trefferliste",
         [&] {
             OpenPage("neu.lpr");
             form->OpenThisFileType(dir + "big.pas", false, "");
             form->ckFindInOpenFiles.set_active(true);
             form->bnFindClick();
             form->edFind.get_entry()->set_text("FernesZiel");
             form->bnFindStartClick(TMainForm::FindSender::FindStart);
             ASSERT_EQ(form->lbFind.Count(), 1);
             ASSERT_TRUE(PumpUntil([&] { return form->lbToDo.Count() == 0; }));
         }},
    };
    for (bool real : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (real ? ", real code" : ", comments"));
            TearDown();
            realCode = real;
            SetUp();
            k.jump();
            Tchild_Source* c = Landed();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->AdvMemo1.CaretY(), kTarget);
            EXPECT_TRUE(ShownNearTop(c->AdvMemo1, kTarget));
            EXPECT_TRUE(boxes.shown.empty());
        }
}

// The view's second scroll to the line, when it gets its final size after the jump, comes
// while GTK still measures the lines in idle time and the caret does not move: GTK carries such
// a scroll out only in a measuring pass of its own, which nothing asks for.
TEST(JumpScroll, TheLineGoesToTheTopWhileTheLinesAreStillBeingMeasured) {
    for (bool real : {false, true}) {
        SCOPED_TRACE(real ? "real code" : "comments");
        Gtk::Window win;
        win.set_default_size(600, 480);
        codeview::CodeView cv;
        win.add(cv);
        cv.SetHighlighter(codeview::HighlighterKind::Pascal);
        cv.SetText(BigUnit(real));
        win.show_all();
        GtkTextView* tv = cv.View().gobj();
        // Drawn once (the lines on screen coloured), no measuring pass due, the rest unmeasured.
        auto settled = [&] { return Drawn(cv) && tv->first_validate_idle == 0; };
        for (int i = 0; i < 100000 && !settled(); ++i) gtk_main_iteration_do(FALSE);
        gdk_window_process_updates(cv.View().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj(), TRUE);
        for (int i = 0; i < 100000 && !settled(); ++i) gtk_main_iteration_do(FALSE);
        ASSERT_TRUE(Drawn(cv));
        ASSERT_TRUE(tv->layout && !gtk_text_layout_is_valid(tv->layout));
        cv.SetTopLine(kTarget);
        PumpUntil([&] { return bool(NearTop(cv, kTarget)); }, 1500);
        EXPECT_TRUE(NearTop(cv, kTarget));
        EXPECT_EQ(cv.CaretY(), 1);
    }
}

TEST_F(Jumps, AJumpRightAfterTheUnitOpenedShowsItsLine) {
    TearDown();
    realCode = true;
    SetUp();
    form->OpenThisFileType(dir + "big.pas", false, "");
    Tchild_Source* c = Page("big.pas");
    ASSERT_NE(c, nullptr);
    GtkTextView* tv = c->AdvMemo1.View().gobj();
    auto settled = [&] { return Drawn(c->AdvMemo1) && tv->first_validate_idle == 0; };
    for (int i = 0; i < 100000 && !settled(); ++i) gtk_main_iteration_do(FALSE);
    ASSERT_TRUE(tv->layout && !gtk_text_layout_is_valid(tv->layout));
    c->JumpToLine(kTarget - 1, 1);
    EXPECT_TRUE(ShownNearTop(c->AdvMemo1, kTarget));
    EXPECT_EQ(c->AdvMemo1.CaretY(), kTarget);
}

TEST_F(Jumps, ANewUserSearchesTheProjectAndCtrlClicksARoutine) {
    // The Lazarus project's main unit, then a search of all its files.
    OpenPage("neu.lpr");
    ASSERT_FALSE(form->Project.ProjectFiles.empty());
    TF_FindAll& w = SearchAll("FernesZiel");
    ASSERT_TRUE(SelectHit(w, dir + "big.pas", kTarget - 1));
    w.TVFindDblClick();
    Tchild_Source* big = Landed();
    ASSERT_NE(big, nullptr);
    codeview::CodeView& m = big->AdvMemo1;
    EXPECT_TRUE(ShownNearTop(m, kTarget));
    EXPECT_EQ(m.CaretX(), 1);
    EXPECT_TRUE(m.ActiveLineHighlight());  // the caret line is marked
    EXPECT_EQ(m.View().get_toplevel(), static_cast<Gtk::Widget*>(form.get()));

    // Ctrl+click on a routine that another unit, not open yet, declares.
    CtrlClickWord(m, kTarget + 2, "Helfer");
    Tchild_Source* helper = Landed("helfer.pas", kHelfer);
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(ShownNearTop(helper->AdvMemo1, kHelfer));
    EXPECT_EQ(form->Positions.NavFiles.back(), dir + "big.pas");
    EXPECT_EQ(form->Positions.NavLines.back(), std::to_string(kTarget + 2));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Jumps, CtrlClickInsideASelectionTakesTheWordUnderThePointer) {
    OpenPage("neu.lpr");
    Tchild_Source& r = OpenPage("rufer.pas");
    codeview::CodeView& m = r.AdvMemo1;
    // From "Los" on line 9 into "FernesZiel" on line 11: the caret ends inside FernesZiel.
    m.SetSelectionLC(9, 11, 11, 7);
    ASSERT_EQ(m.WordAtCaret(), "FernesZiel");
    CtrlClickWord(m, 9, "Los");
    ASSERT_TRUE(PumpUntil([&] { return !form->Positions.NavLines.empty(); }));
    EXPECT_EQ(Page("big.pas"), nullptr);
    EXPECT_EQ(form->FCurrentChild, &r);
    EXPECT_EQ(m.CaretY(), 9);
    ASSERT_EQ(form->Positions.NavLines.size(), 1u);
    EXPECT_TRUE(boxes.shown.empty());
}
