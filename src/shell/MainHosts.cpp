/*
 * Implements MainWindowHost, through which the dialogs, the structure page, the project and
 * conversion windows and the recent-files and folder pages reach the main window. Nearly every
 * method forwards to a member or method of the TMainForm it holds by reference. The two Connect
 * methods wire menu items and buttons and fill seams: the window's LoadObjectsHook, the live
 * viewer embedder and the shared ObjConvertWindowHook. The destructor gives that hook back its
 * earlier value when ConnectConvertWindows replaced it.
 */
#include "shell/MainHosts.h"

#include <gtkmm/menu.h>
#include <gtkmm/window.h>

#include "common/Project.h"
#include "forms/FMsgWin.h"
#include "forms/FormPages.h"
#include "forms/FConvertList.h"
#include "forms/FObjConvert.h"
#include "forms/StructurePage.h"
#include "forms/ViewerLink.h"
#include "projects/ProjectTreePage.h"
#include "platform/widgets/FormUtil.h"
#include "shell/Main.h"
#include "viewer/lclmain.h"

namespace qavi {

void MainWindowHost::ConnectStructurePage() {
    TStructurePage* s = f_.Structure.get();
    // Without a structure page nothing here is wired: no menu items, no seam and no viewer
    // embedder.
    if (!s) return;
    // The handlers capture the page's raw pointer, so they depend on Structure keeping that same
    // page for as long as the menus can fire.
    f_.LoadObjectsHook = [s](Tchild_Source& child) { s->loadObjects(&child); };
    // A menu item that is not found by name is skipped without a message.
    if (Gtk::MenuItem* m = f_.FindMenuItem("GehezurObjektliste1"))
        m->signal_activate().connect(Guarded([s] { s->GehezurObjektliste1Click(); }));
    if (Gtk::MenuItem* m = f_.FindMenuItem("GehezudenObjekteigenschaften1"))
        m->signal_activate().connect(Guarded([s] { s->GehezudenObjekteigenschaften1Click(); }));
    // The project panel's save-all button goes to the structure page's handler, and only when the
    // project tree page exists.
    if (f_.ProjectTree) f_.ProjectTree->bnSaveAll.signal_clicked().connect(Guarded([s] { s->bnSaveAllClick(); }));
    InstallViewerMessageWindow();
    // The "Form" page of an LCL form holds the live viewer; its messages go to the editor's slot.
    SetLiveViewerEmbedder([](const std::string& start, Gtk::Box& host) -> std::unique_ptr<Gtk::Widget> {
        auto viewer = std::make_unique<TF_LCLWindowDisplay>(start);
        viewer->OnMessage = [](const std::string& message) { LCLViewerMessage = message; };
        host.pack_start(*viewer, Gtk::PACK_EXPAND_WIDGET);
        viewer->show();
        return viewer;
    });
    if (Gtk::MenuItem* m = f_.FindMenuItem("Eventhandlerumstellen1"))
        m->signal_activate().connect(Guarded([this] {
            // The page is looked up when the item fires, not when it is connected, so the command
            // acts on whichever page is active then. It does nothing without form pages or an
            // active page.
            if (f_.FormPages && f_.FCurrentChild) f_.FormPages->EventhandlerzurLaufzeiterzeugen1Click(*f_.FCurrentChild);
        }));
}

void MainWindowHost::ClearEncodingPanel() { f_.SetStatusText(5, ""); }

void MainWindowHost::ShowProjectPanelOfProject() {
    // The right panel is only shown, never hidden, here, and only while a project is open.
    if (f_.Project.CurrentProject && !f_.pnProjBack.get_visible()) f_.pnProjBack.show();
}

void MainWindowHost::BringToFront() { f_.present(); }

MainWindowHost::~MainWindowHost() {
    // The hook is restored only when this host replaced it, so a hook set by someone else is left
    // untouched.
    if (convertWindowSet_) ObjConvertWindowHook() = savedConvertWindow_;
}

void MainWindowHost::ConnectConvertWindows() {
    auto open = [this] { ShowConvertListEditor(&f_, *this); };
    if (Gtk::MenuItem* m = f_.FindMenuItem("Konvertierungslisteverwalten1")) m->signal_activate().connect(Guarded(open));
    if (Gtk::Button* b = f_.FindButton("bnConv3")) b->signal_clicked().connect(Guarded(open));
    // The hook's current value is kept before it is overwritten, so that the destructor can put it
    // back.
    savedConvertWindow_ = ObjConvertWindowHook();
    convertWindowSet_ = true;
    ObjConvertWindowHook() = [this](ConvertSession& session, Tchild_Source& source) {
        ShowObjConvert(&f_, *this, &source, std::move(session));
    };
}

std::vector<std::string> MainWindowHost::SelectedObjectsText() {
    std::vector<std::string> lines;
    if (f_.Structure) f_.Structure->GetSelectedObjectsText(lines);
    return lines;
}

ConvertRuleList& MainWindowHost::ConvertRules() { return f_.ConvertRules; }

Gtk::Window* MainWindowHost::DialogOwner() { return &f_; }

void MainWindowHost::ShowLeftPage(Gtk::Widget& page) {
    // page_num gives -1 for a widget that is not a page of pcManage, and then the current page
    // stays.
    int n = f_.pcManage.page_num(page);
    if (n >= 0) f_.pcManage.set_current_page(n);
}

void MainWindowHost::ShowStructurePage() { ShowLeftPage(f_.TabDelphi); }
void MainWindowHost::ShowRecentFilesPage() { ShowLeftPage(f_.TabLast); }

Tchild_Source* MainWindowHost::CurrentChild() { return f_.FCurrentChild; }

std::vector<Tchild_Source*> MainWindowHost::Children() {
    std::vector<Tchild_Source*> out;
    // Lists the pages in tab order and leaves out any index with no child.
    for (int i = 0; i < f_.PageCount(); ++i)
        if (Tchild_Source* c = f_.PageChild(i)) out.push_back(c);
    return out;
}

void MainWindowHost::OpenFile(const std::string& fileName, bool addToRecent, const std::string& mode) {
    f_.OpenThisFileType(fileName, addToRecent, mode);
}

void MainWindowHost::OpenProjectFile(const std::string& name) { f_.OpenThis(name); }

void MainWindowHost::ShowProjectPanel() { f_.Splitter3.show(); }
void MainWindowHost::HideProjectPanel() { f_.pnProjBack.hide(); }

Gtk::Menu* MainWindowHost::OpenInIdeMenu(const std::string& frameWork) {
    // Any framework other than "LCL", the empty string included, gets the Delphi menu.
    return frameWork == "LCL" ? &f_.PopOpenInLazarus : &f_.PopOpenInDelphi;
}

void MainWindowHost::OpenProjectInIde() { f_.bnOpenInIDEClick(); }
void MainWindowHost::RunProjectProgram() { f_.bnRunProgClick(); }

std::vector<std::string> MainWindowHost::DelphiVersions() {
    std::vector<std::string> items;
    if (f_.ProjectTree) items = ComboItems(f_.ProjectTree->cbDVersions);
    // Falls back to the fixed list when there is no project tree page or its combo is empty.
    return items.empty() ? DelphiVersionList() : items;
}

std::vector<std::string> MainWindowHost::LazarusVersions() {
    std::vector<std::string> items;
    if (f_.ProjectTree) items = ComboItems(f_.ProjectTree->CBLVersions);
    return items.empty() ? LazarusVersionList() : items;
}

std::vector<Gtk::Widget*> MainWindowHost::RecentFileViews() {
    return {&f_.lbLastfiles.View(), &f_.lbLFind.View()};
}

std::optional<std::string> MainWindowHost::DraggedRecentFile(Gtk::Widget* source) {
    TListBox& last = f_.lbLastfiles;
    TListBox& found = f_.lbLFind;
    // Only the two recent lists can be drag sources. Any other widget yields nullopt, and an
    // invalid selection yields an empty string.
    const bool fromFound = source == &found.View();
    if (source != &last.View() && !fromFound) return std::nullopt;
    int i = last.ItemIndex();
    if (fromFound) {
        int k = found.ItemIndex();
        // A row of lbLFind carries in its tag the row index into lbLastfiles. For example, a
        // selected found row with tag 7 gives item 7 of lbLastfiles, provided 7 < Count().
        i = k >= 0 ? static_cast<int>(found.Tag(k)) : -1;
    }
    return i >= 0 && i < last.Count() ? last.Item(i) : std::string();
}

void MainWindowHost::OpenRecentFile(const std::string& fileName, const std::string& mode) {
    // A file opened from the recent page is always added to the recent list.
    f_.OpenThisFileType(fileName, true, mode);
}

void MainWindowHost::SetStatusText(int panel, const std::string& text) { f_.SetStatusText(panel, text); }

void MainWindowHost::OpenFolderFile(const std::string& fileName) { f_.OpenThis(fileName); }

void MainWindowHost::ShowFolderHelp() { f_.bnHelpOrdnerClick(); }

bool MainWindowHost::MultiStart() { return f_.MultiStart; }

std::string MainWindowHost::ResourceEditor() { return f_.Tools.ResEditor; }

std::string MainWindowHost::FileManager() { return f_.Tools.FileManager; }

TProjectState& MainWindowHost::Project() { return f_.Project; }

}  // namespace qavi
