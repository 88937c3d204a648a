// The structure page of the main window's left panel: the object tree of the active form text
// with its search field and hit list, the property and event grids, and the structure
// commands of the popup menu PopObjects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include "forms/FormTree.h"
#include "forms/StructureHost.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/StringGrid.h"

namespace qavi {

class Tchild_Source;

// The pages of pgObject, in their order.
struct ObjectPage {
    enum : int { Properties = 0, Events = 1 };
};

class TStructurePage {
public:
    // Builds the page into host. mainWindow: what the page asks of the main window (none: every
    // call does its default).
    explicit TStructurePage(Gtk::Box& host, StructureHost* mainWindow = nullptr);
    ~TStructurePage();
    TStructurePage(const TStructurePage&) = delete;
    TStructurePage& operator=(const TStructurePage&) = delete;

    // ---- what the page needs of the main window (defaults ask the host) ----
    // The active editor window, or none.
    std::function<Tchild_Source*()> CurrentChild;
    // Every open editor window, in page order; "an editor window is open" when not empty.
    std::function<std::vector<Tchild_Source*>()> Children;
    // Loads the form text of an editor window whose form text is blank.
    std::function<void(Tchild_Source&)> LoadFormText;
    // The default of LoadFormText: the first of ".dfm", ".fmx", ".lfm" beside the window's file,
    // a binary form in its text form, decoded like any text file.
    static void LoadFormTextOf(Tchild_Source& child);
    // Puts form file f on child's "Form-Text" page; false (and said why) when it cannot be read.
    static bool LoadFormFileInto(Tchild_Source& child, const std::string& f);

    // ---- tree ----
    void SelectPropertiesPage();
    int ListBackHeight() const;
    void SetListBackHeight(int h);
    // Removes every node and empties the grids to their header.
    void Clear();
    // Fills an empty tree from the form of child.
    void loadObjects(Tchild_Source* child);
    // Until the window's first drawing (its start), loadObjects leaves its work for after it and
    // then does it a slice at a time, the main loop running between slices; Clear, another
    // load or the page's end stops it.
    void LoadAfterDrawing();
    // Whether such a loading is still to come.
    bool Loading() const { return load_ != nullptr; }
    // Rebuilds the tree from the form text of the active editor window.
    void UpdateObjectsFromEditor();
    const FormTree& Tree() const { return tree_; }
    // Node shown in row path of tvObjects.
    int NodeOfPath(const Gtk::TreeModel::Path& path) const;
    Gtk::TreeModel::Path PathOfNode(int node) const;
    // The node the commands act on (the cursor node when selected, else the first selected).
    int SelectedNode() const;
    std::vector<int> SelectedNodes() const;  // tree order
    // Selects node n alone (add: joins the selection) and makes it the cursor node.
    void SelectNode(int n, bool add = false);

    // ---- handlers ----
    void tvObjectsClick();
    void tvObjectsDblClick();
    void sgPropDblClick();
    void sgEventsDblClick();
    void edSearchInTreeChange();
    void edSearchInTreeRightButtonClick();
    void lbObjectsClick();
    void lbObjectsDblClick();
    void PopObjectsPopup();
    void pgObjectResize();
    void GehezurObjektliste1Click();
    void GehezudenObjekteigenschaften1Click();

    // ---- commands ----
    void AlleObjekteauswhlen1Click();
    void Kopieren1Click();
    void pmi_ObjToForeGroundClick();
    void pmi_OrderUpClick();
    void pmi_OrderDnClick();
    void pmi_ObjDeleteClick();
    void bnSaveAllClick();
    // Appends the object blocks of the selected objects (of the hit list while it is shown).
    void GetSelectedObjectsText(std::vector<std::string>& Target);
    // The selected objects (of the hit list while it is shown) whose blocks commands may edit;
    // empty when none, or when one is no whole object (said why; a stale tree is rebuilt).
    std::vector<int> SelectedObjectNodes();

    // ---- controls ----
    Gtk::VPaned Split;  // pnListBack above pnProps
    Gtk::VBox pnListBack;
    Gtk::Entry edSearchInTree;
    Gtk::ScrolledWindow tvObjectsScroll;
    Gtk::TreeView tvObjects;
    Gtk::Label lbTreeCut;  // what a very large or deep form's tree leaves out
    TListBox lbObjects;
    Gtk::VBox pnProps;
    Gtk::HBox pnObjName;
    Gtk::Label lbObjName, lbObjNr{"-"};
    Gtk::Notebook pgObject;
    TStringGrid sgProp{{"Eigenschaft", "Wert"}};
    TStringGrid sgEvents{{"Name", "Event-Prozedur"}};
    Gtk::Menu PopObjects;
    NamedItems Items;  // the items of PopObjects by name

    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> image;
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<int> line;   // the node's data: 0-based index of its line
        Gtk::TreeModelColumn<int> image_index;
        Gtk::TreeModelColumn<int> node;   // index into Tree()
        Columns() { add(image), add(text), add(line), add(image_index), add(node); }
    };
    const Columns Cols;
    Glib::RefPtr<Gtk::TreeStore> Store;

private:
    sigc::connection pageSwitch_;  // cut first when the page goes: its grids go before the notebook
    enum class Command { Up, Down, Delete };
    void RunCommand(Command c);
    bool EditorOpen() const;
    Tchild_Source* Child() const;
    // Shows tree as the new tree; step 6 of loading (select node 0, expand it, fill the grids).
    void ShowTree(FormTree tree);
    // ShowTree of a tree LimitTree has cut already, leftOut nodes left out.
    void ShowLimitedTree(FormTree tree, int leftOut);
    // Empties the tree's store while the view is detached from it.
    void ClearStore();
    // Fills the hit list anew from the current tree with the needle of the last search.
    void RefreshHits();
    // The node of hit list entry hit, -1 when none (or when it no longer matches the tree).
    int HitNode(int hit) const;
    void WriteExchangeFile(Tchild_Source& child);
    // Loads child's blank form text as if its page were shown, without taking the focus;
    // whether there was a loader to ask.
    bool LoadBlankFormText(Tchild_Source& child);
    // The tree from child's form file when its form text could not be loaded.
    void ShowTreeOfFormFile(Tchild_Source& child, bool told);
    // loadObjects after the window's first drawing.
    struct LoadJob;
    void StartLoadJob(Tchild_Source& child);
    void StartLoadSlices();
    bool LoadStep();
    void StopLoadJob();
    std::unique_ptr<LoadJob> load_;
    sigc::connection drawn_;  // waits for the window's first drawing

    FormTree tree_;
    std::string hitNeedle_;  // what the hit list was filled with; empty while the tree is shown
    std::vector<int> propLines_, eventLines_;  // form-text line of each grid row
    bool filling_ = false;
    StructureHost* host_;
};

}  // namespace qavi
