/*
 * Shows the objects of the current editor's form text as a tree, with a search field whose hit
 * list takes the tree's place, property and event grids for the selected object, and popup
 * commands that copy, show, reorder or delete objects. tree_ is the one node index: store rows and
 * hits carry node numbers, and propLines_ and eventLines_ keep each grid row's form-text line for
 * jumps. A tree is built at once from the editor's lines or, before the window is first drawn, by
 * a LoadJob parsing in idle slices. filling_ marks selection changes the page makes itself. The
 * host is reached through StructureHost.
 */
#include "forms/StructurePage.h"

#include <algorithm>
#include <chrono>

#include <gtkmm/clipboard.h>
#include <gtkmm/stock.h>
#include <gtkmm/window.h>

#include "common/FileUtil.h"
#include "common/TempDir.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/ClassImages.h"
#include "forms/FormCommands.h"
#include "forms/FormPages.h"
#include "forms/ViewerCommands.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/Popup.h"
#include "projects/ProjectTreePage.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/TreeOrder.h"

namespace qavi {

namespace {

constexpr int kFormTextPage = WorkPage::FormText;
constexpr int kFormPage = WorkPage::Form;
constexpr int kCodePage = WorkPage::Code;

// A shared do-nothing host for a page built without a main window, so host_ is never null.
StructureHost& NoHost() {
    static StructureHost host;
    return host;
}

// Text that holds only whitespace counts as blank.
bool Blank(const codeview::CodeView& memo) { return Trim(memo.GetText()).empty(); }

// The reason, when there is one, goes on a second line of the message.
std::string LoadErrorText(const std::string& fileName, const std::string& why) {
    return "Fehler beim Laden der Datei " + fileName + (why.empty() ? "" : "\n" + why);
}

// The size is set in absolute device units, px * PANGO_SCALE.
Pango::FontDescription ArialPixels(int px) {
    Pango::FontDescription fd("Arial");
    fd.set_absolute_size(px * PANGO_SCALE);
    return fd;
}

// Whether two rows have one parent, by their indices: the tree's own compare refuses the
// empty path of a top row's parent.
bool SameParent(const Gtk::TreeModel::Path& a, const Gtk::TreeModel::Path& b) {
    if (a.size() != b.size()) return false;
    // Compares every index except the last; e.g. 0:2:1 and 0:2:5 share a parent, while 0:2 and 1:0
    // do not.
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Tree lines are 0-based, but the editor's caret and top line are 1-based. When top is set, the
// line is also scrolled to the top.
void JumpTo(codeview::CodeView& memo, int line, bool top) {
    memo.SetCaret(line + 1, 1);
    if (top) memo.SetTopLine(line + 1);
}

}  // namespace

// The loading of a tree after the window's first drawing.
struct TStructurePage::LoadJob {
    Tchild_Source* child = nullptr;
    // Set by the first idle step, which loads the form text and takes a snapshot of its lines.
    bool textLoaded = false;
    std::vector<std::string> lines;  // the form text being read
    FormTreeParser parser;
    bool changed = false;  // the form text changed while it was read
    sigc::connection idle, change;
    // Disconnecting here means a destroyed job gets no more idle calls or change notices that
    // would reach a freed job through load_.
    ~LoadJob() {
        idle.disconnect();
        change.disconnect();
    }
};

// ------------------------------------------------------------------ building

TStructurePage::TStructurePage(Gtk::Box& host, StructureHost* mainWindow)
    : Store(Gtk::TreeStore::create(Cols)), host_(mainWindow ? mainWindow : &NoHost()) {
    // CurrentChild, Children and LoadFormText are replaceable function members. By default they
    // forward to the host and to LoadFormTextOf.
    CurrentChild = [this] { return host_->CurrentChild(); };
    Children = [this] { return host_->Children(); };
    LoadFormText = &TStructurePage::LoadFormTextOf;

    // The tree: picture and text, several siblings selectable.
    tvObjects.set_model(Store);
    tvObjects.set_headers_visible(false);
    tvObjects.set_tooltip_column(1);
    tvObjects.set_enable_search(false);
    tvObjects.modify_font(ArialPixels(12));
    auto* column = Gtk::manage(new Gtk::TreeViewColumn());
    column->pack_start(Cols.image, false);
    column->pack_start(Cols.text, true);
    // Every cell gets a fixed height of 18 pixels.
    for (Gtk::CellRenderer* r : column->get_cell_renderers()) r->set_fixed_size(-1, 18);
    tvObjects.append_column(*column);
    auto selection = tvObjects.get_selection();
    selection->set_mode(Gtk::SELECTION_MULTIPLE);
    // Unselecting a row is always allowed, and so is every change while filling_ is set. A row is
    // added only when it shares its parent with every row already selected, so a multi-selection
    // stays among siblings.
    selection->set_select_function(
        [this](const Glib::RefPtr<Gtk::TreeModel>&, const Gtk::TreeModel::Path& path, bool selected) {
            if (selected || filling_) return true;
            for (const Gtk::TreeModel::Path& p : tvObjects.get_selection()->get_selected_rows())
                if (!SameParent(p, path)) return false;
            return true;
        });
    // Selection changes made by the page itself, with filling_ set, do not reload the grids.
    selection->signal_changed().connect(Guarded([this] {
        if (!filling_) tvObjectsClick();
    }));
    tvObjects.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { tvObjectsDblClick(); }));
    AttachRowPopup(tvObjects, PopObjects, PopupRow::CursorUnlessSelected, [this] { PopObjectsPopup(); });
    // When the store's last row is removed, tree_ is reset so the node index matches the empty
    // store.
    Store->signal_row_deleted().connect(Guarded([this](const Gtk::TreeModel::Path&) {
        if (Store->children().empty()) tree_ = FormTree{};
    }));
    tvObjectsScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    tvObjectsScroll.set_shadow_type(Gtk::SHADOW_IN);
    tvObjectsScroll.add(tvObjects);

    // The search field with its button, and the hit list that replaces the tree.
    edSearchInTree.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
    edSearchInTree.signal_changed().connect(Guarded([this] { edSearchInTreeChange(); }));
    edSearchInTree.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { edSearchInTreeRightButtonClick(); }));
    lbObjects.SetMultiSelect(true);
    lbObjects.View().modify_font(ArialPixels(12));
    auto* pixCell = Gtk::manage(new Gtk::CellRendererPixbuf());
    // Each hit's tag is its node number, and its picture is that node's class image. A tag outside
    // tree_ shows image 1.
    lbObjects.View().insert_column_with_data_func(
        0, "", *pixCell, [this, pixCell](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
            const Gtk::TreeModel::Path p = lbObjects.View().get_model()->get_path(it);
            const int node = p.empty() ? -1 : static_cast<int>(lbObjects.Tag(p[0]));
            pixCell->property_pixbuf() = ClassImage(node >= 0 && node < tree_.Count() ? tree_[node].Image : 1);
        });
    lbObjects.signal_selection_changed().connect([this] {
        if (!filling_) Guard([this] { lbObjectsClick(); });
    });
    lbObjects.signal_double_click().connect([this](int) { Guard([this] { lbObjectsDblClick(); }); });
    AttachRowPopup(lbObjects.View(), PopObjects, PopupRow::CursorUnlessSelected, [this] { PopObjectsPopup(); });
    // With no_show_all set, show_all on a parent leaves the hit list and the cut note hidden; only
    // the search and the tree limit show them.
    lbObjects.set_no_show_all(true);
    pnListBack.pack_start(edSearchInTree, false, false);
    pnListBack.pack_start(tvObjectsScroll, true, true);
    lbTreeCut.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    lbTreeCut.set_line_wrap(true);
    lbTreeCut.set_no_show_all(true);
    pnListBack.pack_start(lbTreeCut, false, false);
    pnListBack.pack_start(lbObjects, true, true);

    // Name panel and grids.
    Pango::FontDescription bold;
    bold.set_weight(Pango::WEIGHT_BOLD);
    lbObjName.modify_font(bold);
    lbObjName.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    lbObjName.set_ellipsize(Pango::ELLIPSIZE_END);
    lbObjNr.modify_font(bold);
    lbObjNr.set_alignment(Gtk::ALIGN_RIGHT, Gtk::ALIGN_CENTER);
    pnObjName.pack_start(lbObjName, true, true, 4);
    pnObjName.pack_end(lbObjNr, false, false, 4);
    for (TStringGrid* g : {&sgProp, &sgEvents}) {
        g->View().modify_font(ArialPixels(12));
        // Any size change of a grid re-fits its value column.
        g->View().signal_size_allocate().connect([this](Gtk::Allocation&) { pgObjectResize(); });
    }
    sgProp.signal_double_click().connect([this](int) { Guard([this] { sgPropDblClick(); }); });
    sgEvents.signal_double_click().connect([this](int) { Guard([this] { sgEventsDblClick(); }); });
    pgObject.append_page(sgProp, "Eigenschaften");
    pgObject.append_page(sgEvents, "Ereignisse");
    // The connection is kept so the destructor can disconnect it.
    pageSwitch_ = pgObject.signal_switch_page().connect(Guarded([this](GtkNotebookPage*, guint) { pgObjectResize(); }));
    pnProps.pack_start(pnObjName, false, false);
    pnProps.pack_start(pgObject, true, true);
    Split.pack1(pnListBack, false, true);
    Split.pack2(pnProps, true, true);
    Split.set_position(166);
    host.pack_start(Split, true, true);

    // The items are stored by name in Items, where PopObjectsPopup later finds
    // pmi_ObjToForeGround.
    BuildMenu(PopObjects,
              {{0, "AlleObjekteauswhlen1", "Alle Objekte auswählen", "", "", [this] { AlleObjekteauswhlen1Click(); }},
               {0, "N32", "-"},
               {0, "Kopieren1", "Kopiere Objekt(e) in Zw.-Ablage", "", "gtk-copy", [this] { Kopieren1Click(); }},
               {0, "N23", "-"},
               {0, "pmi_ObjToForeGround", "Objekt in Form zeigen", "", "gtk-zoom-fit",
                [this] { pmi_ObjToForeGroundClick(); }},
               {0, "N25", "-"},
               {0, "pmi_OrderUp", "Erstellungsfolge nach oben", "", "gtk-go-up", [this] { pmi_OrderUpClick(); }},
               {0, "pmi_OrderDn", "Erstellungsfolge nach unten", "", "gtk-go-down", [this] { pmi_OrderDnClick(); }},
               {0, "N26", "-"},
               {0, "pmi_ObjDelete", "Objekt löschen", "", "gtk-delete", [this] { pmi_ObjDeleteClick(); }}},
              {}, Items);
    PopObjects.show_all();
}

TStructurePage::~TStructurePage() {
    // A running load and the expose handler on the toplevel both capture this page, so they are
    // stopped before it goes away.
    StopLoadJob();
    drawn_.disconnect();
    pageSwitch_.disconnect();
}

void TStructurePage::SelectPropertiesPage() { pgObject.set_current_page(ObjectPage::Properties); }

int TStructurePage::ListBackHeight() const { return const_cast<Gtk::VPaned&>(Split).get_position(); }

void TStructurePage::SetListBackHeight(int h) { Split.set_position(h); }

// ------------------------------------------------------------------ tree

bool TStructurePage::EditorOpen() const { return Children && !Children().empty(); }

// Returns null when no CurrentChild callback is set.
Tchild_Source* TStructurePage::Child() const { return CurrentChild ? CurrentChild() : nullptr; }

// Returns the node number stored in the row, or -1 for an empty path, an invalid iterator, or a
// number outside tree_.
int TStructurePage::NodeOfPath(const Gtk::TreeModel::Path& path) const {
    if (path.empty()) return -1;
    Gtk::TreeModel::iterator it = Store->get_iter(path);
    if (!it) return -1;
    const int n = (*it)[Cols.node];
    return n >= 0 && n < tree_.Count() ? n : -1;
}

// Collects the chain of parents up to the root, then takes each node's position among its siblings
// from the top down; e.g. the third child of the first top row gives path 0:2. This relies on the
// store's sibling order matching tree_.Siblings.
Gtk::TreeModel::Path TStructurePage::PathOfNode(int node) const {
    Gtk::TreeModel::Path path;
    if (node < 0 || node >= tree_.Count()) return path;
    std::vector<int> chain;
    for (int n = node; n >= 0; n = tree_[n].Parent) chain.push_back(n);
    for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
        const std::vector<int> siblings = tree_.Siblings(*k);
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == *k) path.push_back(static_cast<int>(i));
    }
    return path;
}

// Prefers the cursor row when it is selected; otherwise the first selected row; -1 when nothing is
// selected.
int TStructurePage::SelectedNode() const {
    Gtk::TreeModel::Path cursor;
    Gtk::TreeViewColumn* col = nullptr;
    auto& view = const_cast<Gtk::TreeView&>(tvObjects);
    view.get_cursor(cursor, col);
    auto selection = view.get_selection();
    if (!cursor.empty() && selection->is_selected(cursor)) return NodeOfPath(cursor);
    const auto rows = selection->get_selected_rows();
    return rows.empty() ? -1 : NodeOfPath(*rows.begin());
}

std::vector<int> TStructurePage::SelectedNodes() const {
    std::vector<int> out;
    for (const Gtk::TreeModel::Path& p : const_cast<Gtk::TreeView&>(tvObjects).get_selection()->get_selected_rows())
        if (int n = NodeOfPath(p); n >= 0) out.push_back(n);
    return out;
}

// Without add, the old selection is cleared while filling_ is set so its change does not reload
// the grids, and set_cursor then selects the row. With add, the row goes through the selection
// function's sibling rule.
void TStructurePage::SelectNode(int n, bool add) {
    const Gtk::TreeModel::Path path = PathOfNode(n);
    if (path.empty()) return;
    tvObjects.expand_to_path(path);
    if (add) {
        tvObjects.get_selection()->select(path);
    } else {
        {
            const auto filling = SetForScope(filling_, true);
            tvObjects.get_selection()->unselect_all();
        }
        tvObjects.set_cursor(path);
    }
    tvObjects.scroll_to_row(path);
}

void TStructurePage::ClearStore() {
    // Without its model the view drops its rows at once instead of row by row.
    const auto filling = SetForScope(filling_, true);
    tvObjects.unset_model();
    Store->clear();
    tvObjects.set_model(Store);
}

// Stops any load, empties the tree, hits and both grids with their line lists, hides the cut note,
// and sets the events tab caption for a count of 0.
void TStructurePage::Clear() {
    StopLoadJob();
    ClearStore();
    tree_ = FormTree{};
    lbTreeCut.hide();
    RefreshHits();
    sgProp.Clear();
    sgEvents.Clear();
    propLines_.clear();
    eventLines_.clear();
    lbObjName.set_text("");
    lbObjNr.set_text("-");
    pgObject.set_tab_label_text(sgEvents, EventsPageCaption(0));
}

// Rebuilds the hit list by searching tree_ for hitNeedle_, tagging each hit with its node number.
// An empty needle leaves the list empty.
void TStructurePage::RefreshHits() {
    const auto filling = SetForScope(filling_, true);
    lbObjects.Clear();
    if (!hitNeedle_.empty())
        for (int n : SearchNodes(tree_, hitNeedle_)) lbObjects.Add(tree_[n].Text, n);
}

void TStructurePage::ShowTree(FormTree tree) {
    // A form of very many or very deeply nested objects shows only its start.
    const int leftOut = LimitTree(tree);
    ShowLimitedTree(std::move(tree), leftOut);
}

void TStructurePage::ShowLimitedTree(FormTree tree, int leftOut) {
    {
        const auto filling = SetForScope(filling_, true);
        tvObjects.unset_model();
        Store->clear();
        tree_ = std::move(tree);
        if (leftOut > 0) {
            lbTreeCut.set_text(TreeLimitText(leftOut));
            lbTreeCut.show();
        } else {
            lbTreeCut.hide();
        }
        // One insertion with all values per row: a row set column by column would tell the store's
        // listeners (and compute the row's path) once per column.
        // Each row goes in first among its siblings, and its children while it and its
        // ancestors still are: the store finds a row's path by walking the siblings before it.
        std::vector<GtkTreeIter> rows(static_cast<size_t>(tree_.Count()));
        // rows[i] receives node i's iterator, so a child can find its parent's.
        // FrontInsertionOrder therefore has to deliver each parent before its children.
        auto insert = [&](int i) {
            const FormNode& n = tree_[i];
            const Glib::RefPtr<Gdk::Pixbuf> image = ClassImage(n.Image);
            const std::string text = MakeValidUtf8(n.Text);
            // Position 0 inserts the row first among its siblings, and the -1 ends the list of
            // column and value pairs.
            gtk_tree_store_insert_with_values(Store->gobj(), &rows[static_cast<size_t>(i)],
                                              n.Parent < 0 ? nullptr : &rows[static_cast<size_t>(n.Parent)], 0,
                                              Cols.image.index(), image ? image->gobj() : nullptr,
                                              Cols.text.index(), text.c_str(), Cols.line.index(), n.Line,
                                              Cols.image_index.index(), n.Image, Cols.node.index(), i, -1);
        };
        std::vector<int> parents(static_cast<size_t>(tree_.Count()));
        for (int i = 0; i < tree_.Count(); ++i) parents[static_cast<size_t>(i)] = tree_[i].Parent;
        for (int i : FrontInsertionOrder(parents)) insert(i);
        tvObjects.set_model(Store);
    }
    // The hits hold node numbers of the tree they were found in.
    RefreshHits();
    // A tree of one node or none is left without a selection. Otherwise the root is selected,
    // expanded by one level only, and its grids are filled.
    if (tree_.Count() > 1) {
        SelectNode(0);
        tvObjects.expand_row(PathOfNode(0), false);
        tvObjectsClick();
    }
}

// The default LoadFormText loads the form file belonging to the child's source, if it has one,
// into the child.
void TStructurePage::LoadFormTextOf(Tchild_Source& child) {
    const std::string f = FormFileOf(child.FFileName);
    if (!f.empty()) LoadFormFileInto(child, f);
}

bool TStructurePage::LoadFormFileInto(Tchild_Source& child, const std::string& f) {
    std::string text, encoding;
    LineBreak lineBreak = LineBreak::Lf;
    size_t firstBad = std::string::npos;
    const FileStamp stamp = StampOf(f);  // before reading: a change while it is read counts
    try {
        // Decodes the file to UTF-8 and reports the detected encoding, the line break and the
        // first bad position (npos when there is none). These go to the child together with the
        // stamp.
        LoadStreamAsUtf8(text, ReadFormFileText(f), encoding, &lineBreak, &firstBad);
    } catch (const std::exception& e) {
        ShowError(LoadErrorText(f, e.what()));
        return false;
    }
    child.SetFormText(f, text, encoding, lineBreak, stamp, firstBad);
    return true;
}

// Loads only into a blank form editor, and only when a loader is set. The result says whether a
// load was attempted; callers pass it on as told, because a failing loader has already shown its
// error.
bool TStructurePage::LoadBlankFormText(Tchild_Source& child) {
    if (!Blank(child.FormMemo()) || !LoadFormText) return false;
    // The form text is loaded as if its page were shown, without taking the focus.
    struct Restore {
        Tchild_Source& c;
        int page;
        ~Restore() {
            c.pgWork.set_current_page(page);
            NoFormTextFocus = false;
        }
    } restore{child, child.pgWork.get_current_page()};
    NoFormTextFocus = true;
    child.pgWork.set_current_page(kFormTextPage);
    LoadFormText(child);
    return true;
}

// Parses the form file directly, for when the editor could not take its text.
void TStructurePage::ShowTreeOfFormFile(Tchild_Source& child, bool told) {
    const std::string formFile = FormFileOf(child.FFileName);
    if (formFile.empty()) return;
    FormTree tree;
    try {
        tree = ParseFormTextToTree(ReadFormFileText(formFile));
    } catch (const std::exception& e) {
        if (!told) ShowError(LoadErrorText(formFile, e.what()));  // else the loader told already
        return;
    }
    ShowTree(std::move(tree));
}

void TStructurePage::loadObjects(Tchild_Source* child) {
    // A tree that already has rows is kept. Before the window's first drawing, the load is queued
    // as a job. After it, the load runs at once: form text into a blank editor, then the tree from
    // the editor's lines, or from the file if the editor stayed blank.
    if (!child || !Store->children().empty()) return;
    if (drawn_.connected()) {
        StartLoadJob(*child);
        return;
    }
    StopLoadJob();
    const bool loader = LoadBlankFormText(*child);
    if (FormFileOf(child->FFileName).empty()) return;
    // The tree indexes the lines the grids and commands read: those of the editor holding the
    // form text whenever it holds it; the file's only when it could not be loaded there.
    if (!Blank(child->FormMemo())) {
        ShowTree(ParseFormLinesToTree(child->FormMemo().Lines()));
        return;
    }
    ShowTreeOfFormFile(*child, loader);
}

void TStructurePage::LoadAfterDrawing() {
    auto* top = dynamic_cast<Gtk::Window*>(tvObjects.get_toplevel());
    // Connects only once. The true argument runs the handler after the default drawing. The first
    // expose disconnects it and starts the slices of a job queued meanwhile, and returning false
    // lets the drawing go on.
    if (!top || drawn_.connected()) return;
    drawn_ = top->signal_expose_event().connect(
        [this](GdkEventExpose*) {
            drawn_.disconnect();
            if (load_) StartLoadSlices();
            return false;
        },
        true);
}

void TStructurePage::StartLoadJob(Tchild_Source& child) {
    // A job for the same child carries on; a job for another child is replaced. If the window has
    // not been drawn yet, the expose handler starts the slices instead.
    if (load_ && load_->child == &child) return;
    StopLoadJob();
    load_ = std::make_unique<LoadJob>();
    load_->child = &child;
    if (!drawn_.connected()) StartLoadSlices();
}

void TStructurePage::StartLoadSlices() {
    // LoadStep's result decides the idle source's fate: true keeps it for another slice, false
    // removes it.
    load_->idle = Glib::signal_idle().connect(GuardedR<bool>(false, [this] { return LoadStep(); }),
                                              Glib::PRIORITY_DEFAULT_IDLE);
}

// Destroying the job disconnects its idle and change connections.
void TStructurePage::StopLoadJob() { load_.reset(); }

bool TStructurePage::LoadStep() {
    // A slice of about 10 ms of reading; the main loop runs between slices.
    constexpr auto kSlice = std::chrono::milliseconds(10);
    LoadJob& job = *load_;
    Tchild_Source& c = *job.child;
    // If the child was closed since the job started, the job ends. Without a Children callback
    // this check is skipped.
    const std::vector<Tchild_Source*> open = Children ? Children() : std::vector<Tchild_Source*>{};
    if (Children && std::find(open.begin(), open.end(), &c) == open.end()) {
        StopLoadJob();
        return false;
    }
    if (!job.textLoaded) {
        job.textLoaded = true;
        const bool loader = LoadBlankFormText(c);
        // With no form file, or with an editor that stayed blank, the job ends and the tree comes
        // from the file, if there is one.
        if (FormFileOf(c.FFileName).empty() || Blank(c.FormMemo())) {
            StopLoadJob();
            if (!FormFileOf(c.FFileName).empty()) ShowTreeOfFormFile(c, loader);
            return false;
        }
        job.lines = c.FormMemo().Lines();
        // Any edit while the lines are parsed sets changed. load_ is valid whenever this runs,
        // because the job's destructor disconnects it.
        job.change = c.FormMemo().signal_change().connect([this] { load_->changed = true; });
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + kSlice;
    const int count = static_cast<int>(job.lines.size());
    // Resumes at the parser's line count. The clock is read every 256 lines only; e.g. a 1000-line
    // text checks it at 256, 512 and 768, and true asks for another slice.
    for (int i = job.parser.LineCount(); i < count;) {
        job.parser.Add(job.lines[static_cast<size_t>(i)]);
        if (++i % 256 == 0 && std::chrono::steady_clock::now() > until) return true;
    }
    if (job.changed) {  // read the text as it is now
        job.changed = false;
        job.parser = FormTreeParser();
        job.lines = c.FormMemo().Lines();
        return true;
    }
    int leftOut = 0;
    // Finish runs before StopLoadJob, which destroys the parser and the lines it reads.
    FormTree tree = job.parser.Finish(job.lines, &leftOut);
    StopLoadJob();
    // If rows were shown by another path meanwhile, the finished tree is dropped.
    if (Store->children().empty()) ShowLimitedTree(std::move(tree), leftOut);
    return false;
}

// Re-parses the current editor's form lines and cancels any running load. Nothing happens without
// an open editor or with a blank form text.
void TStructurePage::UpdateObjectsFromEditor() {
    Tchild_Source* c = Child();
    if (!EditorOpen() || !c || Blank(c->FormMemo())) return;
    StopLoadJob();
    ShowTree(ParseFormLinesToTree(c->FormMemo().Lines()));
}

// ------------------------------------------------------------------ grids and jumps

void TStructurePage::tvObjectsClick() {
    // Fills the name panel and both grids for the selected node. ReadObjectRows reads the object's
    // rows from the node's line through an accessor on the editor. Each grid row's line is kept at
    // the same index in propLines_ or eventLines_ for the double-click jumps.
    Tchild_Source* c = Child();
    const int n = SelectedNode();
    if (!c || n < 0) return;
    // The number panel shows the count of all nodes, while a search shows the hit count.
    lbObjNr.set_text(ObjectCountText(static_cast<size_t>(tree_.Count())));
    lbObjName.set_text(MakeValidUtf8(ReplaceAll(tree_[n].Text, "object ", "")));
    sgProp.Clear();
    sgEvents.Clear();
    propLines_.clear();
    eventLines_.clear();
    const codeview::CodeView& memo = c->FormMemo();
    const int count = memo.LineCount();
    // An empty editor leaves the grids empty.
    if (count == 0) return;
    const ObjectRows rows = ReadObjectRows(count, [&memo](int i) { return memo.Line(i); }, tree_[n].Line);
    for (const GridRow& r : rows.Props) {
        sgProp.AddRow({r.Name, r.Value});
        propLines_.push_back(r.Line);
    }
    for (const GridRow& r : rows.Events) {
        sgEvents.AddRow({r.Name, r.Value});
        eventLines_.push_back(r.Line);
    }
    pgObject.set_tab_label_text(sgEvents, EventsPageCaption(rows.Events.size()));
    pgObjectResize();
}

void TStructurePage::pgObjectResize() {
    for (TStringGrid* g : {&sgProp, &sgEvents}) {
        // A grid narrower than its first column keeps a value column that can be scrolled to.
        const int w = std::max(g->ClientWidth() - g->ColWidth(0) - 2, 20);
        // A grid with a client width of 1 or less is skipped, and the width is only set when it
        // changes.
        if (g->ClientWidth() > 1 && w != g->ColWidth(1)) g->SetColWidth(1, w);
    }
}

void TStructurePage::tvObjectsDblClick() {
    Tchild_Source* c = Child();
    const int n = SelectedNode();
    if (!EditorOpen() || !c || n < 0) return;
    // For .dproj and .lpi files, the node text is searched as an XML node in the code editor.
    // Other files jump to the node's line in the form text, scrolled to the top.
    if (ExtInList(AsciiLower(ExtractFileExt(c->FFileName)), ".dproj.lpi")) {
        const int line = FindXmlNodeLine(c->AdvMemo1.Lines(), tree_[n].Text);
        if (line >= 0) c->AdvMemo1.SetCaret(line + 1, 1);
    } else if (!Blank(c->FormMemo())) {
        c->pgWork.set_current_page(c->FormMemoPage());
        JumpTo(c->FormMemo(), tree_[n].Line, true);
    }
}

void TStructurePage::sgPropDblClick() {
    Tchild_Source* c = Child();
    const int row = sgProp.Row();
    // Acts only on the properties tab and only for a row whose line was recorded. The caret moves
    // there without scrolling to the top, and the form text gets the focus.
    if (!EditorOpen() || !c || pgObject.get_current_page() != ObjectPage::Properties || row < 0 ||
        row >= static_cast<int>(propLines_.size()))
        return;
    c->pgWork.set_current_page(c->FormMemoPage());
    JumpTo(c->FormMemo(), propLines_[static_cast<size_t>(row)], false);
    c->FormMemo().SetFocus();
}

void TStructurePage::sgEventsDblClick() {
    Tchild_Source* c = Child();
    const int row = sgEvents.Row();
    if (!EditorOpen() || !c || row < 0) return;
    // The handler name is lowercased from column 1 of the events grid before it is looked up after
    // the implementation line.
    const std::string handler = AsciiLower(sgEvents.Cell(1, row));
    c->pgWork.set_current_page(kCodePage);
    c->AdvMemo1.SetFocus();
    const std::vector<std::string> code = c->AdvMemo1.Lines();
    // Without the routine lists the "implementation" line is looked up here.
    const int impl = c->FImplLine > 0 ? c->FImplLine : FindImplementationLine(code);
    const int line = FindHandlerLine(code, impl, handler);
    // If no handler is found, the code page stays open with the focus.
    if (line < 0) return;
    JumpTo(c->AdvMemo1, line, true);
    c->AdvMemo1.SetFocus();
}

// ------------------------------------------------------------------ search

void TStructurePage::edSearchInTreeChange() {
    const Glib::ustring text = edSearchInTree.get_text();
    // Empty text brings the tree back. The current hit's node is read before the hits are cleared,
    // and then selected in the tree.
    if (text.empty()) {
        edSearchInTree.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
        const int node = HitNode(lbObjects.ItemIndex());
        lbObjects.hide();
        tvObjectsScroll.show();
        hitNeedle_.clear();
        RefreshHits();
        if (node >= 0 && node < tree_.Count()) SelectNode(node);
    } else if (text.size() >= 2) {
        edSearchInTree.set_icon_from_stock(Gtk::Stock::CLEAR, Gtk::ENTRY_ICON_SECONDARY);
        tvObjectsScroll.hide();
        lbObjects.show();
        hitNeedle_ = text.raw();
        RefreshHits();
        lbObjNr.set_text(ObjectCountText(static_cast<size_t>(lbObjects.Count())));
    }
}

void TStructurePage::edSearchInTreeRightButtonClick() {
    // Clearing the text fires the change handler, which brings the tree back.
    if (!edSearchInTree.get_text().empty()) edSearchInTree.set_text("");
}

int TStructurePage::HitNode(int hit) const {
    // The hit's text must still equal its node's text, so a hit left over from an older tree
    // cannot select a different object with the same number.
    if (hit < 0 || hit >= lbObjects.Count()) return -1;
    const int n = static_cast<int>(lbObjects.Tag(hit));
    return n >= 0 && n < tree_.Count() && lbObjects.Item(hit) == tree_[n].Text ? n : -1;
}

void TStructurePage::lbObjectsClick() {
    const int n = HitNode(lbObjects.ItemIndex());
    if (n < 0) return;
    SelectNode(n);
    tvObjectsClick();
}

void TStructurePage::lbObjectsDblClick() {
    const int n = HitNode(lbObjects.ItemIndex());
    if (n < 0) return;
    SelectNode(n);
    tvObjectsDblClick();
}

// ------------------------------------------------------------------ popup and commands

void TStructurePage::PopObjectsPopup() {
    Gtk::Widget* item = Items.Find("pmi_ObjToForeGround");
    if (!item) return;
    const int n = SelectedNode();
    // "Show in form" is offered only for a node that IsPageNode accepts, while an editor is open.
    item->set_visible(EditorOpen() && n >= 0 && IsPageNode(tree_[n].Text));
}

void TStructurePage::GehezurObjektliste1Click() {
    if (!EditorOpen()) return;
    host_->ShowStructurePage();
    tvObjects.grab_focus();
}

void TStructurePage::GehezudenObjekteigenschaften1Click() {
    if (!EditorOpen()) return;
    host_->ShowStructurePage();
    // Focuses the grid of whichever tab is current.
    if (pgObject.get_current_page() == ObjectPage::Properties)
        sgProp.View().grab_focus();
    else
        sgEvents.View().grab_focus();
}

void TStructurePage::AlleObjekteauswhlen1Click() {
    if (!EditorOpen() || tree_.Empty()) return;
    const std::vector<int> objects = SelectAllObjects(tree_);
    if (objects.empty()) return;
    // The first node replaces the selection and the rest are added, each passing the selection's
    // sibling rule.
    SelectNode(objects.front());
    for (size_t i = 1; i < objects.size(); ++i) SelectNode(objects[i], true);
}

std::vector<int> TStructurePage::SelectedObjectNodes() {
    Tchild_Source* c = Child();
    if (!EditorOpen() || !c || c->FormMemo().LineCount() == 0) return {};
    std::vector<int> nodes;
    // While the hit list shows, its selected hits whose text still matches their node are used;
    // otherwise the tree's selection.
    if (lbObjects.get_visible()) {
        for (int hit : lbObjects.SelectedIndices())
            if (const int n = HitNode(hit); n >= 0) nodes.push_back(n);
    } else {
        nodes = SelectedNodes();
    }
    // The blocks go to commands that edit them: only whole objects.
    const CommandResult check = CheckObjects(c->FormMemo().Lines(), tree_, nodes);
    if (check.Status == CommandStatus::Stale) UpdateObjectsFromEditor();
    if (check.Status != CommandStatus::Nothing) {
        ShowMessage(check.Message);
        return {};
    }
    return nodes;
}

void TStructurePage::GetSelectedObjectsText(std::vector<std::string>& Target) {
    const std::vector<int> nodes = SelectedObjectNodes();
    if (nodes.empty()) return;
    const std::vector<std::string> text = SelectedObjectsText(Child()->FormMemo().Lines(), tree_, nodes);
    // Appends to Target without clearing it first.
    Target.insert(Target.end(), text.begin(), text.end());
}

void TStructurePage::Kopieren1Click() {
    Tchild_Source* c = Child();
    if (!EditorOpen() || !c || SelectedNode() < 0) return;
    bool stale = false;
    // Here staleness comes from SelectedObjectsText itself. When it is stale, the tree is rebuilt
    // and nothing is copied.
    const std::vector<std::string> text = SelectedObjectsText(c->FormMemo().Lines(), tree_, SelectedNodes(), &stale);
    if (stale) {
        UpdateObjectsFromEditor();
        ShowMessage(kMsgFormTextChanged);
        return;
    }
    if (!text.empty()) Gtk::Clipboard::get()->set_text(MakeValidUtf8(JoinLines(text)));
}

void TStructurePage::pmi_ObjToForeGroundClick() {
    Tchild_Source* c = Child();
    const int n = SelectedNode();
    if (!EditorOpen() || !c || n < 0) return;
    // Leaves the code page for the form page before the commands go to the viewer named by
    // FViewerID. A top node passes an empty parent text.
    if (c->pgWork.get_current_page() == kCodePage) c->pgWork.set_current_page(kFormPage);
    const int parent = tree_[n].Parent;
    for (const auto& fields : ShowObjectCommands(tree_[n].Text, parent >= 0 ? tree_[parent].Text : ""))
        SendViewerCommand(c->FViewerID, fields);
}

void TStructurePage::pmi_OrderUpClick() { RunCommand(Command::Up); }
void TStructurePage::pmi_OrderDnClick() { RunCommand(Command::Down); }
void TStructurePage::pmi_ObjDeleteClick() { RunCommand(Command::Delete); }

void TStructurePage::RunCommand(Command command) {
    Tchild_Source* c = Child();
    const int n = SelectedNode();
    // A level-0 node is never moved or deleted.
    if (!EditorOpen() || !c || n < 0 || tree_[n].Level == 0) return;
    codeview::CodeView& memo = c->FormMemo();
    const std::vector<std::string> lines = memo.Lines();
    const CommandResult r = command == Command::Up     ? MoveObjectUp(lines, tree_, n)
                            : command == Command::Down ? MoveObjectDown(lines, tree_, n)
                                                       : DeleteObject(lines, tree_, n);
    switch (r.Status) {
        case CommandStatus::Nothing:
            return;
        case CommandStatus::Refused:
            ShowMessage(r.Message);
            return;
        case CommandStatus::Stale:
            UpdateObjectsFromEditor();
            ShowMessage(r.Message);
            return;
        case CommandStatus::Done:
            break;
    }
    {
        memo.BeginUpdate();
        const ScopeExit endUpdate([&memo] { memo.EndUpdate(); });
        for (int k = 0; k < r.Edit.DeleteCount; ++k) memo.DeleteLine(r.Edit.DeleteAt);
        for (size_t k = 0; k < r.Edit.Insert.size(); ++k)
            memo.InsertLine(r.Edit.InsertAt + static_cast<int>(k), r.Edit.Insert[k]);
    }
    // The tree is rebuilt before SelectLine is looked up, because the node numbers change after
    // the edit.
    UpdateObjectsFromEditor();
    if (r.SelectLine >= 0) {
        const int select = tree_.NodeAtLine(r.SelectLine);
        if (select >= 0) {
            SelectNode(select);
            tvObjectsClick();
        }
    }
    if (r.CaretLine >= 0) memo.SetCaret(r.CaretLine + 1, 1);
    // Only a delete writes the exchange file.
    if (command == Command::Delete) WriteExchangeFile(*c);
}

void TStructurePage::WriteExchangeFile(Tchild_Source& c) {
    // On first use, the temp file name is set in the private temp folder with the form file's name
    // and the viewer is told to use it. The form text is then marked modified. When the form page
    // is showing and a viewer is known, it is asked to update after Delay(600, true).
    if (c.FFormFileName.empty()) return;
    const bool first = c.FTempFormFile.empty();
    if (first) c.FTempFormFile = PrivateTempDir() + ExtractFileName(c.FFormFileName);
    try {
        SaveExchangeFile(c);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    c.AdvMemoDFM.SetModified(true);
    if (first) SendViewerCommand(c.FViewerID, UseTmpFileCommand(c.FTempFormFile));
    if (c.pgWork.get_current_page() == kFormPage && !c.FViewerID.empty()) {
        Delay(600, true);
        SendViewerCommand(c.FViewerID, DoUpdateFormCommand());
    }
}

void TStructurePage::bnSaveAllClick() {
    // For each open window, modified code is saved first. Then a modified form text is saved, and
    // the window is skipped if that fails. A window that used a temp file is pointed back at its
    // real form file, and the viewer is told to update.
    for (Tchild_Source* w : Children ? Children() : std::vector<Tchild_Source*>{}) {
        if (w->AdvMemo1.Modified()) w->Save1Click();
        if (!w->AdvMemoDFM.Modified() || !w->SaveFormText()) continue;
        if (!w->FTempFormFile.empty()) {
            w->FTempFormFile.clear();
            SendViewerCommand(w->FViewerID, UseTmpFileCommand(w->FFormFileName));
        }
        if (!w->FViewerID.empty()) Delay(600, true);
        SendViewerCommand(w->FViewerID, DoUpdateFormCommand());
    }
}

}  // namespace qavi
