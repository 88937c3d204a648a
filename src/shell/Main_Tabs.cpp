// Document tabs and opening files by type.
#include <gtkmm/notebook.h>

#include "shell/Main.h"

namespace qavi {

void TMainForm::OpenThisFileType(const std::string&, bool, const std::string&) {}
void TMainForm::OpenThis(const std::string&) {}
void TMainForm::NeueQuellcodeDatei1Click(bool) {}
void TMainForm::FileOpen1Click(const std::string&) {}
void TMainForm::SaveActivePage() {}
void TMainForm::SaveActivePageAs(const std::string&) {}
void TMainForm::RenameActivePage() {}
void TMainForm::PrintActivePage() {}
void TMainForm::CloseActivePage() {}
bool TMainForm::CloseAllPages() { return true; }
void TMainForm::GotoLineClick() {}
void TMainForm::ReloadActivePage() {}
int TMainForm::PageCount() const { return const_cast<Gtk::Notebook&>(pc).get_n_pages(); }

void TMainForm::AdvMDITabSet1Change(int newTab) {
    // Tab 0 shows the manager with its tool bar, every other tab the page area.
    pnClient.set_current_page(newTab == 0 ? 0 : 1);
    nbPages.set_current_page(newTab == 0 ? 1 : 0);
    if (newTab >= 2) pc.set_current_page(newTab - 2);
}

}  // namespace qavi
