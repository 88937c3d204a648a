// The find and replace bar of the main window and its hit list.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <filesystem>

#include "GuiTestUtil.h"
#include "common/uCommon.h"
#include "editor/FindHits.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

using Sender = TMainForm::FindSender;

class FindBar : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::unique_ptr<TMainForm> form;

    void SetUp() override {
        fs::create_directories(cfg.Dir() + "/t");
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
    std::string Put(const std::string& name, const std::string& text) {
        const std::string path = cfg.Dir() + "/t/" + name;
        WriteText(path, text);
        return path;
    }
    Tchild_Source& Open(const std::string& name, const std::string& text) {
        form->OpenThisFileType(Put(name, text), false, "");
        Settle();
        return *form->FCurrentChild;
    }
    void Options(bool word, bool matchCase, bool list = false) {
        form->ckWord.set_active(word);
        form->ckCase.set_active(matchCase);
        form->ckFindInOpenFiles.set_active(list);
    }
    void Term(const std::string& find, const std::string& repl = "") {
        form->edFind.get_entry()->set_text(find);
        form->edRepl.get_entry()->set_text(repl);
    }
    // Number of hits find-next selects one after the other from where the caret is.
    int CountNext(codeview::CodeView& m) {
        int n = 0;
        int lastEnd = -1;
        for (;;) {
            form->bnFindStartClick(Sender::FindGoOn);
            if (!m.SelAvail() || m.SelEnd() == lastEnd) return n;
            lastEnd = m.SelEnd();
            ++n;
        }
    }
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (int i = 0; i < form->lbFind.Count(); ++i) out.push_back(HitShownText(form->lbFind.Item(i)));
        return out;
    }
    std::string LastMessage() const { return boxes.shown.empty() ? "" : boxes.shown.back().second; }
};

}  // namespace

TEST_F(FindBar, OpensOnTheActivePageAndGoesBackWhenThePageCloses) {
    EXPECT_FALSE(form->pnFindBar.get_visible());
    form->FindMenuItem("Suchen1")->activate();  // no page: nothing
    EXPECT_FALSE(form->pnFindBar.get_visible());
    Tchild_Source& a = Open("a.txt", "alpha\n");
    form->ckRepl.set_active(true);
    form->FindMenuItem("Suchen1")->activate();
    EXPECT_TRUE(form->pnFindBar.get_visible());
    EXPECT_FALSE(form->ckRepl.get_active());
    EXPECT_TRUE(form->pnFindBar.is_ancestor(a.TabEdit));
    EXPECT_TRUE(form->edFind.get_entry()->is_focus());
    EXPECT_TRUE(form->edFind.get_entry()->get_visible());
    // Ctrl+R ticks "Ersetzen:" and shows the replace buttons; they stay disabled until a hit.
    form->FindMenuItem("Ersetzen1")->activate();
    EXPECT_TRUE(form->FindButton("bnRepl")->get_visible());
    EXPECT_FALSE(form->FindButton("bnRepl")->get_sensitive());
    form->ckRepl.set_active(false);
    EXPECT_FALSE(form->FindButton("bnReplAll")->get_visible());
    // On the page "Form" the bar does not move.
    a.SetFormPagesVisible(true);
    a.pgWork.set_current_page(1);
    Tchild_Source& b = Open("b.txt", "beta\n");
    b.SetFormPagesVisible(true);
    b.pgWork.set_current_page(1);
    form->bnFindClick();
    EXPECT_TRUE(form->pnFindBar.is_ancestor(a.TabEdit));
    b.pgWork.set_current_page(2);
    form->bnFindClick();
    EXPECT_TRUE(form->pnFindBar.is_ancestor(b.TabDFMText));

    // The page holding the bar closes: the bar is back on the main window, hidden, and safe.
    form->CloseActivePage();
    Settle();
    EXPECT_FALSE(form->pnFindBar.get_visible());
    EXPECT_TRUE(form->pnFindBar.is_ancestor(form->pnCentre));
    form->FCurrentChild = nullptr;
    Term("alpha", "x");
    form->bnFindStartClick(Sender::FindStart);
    form->bnReplClick();
    form->bnReplAllClick();
    EXPECT_EQ(a.AdvMemo1.GetText(), "alpha\n");
    form->ClosePage(0);
    form->bnFindStartClick(Sender::FindGoOn);
    EXPECT_EQ(form->PageCount(), 0);
}

// Ctrl+R with the bar hidden leaves the focus in the text: a hidden entry never gets the keys.
TEST_F(FindBar, ReplaceWithTheBarHiddenKeepsTheFocusInTheText) {
    Tchild_Source& a = Open("a.pas", "unit A;\n");
    a.AdvMemo1.View().grab_focus();
    Settle();
    ASSERT_FALSE(form->pnFindBar.get_visible());
    form->FindMenuItem("Ersetzen1")->activate();
    EXPECT_TRUE(form->ckRepl.get_active());
    EXPECT_TRUE(a.AdvMemo1.View().is_focus());
    // The next keys go to the text, not to the hidden entry (GTK would complain of each).
    SendKey(form->get_window()->gobj(), GDK_f, GDK_CONTROL_MASK);
    form->bnFindClick();
    Settle();
    EXPECT_TRUE(form->pnFindBar.get_visible());
    EXPECT_TRUE(form->edFind.get_entry()->is_focus());
}

TEST_F(FindBar, OptionTable) {
    Tchild_Source& c = Open("o.txt", "Abc abcd ABC abc\nfoo foo foo\n");
    codeview::CodeView& m = c.AdvMemo1;
    struct Case {
        bool word, matchCase;
        const char* term;
        int caretLine, caretCol;  // search from here
        int hits;
    } cases[] = {
        {false, false, "abc", 1, 1, 4},
        {true, false, "abc", 1, 1, 3},
        {false, true, "abc", 1, 1, 2},
        {true, true, "abc", 1, 1, 1},
        {false, false, "abc", 1, 6, 2},   // from the caret on
        {false, false, "foo", 2, 5, 2},
        {false, false, "foo", 2, 12, 0},  // at the end: no wrap to the top
        {false, false, "", 1, 1, 0},
    };
    for (const Case& k : cases) {
        Options(k.word, k.matchCase);
        Term(k.term);
        m.SetCaret(k.caretLine, k.caretCol);
        EXPECT_EQ(CountNext(m), k.hits) << k.term << " " << k.word << k.matchCase << " @" << k.caretCol;
    }
    // Nothing found leaves the selection as it was.
    Options(false, false);
    Term("foo");
    m.SetCaret(2, 1);
    form->bnFindStartClick(Sender::FindGoOn);
    const int start = m.SelStart(), end = m.SelEnd();
    Term("zzz");
    form->bnFindStartClick(Sender::FindGoOn);
    EXPECT_EQ(m.SelStart(), start);
    EXPECT_EQ(m.SelEnd(), end);
    // bnFindStart goes back to the top first.
    Term("abc");
    form->bnFindStartClick(Sender::FindStart);
    EXPECT_EQ(m.SelStart(), 0);
    EXPECT_EQ(m.SelText(), "Abc");
}

TEST_F(FindBar, ReplaceAllCountsAndIsOneUndoStep) {
    const std::string text = "foo foo\nfoo foo\nfoo foo\n";
    Tchild_Source& c = Open("r.txt", text);
    codeview::CodeView& m = c.AdvMemo1;
    Options(false, false);
    Term("foo", "bar");
    form->ckRepl.set_active(true);
    m.SetCaret(1, 8);  // after the second foo
    form->bnReplAllClick();
    EXPECT_EQ(LastMessage(), "Begriff wurde 4 mal ersetzt.");
    EXPECT_EQ(m.GetText(), "foo foo\nbar bar\nbar bar\n");
    form->bnReplAllClick();
    EXPECT_EQ(LastMessage(), "Begriff wurde 0 mal ersetzt.");
    form->UndoActivePage();
    EXPECT_EQ(m.GetText(), text);
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(form->edRepl.get_entry()->get_text(), "bar");
}

TEST_F(FindBar, ReplaceOnceOnlyWhileTheHitIsSelected) {
    Tchild_Source& c = Open("s.txt", "one two one\n");
    codeview::CodeView& m = c.AdvMemo1;
    Options(false, false);
    Term("one", "eins");
    form->ckRepl.set_active(true);
    form->bnFindStartClick(Sender::FindStart);
    EXPECT_TRUE(form->FindButton("bnRepl")->get_sensitive());
    form->bnReplClick();
    EXPECT_EQ(m.GetText(), "eins two one\n");
    EXPECT_EQ(m.SelText(), "eins");
    EXPECT_FALSE(form->FindButton("bnRepl")->get_sensitive());
    // A hit, then the user selects something else: replace leaves it alone.
    form->bnFindStartClick(Sender::FindGoOn);
    EXPECT_EQ(m.SelText(), "one");
    m.SetSelection(5, 8);  // "two"
    form->bnReplClick();
    EXPECT_EQ(m.GetText(), "eins two one\n");
    // Nor does it insert at the caret without a selection.
    form->bnFindStartClick(Sender::FindStart);
    m.SetSelStart(0);
    form->bnReplClick();
    EXPECT_EQ(m.GetText(), "eins two one\n");
    const std::vector<std::string> history{"eins"};
    int n = 0;
    for (const auto& row : form->edRepl.get_model()->children()) {
        Glib::ustring s;
        row.get_value(0, s);
        EXPECT_EQ(s.raw(), history.at(n++));
    }
}

TEST_F(FindBar, HitListTextsAndTheTimersJump) {
    Tchild_Source& c = Open("f.txt", "abc x abc\nabc\n");
    const std::string file = c.FFileName;
    Options(false, false, true);
    Term("abc");
    form->bnFindStartClick(Sender::FindStart);
    EXPECT_EQ(Shown(), (std::vector<std::string>{file + " : (1)  abc x abc", file + " : (1)  abc x abc",
                                                  file + " : (2)  abc"}));
    EXPECT_EQ(form->lbFind.Item(0), file + "\x01" "0\x01(0)\x01" "abc\x01" "abc x abc");
    EXPECT_EQ(form->lbFind.Item(1), file + "\x01" "6\x01(0)\x01" "abc\x01" "abc x abc");
    EXPECT_EQ(form->lbFindInfo.get_text(), "Gefunden: 3");
    EXPECT_TRUE(form->pnSearch.get_visible());
    EXPECT_FALSE(c.AdvMemo1.SelAvail());  // the list alone selects nothing yet
    EXPECT_EQ(form->lbToDo.Item(0), "JumpFirstFind");
    // The timer carries out the jump.
    ASSERT_TRUE(PumpUntil([&] { return form->lbToDo.Count() == 0; }));
    EXPECT_EQ(form->lbFind.ItemIndex(), 0);
    EXPECT_EQ(c.AdvMemo1.SelStart(), 0);
    EXPECT_EQ(c.AdvMemo1.SelText(), "abc");

    // Enter fills the list without a queued jump; nothing found leaves the list empty.
    Term("x");
    form->edFind.get_entry()->activate();
    EXPECT_EQ(form->lbFind.Count(), 1);
    EXPECT_EQ(form->lbToDo.Count(), 0);
    Term("nothing");
    form->bnFindStartClick(Sender::FindStart);
    EXPECT_EQ(form->lbFind.Count(), 0);
    EXPECT_EQ(form->lbFindInfo.get_text(), "Gefunden: 1");
    // A search text joins the history once.
    int abc = 0;
    for (const auto& row : form->edFind.get_model()->children()) {
        Glib::ustring s;
        row.get_value(0, s);
        abc += s == "abc";
    }
    EXPECT_EQ(abc, 1);
}

TEST_F(FindBar, JumpToAHitInASecondOpenFile) {
    Tchild_Source& b = Open("b.pas", "unit b;\n\nimplementation\n\nprocedure Go;\nbegin\n  Go;\nend;\n\nend.\n");
    Options(true, false, true);
    Term("go");
    form->bnFindStartClick(Sender::FindGoOn);
    ASSERT_EQ(form->lbFind.Count(), 2);
    Tchild_Source& a = Open("a.txt", "other text\n");
    EXPECT_EQ(form->FCurrentChild, &a);
    form->lbFind.SetItemIndex(1);
    form->lbFindDblClick();
    EXPECT_EQ(form->FCurrentChild, &b);
    EXPECT_EQ(form->pc.get_current_page(), form->Pages.IndexOf(&b));
    EXPECT_EQ(form->AdvMDITabSet1.get_current_page(), TabOfPage(form->Pages.IndexOf(&b)));
    EXPECT_EQ(b.AdvMemo1.CaretY(), 7);
    EXPECT_EQ(b.AdvMemo1.SelText(), "Go");
    // A hit whose file is no longer open is not jumped to; stale positions are clamped.
    form->lbFind.Add(MakeHitEntry("/nowhere.pas", 3, 1, "x", "x"));
    form->lbFind.SetItemIndex(2);
    form->lbFindDblClick();
    EXPECT_EQ(form->FCurrentChild, &b);
    form->lbFind.Add(MakeHitEntry(b.FFileName, 99999, 99999, "go", "go"));
    form->lbFind.SetItemIndex(3);
    form->lbFindDblClick();
    EXPECT_EQ(b.AdvMemo1.SelStart(), b.AdvMemo1.SelEnd());
}

TEST_F(FindBar, FormTextPageSearchesOnceInListMode) {
    Tchild_Source& c = Open("g.txt", "x\n");
    c.SetFormPagesVisible(true);
    c.AdvMemoDFM.SetText("object A: TA\n  object B: TB\n  end\nend\n");
    c.pgWork.set_current_page(2);
    c.FActiveMemo = &c.AdvMemoDFM;
    Options(false, false, true);
    Term("object");
    form->bnFindStartClick(Sender::FindStart);
    EXPECT_EQ(form->lbFind.Count(), 0);
    EXPECT_EQ(c.AdvMemoDFM.SelText(), "object");
    EXPECT_EQ(c.AdvMemoDFM.SelStart(), 0);
    EXPECT_EQ(c.pgWork.get_current_page(), 2);
}

// Tried as a new user: Ctrl+F, a word, Enter, Enter.
TEST_F(FindBar, EnterEnterSelectsTheSecondHit) {
    Tchild_Source& c = Open("e.txt", "first word\nsecond word\nthird word\n");
    form->FindMenuItem("Suchen1")->activate();
    form->edFind.get_entry()->set_text("word");
    form->edFind.get_entry()->activate();
    EXPECT_EQ(c.AdvMemo1.CaretY(), 1);
    EXPECT_EQ(c.AdvMemo1.SelText(), "word");
    EXPECT_TRUE(form->edFind.get_entry()->is_focus());
    form->edFind.get_entry()->activate();
    EXPECT_EQ(c.AdvMemo1.CaretY(), 2);
    EXPECT_EQ(c.AdvMemo1.SelText(), "word");
    EXPECT_EQ(c.AdvMemo1.GetText(), "first word\nsecond word\nthird word\n");
    // A changed text starts at the top again.
    form->edFind.get_entry()->set_text("WORD");
    form->edFind.get_entry()->activate();
    EXPECT_EQ(c.AdvMemo1.CaretY(), 1);
    // F3 goes on.
    form->FindMenuItem("Weitersuchen1")->activate();
    EXPECT_EQ(c.AdvMemo1.CaretY(), 2);
}

// Tried as a new user: replace all, Ctrl+Z, the text is back byte for byte.
TEST_F(FindBar, ReplaceAllThenUndoGivesTheBytesBack) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "  Total := Total + Übertrag" + std::to_string(i) + "; // total\n";
    const std::string path = Put("big.pas", text);
    form->OpenThisFileType(path, false, "");
    Settle();
    Tchild_Source& c = *form->FCurrentChild;
    Options(true, false);
    Term("total", "Summe");
    form->ckRepl.set_active(true);
    form->bnFindStartClick(Sender::FindStart);
    c.AdvMemo1.SetSelStart(0);
    form->bnReplAllClick();
    EXPECT_EQ(LastMessage(), "Begriff wurde 900 mal ersetzt.");
    EXPECT_NE(c.AdvMemo1.GetText(), text);
    form->UndoActivePage();
    EXPECT_EQ(c.AdvMemo1.GetText(), text);
    EXPECT_FALSE(c.AdvMemo1.Modified());
    c.AdvMemo1.SetModified(true);
    ASSERT_TRUE(c.Save1Click());
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(FindBar, HistoriesAreKeptInTheirFiles) {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "r" + std::to_string(i) + "\n";
    WriteText(cfg.DataFile("LastRepl.dat"), lines + "\n  \n");
    WriteText(cfg.DataFile("LastFind.dat"), "a\n\nb\n");
    form.reset();
    form = std::make_unique<TMainForm>();
    form->show();
    Settle();
    EXPECT_EQ(form->edRepl.get_model()->children().size(), 50u);
    EXPECT_EQ(form->edFind.get_model()->children().size(), 3u);
    Open("h.txt", "qq\n");
    Term("qq\nline");
    form->bnFindStartClick(Sender::FindStart);
    Term("qq");
    form->bnFindStartClick(Sender::FindStart);
    form->FileExit();
    EXPECT_EQ(ReadText(cfg.DataFile("LastFind.dat")), "a\n\nb\nqq line\nqq\n");
}

// The text changes after the list was built: a jump finds its hit again on its line, or
// selects nothing when the line no longer holds it, and "Ersetzen" touches no other text.
TEST_F(FindBar, AJumpFromTheHitListFindsItsHitAgainOnItsLine) {
    Tchild_Source& c = Open("h.pas", "program p;\nbegin\n  if x then begin y; end else begin z; end;\nend.\n");
    codeview::CodeView& m = c.AdvMemo1;
    Options(true, false, true);
    Term("begin", "BEGIN_X");
    form->ckRepl.set_active(true);
    form->bnFindStartClick(Sender::FindStart);
    ASSERT_EQ(form->lbFind.Count(), 3);
    ASSERT_TRUE(PumpUntil([&] { return form->lbToDo.Count() == 0; }));
    // Two characters typed above the hits; the options changed since the list was built.
    m.SetCaret(1, 1);
    m.InsertText("//");
    form->ckWord.set_active(false);
    form->ckCase.set_active(true);
    form->lbFind.SetItemIndex(2);  // the second hit on line 3
    form->lbFindDblClick();
    EXPECT_EQ(m.CaretY(), 3);
    EXPECT_EQ(m.SelText(), "begin");
    EXPECT_EQ(m.SelStart(), 49);
    EXPECT_TRUE(form->FindButton("bnRepl")->get_sensitive());
    form->bnReplClick();
    EXPECT_EQ(m.Line(2), "  if x then begin y; end else BEGIN_X z; end;");

    // The hit's line no longer holds the term: nothing selected, nothing replaced.
    m.SetLine(1, "anfang");
    form->lbFind.SetItemIndex(0);
    form->lbFindDblClick();
    EXPECT_EQ(m.CaretY(), 2);
    EXPECT_FALSE(m.SelAvail());
    EXPECT_FALSE(form->FindButton("bnRepl")->get_sensitive());
    EXPECT_EQ(form->StatusText(4), "Zeile 2: \"begin\" fehlt");
    const std::string before = m.GetText();
    form->bnReplClick();
    EXPECT_EQ(m.GetText(), before);
    // A hit that is still there clears the note.
    form->lbFind.SetItemIndex(1);
    form->lbFindDblClick();
    EXPECT_EQ(m.SelText(), "begin");
    EXPECT_EQ(form->StatusText(4), "");
}
