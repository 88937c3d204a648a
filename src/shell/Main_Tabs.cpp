// Document tabs and opening files by type.
#include <gtkmm/liststore.h>
#include <gtkmm/notebook.h>
#include <gtkmm/treestore.h>

#include <gdk/gdk.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/OpenLimit.h"
#include "common/Programs.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "editor/Frmprev.h"
#include "forms/FormPages.h"
#include "forms/StructurePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ModalLoop.h"
#include "projects/ProjectTreePage.h"
#include "shell/FileTypes.h"
#include "shell/Main.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

// Set to true only inside the removal block of ClosePage and restored by the scope guard when that
// block ends; nothing else in this file changes it.
bool PageClosing = false;

namespace {

// Pairs of "description|patterns" joined by '|', with several patterns in one entry joined by ';';
// FileOpen1Click passes it to FiltersOf only for modes that are not project modes.
const char* const OpenDialogFilter =
    "Alle Dateien (*.*)|*.*|Text-Dateien (*.txt;*.rtf)|*.txt;*.rtf|Programmdateien (*.pas;*.dpr)|"
    "*.pas;*.dpr|Ini-Dateien (*.ini)|*.ini|HTML-Dateien (*.htm;*.html)|*.htm;*.html|"
    "PC-Spreadsheet Quelltext-Dateien|*.spreads";

// What the editor windows ask of the main window.
class MainEditorHost : public EditorHost {
public:
    // Forwards each request of an editor window to the wrapped form; it holds the form by
    // reference, and PageHost stores it in the form's own FEditorHost.
    explicit MainEditorHost(TMainForm& f) : f_(f) {}

    int LastFilesIndexOf(const std::string& fileName) override { return f_.lbLastfiles.IndexOf(fileName); }
    void LastFilesInsert(int index, const std::string& fileName) override {
        f_.lbLastfiles.Insert(index, fileName);
    }
    void LastFilesExchange(int a, int b) override {
        // Both entries are read before either is written, since the first SetItem would otherwise
        // overwrite the value the second one needs.
        const std::string ta = f_.lbLastfiles.Item(a), tb = f_.lbLastfiles.Item(b);
        f_.lbLastfiles.SetItem(a, tb);
        f_.lbLastfiles.SetItem(b, ta);
    }
    void LastFilesSet(int index, const std::string& fileName) override { f_.lbLastfiles.SetItem(index, fileName); }
    void LastFilesSetItemIndex(int index) override { f_.lbLastfiles.SetItemIndex(index); }
    void SetStatusText(int panel, const std::string& text) override { f_.SetStatusText(panel, text); }
    std::string LastAddPath() override { return f_.LastAddPath; }
    void SetLastAddPath(const std::string& folder) override { f_.LastAddPath = folder; }
    MethodDatabase& Methods() override { return f_.MethodDb; }
    EditorPositions& Positions() override { return f_.Positions; }
    const TProjectState& Project() override { return f_.Project; }
    void SetCurrentChild(Tchild_Source* child) override {
        // Checked yields null for a child no longer registered in Pages, so a stale pointer never
        // becomes the current child.
        if (Tchild_Source* c = f_.Pages.Checked(child)) f_.FCurrentChild = c;
    }
    void SetSaveButtonEnabled(bool on) override {
        if (Gtk::Button* b = f_.FindButton("bnSave1")) b->set_sensitive(on);
    }
    void SetChildTabCaption(Tchild_Source* child, const std::string& caption) override {
        // During DoOpenFile in OpenNewPage the child is not yet in Pages, so page is -1 and the
        // caption is skipped; AddPage then names the new tab from lbFileName instead.
        const int page = f_.Pages.IndexOf(child);
        if (page < 0 || TabOfPage(page) >= f_.AdvMDITabSet1.get_n_pages()) return;
        if (Gtk::Widget* tab = f_.AdvMDITabSet1.get_nth_page(TabOfPage(page)))
            f_.AdvMDITabSet1.set_tab_label_text(*tab, MakeValidUtf8(caption));
    }
    void ChildDestroyed(Tchild_Source* child) override {
        // Clears every pointer the form keeps to this child, so none of them points at the
        // destroyed window afterwards.
        f_.PutFindBarBack(child);
        if (f_.FCurrentChild == child) f_.FCurrentChild = nullptr;
        if (LastActivatedChild == child) LastActivatedChild = nullptr;
    }
    Gtk::Window* DialogOwner() override { return &f_; }
    void OpenFile(const std::string& fileName, bool addToRecent, const std::string& mode) override {
        f_.OpenThisFileType(fileName, addToRecent, mode);
    }
    Tchild_Source* ChildOfFile(const std::string& fileName) override {
        // Exact string comparison of FFileName: two spellings of one path are not matched.
        for (int i = 0; i < f_.Pages.Count(); ++i)
            if (Tchild_Source* c = f_.Pages.At(i); c && c->FFileName == fileName) return c;
        return nullptr;
    }
    void ShowChild(Tchild_Source* child) override {
        const int page = f_.Pages.IndexOf(child);
        if (page < 0) return;
        f_.SelectPage(page);
        f_.present();
    }
    void StartFind(const std::string& term) override {
        // The toolbox is shown if hidden and replace mode is turned off before the find bar opens,
        // so the term lands in a plain find entry that then gets the focus.
        if (!f_.pnProjekts.get_visible()) f_.ToggleToolbox();
        f_.ckRepl.set_active(false);
        f_.bnFindClick();
        f_.edFind.get_entry()->set_text(MakeValidUtf8(term));
        f_.edFind.get_entry()->grab_focus();
    }

private:
    TMainForm& f_;
};

EditorHost& PageHost(TMainForm& f) {
    // Created on first use and reused, so every page made by OpenNewPage and NewSourcePage shares
    // this one host.
    if (!f.FEditorHost) f.FEditorHost = std::make_shared<MainEditorHost>(f);
    return *f.FEditorHost;
}

// Puts a loaded editor window on a new page with its tab and selects it.
Tchild_Source* AddPage(TMainForm& f, std::unique_ptr<Tchild_Source> child) {
    Tchild_Source* c = child.get();
    // The index from Pages.Add is also used for pc, because the editor is appended as pc's last
    // page right after; this keeps the indexes of Pages and pc aligned.
    const int page = f.Pages.Add(std::move(child));
    f.pc.append_page(*c);
    if (f.FormPages) f.FormPages->Attach(*c);
    c->show();
    f.pc.set_current_page(page);
    f.FCurrentChild = c;
    // The tab set only carries the tab and its label; its page is an empty box, while the editor
    // itself lives in pc.
    auto* tab = Gtk::manage(new Gtk::HBox());
    tab->show();
    f.AdvMDITabSet1.append_page(*tab, MakeValidUtf8(PageTabCaption(c->lbFileName.get_text())));
    // Going through SelectPage makes AdvMDITabSet1Change run, which sets the panels, the current
    // child and the structure tree for the new page.
    f.SelectPage(page);
    f.AdvMDITabSet1.queue_draw();
    return c;
}

// Keep and any unlisted value map to None; OpenThisFileType never calls this with Keep.
codeview::HighlighterKind KindOf(PageHighlighter h) {
    switch (h) {
        case PageHighlighter::Xml: return codeview::HighlighterKind::Xml;
        case PageHighlighter::Ini: return codeview::HighlighterKind::Ini;
        case PageHighlighter::Html: return codeview::HighlighterKind::Html;
        case PageHighlighter::Batch: return codeview::HighlighterKind::Batch;
        default: return codeview::HighlighterKind::None;
    }
}

// A missing model counts as empty.
bool ModelEmpty(const Glib::RefPtr<Gtk::TreeModel>& m) { return !m || m->children().empty(); }

}  // namespace

int TMainForm::PageCount() const { return Pages.Count(); }

int TMainForm::ActivePageIndex() const {
    // With no pages this gives -1, whatever pc reports.
    return Pages.Empty() ? -1 : const_cast<Gtk::Notebook&>(pc).get_current_page();
}

void TMainForm::ConnectPageCommands() {
    BuildMenu(popRegister,
              {{0, "Seiteschlieen2", "Seite schließen", "", "", [this] { CloseActivePage(); }},
               {0, "AlleSchlieen1", "Alle Schließen", "", "", [this] { CloseAllPages(); }}},
              {}, Items);
    BuildMenu(PopP2, {{0, "Alleschlieen2", "Alle schließen", "", "", [this] { CloseAllPages(); }}}, {},
              Items);
    // The project picture carries PopP2.
    if (ProjectTree)
        ProjectTree->iProjBox.signal_button_press_event().connect(
            GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
                // Only a single press of the right button opens PopP2; returning false leaves
                // every other click to the default handling.
                if (e->type != GDK_BUTTON_PRESS || e->button != 3) return false;
                PopP2.popup(e->button, e->time);
                return true;
            }));
    if (Gtk::MenuItem* m = FindMenuItem("WechselnCodeForm1"))
        m->signal_activate().connect(Guarded([this] { WechselnzwischenCodeundFormAnsicht1Click(); }));
    // Opening "&Ansicht" brings the "Toolbox" check in line first, so that setting it is no
    // command.
    if (Gtk::MenuItem* view = FindMenuItem("ViewMenu"); view && view->get_submenu())
        view->get_submenu()->signal_show().connect(Guarded([this] { Ansicht1Click(); }), false);
    if (Gtk::Button* b = FindButton("bnUndo"))
        b->signal_clicked().connect(Guarded([this] { UndoActivePage(); }));
    // The routine lists of the active page.
    if (Gtk::MenuItem* m = FindMenuItem("GehezurProzedurliste1"))
        m->signal_activate().connect(Guarded([this] {
            // Checked drops an FCurrentChild whose page is gone, so the command then does nothing.
            if (Tchild_Source* c = Pages.Checked(FCurrentChild)) c->cbProcsRightButtonClick();
        }));
    // The bookmark menus and the go-to-routine dialog of the active page.
    const std::pair<const char*, void (Tchild_Source::*)()> childCommands[] = {
        {"GehezurMethode1", &Tchild_Source::bnGotoProcClick},
        {"GehezuLesezeichen1", &Tchild_Source::GehezuBookmark1Click},
        {"Lesezeichensetzen1", &Tchild_Source::ShowCtrlKMenu},
    };
    for (const auto& [name, command] : childCommands)
        if (Gtk::MenuItem* m = FindMenuItem(name))
            m->signal_activate().connect(Guarded([this, command = command] {
                if (Tchild_Source* c = Pages.Checked(FCurrentChild)) (c->*command)();
            }));
}

// ------------------------------------------------------------------ opening

Tchild_Source* TMainForm::OpenNewPage(const std::string& FileName, bool AddToRecent, const std::string& Mode) {
    // If DoOpenFile fails, the unique_ptr destroys the window before it ever reaches Pages or a
    // notebook.
    auto child = std::make_unique<Tchild_Source>(&PageHost(*this));
    // A file that fails to load gets no page: nothing stays half open.
    if (!child->DoOpenFile("open", FileName, AddToRecent, Mode)) return nullptr;
    return AddPage(*this, std::move(child));
}

void TMainForm::OpenThisFileType(const std::string& FileName, bool AddToRecent, const std::string& Mode) {
    // Every way of opening a file comes here: one that is too large is not read at all.
    if (const std::string tooLarge = TooLargeToOpen(FileName); !tooLarge.empty()) {
        ShowMessage(tooLarge);
        return;
    }
    // PlanOpen decides from name and mode both whether a project reader runs and which kind of
    // page, if any, opens; a project file may get both.
    const OpenPlan plan = PlanOpen(FileName, Mode);
    if (plan.Reader != ProjectReaderKind::None) {
        // A set hook replaces all built-in project readers.
        if (OpenProjectHook) {
            OpenProjectHook(FileName);
        } else {
            switch (plan.Reader) {
                case ProjectReaderKind::Delphi: ProjectTree->OpenDelphiProj(FileName); break;
                case ProjectReaderKind::DelphiPackage: ProjectTree->OpenDelphiPackage(FileName); break;
                case ProjectReaderKind::Lazarus: ProjectTree->OpenLazProj(FileName); break;
                case ProjectReaderKind::Script: ProjectTree->OpenScripterProj(FileName); break;
                case ProjectReaderKind::None: break;
            }
        }
    }

    Tchild_Source* c = nullptr;
    switch (plan.Kind) {
        case OpenKind::NotOpened:
            return;
        case OpenKind::PasMode:
            c = OpenNewPage(FileName, AddToRecent, plan.LoadMode);
            if (!c) return;
            // In this mode the form pages are left as loaded and only cf is shown.
            c->cf.show();
            pcManage.set_current_page(ManagePage::Structure);
            return;
        case OpenKind::Pascal: {
            // The tree is cleared first so that the check below can tell whether opening the page
            // has already filled it.
            ClearStructureTree();
            {
                // FileOpening stays true only while the file loads and is reset by the guard even
                // if loading throws.
                const auto opening = SetForScope(FileOpening, true);
                c = OpenNewPage(FileName, AddToRecent, plan.LoadMode);
            }
            if (!c) return;
            if (plan.HideFormPages) c->SetFormPagesVisible(false);
            c->pgWork.set_current_page(WorkPage::Code);
            // Opening the page runs AdvMDITabSet1Change, which loads the objects itself when there
            // is no FormPages; this check avoids loading them a second time.
            if (StructureTreeEmpty()) loadObjects(*c);
            pcManage.set_current_page(ManagePage::Structure);
            return;
        }
        case OpenKind::Text:
            c = OpenNewPage(FileName, AddToRecent, plan.LoadMode);
            if (!c) return;
            if (plan.HideFormPages) c->SetFormPagesVisible(false);
            // Keep leaves the highlighter that DoOpenFile chose.
            if (plan.Highlighter != PageHighlighter::Keep) c->AdvMemo1.SetHighlighter(KindOf(plan.Highlighter));
            return;
    }
}

void TMainForm::OpenThis(const std::string& FileName) {
    // The extension comes from the name as given, while the page is looked up under the expanded
    // name after UnitOfFormFile.
    const std::string ext = OpenExt(FileName);
    const std::string name = UnitOfFormFile(ExpandProjectFileName(Project, FileName));
    switch (PlanOpenThis(FileName)) {
        case OpenThisAction::ResourceEditor:
            // Without a configured resource editor, the resource editor action does nothing and
            // shows no message.
            if (!Tools.ResEditor.empty()) {
                try {
                    RunProgram(Tools.ResEditor, name);
                } catch (const ProgramError& e) {
                    ShowError(e.what());
                }
            }
            return;
        case OpenThisAction::Desktop:
            try {
                OpenDocumentSafe(name);
            } catch (const ProgramError& e) {
                ShowError(e.what());
            }
            return;
        case OpenThisAction::Page:
            break;
    }
    // A file that already has a page is only selected, not read again.
    if (const int page = Pages.FindFile(name); page >= 0) {
        SelectPage(page);
        return;
    }
    if (!FileExists(name)) {
        ShowMessage("Datei nicht gefunden!");
        return;
    }
    // OpenThisFileType reports nothing back, so a rise in the page count is the only sign that a
    // page opened; AddPage appends, so the new page is the last one.
    const int before = Pages.Count();
    OpenThisFileType(name, true, "");
    if (IsFormFileExt(ext) && Pages.Count() > before) {
        // The "Form" page; its page-change handler starts the form viewer.
        Pages.At(Pages.Count() - 1)->pgWork.set_current_page(WorkPage::Form);
    }
}

void TMainForm::FileOpen1Click(const std::string& mode) {
    ChooserRequest r;
    r.multiple = true;
    bool project = true;
    if (mode == "DPR") {
        r.filters = FiltersOf("Delphi Projekt-Dateien|*.dpr");
    } else if (mode == "DPK") {
        r.filters = FiltersOf("Delphi Projekt-Dateien|*.dpk");
    } else if (mode == "LPR") {
        r.filters = FiltersOf("Lazarus Projekt-Dateien|*.lpr");
    } else {
        r.filters = FiltersOf(OpenDialogFilter);
        project = false;
    }
    r.title = "Öffnen";
    if (!RunFileDialog(this, r)) return;
    // Shift held while confirming: the files are not added to the recent files.
    const bool addToRecent = project || !r.shiftHeld;
    // Only "ANSI" is passed on as a load mode; "DPR", "DPK", "LPR" and all others open with "".
    const std::string openMode = mode == "ANSI" ? "ANSI" : "";
    for (const std::string& f : r.files) OpenThisFileType(f, addToRecent, openMode);
}

Tchild_Source* TMainForm::NewSourcePage(bool unicode) {
    // The predicate rejects names that already have an open page, so the new name never collides
    // with one.
    const std::string name = NewSourceFileName(AppFolders().DataDir, NewFileCounter,
                                               [this](const std::string& n) { return Pages.FindFile(n) >= 0; });
    auto child = std::make_unique<Tchild_Source>(&PageHost(*this));
    child->FFileName = name;
    child->lbFileName.set_text(MakeValidUtf8(name));
    child->cf.set_active(true);
    child->SetFormPagesVisible(false);
    child->FSaved = NewPageForm(unicode);
    // The change handler is called directly after entry 3 is chosen, so the page is set up for
    // that entry at once.
    child->ComboBox1.set_active(3);
    child->ComboBox1Change();
    return AddPage(*this, std::move(child));
}

void TMainForm::NeueQuellcodeDatei1Click(bool unicode) { NewSourcePage(unicode); }

// ------------------------------------------------------------------ commands on the active page

void TMainForm::SaveActivePage() {
    if (FCurrentChild) FCurrentChild->Save1Click();
}

void TMainForm::SaveActivePageAs(const std::string& variant) {
    if (!FCurrentChild) return;
    if (variant == "ANSI")
        FCurrentChild->SpeichernunterANSI1Click();
    else if (variant == "Unicode")
        FCurrentChild->SpeichernunterUnicode1Click();
    else
        FCurrentChild->Speichernunter1Click(SaveAsSender::Other);
}

void TMainForm::RenameActivePage() {
    if (FCurrentChild) FCurrentChild->Umbenennen1Click();
}

void TMainForm::UndoActivePage() {
    if (!FCurrentChild) return;
    (FCurrentChild->FActiveMemo ? *FCurrentChild->FActiveMemo : FCurrentChild->AdvMemo1).Undo();
}

void TMainForm::PrintActivePage() {
    if (!FCurrentChild) return;
    FilePrint(*FCurrentChild, this);
}

void TMainForm::GotoLineClick() {
    Tchild_Source* c = FCurrentChild;
    if (!c) return;
    std::string value;
    if (!InputQueryDlg("Springe zur Zeile", "Geben Sie die Zeilen-Nummer an", value, false)) return;
    if (Pages.IndexOf(c) < 0) return;  // the page went away meanwhile
    c->AdvMemo1.SetCaretY(StrToIntDef(Trim(value), 0));
    c->AdvMemo1.ScrollCaretIntoView();
    c->AdvMemo1.SetFocus();
}

void TMainForm::ReloadActivePage() {
    Tchild_Source* c = FCurrentChild;
    // A page whose file no longer exists on disk is not reloaded.
    if (!c || !FileExists(c->FFileName)) return;
    const int line = c->AdvMemo1.CaretY();
    // The question is asked only for modified text; any answer but Yes cancels the reload.
    if (c->AdvMemo1.Modified() &&
        AskYesNo(std::string("Aktueller Text wurde verändert.") + "\r\n\r\n" + "Datei trotzdem neu laden?") !=
            MsgResult::Yes)
        return;
    // A reload that fails keeps the text and its encoding as they were.
    const std::string text = c->AdvMemo1.GetText();
    // Text, modified flag and save form are copied before DoOpenFile because a failed load may
    // already have changed them.
    const bool modified = c->AdvMemo1.Modified();
    const SavedForm saved = c->FSaved;
    // A forced decoder is used again.
    if (!c->DoOpenFile("open", c->FFileName, false, saved.forcedMode)) {
        c->AdvMemo1.SetText(text);
        c->AdvMemo1.SetModified(modified);
        c->FSaved = saved;
        return;
    }
    // The caret returns to its old line number; the reloaded text may be shorter than before.
    c->AdvMemo1.SetCaretY(line);
    c->AdvMemo1.queue_draw();
}

void TMainForm::WechselnzwischenCodeundFormAnsicht1Click() {
    Tchild_Source* c = FCurrentChild;
    // Only a page whose form view tab is visible toggles; Code switches to Form and any other page
    // to Code.
    if (!c || !c->TabDFMView.get_visible()) return;
    c->pgWork.set_current_page(c->pgWork.get_current_page() == WorkPage::Code ? WorkPage::Form : WorkPage::Code);
}

// ------------------------------------------------------------------ tabs and closing

void TMainForm::SelectPage(int page) {
    // If the tab is already current the notebook emits no change, so the handler is called
    // directly to bring the window in line.
    if (!Pages.At(page)) return;
    const int tab = TabOfPage(page);
    if (tab >= AdvMDITabSet1.get_n_pages()) return;
    if (AdvMDITabSet1.get_current_page() == tab)
        AdvMDITabSet1Change(tab);
    else
        AdvMDITabSet1.set_current_page(tab);
}

void TMainForm::AdvMDITabSet1Change(int newTab) {
    // ClosePage sets this while removing pages, so the switches caused by remove_page are ignored;
    // it calls this handler itself afterwards.
    if (FTabsChanging) return;
    // KindOfTab classifies the tab from its index and the page count; only Page tabs map to an
    // editor window.
    const TabKind kind = KindOfTab(newTab, Pages.Count());
    if (kind == TabKind::Manager) {
        nbPages.set_current_page(ToolbarPage::Manager);
        pnClient.set_current_page(ClientPage::Manager);
        pcManage.set_current_page(ManagePage::Last);
        pnProjBack.hide();
        return;
    }
    // The project panel comes back only while a project is open.
    if (Project.CurrentProject && !ModelEmpty(ProjectTree->TVUnits.get_model())) pnProjBack.show();
    pnClient.set_current_page(ClientPage::Editors);
    nbPages.set_current_page(ToolbarPage::Editor);
    if (kind == TabKind::Editor) {
        pcManage.set_current_page(ManagePage::Structure);
    } else if (kind == TabKind::Page) {
        const int page = PageOfTab(newTab);
        Tchild_Source* c = Pages.At(page);
        pc.set_current_page(page);
        FCurrentChild = c;
        SetStatusText(5, "");  // the timer shows this page's encoding
        c->AdvMemo1.SetFocus();
        // With FormPages the page activates itself there; without it the structure tree is rebuilt
        // for this page.
        if (FormPages) {
            FormPages->FormActivate(*c);
        } else {
            ClearStructureTree();
            loadObjects(*c);
        }
    }
    AdvMDITabSet1.queue_draw();
}

bool TMainForm::ClosePage(int page) {
    Tchild_Source* c = Pages.At(page);
    // An index with no page counts as closed, so callers go on; false means the page refused in
    // FormCloseQuery.
    if (!c) return true;
    if (!c->FormCloseQuery()) return false;
    {
        const auto closing = SetForScope(PageClosing, true);
        const auto changing = SetForScope(FTabsChanging, true);
        // The tab is removed before the editor page, both while FTabsChanging blocks the tab
        // handler.
        if (TabOfPage(page) < AdvMDITabSet1.get_n_pages()) AdvMDITabSet1.remove_page(TabOfPage(page));
        pc.remove_page(*c);
        // gone is declared after both guards, so the window is destroyed at the end of this block
        // while PageClosing and FTabsChanging are still true.
        std::unique_ptr<Tchild_Source> gone = Pages.Take(page, FCurrentChild);
        if (LastActivatedChild == c) LastActivatedChild = nullptr;
    }
    if (Pages.Empty()) {
        LastActivatedChild = nullptr;
        FCurrentChild = nullptr;
        ClearStructureTree();  // no object of a closed page stays in the tree or the grids
    }
    // The tab control chose the tab now shown; bring the window in line with it.
    AdvMDITabSet1Change(AdvMDITabSet1.get_current_page());
    // Restarted so the timer refreshes the status after the close.
    Timer1.Start();
    return true;
}

void TMainForm::CloseActivePage() {
    if (!FCurrentChild) return;
    ClosePage(Pages.IndexOf(FCurrentChild));
}

bool TMainForm::CloseAllPages() {
    bool all = true;
    // Walks from the last page down, so closing one page never shifts the index of a page still to
    // be visited; a refusal does not stop the loop.
    for (int page = Pages.Count() - 1; page >= 0; --page) {
        // Each page is selected and made current first so that its close question appears over it.
        SelectPage(page);
        FCurrentChild = Pages.At(page);
        if (!ClosePage(page)) all = false;
    }
    // A page that refused keeps its project open.
    if (all) CloseProject();
    return all;
}

bool TMainForm::ClosePagesToQuit() {
    // The shown tab and current child are kept so that a cancel can put both back.
    const int shownTab = AdvMDITabSet1.get_current_page();
    Tchild_Source* const current = FCurrentChild;
    std::vector<codeview::CodeView*> discarded;
    for (int page = Pages.Count() - 1; page >= 0; --page) {
        Tchild_Source* c = Pages.At(page);
        // Unmodified pages are skipped; only pages with changes in code or form text are asked
        // about here.
        if (!c->AdvMemo1.Modified() && !c->AdvMemoDFM.Modified()) continue;
        SelectPage(page);  // the question is asked over its page
        FCurrentChild = c;
        if (!c->AskToClose(discarded)) {
            if (AdvMDITabSet1.get_current_page() != shownTab) AdvMDITabSet1.set_current_page(shownTab);
            FCurrentChild = current;
            return false;
        }
    }
    // The discarded memos are marked unmodified only after every page has answered, so a cancel
    // halfway leaves every text still marked modified.
    for (codeview::CodeView* memo : discarded) memo->SetModified(false);
    return CloseAllPages();
}

void TMainForm::CloseProject() {
    // The file list and structure tree are cleared before the project tree, and CurrentProject is
    // reset last.
    Project.ProjectFiles.clear();
    ClearStructureTree();
    pcManage.set_current_page(ManagePage::Last);
    pnProjBack.hide();
    ProjectTree->ClearProject();  // empties the filter and the tree
    Structure->edSearchInTree.set_text("");
    LastActivatedChild = nullptr;
    Project.CurrentProject.reset();
}

bool TMainForm::StructureTreeEmpty() const { return Structure->Tree().Count() == 0; }

void TMainForm::ClearStructureTree() { Structure->Clear(); }

void TMainForm::loadObjects(Tchild_Source& child) {
    // Without a hook no objects are loaded and the tree stays as it is.
    if (LoadObjectsHook) LoadObjectsHook(child);
}

}  // namespace qavi
