// The main window's side of the host interfaces: those the lower folders declare (dialogs,
// structure page, project and conversion windows) and those of its recent-files and folder pages.
#pragma once

#include "common/DialogHost.h"
#include "forms/ConvertHost.h"
#include "forms/SourceConvert.h"
#include "forms/StructureHost.h"
#include "projects/ProjectsHost.h"
#include "shell/FolderPage.h"
#include "shell/RecentPage.h"

namespace qavi {

class TMainForm;

class MainWindowHost : public DialogHost,
                       public StructureHost,
                       public ProjectsHost,
                       public ConvertHost,
                       public RecentPageHost,
                       public FolderPageHost {
public:
    explicit MainWindowHost(TMainForm& form) : f_(form) {}
    ~MainWindowHost() override;

    // Wires the main window's menu items and the project panel's save-all button to the
    // structure page, and the window's structure seam to it.
    void ConnectStructurePage();
    // Wires "Konvertierungsliste verwalten..." and its tool button to the rule list editor, and
    // copy-and-convert to the conversion window (until the host goes).
    void ConnectConvertWindows();

    Gtk::Window* DialogOwner() override;
    void ShowStructurePage() override;
    void ClearEncodingPanel() override;
    void ShowProjectPanelOfProject() override;
    void BringToFront() override;

    Tchild_Source* CurrentChild() override;
    std::vector<Tchild_Source*> Children() override;

    void OpenFile(const std::string& fileName, bool addToRecent, const std::string& mode) override;
    void OpenProjectFile(const std::string& name) override;
    void ShowRecentFilesPage() override;
    void ShowProjectPanel() override;
    void HideProjectPanel() override;
    Gtk::Menu* OpenInIdeMenu(const std::string& frameWork) override;
    void OpenProjectInIde() override;
    void RunProjectProgram() override;
    std::vector<std::string> DelphiVersions() override;
    std::vector<std::string> LazarusVersions() override;
    std::vector<std::string> SelectedObjectsText() override;
    ConvertRuleList& ConvertRules() override;
    std::vector<Gtk::Widget*> RecentFileViews() override;
    std::optional<std::string> DraggedRecentFile(Gtk::Widget* source) override;

    void OpenRecentFile(const std::string& fileName, const std::string& mode) override;
    void SetStatusText(int panel, const std::string& text) override;
    void OpenFolderFile(const std::string& fileName) override;
    void ShowFolderHelp() override;
    bool MultiStart() override;
    std::string ResourceEditor() override;
    std::string FileManager() override;
    TProjectState& Project() override;

private:
    void ShowLeftPage(Gtk::Widget& page);

    TMainForm& f_;
    ObjConvertWindowFn savedConvertWindow_;
    bool convertWindowSet_ = false;
};

}  // namespace qavi
