/*
 * Manages three lists (projects, documents, internet links). Each is kept in a TTreeModel and
 * mirrored into a GtkTreeStore whose rows hold raw pointers to the model's nodes. The lists load
 * from the app data folder in FormCreate and are saved in FormDestroy, but only when this instance
 * holds the lock file and the list loaded. After any model change, Refresh rebuilds the store and
 * restores expansion and selection; the syncing flag silences the view's handlers while that
 * happens. A filter entry can swap a panel's tree for a flat list of matching entries. Popup
 * items, Command and drag and drop all edit through MayEdit, while an info strip shows the
 * selected entry.
 */
#include "projects/ChildManager.h"

#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/stock.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/Programs.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/TreeOrder.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/Popup.h"
#include "platform/widgets/FormUtil.h"
#include "projects/EntryPicture.h"
#include "projects/FFilesDlg.h"
#include "projects/FProjDlg.h"
#include "projects/IdeIcons.h"
#include "projects/IdeVersions.h"

namespace qavi {

namespace {

// Both drag targets are limited to widgets of this program.
const char* const kNodeTarget = "qavi/manager-node";
const char* const kRecentTarget = "qavi/recent-file";
// The order of the three panels, left to right. panels_ is indexed by each value cast to size_t.
const ManagerList kLists[] = {ManagerList::Projects, ManagerList::Docs, ManagerList::Internet};

// The file an entry names: a project file, a document or a link.
std::string EntryFile(const TTreeNode* n) {
    // Returns "" for a null node, a node without data, or data of another type.
    if (!n || !n->Data) return {};
    if (auto* d = dynamic_cast<const TDataInfo*>(n->Data.get())) return d->ProjectFile;
    if (auto* d = dynamic_cast<const TFileLinkInfo*>(n->Data.get())) return d->FileName;
    return {};
}

const char* const kNotFound = "Kein Eintrag vorhanden oder Datei nicht gefunden!";
const char* const kLockFile = "Listen.lock";
const char* const kNoAddress = "Für diesen Link ist keine Adresse eingetragen.";

}  // namespace

const char* const TChild_Manager::WarningText =
    "Einträge können nur in der ersten Programm-Instanz bearbeitet werden. "
    "Diese Instanz zeigt die Listen nur an und speichert sie nicht.";

// model owns the nodes, and store and listStore only point into it. failed keeps a list that could
// not be read from being saved. syncing is true while code changes the views. dragNode is the node
// picked up when a drag starts.
struct TChild_Manager::Panel {
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<void*> node;
        // The columns are added in the order icon, text, node; FillStore inserts values by each
        // column's index().
        Columns() { add(icon), add(text), add(node); }
    };
    ManagerList list = ManagerList::Projects;
    TTreeModel model;
    bool failed = false;
    bool syncing = false;
    TTreeNode* dragNode = nullptr;

    Gtk::VBox box;
    Gtk::HBox head;
    Gtk::Label caption;
    Gtk::Entry filter;
    Gtk::ScrolledWindow treeScroll, listScroll;
    Gtk::TreeView tree, filterList;
    Columns cols;
    Glib::RefPtr<Gtk::TreeStore> store;
    Glib::RefPtr<Gtk::ListStore> listStore;
};

// ------------------------------------------------------------------ construction

TChild_Manager::TChild_Manager(ProjectsHost* host) : host_(host ? host : &NoProjectsHost()) {
    set_name("Child_Manager");
    // Warning strip at the top, shown in an instance that does not own the lists.
    Label1.set_text(WarningText);
    Label1.set_line_wrap(true);
    Label1.set_alignment(0, 0.5);
    Label1.set_padding(6, 4);
    pnWarning.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("#FFF1A8"));
    pnWarning.add(Label1);
    // no_show_all keeps show_all below from overriding the visibility FormCreate sets. For the
    // same reason the label is shown by hand.
    pnWarning.set_no_show_all(true);
    Label1.show();
    pack_start(pnWarning, false, false);
    // Panels are created before BuildPanel, which reaches them through P().
    for (ManagerList l : kLists) {
        auto p = std::make_unique<Panel>();
        p->list = l;
        p->store = Gtk::TreeStore::create(p->cols);
        p->listStore = Gtk::ListStore::create(p->cols);
        panels_[static_cast<size_t>(l)] = std::move(p);
    }
    // A homogeneous box gives the three panels equal widths.
    Gtk::HBox* lists = Gtk::manage(new Gtk::HBox(true, 3));
    BuildPanel(P(ManagerList::Projects), "Projekte");
    BuildPanel(P(ManagerList::Docs), "Dokumentation");
    BuildPanel(P(ManagerList::Internet), "Internet");
    for (ManagerList l : kLists) lists->pack_start(P(l).box, true, true);
    pack_start(*lists, true, true);

    // Information strip.
    Gtk::HBox* info = Gtk::manage(new Gtk::HBox(false, 2));
    info->set_size_request(-1, 72);
    Panel1.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    Panel1.set_size_request(84, -1);
    Gtk::HBox* pics = Gtk::manage(new Gtk::HBox(false, 4));
    pics->set_border_width(4);
    imgProj.set_size_request(32, 32);
    imgDev.set_size_request(16, 16);
    imgDev.set_alignment(0.5, 1.0);
    pics->pack_start(imgProj, false, false);
    pics->pack_start(imgDev, false, false);
    Panel1.add(*pics);
    info->pack_start(Panel1, false, false);
    for (Gtk::TextView* m : {&mPData, &mPInfo}) {
        m->set_editable(false);
        m->set_wrap_mode(Gtk::WRAP_WORD);
        auto* sc = Gtk::manage(new Gtk::ScrolledWindow());
        sc->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
        sc->set_shadow_type(Gtk::SHADOW_IN);
        sc->add(*m);
        info->pack_start(*sc, true, true);
    }
    pack_start(*info, false, false);

    BuildPopup();

    // These default handlers are what the tree, button and popup commands call through.
    OnOpenThisFileType = [this](const std::string& f) {
        host_->OpenFile(f, true, "");
        host_->ShowStructurePage();
    };
    OnOpenDocument = [](const std::string& f) { OpenDocumentSafe(f); };
    OnRunProgram = [](const std::string& exe, const std::string& param) { RunProgram(exe, param); };
    OnPopupOpenInIde = [this](const std::string& fw, Gtk::Widget& under) {
        if (Gtk::Menu* menu = host_->OpenInIdeMenu(fw)) {
            // Before the button has a window, the menu opens at the pointer instead of under the
            // button.
            if (under.get_window())
                PopupUnderControl(under, *menu, 0);
            else
                menu->popup(0, gtk_get_current_event_time());
        }
    };
    MultiStartOn = [this] { return host_ && host_->MultiStart(); };

    SetFormFonts(*this, false, "");
    // FormCreate runs before show_all, so the warning strip's visibility is already decided.
    FormCreate();
    show_all();
    // Each panel starts with its tree; the filter list appears only while a filter is typed.
    for (ManagerList l : kLists) P(l).listScroll.hide();
}

TChild_Manager::~TChild_Manager() { FormDestroy(); }

void TChild_Manager::BuildPanel(Panel& p, const char* caption) {
    const ManagerList l = p.list;
    p.caption.set_markup(std::string("<b>") + caption + "</b>");
    p.caption.set_alignment(0, 0.5);
    p.head.pack_start(p.caption, true, true, 4);
    if (l == ManagerList::Projects) {
        bnOpenInDelphi.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::EXECUTE, Gtk::ICON_SIZE_MENU)));
        bnOpenInDelphi.set_relief(Gtk::RELIEF_NONE);
        bnOpenInDelphi.set_tooltip_text("Projekt in IDE öffnen");
        bnOpenInDelphi.signal_clicked().connect(Guarded([this] { bnOpenInDelphiClick(); }));
        p.head.pack_end(bnOpenInDelphi, false, false);
    }
    p.box.pack_start(p.head, false, false);

    p.filter.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
    p.filter.set_width_chars(6);  // the column's width, not the box's, sets the window's narrowest
    p.filter.signal_changed().connect(Guarded([this, l] { FilterChange(l); }));
    p.filter.signal_icon_press().connect(
        Guarded([this, l](Gtk::EntryIconPosition, const GdkEventButton*) { FilterButtonClick(l); }));
    p.filter.signal_focus_in_event().connect(GuardedR<bool, GdkEventFocus*>(false, [this, l](GdkEventFocus*) {
        SetActiveTree(l);
        return false;
    }));
    p.box.pack_start(p.filter, false, false);

    p.tree.set_model(p.store);
    p.tree.set_headers_visible(false);
    p.tree.set_enable_search(false);
    Gtk::TreeViewColumn* col = Gtk::manage(new Gtk::TreeViewColumn());
    col->pack_start(p.cols.icon, false);
    col->pack_start(p.cols.text, true);
    p.tree.append_column(*col);
    p.tree.signal_focus_in_event().connect(GuardedR<bool, GdkEventFocus*>(false, [this, l](GdkEventFocus*) {
        SetActiveTree(l);
        return false;
    }));
    // Handlers capture the Panel by reference. Each Panel lives in its own heap object in panels_,
    // so its address does not change.
    p.tree.get_selection()->signal_changed().connect(Guarded([this, &p] {
        if (p.syncing) return;
        if (p.list == ManagerList::Projects)
            TvProjClick();
        else
            TVDocsClick(p.list);
    }));
    p.tree.signal_row_activated().connect(Guarded([this, &p](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) {
        SetActiveTree(p.list);
        if (p.list == ManagerList::Projects)
            TvProjDblClick();
        else
            TVDocsDblClick();
    }));
    p.tree.signal_row_expanded().connect(Guarded([this, &p](const Gtk::TreeModel::iterator& it, const Gtk::TreeModel::Path&) {
        if (p.syncing) return;
        // The node column holds a void*, which is cast back to the model node.
        TTreeNode* n = static_cast<TTreeNode*>(static_cast<void*>((*it)[p.cols.node]));
        if (!n) return;
        n->Expanded = true;
        // GTK opens only this row. ExpandFromModel reopens the descendants whose nodes are still
        // marked Expanded.
        ExpandFromModel(p, n);  // children keep the state they had
    }));
    p.tree.signal_row_collapsed().connect(Guarded([&p](const Gtk::TreeModel::iterator& it, const Gtk::TreeModel::Path&) {
        if (p.syncing) return;
        if (TTreeNode* n = static_cast<TTreeNode*>(static_cast<void*>((*it)[p.cols.node]))) n->Expanded = false;
    }));
    AttachPopup(p.tree, PopTree, [this, &p](GdkEventButton* e) {
        PrepareTreePopup(p, e);
        return true;
    });
    p.treeScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    p.treeScroll.set_shadow_type(Gtk::SHADOW_IN);
    p.treeScroll.add(p.tree);
    p.box.pack_start(p.treeScroll, true, true);

    p.filterList.set_model(p.listStore);
    p.filterList.set_headers_visible(false);
    p.filterList.append_column("", p.cols.icon);
    p.filterList.append_column("", p.cols.text);
    p.filterList.get_selection()->signal_changed().connect(Guarded([this, &p] {
        if (p.syncing) return;
        auto it = p.filterList.get_selection()->get_selected();
        if (it) FilterListClick(p.list, p.listStore->get_path(it)[0]);
    }));
    p.filterList.signal_row_activated().connect(Guarded([this, &p](const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
        FilterListDblClick(p.list, path[0]);
    }));
    p.listScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    p.listScroll.set_shadow_type(Gtk::SHADOW_IN);
    p.listScroll.add(p.filterList);
    // Like the warning strip, the list stays hidden through show_all. filterList is shown so it
    // appears as soon as listScroll does.
    p.listScroll.set_no_show_all(true);
    p.filterList.show();
    p.box.pack_start(p.listScroll, true, true);

    SetupDrag(p);
}

void TChild_Manager::BuildPopup() {
    // The items are registered in Items by name; PopTreePopup looks them up there.
    BuildMenu(PopTree,
              {{0, "pmi_AddMainEntry", "Haupteintrag hinzufügen", "", "", [this] { pmi_AddMainEntryClick(); }},
               {0, "pmi_AddSubEntry", "Untergliederung einfügen", "", "", [this] { pmi_AddSubEntryClick(); }},
               {0, "N1", "-"},
               {0, "pmi_AddEntry", "Eintrag hinzufügen", "", "", [this] { pmi_AddEntryClick(false); }},
               {0, "Eintragbearbeiten1", "Eintrag bearbeiten", "", "", [this] { Eintragbearbeiten1Click(); }},
               {0, "Eintragentfernen1", "Eintrag entfernen", "", "", [this] { Eintragentfernen1Click(); }},
               {0, "N2", "-"},
               {0, "pmi_AddSubProgram", "Unter-Programmeintrag einfügen", "", "", [this] { pmi_AddEntryClick(true); }},
               {0, "pmi_ScanDirs", "Aus Verzeichnis(sen) scannen...", "", "", nullptr, false},
               {0, "N3", "-"},
               {0, "pmi_ShowFolder", "Zeige Ordner im Explorer an", "", "", [this] { pmi_ShowFolderClick(); }},
               {0, "pmi_NewInstanz", "Öffnen in weiterer Editor-Instanz", "", "", [this] { pmi_NewInstanzClick(); }}},
              {}, Items);
}

// ------------------------------------------------------------------ life cycle

void TChild_Manager::FormCreate() {
    const std::string dir = AppFolders().AppDataDir;
    // A lock file that cannot be made (read-only folder) leaves the lists to this instance.
    ownsLists_ = listLock_.Acquire(dir + kLockFile) != FileLock::State::Busy;
    pnWarning.set_visible(!ownsLists_);
    for (ManagerList l : kLists) {
        Panel& p = P(l);
        // Predefined items go into the model before the file is loaded into it.
        AddPredefinedItems(l, p.model);
        std::string error, note;
        TreeLoadResult r = LoadTreeFromFile(p.model, dir + ListFileName(l),
                                            l == ManagerList::Projects ? RecordParser(ParseProjectRecord)
                                                                       : RecordParser(ParseFileLinkRecord),
                                            &error, &note);
        // A failed list is marked so FormDestroy leaves its file untouched.
        if (r == TreeLoadResult::Failed) {
            p.failed = true;
            ShowError(error + "\n\nDie Liste behält ihre Vorgaben; die Datei wird beim Beenden nicht überschrieben.");
        }
        if (!note.empty()) ShowError(note);
        // Default links are added only when the file is missing, not when it failed to load. Every
        // group that got children is opened.
        if (l == ManagerList::Internet && r == TreeLoadResult::Missing) {
            for (const DefaultLink& link : DefaultLinks()) AddDefaultLink(p.model, link);
            p.model.ForEach([](TTreeNode& n) {
                if (n.Count() > 0) n.Expanded = true;
            });
        }
    }
    TTreeModel& proj = P(ManagerList::Projects).model;
    // Only the first root of the project list is opened at start.
    if (!proj.Empty()) proj.Roots().front()->Expanded = true;
    for (ManagerList l : kLists) Refresh(l);

    // The recent-files lists of the main window are drag sources for the project tree.
    std::vector<Gtk::TargetEntry> t{Gtk::TargetEntry(kRecentTarget, Gtk::TARGET_SAME_APP)};
    for (Gtk::Widget* view : host_->RecentFileViews())
        view->drag_source_set(t, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY);
}

// destroyed_ makes a second call (for example from the destructor) a no-op. When failures is
// given, save errors are collected there instead of shown.
void TChild_Manager::FormDestroy(std::vector<std::string>* failures) {
    if (destroyed_) return;
    destroyed_ = true;
    const std::string dir = AppFolders().AppDataDir;
    for (ManagerList l : kLists) {
        Panel& p = P(l);
        if (!ownsLists_ || p.failed) continue;  // another instance's files, or one that could not be read
        try {
            SaveTreeToFile(p.model, dir + ListFileName(l),
                           l == ManagerList::Projects ? RecordWriter(ProjectRecord) : RecordWriter(FileLinkRecord));
        } catch (const std::exception& e) {
            if (failures)
                failures->push_back(e.what());
            else
                ShowError(e.what());
        }
    }
    // The lock is released only after every list has been saved.
    listLock_.Release();
}

void TChild_Manager::FormActivate() {
    if (host_->Project().CurrentProject) host_->HideProjectPanel();
    host_->ShowRecentFilesPage();
}

void TChild_Manager::Command(const std::string& name) {
    if (name == "bnAddEntry" || name == "bnAddSubEntry") pmi_AddEntryClick(false);
    else if (name == "bnEditMain") pmi_AddMainEntryClick();
    else if (name == "bnEditSub") pmi_AddSubEntryClick();
    else if (name == "bnEditEntry") Eintragbearbeiten1Click();
    else if (name == "bnDeleteEntry") Eintragentfernen1Click();
    else if (name == "bnOpenDocLink") TVDocsDblClick();
    else if (name == "bnOpenInEditor") {
        SetActiveTree(ManagerList::Projects);
        TvProjDblClick();
    } else if (name == "bnOpenInIDE") {
        host_->OpenProjectInIde();
    } else if (name == "bnRunProg") {
        host_->RunProjectProgram();
    }
}

// ------------------------------------------------------------------ model and view

TTreeModel& TChild_Manager::Model(ManagerList l) { return P(l).model; }
Gtk::TreeView& TChild_Manager::Tree(ManagerList l) { return P(l).tree; }
bool TChild_Manager::LoadFailed(ManagerList l) const { return P(l).failed; }
Gtk::Entry& TChild_Manager::FilterField(ManagerList l) { return P(l).filter; }
void TChild_Manager::SetActiveTree(ManagerList l) { FActiveTree = l; }

// Walks from the node up to the root, collecting each node's index among its siblings. A root's
// index is found by scanning Roots(). The indices are then reversed into a GTK path; for the
// second child of the first root, idx is [1,0] and the path is 0:1.
Gtk::TreeModel::Path TChild_Manager::PathOf(Panel& p, const TTreeNode* n) const {
    std::vector<int> idx;
    for (const TTreeNode* x = n; x; x = x->Parent()) {
        if (x->Parent()) {
            idx.push_back(static_cast<int>(x->Index()));
        } else {
            const auto& roots = p.model.Roots();
            for (size_t i = 0; i < roots.size(); ++i)
                if (roots[i].get() == x) idx.push_back(static_cast<int>(i));
        }
    }
    Gtk::TreeModel::Path path;
    for (auto it = idx.rbegin(); it != idx.rend(); ++it) path.push_back(*it);
    return path;
}

// An empty path or a row that does not exist gives nullptr.
TTreeNode* TChild_Manager::NodeAt(Panel& p, const Gtk::TreeModel::Path& path) const {
    if (path.empty()) return nullptr;
    auto it = p.store->get_iter(path);
    return it ? static_cast<TTreeNode*>(static_cast<void*>((*it)[p.cols.node])) : nullptr;
}

TTreeNode* TChild_Manager::Selected(ManagerList l) const {
    Panel& p = P(l);
    auto it = p.tree.get_selection()->get_selected();
    return it ? static_cast<TTreeNode*>(static_cast<void*>((*it)[p.cols.node])) : nullptr;
}

// A node no longer in the model (deleted, or from an older rebuild) clears the selection instead.
void TChild_Manager::Select(ManagerList l, TTreeNode* node) {
    Panel& p = P(l);
    if (!node || !p.model.Contains(node)) {
        p.tree.get_selection()->unselect_all();
        return;
    }
    Gtk::TreeModel::Path path = PathOf(p, node);
    // Only the ancestors are opened, so the selected row's own children keep their state.
    if (path.size() > 1) {
        Gtk::TreeModel::Path parent = path;
        parent.up();
        p.tree.expand_to_path(parent);
    }
    p.tree.get_selection()->select(path);
    p.tree.scroll_to_row(path);
}

const TDataInfo* TChild_Manager::SelectedProject() const {
    TTreeNode* n = Selected(ManagerList::Projects);
    return n ? dynamic_cast<const TDataInfo*>(n->Data.get()) : nullptr;
}

// Chosen by the node's ImageIndex. A project entry with a picture shows it at 16 pixels, or no
// icon when its data is not project data.
Glib::RefPtr<Gdk::Pixbuf> TChild_Manager::NodeIcon(ManagerList l, const TTreeNode& n) {
    auto stock = [this](const Gtk::StockID& id) { return render_icon(id, Gtk::ICON_SIZE_MENU); };
    switch (n.ImageIndex) {
        case imgMainGroup: return stock(Gtk::Stock::DIRECTORY);
        case imgSubGroup: return stock(Gtk::Stock::INDEX);
        case imgEntry:
            // Every link shows the link icon.
            if (l == ManagerList::Internet) return stock(Gtk::Stock::NETWORK);
            return stock(l == ManagerList::Projects ? Gtk::Stock::EXECUTE : Gtk::Stock::FILE);
        case imgEntryPicture:
            if (l == ManagerList::Projects) {
                auto* d = dynamic_cast<const TDataInfo*>(n.Data.get());
                return d ? EntryPixbuf(d->Image, 16, false) : Glib::RefPtr<Gdk::Pixbuf>();
            }
            return stock(Gtk::Stock::NETWORK);
        default: return {};
    }
}

// In the flat filter list, icons go by list rather than by node kind. Project entries show their
// picture, or the default icon when they have no data.
Glib::RefPtr<Gdk::Pixbuf> TChild_Manager::ListIcon(ManagerList l, const TTreeNode& n) {
    if (l == ManagerList::Projects) {
        if (!n.Data) return render_icon(Gtk::Stock::EXECUTE, Gtk::ICON_SIZE_MENU);
        auto* d = dynamic_cast<const TDataInfo*>(n.Data.get());
        return d ? EntryPixbuf(d->Image, 16, false) : Glib::RefPtr<Gdk::Pixbuf>();
    }
    return render_icon(l == ManagerList::Internet ? Gtk::Stock::NETWORK : Gtk::Stock::FILE, Gtk::ICON_SIZE_MENU);
}

// ForEachLevel flattens the model into a sequence of nodes with their depths, from which
// ParentsOfLevels gives each node's parent index (-1 for roots). Every row is inserted at position
// 0, so within a sibling group the rows must go in last to first to end up in model order. rows
// keeps each inserted row's iterator so its children can name it as parent.
void TChild_Manager::FillStore(Panel& p) {
    p.store->clear();
    std::vector<TTreeNode*> nodes;
    std::vector<int> levels;
    p.model.ForEachLevel([&](TTreeNode& n, int level) {
        nodes.push_back(&n);
        levels.push_back(level);
    });
    // One insertion with all values per row, each row first among its siblings when it goes in:
    // the store finds a row's path by walking the siblings before it.
    const std::vector<int> parents = ParentsOfLevels(levels);
    std::vector<GtkTreeIter> rows(nodes.size());
    for (int i : FrontInsertionOrder(parents)) {
        TTreeNode* n = nodes[static_cast<size_t>(i)];
        const Glib::RefPtr<Gdk::Pixbuf> icon = NodeIcon(p.list, *n);
        // GTK text cells need valid UTF-8, and the stored text may not be.
        const std::string text = MakeValidUtf8(n->Text);
        const int parent = parents[static_cast<size_t>(i)];
        gtk_tree_store_insert_with_values(p.store->gobj(), &rows[static_cast<size_t>(i)],
                                          parent < 0 ? nullptr : &rows[static_cast<size_t>(parent)], 0,
                                          p.cols.icon.index(), icon ? icon->gobj() : nullptr, p.cols.text.index(),
                                          text.c_str(), p.cols.node.index(), static_cast<void*>(n), -1);
    }
}

void TChild_Manager::ExpandFromModel(Panel& p, TTreeNode* below) {
    // With syncing set, expand_row does not run the row-expanded handler, which would call this
    // function again and set Expanded flags.
    const auto syncing = SetForScope(p.syncing, true);
    // One pre-order pass: a row opens when its node is expanded and its parent row is open;
    // the rows below a closed one are not visited. Each item carries its own path.
    struct Item {
        TTreeNode* node;
        Gtk::TreeModel::Path path;
    };
    std::vector<Item> stack;
    auto pushChildren = [&](const std::vector<std::unique_ptr<TTreeNode>>& kids, const Gtk::TreeModel::Path& at) {
        // Children are pushed last to first, so popping visits them in order.
        for (size_t i = kids.size(); i-- > 0;) {
            Gtk::TreeModel::Path path = at;
            path.push_back(static_cast<int>(i));
            stack.push_back({kids[i].get(), std::move(path)});
        }
    };
    // Given a node, the pass covers the rows below it and starts from its path. Given null, it
    // covers every root.
    pushChildren(below ? below->Children() : p.model.Roots(), below ? PathOf(p, below) : Gtk::TreeModel::Path());
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        // A collapsed node or a leaf is skipped along with its whole subtree.
        if (!item.node->Expanded || item.node->Count() == 0) continue;
        p.tree.expand_row(item.path, false);
        pushChildren(item.node->Children(), item.path);
    }
}

void TChild_Manager::Refresh(ManagerList l) {
    Panel& p = P(l);
    // The selection is read before the store is cleared. It is restored only if the node is still
    // in the model.
    TTreeNode* sel = Selected(l);
    {
        const auto syncing = SetForScope(p.syncing, true);
        // A drag begun before the rebuild no longer applies.
        p.dragNode = nullptr;
        FillStore(p);
        ExpandFromModel(p, nullptr);
        if (sel && p.model.Contains(sel)) Select(l, sel);
    }
    // A shown filter list is rebuilt too, so its rows point only at nodes that still exist.
    if (FilterListShown(l)) FillFilterList(p);
}

// ------------------------------------------------------------------ information strip

void TChild_Manager::ClearInfo() {
    mPData.get_buffer()->set_text("");
    mPInfo.get_buffer()->set_text("");
    imgProj.clear();
    imgDev.clear();
    PictureKind.clear();
    DevIconKind.clear();
}

// get_buffer is not const, hence the const_cast.
std::string TChild_Manager::DataText() const { return const_cast<Gtk::TextView&>(mPData).get_buffer()->get_text().raw(); }
std::string TChild_Manager::InfoText() const { return const_cast<Gtk::TextView&>(mPInfo).get_buffer()->get_text().raw(); }

// Refills the info strip from the selected project. PictureKind and DevIconKind record which
// images were set. An LCL project shows the Lazarus icon for its version. Any other project shows
// the Delphi icon at the position of its DevVersion in the host's version list, or no icon when it
// is not listed.
void TChild_Manager::TvProjClick() {
    ClearInfo();
    TTreeNode* n = Selected(ManagerList::Projects);
    auto* d = n ? dynamic_cast<const TDataInfo*>(n->Data.get()) : nullptr;
    if (!d) return;
    std::vector<std::string> lines = ProjectDataLines(n->Text, *d);
    mPData.get_buffer()->set_text(MakeValidUtf8(JoinStrings(lines, "\n")));
    mPInfo.get_buffer()->set_text(MakeValidUtf8(StoredToMemo(d->Info)));
    if (auto pb = EntryPixbuf(d->Image, 32, false)) {
        imgProj.set(pb);
        PictureKind = "picture";
    }
    if (d->FrameWork == "LCL") {
        int i = LazarusIconIndex(d->DevVersion);
        imgDev.set(LazarusIcon(i));
        DevIconKind = "laz" + std::to_string(i);
    } else {
        std::vector<std::string> versions = host_->DelphiVersions();
        auto it = std::find(versions.begin(), versions.end(), d->DevVersion);
        if (it != versions.end()) {
            int i = static_cast<int>(it - versions.begin());
            imgDev.set(DelphiIcon(i));
            DevIconKind = "delphi:" + std::to_string(i);
        }
    }
}

// The file icon is set before the data check, so even a group node shows it.
void TChild_Manager::TVDocsClick(ManagerList l) {
    mPData.get_buffer()->set_text("");
    imgProj.set(render_icon(Gtk::Stock::FILE, Gtk::ICON_SIZE_DND));
    PictureKind = "doc";
    TTreeNode* n = Selected(l);
    auto* d = n ? dynamic_cast<const TFileLinkInfo*>(n->Data.get()) : nullptr;
    if (!d) return;
    mPInfo.get_buffer()->set_text(MakeValidUtf8(StoredToMemo(d->Info)));
    if (l == ManagerList::Internet) {
        mPData.get_buffer()->set_text(MakeValidUtf8("Link: " + d->FileName));
        imgProj.set(render_icon(Gtk::Stock::NETWORK, Gtk::ICON_SIZE_DND));
        PictureKind = "link";
    } else {
        mPData.get_buffer()->set_text(MakeValidUtf8("Datei: " + d->FileName));
    }
}

// ------------------------------------------------------------------ opening

void TChild_Manager::TvProjDblClick() {
    TTreeNode* n = Selected(ManagerList::Projects);
    // Group nodes do nothing on a double click.
    if (!n || IsGroupNode(n)) return;
    auto* d = dynamic_cast<const TDataInfo*>(n->Data.get());
    if (!d || !FileExists(d->ProjectFile)) {
        ShowMessage(kNotFound);
        return;
    }
    if (OnOpenThisFileType) OnOpenThisFileType(d->ProjectFile);
}

bool TChild_Manager::MayEdit() {
    if (ownsLists_) return true;
    ShowMessage(WarningText);
    return false;
}

void TChild_Manager::OpenFile(const std::string& file) {
    if (OnOpenDocument) OnOpenDocument(file);
}

void TChild_Manager::TVDocsDblClick() {
    // Nothing happens until one of the trees has had focus.
    if (!FActiveTree) return;
    TTreeNode* n = Selected(*FActiveTree);
    if (!n || IsGroupNode(n)) return;
    const std::string file = EntryFile(n);
    if (*FActiveTree == ManagerList::Internet) {
        // Links are not checked for existence; any non-blank address is opened.
        if (Trim(file).empty())
            ShowMessage(kNoAddress);
        else
            OpenFile(file);
        return;
    }
    if (!FileExists(file)) {
        ShowMessage(kNotFound);
        return;
    }
    OpenFile(file);
}

void TChild_Manager::bnOpenInDelphiClick() {
    const TDataInfo* d = SelectedProject();
    if (!d) return;
    // The version and file are kept in fields for whatever the IDE menu does next.
    FIDEVersion = d->DevVersion;
    FProjectFile = d->ProjectFile;
    if (OnPopupOpenInIde) OnPopupOpenInIde(d->FrameWork, bnOpenInDelphi);
}

// ------------------------------------------------------------------ commands

void TChild_Manager::PopTreePopup() {
    TTreeNode* sel = FActiveTree ? Selected(*FActiveTree) : nullptr;
    PopupState s = PopupStateFor(sel, MultiStartOn && MultiStartOn());
    // The two items change visibility only when something is selected; NewInstanz's sensitivity is
    // always updated.
    if (sel) {
        Items.Find("pmi_AddMainEntry")->set_visible(s.AddMainEntryVisible);
        Items.Find("pmi_ShowFolder")->set_visible(s.ShowFolderVisible);
    }
    Items.Find("pmi_NewInstanz")->set_sensitive(s.NewInstanceEnabled);
}

void TChild_Manager::PrepareTreePopup(Panel& p, GdkEventButton* e) {
    SetActiveTree(p.list);
    p.tree.grab_focus();
    // Only in the document tree does a right-click first select the row under the pointer. In the
    // other trees the popup acts on the current selection.
    if (e && p.list == ManagerList::Docs) {
        Gtk::TreeModel::Path path;
        Gtk::TreeViewColumn* col = nullptr;
        int cx = 0, cy = 0;
        if (p.tree.get_path_at_pos(static_cast<int>(e->x), static_cast<int>(e->y), path, col, cx, cy))
            p.tree.get_selection()->select(path);
    }
    PopTreePopup();
}

void TChild_Manager::pmi_AddMainEntryClick() {
    if (!MayEdit()) return;
    // With no tree focused yet, the project list is used.
    ManagerList l = FActiveTree.value_or(ManagerList::Projects);
    std::string value;
    if (!InputQueryDlg("Haupteintrag (Liste " + ListName(l) + ") hinzufügen",
                       "Bitte eine kurze Bezeichnung für den neuen Haupteintrag eingeben:", value, false) ||
        value.empty())
        return;
    TTreeNode* n = P(l).model.AddRoot(value, imgMainGroup);
    // Refresh comes before Select because Select needs the node's row in the rebuilt store.
    Refresh(l);
    Select(l, n);
}

void TChild_Manager::pmi_AddSubEntryClick() {
    if (!MayEdit()) return;
    if (!FActiveTree) return;
    ManagerList l = *FActiveTree;
    TTreeNode* sel = Selected(l);
    if (!sel) return;
    std::string value;
    if (!InputQueryDlgInfo("Gliederung einfügen (Liste: " + ListName(l) + ")",
                           "Bitte eine kurze Bezeichnung für den neuen Untergliederungspunkt eingeben.",
                           "Wird ein Unterpunkt von: " + sel->Text, value, false) ||
        value.empty())
        return;
    TTreeNode* n = sel->AddChild(value, imgSubGroup);
    Refresh(l);
    Select(l, n);
}

void TChild_Manager::PrepareProjectDialog(TF_ProjDlg& dlg) {
    dlg.SetVersionItems(host_->DelphiVersions());
    dlg.SelectLastVersion();
}

// A node without project data gets a new TDataInfo. A picture marks the node imgEntryPicture; no
// picture marks it imgEntry.
void TChild_Manager::FillProjectEntry(TTreeNode* node, TF_ProjDlg& dlg, bool trimNotes) {
    auto* d = dynamic_cast<TDataInfo*>(node->Data.get());
    if (!d) {
        node->Data = std::make_unique<TDataInfo>();
        d = static_cast<TDataInfo*>(node->Data.get());
    }
    d->DevVersion = dlg.DevVersion();
    d->ProjectFile = dlg.ProjectFile();
    d->FrameWork = dlg.FrameWork();
    // Notes are trimmed only when an existing entry is edited (trimNotes true), not when one is
    // added.
    d->Info = trimNotes ? Trim(dlg.Info()) : dlg.Info();
    d->Image = dlg.Picture().empty() ? std::string() : MakeEntryPicture(dlg.Picture());
    node->ImageIndex = d->Image.empty() ? imgEntry : imgEntryPicture;
    node->Text = dlg.ProjectName();
}

TTreeNode* TChild_Manager::AddProjectEntry(TTreeNode* selected, bool subProgram, TF_ProjDlg& dlg) {
    TTreeNode* n = PlaceNewEntry(P(ManagerList::Projects).model, ManagerList::Projects, selected, subProgram,
                                 "", imgEntry);
    FillProjectEntry(n, dlg, false);
    Refresh(ManagerList::Projects);
    Select(ManagerList::Projects, n);
    return n;
}

void TChild_Manager::pmi_AddEntryClick(bool subProgram) {
    if (!MayEdit()) return;
    if (!FActiveTree) return;
    ManagerList l = *FActiveTree;
    TTreeNode* sel = Selected(l);
    if (!sel) return;
    if (l == ManagerList::Projects) {
        TF_ProjDlg dlg(host_->DialogOwner(), host_);
        PrepareProjectDialog(dlg);
        if (RunModal(dlg) != Gtk::RESPONSE_OK) return;
        AddProjectEntry(sel, subProgram, dlg);
        return;
    }
    TF_FilesDlg dlg(host_->DialogOwner());
    if (l == ManagerList::Internet) {
        dlg.set_title("Internet-Links");
        dlg.lbLink.set_text("Internet-Link:");
    }
    if (RunModal(dlg) != Gtk::RESPONSE_OK) return;
    // The description typed in the dialog becomes the node text, and the node's data is replaced
    // by a new link record.
    TTreeNode* n = PlaceNewEntry(P(l).model, l, sel, subProgram, dlg.Description(), imgEntry);
    auto d = std::make_unique<TFileLinkInfo>();
    d->FileName = dlg.FileName();
    d->Description = dlg.Description();
    d->Info = dlg.Info();
    n->Data = std::move(d);
    Refresh(l);
    Select(l, n);
}

void TChild_Manager::Eintragbearbeiten1Click() {
    if (!MayEdit()) return;
    if (!FActiveTree) return;
    ManagerList l = *FActiveTree;
    TTreeNode* sel = Selected(l);
    if (!sel) return;
    // A group node can only be renamed; an empty name leaves it unchanged.
    if (IsGroupNode(sel)) {
        std::string value = sel->Text;
        if (InputQueryDlg("Gliederungs-Name ändern", "Bitte eine kurze Bezeichnung eingeben:", value, false) &&
            !value.empty()) {
            sel->Text = value;
            Refresh(l);
        }
        return;
    }
    if (l == ManagerList::Projects) {
        TF_ProjDlg dlg(host_->DialogOwner(), host_);
        PrepareProjectDialog(dlg);
        auto* d = dynamic_cast<const TDataInfo*>(sel->Data.get());
        dlg.SetProjectName(sel->Text);
        if (d) {
            dlg.SetProjectFile(d->ProjectFile);
            dlg.SetInfo(d->Info);
            dlg.SelectFramework(d->FrameWork);
            dlg.cbFrameworkCloseUp();
            std::vector<std::string> items = dlg.VersionItems();
            // A stored version that the dialog does not offer is appended, so SelectVersion can
            // still find it.
            if (std::find(items.begin(), items.end(), d->DevVersion) == items.end()) {
                items.push_back(d->DevVersion);
                dlg.SetVersionItems(items);
            }
            dlg.SelectVersion(d->DevVersion);
            dlg.SetPicture(d->Image);
        }
        if (RunModal(dlg) != Gtk::RESPONSE_OK) return;
        FillProjectEntry(sel, dlg, true);
        Refresh(l);
        // Refresh restores the selection while syncing is set, so the selection handler does not
        // run. The info strip is updated here instead.
        TvProjClick();
        return;
    }
    TF_FilesDlg dlg(host_->DialogOwner());
    if (l == ManagerList::Internet) {
        dlg.set_title("Internet-Links");
        dlg.lbLink.set_text("Internet-Link:");
    }
    auto* d = dynamic_cast<TFileLinkInfo*>(sel->Data.get());
    if (d) {
        dlg.SetFileName(d->FileName);
        dlg.SetInfo(d->Info);
    }
    dlg.SetDescription(sel->Text);
    if (RunModal(dlg) != Gtk::RESPONSE_OK) return;
    if (!d) {
        sel->Data = std::make_unique<TFileLinkInfo>();
        d = static_cast<TFileLinkInfo*>(sel->Data.get());
    }
    d->FileName = dlg.FileName();
    d->Description = dlg.Description();
    d->Info = dlg.Info();
    // An edited document or link always shows the plain entry icon.
    sel->ImageIndex = imgEntry;
    sel->Text = dlg.Description();
    Refresh(l);
    TVDocsClick(l);
}

void TChild_Manager::Eintragentfernen1Click() {
    if (!MayEdit()) return;
    if (!FActiveTree) return;
    ManagerList l = *FActiveTree;
    TTreeNode* sel = Selected(l);
    if (!sel) return;
    P(l).tree.grab_focus();
    if (AskYesNo(RemoveQuestion(sel->Text, l)) != MsgResult::Yes) return;
    // Clearing the selection first keeps Refresh from treating the node about to be freed as the
    // selection to restore.
    P(l).tree.get_selection()->unselect_all();
    P(l).model.Delete(sel);
    Refresh(l);
}

void TChild_Manager::pmi_ShowFolderClick() {
    if (!FActiveTree) return;
    TTreeNode* sel = Selected(*FActiveTree);
    // Only entries that carry data have a file to act on.
    if (!IsEntryNode(sel) || !sel->Data) return;
    std::string file = EntryFile(sel);
    // Backslashes become slashes before the folder is taken, so paths stored in Windows form still
    // give a folder.
    std::string folder = IncludeSlash(ExtractFilePath(ReplaceAll(file, "\\", "/")));
    if (folder.empty()) return;
    const std::string fileManager = host_->FileManager();
    // A configured file manager gets the folder as its parameter. Otherwise the folder is opened
    // like a document.
    if (!fileManager.empty()) {
        if (OnRunProgram) OnRunProgram(fileManager, folder);
    } else {
        OpenFile(folder);
    }
}

void TChild_Manager::pmi_NewInstanzClick() {
    if (!FActiveTree) return;
    TTreeNode* sel = Selected(*FActiveTree);
    if (!IsEntryNode(sel) || !sel->Data) return;
    // Starts this program again with the entry's file as its parameter.
    if (OnRunProgram) OnRunProgram(ProgramFileName(), EntryFile(sel));
}

// ------------------------------------------------------------------ filters

bool TChild_Manager::FilterListShown(ManagerList l) const { return P(l).listScroll.get_visible(); }

std::vector<TTreeNode*> TChild_Manager::FilterListNodes(ManagerList l) const {
    std::vector<TTreeNode*> out;
    Panel& p = P(l);
    // List rows carry the same node pointers as the tree rows.
    for (const auto& row : p.listStore->children()) out.push_back(static_cast<TTreeNode*>(static_cast<void*>(row[p.cols.node])));
    return out;
}

void TChild_Manager::FillFilterList(Panel& p) {
    // syncing keeps the list's selection handler from firing while it is cleared and refilled.
    const auto syncing = SetForScope(p.syncing, true);
    p.filterList.unset_model();  // updates held back
    p.listStore->clear();
    for (TTreeNode* n : FilterEntries(p.model, p.filter.get_text().raw())) {
        auto row = *p.listStore->append();
        row[p.cols.icon] = ListIcon(p.list, *n);
        row[p.cols.text] = MakeValidUtf8(n->Text);
        row[p.cols.node] = n;
    }
    p.filterList.set_model(p.listStore);
}

void TChild_Manager::FilterChange(ManagerList l) {
    Panel& p = P(l);
    switch (FilterStateFor(p.filter.get_text().raw())) {
        case FilterState::Unchanged: return;
        case FilterState::ShowTree: {
            p.filter.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
            auto it = p.filterList.get_selection()->get_selected();
            // The entry chosen in the list is read before the list is hidden, and then selected in
            // the tree.
            TTreeNode* chosen = it ? static_cast<TTreeNode*>(static_cast<void*>((*it)[p.cols.node])) : nullptr;
            p.listScroll.hide();
            p.treeScroll.show();
            if (chosen && p.model.Contains(chosen)) Select(l, chosen);
            return;
        }
        case FilterState::ShowList:
            p.filter.set_icon_from_stock(Gtk::Stock::CLEAR, Gtk::ENTRY_ICON_SECONDARY);
            p.treeScroll.hide();
            p.listScroll.show();
            FillFilterList(p);
            return;
    }
}

void TChild_Manager::FilterButtonClick(ManagerList l) {
    // Setting the text emits changed, which runs FilterChange.
    if (!P(l).filter.get_text().empty()) P(l).filter.set_text("");
}

// An index outside the list is ignored. The list row is selected under syncing, so its handler
// does not call back into this function.
void TChild_Manager::FilterListClick(ManagerList l, int index) {
    std::vector<TTreeNode*> nodes = FilterListNodes(l);
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return;
    Panel& p = P(l);
    Gtk::TreeModel::Path path;
    path.push_back(index);
    {
        const auto syncing = SetForScope(p.syncing, true);
        p.filterList.get_selection()->select(path);
    }
    Select(l, nodes[static_cast<size_t>(index)]);
    if (l == ManagerList::Projects)
        TvProjClick();
    else
        TVDocsClick(l);
}

void TChild_Manager::FilterListDblClick(ManagerList l, int index) {
    FilterListClick(l, index);
    SetActiveTree(l);
    if (l == ManagerList::Projects)
        TvProjDblClick();
    else
        TVDocsDblClick();
    // Clearing the filter runs FilterChange again once the entry has been opened.
    P(l).filter.set_text("");
}

// ------------------------------------------------------------------ drag and drop

bool TChild_Manager::DragOver(ManagerList target, DragSource source, TTreeNode* dragged, TTreeNode* node) const {
    // Recent files are accepted over every tree; a drop does something on the project tree only.
    (void)target;
    return DragAccepted(source, dragged, node);
}

// The drop is checked again the same way as during the motion, then ownership is checked. A drop
// within a tree moves the node in the model. A recent file is taken only on the project tree and
// only for a .dpr or .lpr file. It opens the project dialog prefilled with the file and its name
// without extension ("Demo.dpr" gives "Demo"), and adds the entry at the drop node.
bool TChild_Manager::DragDrop(ManagerList target, DragSource source, TTreeNode* dragged, TTreeNode* node,
                              const std::string& recentFile) {
    if (!DragOver(target, source, dragged, node)) return false;
    if (!MayEdit()) return false;
    if (source == DragSource::SameTree) {
        if (!DropWithinTree(P(target).model, dragged, node)) return false;
        Refresh(target);
        return true;
    }
    if (source != DragSource::RecentFiles || target != ManagerList::Projects) return false;
    Select(target, node);
    // The drop node is selected even when the extension is then refused.
    if (!ExtInList(AsciiLower(ExtractFileExt(recentFile)), ".dpr.lpr")) return false;
    TF_ProjDlg dlg(host_->DialogOwner(), host_);
    PrepareProjectDialog(dlg);
    dlg.SetProjectFile(recentFile);
    std::string name = ExtractFileName(recentFile);
    dlg.SetProjectName(name.substr(0, name.size() - ExtractFileExt(name).size()));
    dlg.bnAutoClick();
    if (RunModal(dlg) != Gtk::RESPONSE_OK) return false;
    AddProjectEntry(node, false, dlg);
    return true;
}

void TChild_Manager::SetupDrag(Panel& p) {
    // A tree offers only its nodes as a drag source, but accepts both nodes and recent files as a
    // destination.
    std::vector<Gtk::TargetEntry> nodeTarget{Gtk::TargetEntry(kNodeTarget, Gtk::TARGET_SAME_APP)};
    std::vector<Gtk::TargetEntry> all{Gtk::TargetEntry(kNodeTarget, Gtk::TARGET_SAME_APP),
                                      Gtk::TargetEntry(kRecentTarget, Gtk::TARGET_SAME_APP)};
    p.tree.enable_model_drag_source(nodeTarget, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
    p.tree.enable_model_drag_dest(all, Gdk::ACTION_MOVE | Gdk::ACTION_COPY);
    // The dragged node is taken from the selection when the drag starts.
    p.tree.signal_drag_begin().connect(
        Guarded([this, &p](const Glib::RefPtr<Gdk::DragContext>&) { p.dragNode = Selected(p.list); }));

    // What a drag over this tree is: source kind, dragged node, node under the pointer, file.
    struct Drag {
        DragSource source = DragSource::Other;
        TTreeNode* dragged = nullptr;
        TTreeNode* node = nullptr;
        std::string file;
        Gtk::TreeModel::Path path;
    };
    // Sorts the source into this tree, a recent-files view named by the host, another manager
    // tree, or anything else. It also finds the node under the pointer, if any.
    auto classify = [this, &p](const Glib::RefPtr<Gdk::DragContext>& ctx, int x, int y) {
        Drag d;
        GtkWidget* src = gtk_drag_get_source_widget(ctx->gobj());
        std::optional<std::string> recent;
        if (src == GTK_WIDGET(p.tree.gobj())) {
            d.source = DragSource::SameTree;
            d.dragged = p.dragNode;
        } else if (src && (recent = host_->DraggedRecentFile(Glib::wrap(src)))) {
            d.source = DragSource::RecentFiles;
            d.file = *recent;
        } else {
            for (ManagerList l : kLists)
                if (src == GTK_WIDGET(P(l).tree.gobj())) d.source = DragSource::OtherTree;
        }
        Gtk::TreeViewDropPosition pos;
        if (p.tree.get_dest_row_at_pos(x, y, d.path, pos)) d.node = NodeAt(p, d.path);
        return d;
    };
    p.tree.signal_drag_motion().connect(
        GuardedR<bool, const Glib::RefPtr<Gdk::DragContext>&, int, int, guint>(
            false,
            [this, &p, classify](const Glib::RefPtr<Gdk::DragContext>& ctx, int x, int y, guint time) {
                Drag d = classify(ctx, x, y);
                if (DragOver(p.list, d.source, d.dragged, d.node)) {
                    // Moving within the same tree is a move; anything else is a copy.
                    ctx->drag_status(d.source == DragSource::SameTree ? Gdk::ACTION_MOVE : Gdk::ACTION_COPY, time);
                    p.tree.set_drag_dest_row(d.path, Gtk::TREE_VIEW_DROP_INTO_OR_AFTER);
                } else {
                    ctx->drag_refuse(time);
                    // The C call takes a null path, which clears the drop highlight.
                    gtk_tree_view_set_drag_dest_row(p.tree.gobj(), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
                }
                return true;
            }),
        false);
    p.tree.signal_drag_drop().connect(
        GuardedR<bool, const Glib::RefPtr<Gdk::DragContext>&, int, int, guint>(
            false,
            [this, &p, classify](const Glib::RefPtr<Gdk::DragContext>& ctx, int x, int y, guint time) {
                Drag d = classify(ctx, x, y);
                gtk_tree_view_set_drag_dest_row(p.tree.gobj(), nullptr, GTK_TREE_VIEW_DROP_BEFORE);
                ctx->drag_finish(false, false, time);  // the model moves the node itself
                // DragDrop runs after the drag is finished, and edits the model itself.
                DragDrop(p.list, d.source, d.dragged, d.node, d.file);
                return true;
            }),
        false);
}

}  // namespace qavi
