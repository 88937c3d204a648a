// The project tree page in the main window's right panel: project labels, IDE version lists,
// the filter field with its list, the tree of the open project, file information and the
// tree's popup menu.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include "platform/widgets/ListBox.h"
#include "projects/ProjectTree.h"
#include "projects/ProjectsHost.h"

namespace qavi {

class TProjectTreePage {
public:
    // Builds the page into host. mainWindow: what the page asks of the main window (none: every
    // call does its default).
    explicit TProjectTreePage(Gtk::Box& host, ProjectsHost* mainWindow = nullptr);

    // Fills the Delphi and Lazarus version lists (the IDE commands).
    void InitVersionLists();
    // The width the panel needs to show the project's name, date and counts whole.
    int InfoWidth();
    // The open project the page reads into (kept by the host).
    TProjectState& Project() const { return projectsHost_->Project(); }

    // ---- reading projects; false (after a message) when the project could not be read ----
    bool ExtractDelphiUnits(const std::string& FileName);
    bool ExtractDelphiPackageUnits(const std::string& FileName);
    bool ExtractLazUnits(const std::string& FileName);
    bool ExtractScripterUnits(const std::string& FileName);
    // Read, then show the project panel.
    void OpenDelphiProj(const std::string& FileName);
    void OpenDelphiPackage(const std::string& FileName);
    void OpenLazProj(const std::string& FileName);
    void OpenScripterProj(const std::string& FileName);
    void ShowProjectPanel();
    // Closing all documents: empties the tree, the filter and the labels.
    void ClearProject();

    // ---- the tree ----
    const ProjectTree& Tree() const { return tree_; }
    // Shows a tree; a filter list that is shown is built again for it.
    void ShowTree(const ProjectTree& tree);
    int SelectedNode() const;  // -1 for none
    void SelectNode(int index);
    bool FilterListShown() const { return lbUFind.get_visible(); }
    // Node indices of the filter list's items, in list order.
    std::vector<int> FilterListNodes() const;
    // The image index a row of the tree shows.
    Glib::RefPtr<Gdk::Pixbuf> Icon(int imageIndex);

    // ---- handlers ----
    void TVUnitsClick();
    void TVUnitsDblClick();
    void edFileFilterChange();
    void edFileFilterRightButtonClick();
    void lbUFindClick();
    void lbUFindDblClick();
    void PopProjPopup();
    void GehezurProjektliste1Click();
    void DateinameinZwAblkopieren1Click();
    void OrdnerderDateiimExploreranzeigen1Click();
    void ffneimEditor1Click();
    void pmi_openInResEditorClick();
    void pmi_DelFileClick();

    // ---- what the page asks of others (set by tests; defaults go to the main window and the
    // desktop) ----
    std::function<void(const std::string&)> OnOpenThis;
    std::function<void(const std::string&, bool, const std::string&)> OnOpenThisFileType;
    std::function<void(const std::string&)> OnOpenDocument;  // the desktop's opener
    std::function<void(const std::string& exe, const std::string& param)> OnRunProgram;

    // ---- controls ----
    Gtk::VBox pnProjInfo;
    Gtk::EventBox iProjBox;  // gives the picture its clicks (the popup PopP2)
    Gtk::Image iProj;
    Gtk::Label lbPName, lbFileDate, pnFilesInfo;
    Gtk::VBox Panel2;  // the buttons in two rows, the version list below them
    Gtk::Button bnRun, bnOpenInDelphi, bnSearchInAllFiles, bnSaveAll;
    Gtk::ComboBoxText cbDVersions, CBLVersions;
    Gtk::Entry edFileFilter;
    Gtk::ScrolledWindow TVUnitsScroll;
    Gtk::TreeView TVUnits;
    TListBox lbUFind;
    Gtk::Label pnFileInfo, pnFileInfo2;

    Gtk::Menu PopProj;
    Gtk::MenuItem DateinameinZwAblkopieren1, OrdnerderDateiimExploreranzeigen1, ffneimEditor1,
        pmi_openInResEditor, pmi_DelFile;

private:
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<int> node;
        Columns() { add(icon), add(text), add(node); }
    };

    bool Read(const std::string& fileName);
    void ShowLabels(const ProjectReadResult& r);
    void SelectVersion(const ProjectReadResult& r);
    void FillFilterList();
    void RemoveNode(int index);
    Gtk::TreeModel::Path PathOf(int index) const;
    int NodeAt(const Gtk::TreeModel::Path& path) const;
    int NodeOfRow(const Gtk::TreeModel::iterator& it) const;
    // The selected node when it is a file node (level 1 or more), else -1.
    int SelectedFileNode() const;
    std::string SelectedFullName() const;
    void SetFilterGlyph(int imageIndex);
    std::string ResourceEditor() const;

    Gtk::Box& host_;
    std::unique_ptr<ProjectsHost> ownHost_;  // a page without a main window keeps its own project
    ProjectsHost* projectsHost_;
    ProjectTree tree_;
    std::vector<int> indexOf_;  // node of each row's number, -1 once removed
    unsigned generation_ = 0;  // counts the trees shown
    Columns cols_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    std::map<int, Glib::RefPtr<Gdk::Pixbuf>> icons_;
};

}  // namespace qavi
