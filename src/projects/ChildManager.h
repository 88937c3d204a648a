// The project manager window under the tab "Manager": the lists "Projekte", "Dokumentation"
// and "Internet" as trees, their filters, the information strip and the entry commands.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include "common/FileLock.h"
#include "platform/widgets/MenuTable.h"
#include "projects/ManagerRules.h"
#include "projects/ProjectsHost.h"
#include "projects/TreeListFile.h"

namespace qavi {

class TChild_Manager : public Gtk::VBox {
public:
    // host: what the window asks of the main window (none: every call does its default).
    explicit TChild_Manager(ProjectsHost* host = nullptr);
    ~TChild_Manager() override;  // writes the list files unless FormDestroy did

    // A command of the manager tool bar, by the button's name.
    void Command(const std::string& buttonName);

    // ---- life cycle ----
    void FormCreate();
    // Writes the list files (once; the program's close calls it) and gives up the lists; what
    // fails goes to failures when given, else to a message box.
    void FormDestroy(std::vector<std::string>* failures = nullptr);
    void FormActivate();

    // ---- the lists ----
    TTreeModel& Model(ManagerList l);
    Gtk::TreeView& Tree(ManagerList l);
    TTreeNode* Selected(ManagerList l) const;
    void Select(ManagerList l, TTreeNode* node);
    // Shows the list's model again (after a change of the model).
    void Refresh(ManagerList l);
    // The list file could not be read: it is not written when the window goes.
    bool LoadFailed(ManagerList l) const;
    // Only the first instance owns the list files (a lock in the data folder): the others
    // show pnWarning, refuse to change entries and never write the files.
    bool OwnsLists() const { return ownsLists_; }
    static const char* const WarningText;
    // Data of the selected project entry, null when there is none.
    const TDataInfo* SelectedProject() const;
    void SetActiveTree(ManagerList l);

    std::optional<ManagerList> FActiveTree;
    std::string FIDEVersion, FProjectFile;

    // ---- commands ----
    void PopTreePopup();
    void pmi_AddMainEntryClick();
    void pmi_AddSubEntryClick();
    void pmi_AddEntryClick(bool subProgram);
    void Eintragbearbeiten1Click();
    void Eintragentfernen1Click();
    void pmi_ShowFolderClick();
    void pmi_NewInstanzClick();
    void TvProjClick();
    void TVDocsClick(ManagerList l);
    void TvProjDblClick();
    void TVDocsDblClick();
    void bnOpenInDelphiClick();

    // ---- filters ----
    Gtk::Entry& FilterField(ManagerList l);
    void FilterChange(ManagerList l);
    void FilterButtonClick(ManagerList l);
    bool FilterListShown(ManagerList l) const;
    std::vector<TTreeNode*> FilterListNodes(ManagerList l) const;
    void FilterListClick(ManagerList l, int index);
    void FilterListDblClick(ManagerList l, int index);

    // ---- drag and drop ----
    bool DragOver(ManagerList target, DragSource source, TTreeNode* dragged, TTreeNode* node) const;
    // recentFile: the dragged file of the recent-files lists.
    bool DragDrop(ManagerList target, DragSource source, TTreeNode* dragged, TTreeNode* node,
                  const std::string& recentFile);

    // ---- information strip ----
    std::string DataText() const;
    std::string InfoText() const;
    std::string PictureKind;  // "", "picture", "doc", "link"
    std::string DevIconKind;  // "", "laz0", "laz1", "delphi:<index>"

    // ---- what the window asks of others (defaults go to the main window and the desktop) ----
    std::function<void(const std::string&)> OnOpenThisFileType;
    std::function<void(const std::string&)> OnOpenDocument;
    std::function<void(const std::string&, const std::string&)> OnRunProgram;
    std::function<void(const std::string& frameWork, Gtk::Widget& under)> OnPopupOpenInIde;
    std::function<bool()> MultiStartOn;

    Gtk::Menu PopTree;
    NamedItems Items;
    Gtk::Button bnOpenInDelphi;
    Gtk::EventBox Panel1;
    Gtk::EventBox pnWarning;
    Gtk::Label Label1;
    Gtk::Image imgProj, imgDev;
    Gtk::TextView mPData, mPInfo;

private:
    struct Panel;
    Panel& P(ManagerList l) const { return *panels_[static_cast<size_t>(l)]; }
    void BuildPanel(Panel& p, const char* caption);
    void BuildPopup();
    void FillStore(Panel& p);
    void ExpandFromModel(Panel& p, TTreeNode* below);
    Gtk::TreeModel::Path PathOf(Panel& p, const TTreeNode* n) const;
    TTreeNode* NodeAt(Panel& p, const Gtk::TreeModel::Path& path) const;
    Glib::RefPtr<Gdk::Pixbuf> NodeIcon(ManagerList l, const TTreeNode& n);
    Glib::RefPtr<Gdk::Pixbuf> ListIcon(ManagerList l, const TTreeNode& n);
    void FillFilterList(Panel& p);
    void SetupDrag(Panel& p);
    // Before PopTree opens on p's tree (e: the click, nullptr from the keyboard).
    void PrepareTreePopup(Panel& p, GdkEventButton* e);
    TTreeNode* AddProjectEntry(TTreeNode* selected, bool subProgram, class TF_ProjDlg& dlg);
    void FillProjectEntry(TTreeNode* node, class TF_ProjDlg& dlg, bool trimNotes);
    void PrepareProjectDialog(class TF_ProjDlg& dlg);
    void ClearInfo();
    void OpenFile(const std::string& file);
    bool MayEdit();  // false, after saying so, in an instance that does not own the lists

    ProjectsHost* host_;
    std::array<std::unique_ptr<Panel>, 3> panels_;
    bool destroyed_ = false;
    FileLock listLock_;
    bool ownsLists_ = true;
};

}  // namespace qavi
