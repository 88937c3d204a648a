// Timer, status bar, layouts, view toggles and help.
#include <gtkmm/label.h>

#include "shell/Main.h"

namespace qavi {

void TMainForm::Timer1Timer() {}

void TMainForm::ToggleToolbox() { pnProjekts.set_visible(!pnProjekts.get_visible()); }
void TMainForm::cbViewChange() {}
void TMainForm::bnSaveViewClick() {}
void TMainForm::ShowHelpContents() {}
void TMainForm::ShowFolderInfo() {}

void TMainForm::SetStatusText(int panel, const std::string& text) {
    if (panel >= 0 && panel < StatusPanelCount) StatusPanels[panel].set_text(text);
}

std::string TMainForm::StatusText(int panel) const {
    return panel >= 0 && panel < StatusPanelCount ? std::string(StatusPanels[panel].get_text()) : "";
}

}  // namespace qavi
