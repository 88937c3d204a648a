// The main window's side of the search in project files and of the method database commands.
#include <gtkmm/menuitem.h>

#include "editor/FindAll.h"
#include "platform/widgets/Events.h"
#include "shell/Main.h"

namespace qavi {

namespace {

class MainFindAllHost : public FindAllHost {
public:
    explicit MainFindAllHost(TMainForm& f) : f_(f) {}
    // Scans the pages in order and returns the child of the first page whose file name matches
    // exactly. It returns nullptr when no page matches or a page has no child.
    Tchild_Source* PageOfFile(const std::string& fileName) override {
        for (int i = 0; i < f_.PageCount(); ++i)
            if (Tchild_Source* c = f_.PageChild(i); c && c->FFileName == fileName) return c;
        return nullptr;
    }
    void OpenFile(const std::string& fileName) override { f_.OpenThisFileType(fileName, false, ""); }
    // Every page that holds this child is selected, and FCurrentChild is set so that later
    // commands act on it. A child on no page changes nothing.
    void SelectChild(Tchild_Source* child) override {
        for (int i = 0; i < f_.PageCount(); ++i)
            if (f_.PageChild(i) == child) {
                f_.SelectPage(i);
                f_.FCurrentChild = child;
            }
    }
    Gtk::Window* MainWindow() override { return &f_; }
    const TProjectState& Project() override { return f_.Project; }

private:
    // The host keeps a reference to the form and is stored in the form's FFindAllHost, so it must
    // not outlive the form.
    TMainForm& f_;
};

}  // namespace

void TMainForm::ConnectFindAll() {
    // The host is made before anything else, because the search dialog created later keeps a raw
    // pointer to it.
    FFindAllHost = std::make_unique<MainFindAllHost>(*this);
    // A menu item that is not found by name gets no handler, and nothing is reported. Each handler
    // is wrapped in Guarded.
    auto onMenu = [this](const char* name, std::function<void()> f) {
        if (Gtk::MenuItem* m = FindMenuItem(name)) m->signal_activate().connect(Guarded(std::move(f)));
    };
    onMenu("SucheinallenProjektdateien1", [this] { SucheinallenProjektdateien1Click(); });
    onMenu("AusKlasseeinfgen1", [this] {
        // Runs only when Pages.Checked yields a child for FCurrentChild. Otherwise the command
        // does nothing.
        if (Tchild_Source* c = Pages.Checked(FCurrentChild)) c->bnFindClassClick();
    });
    onMenu("ZurDatenbankhinzufgen1", [this] {
        if (Tchild_Source* c = Pages.Checked(FCurrentChild)) c->ZurDatenbankhinzufgen1Click();
    });
}

void TMainForm::SucheinallenProjektdateien1Click() {
    if (Pages.Empty()) return;
    // The search dialog is built on first use and reused afterwards.
    if (!F_FindAll) F_FindAll = std::make_unique<TF_FindAll>(FFindAllHost.get());
    std::string word;
    Tchild_Source* c = Pages.Checked(FCurrentChild);
    // When no checked current child is found, the child of the active page is used instead.
    if (!c) c = PageChild(ActivePageIndex());
    // The search term is the word at the caret of the active memo, or of AdvMemo1 when none is
    // set. The term stays empty when no child is found.
    if (c) word = (c->FActiveMemo ? *c->FActiveMemo : c->AdvMemo1).WordAtCaret();
    F_FindAll->ShowWithTerm(word);
}

void TMainForm::StopBackgroundWork() {
    // Resetting an empty pointer does nothing, so this is also fine when the search was never
    // opened.
    F_FindAll.reset();  // its workers are stopped and waited for
}

}  // namespace qavi
