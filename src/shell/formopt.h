// Tfrm_Options: the options dialog with the paths of the resource editor, the file manager
// and the IDE programs of the Lazarus (and Delphi) versions.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/notebook.h>
#include <gtkmm/treeview.h>

#include "platform/widgets/ListBox.h"
#include "shell/OptionsData.h"

namespace qavi {

class Tfrm_Options : public Gtk::Dialog {
public:
    // delphiVersions: the items of the main window's Delphi list; lazarusVersions: the designed
    // Lazarus versions; tools: where OK puts the paths the INI file took. Runs FormCreate.
    Tfrm_Options(Gtk::Window* owner, std::vector<std::string> delphiVersions,
                 std::vector<std::string> lazarusVersions, ToolPaths& tools);

    void FormCreate();
    void TreeView1Change();
    void bnAddLazClick();
    void bnEditLazClick();
    void bnDelLazClick();
    void bnEditClick();
    void bnEditResEditClick();
    void bnEditFileManClick();
    // Writes the lists and paths (OK); false when the INI file could not take them.
    bool bnOKClick();
    // Every close: the tree entry chosen last.
    void FormCloseQuery();
    // Shows the dialog modally; OK writes, every close writes LastOption. The response.
    int ShowModal();
    // The name columns and the tree as wide as their longest text in the present font.
    void FitWidths();

    // Designed widths: the tree, the name columns of the two lists.
    static constexpr int kTreeWidth = 170, kLazarusNameWidth = 88, kDelphiNameWidth = 78;

    // The tree entries and the one chosen ("" for none).
    std::vector<std::string> TreeEntries() const;
    std::string SelectedEntry() const;
    void SelectEntry(const std::string& text);

    Gtk::Label pnHeader;
    Gtk::TreeView TreeView1;
    Gtk::Notebook nb1;
    Gtk::VBox DateiEditoren, LazarusProgrammpfade, DelphiProgrammPfade;
    Gtk::Entry edRes, edFileMan;
    Gtk::Button bnEditResEdit, bnEditFileMan;
    TListBox lbLVers, lbDVers;
    Gtk::Button bnAddLaz, bnEditLaz, bnDelLaz, bnEdit;
    Gtk::Button* bnHelp = nullptr;
    Gtk::Button* bnCancel = nullptr;
    Gtk::Button* bnOK = nullptr;

private:
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> text;
        Columns() { add(text); }
    };
    bool Browse(Gtk::Entry& target);
    std::vector<std::string> delphiVersions_, lazarusVersions_;
    ToolPaths& tools_;  // what OK took into use
    Columns cols_;
    Glib::RefPtr<Gtk::ListStore> tree_;
};

// "QAVI-Optionen...": creates the dialog, shows it modally and frees it.
// OK puts the paths the INI file took into tools.
int ShowOptionsDialog(Gtk::Window* owner, const std::vector<std::string>& delphiVersions,
                      const std::vector<std::string>& lazarusVersions, ToolPaths& tools);

}  // namespace qavi
