/*
 * Connects each source window's notebook, buttons, timers and editors to TFormPages, which runs
 * the work pages: loading the form text on demand, starting an external or embedded form viewer on
 * the "Form" page, polling for the viewer's window and messages, and rebuilding the structure tree
 * after saving, refreshing, activating and turning event assignments into statements. Per-window
 * state lives in Tchild_Source fields and in loadFailed_ here; LastActivatedChild,
 * NoFormTextFocus, FileOpening and LCLViewerMessage are shared by all windows. Attach must run for
 * a window before its page switches and timers reach these methods, and the constructor hooks
 * LoadFormText into the structure page.
 */
#include "forms/FormPages.h"

#include <algorithm>

#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "common/Companions.h"
#include "common/Programs.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "editor/FormTextLines.h"
#include "editor/childSource.h"
#include "forms/EventHandlers.h"
#include "forms/FHandlers.h"
#include "forms/FormCommands.h"
#include "forms/StructurePage.h"
#include "forms/ViewerCommands.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/XWindows.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {

constexpr int kCodePage = WorkPage::Code;
constexpr int kFormPage = WorkPage::Form;
constexpr int kFormTextPage = WorkPage::FormText;

// A default host used when no main window is given, so host_ is never null.
StructureHost& NoHost() {
    static StructureHost host;
    return host;
}

// One embedder shared by every window; empty until SetLiveViewerEmbedder sets it.
LiveViewerEmbedder& Embedder() {
    static LiveViewerEmbedder e;
    return e;
}

// A text holding only blanks counts as empty.
bool Blank(const codeview::CodeView& memo) { return Trim(memo.GetText()).empty(); }

// Shows page of c; the page switch runs pgWorkChange, else (page shown already) it runs here.
void ShowPage(TFormPages& pages, Tchild_Source& c, int page) {
    if (c.pgWork.get_current_page() == page)
        pages.pgWorkChange(c);
    else
        c.pgWork.set_current_page(page);
}

}  // namespace

// Replaces the embedder for all later calls of EmbedLiveViewer.
void SetLiveViewerEmbedder(LiveViewerEmbedder embedder) { Embedder() = std::move(embedder); }

// Without an embedder a label naming the form file stands in the panel; the caller owns the
// returned widget and must keep it while it is packed.
std::unique_ptr<Gtk::Widget> EmbedLiveViewer(const std::string& startString, Gtk::Box& host) {
    if (Embedder()) return Embedder()(startString, host);
    auto label = std::make_unique<Gtk::Label>(
        MakeValidUtf8("Live-Ansicht von " + ExtractFileName(ParseViewerStartString(startString).File)));
    host.pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    label->show();
    return label;
}

TFormPages::TFormPages(TStructurePage& structure, StructureHost* mainWindow)
    : structure_(structure), host_(mainWindow ? mainWindow : &NoHost()) {
    // The structure page calls this with formTextShown false, so it loads only a companion ".sfm"
    // file.
    structure_.LoadFormText = [this](Tchild_Source& c) { LoadFormText(c); };
}

void TFormPages::Attach(Tchild_Source& c) {
    // The window's address is captured by the handlers; their connections are kept in
    // FAttachedHandlers with the window.
    Tchild_Source* p = &c;
    std::vector<sigc::connection>& k = c.FAttachedHandlers;
    loadFailed_.erase(p);  // a new window may sit where a closed one was
    k.push_back(c.pgWork.signal_switch_page().connect(Guarded([this, p](GtkNotebookPage*, guint page) {
        // The tree's loader shows "Form-Text" for a moment (NoFormTextFocus): no visit.
        if (static_cast<int>(page) == kFormTextPage && !NoFormTextFocus) loadFailed_.erase(p);
        pgWorkChange(*p);
    }), true));
    k.push_back(c.bnSaveDFM.signal_clicked().connect(Guarded([this, p] { bnSaveDFMClick(*p); })));
    k.push_back(c.bnUpdateDFMTest.signal_clicked().connect(Guarded([this, p] { bnUpdateDFMTestClick(*p); })));
    c.SwitchTimerLCL.OnTimer = [this, p] { Guard([&] { SwitchTimerLCLTimer(*p); }); };
    c.SwitchTimerVCL.OnTimer = [this, p] { Guard([&] { LookForViewerWindow(*p, p->SwitchTimerVCL, kVCLWindowTitle); }); };
    c.SwitchTimerFMX.OnTimer = [this, p] { Guard([&] { LookForViewerWindow(*p, p->SwitchTimerFMX, kFMXWindowTitle); }); };
    // A window is activated when it gets the focus from another one.
    for (codeview::CodeView* m : {&c.AdvMemo1, &c.AdvMemoDFM})
        k.push_back(m->signal_focus_in().connect(Guarded([this, p] {
            // Moving the focus between the two editors of the active window does not reload the
            // tree.
            if (LastActivatedChild != p) FormActivate(*p);
        })));
}

// ------------------------------------------------------------------ page switch

bool TFormPages::LoadFormText(Tchild_Source& c, bool formTextShown) {
    // A form text opened as such is its own form text: its code page holds it.
    if (c.OwnFormText() || !Blank(c.AdvMemoDFM) || loadFailed_.count(&c)) return false;
    // The form file of the source is used only while "Form-Text" is shown; otherwise, or when
    // there is none, only a ".sfm" companion is tried.
    std::string f = formTextShown ? FormFileOf(c.FFileName) : "";
    if (f.empty()) f = FindCompanion(c.FFileName, ".sfm");
    if (f.empty()) return false;
    if (!TStructurePage::LoadFormFileInto(c, f)) {
        // The failure is remembered so later page switches do not try again until "Form-Text" is
        // visited or the window is attached anew.
        loadFailed_.insert(&c);
        return false;
    }
    c.FillObjectList();
    c.FActiveMemo = &c.AdvMemoDFM;
    return true;
}

void TFormPages::pgWorkChange(Tchild_Source& c) {
    const int page = c.pgWork.get_current_page();
    // No focus while the tree's loader shows the page.
    if (page == kFormTextPage && !NoFormTextFocus) c.AdvMemoDFM.SetFocus();
    // Loading goes on with the page's own steps: a first visit of "Form" starts its viewer.
    LoadFormText(c, page == kFormTextPage);
    if (!c.FFormFileName.empty()) c.lbDFM.set_text(MakeValidUtf8("[" + ExtractFileName(c.FFormFileName) + "] "));
    if (page == kFormPage) {
        const FormViewerChoice v = ChooseFormViewer(
            c.FFileName, [](const std::string& f, const std::string& ext) { return FindCompanion(f, ext); },
            [](const std::string& f) { return FileExists(f); },
            [](const std::string& name) { return ProgramFilePath(name); });
        // The VCL viewer keeps the editor that was active; every other choice makes the code
        // editor active.
        if (v.Kind != FormViewerKind::PeekVCL) c.FActiveMemo = &c.AdvMemo1;
        switch (v.Kind) {
            case FormViewerKind::PeekVCL:
            case FormViewerKind::PeekFMX:
                c.FFormFileName = v.FormFile;
                // A viewer already running is not started twice, but its timer is started again so
                // polling goes on.
                if (!c.ViewerRunning()) StartAProg(c, v);
                (v.Kind == FormViewerKind::PeekVCL ? c.SwitchTimerVCL : c.SwitchTimerFMX).Start();
                break;
            case FormViewerKind::LiveLCL:
                if (!c.ViewerRunning()) StartLiveViewer(c, v.FormFile);
                c.SwitchTimerLCL.Start();
                break;
            case FormViewerKind::None:
                // The reason is shown only when no viewer runs, so a running viewer's panel keeps
                // its content.
                if (!c.ViewerRunning()) c.SetViewerPanelText(v.Reason);
                break;
        }
    } else if (page == kCodePage) {
        c.FActiveMemo = &c.AdvMemo1;
        if (!NoFormTextFocus) c.AdvMemo1.SetFocus();
    }
}

void TFormPages::StartAProg(Tchild_Source& c, const FormViewerChoice& v) {
    // A new id per start; the viewer gets it and the timers match its messages by it.
    c.FViewerID = NewGuidString();
    // The exchange file, once written by SaveExchangeFile, is preferred, so the viewer shows the
    // text as edited.
    const std::string file = c.FTempFormFile.empty() ? v.FormFile : c.FTempFormFile;
    c.SetViewerPanelText("");
    // The window goes before the program ends: then nothing is told.
    sigc::slot<void, int> ended = sigc::mem_fun(c, &Tchild_Source::ViewerProgramEnded);
    // Shared so the exit callback can read the pid after this function has returned; StartProcess
    // stores it before the program can end.
    auto pid = std::make_shared<int>(0);
    try {
        *pid = StartProcess(ViewerProgramArgs(v.Program, file, c.FViewerID),
                            [ended, pid](int) mutable { ended(*pid); });
    } catch (const ProgramError& e) {
        // On a failed start the message goes to the panel and the earlier pid and deadline stay as
        // they were.
        c.SetViewerPanelText(e.what());
        return;
    }
    c.FViewerPid = *pid;
    c.FViewerWindow = 0;
    // Polling for the window stops at this tick count.
    c.FViewerLookupUntil = GetTickCount() + kViewerLookupMs;
    c.SetViewerPanelText(ExtractFileName(v.Program) + " läuft (Prozess " + std::to_string(*pid) + ").");
}

void TFormPages::LookForViewerWindow(Tchild_Source& c, Timer& timer, const char* title) {
    // The window stays alive meanwhile; after the start-up time nothing more is looked for.
    if (c.FViewerPid > 0 && c.FViewerWindow == 0 &&
        static_cast<int32_t>(GetTickCount() - c.FViewerLookupUntil) <= 0)
        c.FViewerWindow = FindWindowByTitle(nullptr, title);
    // The unsigned difference is cast to signed so the deadline holds across tick wraparound: now
    // 5 with deadline 0xFFFFFFF0 gives 21, past it. The timer stops once the window is found, no
    // process runs, or the deadline has passed.
    if (c.FViewerWindow != 0 || c.FViewerPid <= 0 || static_cast<int32_t>(GetTickCount() - c.FViewerLookupUntil) > 0)
        timer.Stop();
}

void TFormPages::StartLiveViewer(Tchild_Source& c, const std::string& lfmFile) {
    c.FViewerID = NewGuidString();
    LCLViewerStart = ViewerStartString(lfmFile, c.FViewerID);
    // The caption is hidden while the viewer is embedded and shown again only when embedding
    // fails.
    c.pnVCLWindowCaption.hide();
    c.FLiveViewer = EmbedLiveViewer(LCLViewerStart, c.pnVCLWindow);
    if (!c.FLiveViewer) {
        c.pnVCLWindowCaption.show();
        c.SetViewerPanelText("Das Formular " + lfmFile + " kann nicht gezeigt werden.");
        return;
    }
    c.pnVCLWindowHint = lfmFile;
    c.FLiveViewer->show();
}

// ------------------------------------------------------------------ live viewer messages

void TFormPages::SwitchTimerLCLTimer(Tchild_Source& c) {
    // The message is shared by all windows and stays between ticks; parsing with this window's id
    // yields no key for another window's message.
    if (LCLViewerMessage.empty() || c.FViewerID.empty()) return;
    const LCLViewerRequest r = ParseLCLViewerMessage(LCLViewerMessage, c.FViewerID);
    if (r.Key.empty()) return;
    std::vector<std::string>& handled = c.FHandledViewerMessages;
    // Each key is acted on once, however many ticks see the same message.
    if (std::find(handled.begin(), handled.end(), r.Key) != handled.end()) return;
    handled.push_back(r.Key);
    switch (r.Action) {
        case LCLViewerRequest::None:
            return;
        case LCLViewerRequest::Handler: {
            // The code page is shown first; the window is brought to the front only when the
            // handler is found.
            ShowPage(*this, c, kCodePage);
            const int i = FindHandlerEntry(c.FRoutineList, c.FImplLine, r.Name);
            if (i < 0) return;
            host_->BringToFront();
            c.JumpToLine(c.FRoutineList[static_cast<size_t>(i)].Line);
            return;
        }
        case LCLViewerRequest::Object: {
            // The form text page is shown first, then the object's line is looked up and jumped
            // to.
            ShowPage(*this, c, kFormTextPage);
            const int i = FindObjectEntry(c.FObjectLines, r.Name);
            if (i < 0) return;
            host_->BringToFront();
            c.AdvMemoDFM.SetFocus();
            c.JumpToFormLine(c.FObjectLines[static_cast<size_t>(i)].Line);
            return;
        }
        case LCLViewerRequest::SwapF12:
            host_->BringToFront();
            ShowPage(*this, c, kCodePage);
            c.AdvMemo1.SetFocus();
            return;
        case LCLViewerRequest::Node: {
            const FormTree& tree = structure_.Tree();
            // The first node whose object name matches, case-insensitively, is selected and
            // handled as if clicked.
            for (int n = 0; n < tree.Count(); ++n)
                if (SameTextNoCase(ObjectNameInText(tree[n].Text), r.Name)) {
                    structure_.SelectNode(n);
                    structure_.tvObjectsClick();
                    return;
                }
            return;
        }
    }
}

// ------------------------------------------------------------------ activation

void TFormPages::FormActivate(Tchild_Source& c) {
    // Loading the tree switches pages and moves the focus, which must not activate again.
    if (activating_) return;
    struct Busy {
        bool& b;
        ~Busy() { b = false; }
    } busy{activating_ = true};
    host_->ClearEncodingPanel();
    if (LastActivatedChild != &c) {
        if (LastActivatedChild) {
            const int n = structure_.SelectedNode();
            // The previous window remembers its selected node's text so it can be selected again
            // when that window returns.
            LastActivatedChild->FLastSelectedNode = n >= 0 ? structure_.Tree()[n].Text : "";
        }
        LastActivatedChild = &c;
        const std::string ext = AsciiLower(ExtractFileExt(c.FFileName));
        // While a file opens, and for project files (.dproj, .xml, .lpi), the tree is not rebuilt
        // here.
        if (!FileOpening && !ExtInList(ext, ".dproj.xml.lpi")) {
            // A blank form text is loaded from the form file, else the tree shows the text as edited.
            structure_.Clear();
            structure_.loadObjects(&c);
        }
        if (!c.FLastSelectedNode.empty()) {
            const FormTree& tree = structure_.Tree();
            // There is no break, so every node with the remembered text is selected and clicked in
            // turn and the last one stays selected.
            for (int n = 0; n < tree.Count(); ++n)
                if (tree[n].Text == c.FLastSelectedNode) {
                    structure_.SelectNode(n);
                    structure_.tvObjectsClick();
                }
        }
    }
    LastActivatedChild = &c;
    host_->ShowProjectPanelOfProject();
    host_->ShowStructurePage();
}

// ------------------------------------------------------------------ save and refresh

void TFormPages::bnSaveDFMClick(Tchild_Source& c) {
    // The tree is rebuilt only after a successful save.
    if (!c.SaveFormText()) return;
    structure_.Clear();
    structure_.loadObjects(&c);
}

void TFormPages::bnUpdateDFMTestClick(Tchild_Source& c) {
    // The tree is always rebuilt from the current text; the viewer is updated only when an
    // exchange file and a viewer id exist.
    c.FillObjectList();
    structure_.Clear();
    structure_.loadObjects(&c);
    if (c.FTempFormFile.empty() || c.FViewerID.empty()) return;
    try {
        SaveExchangeFile(c);
    } catch (const std::exception& e) {
        // On a failed write no command is sent, so the viewer does not reload an outdated file.
        ShowError(e.what());
        return;
    }
    SendViewerCommand(c.FViewerID, DoUpdateFormCommand());
}

void SaveExchangeFile(const Tchild_Source& c) {
    // Written with the encoding and line breaks the form text was loaded with.
    const std::string encoding = c.FFormSaved.SaveEncoder();
    SaveTextWithEncoding(c.FTempFormFile, WithLineBreaks(c.AdvMemoDFM.GetText(), c.FFormSaved.lineBreak), encoding);
}

// ------------------------------------------------------------------ event assignments

void TFormPages::EventhandlerzurLaufzeiterzeugen1Click(Tchild_Source& c) {
    const FormTree& tree = structure_.Tree();
    // While the hit list is shown the tree's selection is ignored here; SelectedObjectNodes below
    // then covers the hit list.
    const std::vector<int> chosen = structure_.lbObjects.get_visible() ? std::vector<int>{} : structure_.SelectedNodes();
    auto isRoot = [&](int n) { return n >= 0 && n < tree.Count() && tree[n].Parent < 0; };
    if (std::any_of(chosen.begin(), chosen.end(), isRoot)) {
        ShowMessage(kMsgHandlersRootNode);
        return;
    }
    std::vector<int> nodes = structure_.SelectedObjectNodes();
    if (nodes.empty()) return;
    // A form root chosen in the hit list is refused as well.
    if (std::any_of(nodes.begin(), nodes.end(), isRoot)) {
        ShowMessage(kMsgHandlersRootNode);
        return;
    }
    // Ascending node order gives the blocks in text order.
    std::sort(nodes.begin(), nodes.end());
    codeview::CodeView& memo = c.FormMemo();
    const std::vector<std::string> lines = memo.Lines();
    std::vector<BlockRange> blocks;
    for (int n : nodes) {
        const LineRange r = ObjectBlock(lines, tree[n].Line);
        blocks.push_back({r.First, r.Count});
    }
    const EventAssignments a = CollectEventAssignments(lines, blocks);
    if (a.Entries.empty()) return;

    TF_Handlers dlg(dynamic_cast<Gtk::Window*>(c.get_toplevel()));
    dlg.SetEntries(a.Entries);
    if (!dlg.Execute()) return;
    // Any edit while the dialog was open voids the collected line numbers, so the tree is rebuilt
    // and nothing is deleted.
    if (memo.Lines() != lines) {  // changed while the dialog was open
        structure_.Clear();
        structure_.loadObjects(&c);
        ShowMessage(kMsgFormTextChanged);
        return;
    }
    // Only the checked entries' own lines go, from the last to the first.
    const std::vector<bool> checked = dlg.CheckedItems();
    std::vector<int> gone;
    // checked[k] belongs to a.Lines[k], both in the order of the dialog's entries.
    for (size_t k = 0; k < a.Lines.size(); ++k)
        if (checked[k]) gone.push_back(a.Lines[k]);
    std::sort(gone.rbegin(), gone.rend());
    if (!gone.empty()) {
        memo.BeginUpdate();
        // EndUpdate runs even when a deletion throws.
        const ScopeExit endUpdate([&memo] { memo.EndUpdate(); });
        for (int line : gone) memo.DeleteLine(line);
    }
    // The statements reach the clipboard even when no entry was checked.
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(dlg.Statements()));
    c.FillObjectList();
    structure_.edSearchInTree.set_text("");
    // Later commands must see the lines as they are now.
    structure_.Clear();
    structure_.loadObjects(&c);
    // Shown after the tree has been rebuilt.
    ShowMessage(kMsgHandlersDone);
}

}  // namespace qavi
