// The page "&Ordner": a folder tree filled as it is opened (root "/", starting at the home
// folder) and the list of the chosen folder's files that match the mask of edFilter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/liststore.h>
#include <gtkmm/notebook.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

namespace qavi {

class NamedItems;

// What the page asks of the main window.
class FolderPageHost {
public:
    virtual ~FolderPageHost() = default;
    // Opens a listed file as the main window opens any file it is given.
    virtual void OpenFolderFile(const std::string& fileName) = 0;
    // The help of the page (bnHelpOrdner); may throw ProgramError.
    virtual void ShowFolderHelp() = 0;
};

// The main window's widgets the page fills and wires: the tree and file list, the mask field,
// the page's tab (TabFolder in pcManage) and the named items bnHelpOrdner joins.
struct FolderPageWidgets {
    Gtk::TreeView& TVDir;
    Gtk::TreeView& LVFiles;
    Gtk::ComboBoxEntryText& edFilter;
    Gtk::VBox& TabFolder;
    Gtk::Notebook& pcManage;
    NamedItems& Items;
};

class TFolderPage {
public:
    // Wires TVDir, LVFiles, edFilter and bnHelpOrdner; the tree is filled when the page is
    // first shown.
    TFolderPage(const FolderPageWidgets& widgets, FolderPageHost& host);
    ~TFolderPage();  // its handlers go before the widgets do

    void LVFilesDblClick();
    void edFilterKeyDown(unsigned key);
    void edFilterSelect();
    void pcManageChange();

    // The folder chosen in the tree ("" before the tree is filled).
    std::string Folder() const;
    // Opens the tree down to folder and chooses it; false when it is no folder.
    bool ChooseFolder(const std::string& folder);
    // The files listed now, in list order.
    std::vector<std::string> Files() const;
    bool HasMask() const { return mask_.has_value(); }
    void SetMask(const std::string& text);

    Gtk::Button bnHelpOrdner;

private:
    struct DirColumns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> name;
        Gtk::TreeModelColumn<std::string> path;
        Gtk::TreeModelColumn<bool> filled;  // the children are listed
        DirColumns() { add(name), add(path), add(filled); }
    };
    struct FileColumns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> name;
        Gtk::TreeModelColumn<std::string> raw;
        FileColumns() { add(name), add(raw); }
    };
    void FillTree();
    // A folder row; a placeholder child gives it an expander until it is opened.
    void AddFolderRow(const Gtk::TreeModel::Row& row, const std::string& name, const std::string& path);
    void FillChildren(const Gtk::TreeModel::iterator& it);
    void ListFiles();

    FolderPageWidgets w_;
    FolderPageHost& host_;
    std::vector<sigc::connection> conns_;
    DirColumns dirCols_;
    FileColumns fileCols_;
    Glib::RefPtr<Gtk::TreeStore> dirs_;
    Glib::RefPtr<Gtk::ListStore> files_;
    std::optional<std::vector<std::string>> mask_;
    bool filling_ = false;
};

}  // namespace qavi
