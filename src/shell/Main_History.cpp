// "Zurück" and "Vorwärts": the walk through the position history on the editor pages.
#include <gtkmm/window.h>

#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "shell/Main.h"
#include "shell/PositionHistory.h"

namespace qavi {

namespace {

// Lets HistoryBack and HistoryForward read and move the caret of the current child and switch
// pages by file name. One instance is made on the stack for each click.
class MainHistoryPages : public HistoryPages {
public:
    explicit MainHistoryPages(TMainForm& f) : f_(f) {}

    std::string ActiveFile() override {
        Tchild_Source* c = Active();
        return c ? c->FFileName : std::string();
    }
    // This reads AdvMemo1's caret. The line count and SetActiveLine use whichever memo Memo picks.
    int ActiveCodeLine() override { return Active() ? Active()->AdvMemo1.CaretY() : 0; }
    int ActiveLineCount() override { return Active() ? Memo(*Active()).LineCount() : 0; }
    void SetActiveLine(int line) override {
        if (Tchild_Source* c = Active()) Jump(Memo(*c), line);
    }
    // Shows the first page whose file name matches. It turns to the code tab, makes AdvMemo1 the
    // active memo, raises the window and focuses the editor. It returns false when no page has the
    // file, so the caller can open it instead.
    bool ShowPage(const std::string& file) override {
        for (int page = 0; page < f_.PageCount(); ++page) {
            Tchild_Source* w = f_.PageChild(page);
            if (!w || w->FFileName != file) continue;
            f_.SelectPage(page);
            f_.FCurrentChild = w;
            w->pgWork.set_current_page(WorkPage::Code);
            w->FActiveMemo = &w->AdvMemo1;
            f_.present();
            w->AdvMemo1.SetFocus();
            return true;
        }
        return false;
    }
    // Like SetCodeLine, this always works on AdvMemo1, whichever memo is active.
    int CodeLineCount() override { return Active() ? Active()->AdvMemo1.LineCount() : 0; }
    void SetCodeLine(int line) override {
        if (Tchild_Source* c = Active()) Jump(c->AdvMemo1, line);
    }
    void OpenPage(const std::string& file) override { f_.OpenThisFileType(file, false, ""); }
    bool FileExists(const std::string& file) override { return qavi::FileExists(file); }
    void CaretToLineStart() override {
        // The jump's line stays at the top until the editor is drawn.
        if (Tchild_Source* c = Active()) Memo(*c).JumpTo(Memo(*c).CaretY(), 1);
    }
    void Repaint() override {
        if (Tchild_Source* c = Active()) Memo(*c).queue_draw();
    }

private:
    Tchild_Source* Active() { return f_.Pages.Checked(f_.FCurrentChild); }
    // Returns the active memo when one is set, else AdvMemo1.
    static codeview::CodeView& Memo(Tchild_Source& c) { return c.FActiveMemo ? *c.FActiveMemo : c.AdvMemo1; }
    // Focuses the editor first, then jumps to the line while keeping the caret's current column.
    static void Jump(codeview::CodeView& m, int line) {
        m.SetFocus();
        m.JumpTo(line, m.CaretX());
    }
    TMainForm& f_;
};

}  // namespace

void TMainForm::bnPrevPosClick() {
    // Without a checked current child the button does nothing.
    if (!Pages.Checked(FCurrentChild)) return;
    MainHistoryPages pages(*this);
    try {
        // The navigation state is handed over in this order: lines, files, index.
        HistoryBack(pages, {Positions.NavLines, Positions.NavFiles, Positions.NavIndex});
    } catch (const std::exception& e) {
        ShowError(e.what());  // the caret stays where the failed step left it
    }
}

void TMainForm::bnNextPosClick() {
    if (!Pages.Checked(FCurrentChild)) return;
    MainHistoryPages pages(*this);
    try {
        HistoryForward(pages, {Positions.NavLines, Positions.NavFiles, Positions.NavIndex});
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace qavi
