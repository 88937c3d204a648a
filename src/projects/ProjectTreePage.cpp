/*
 * Builds the project panel into a host box: a header with a picture and three labels, four
 * buttons, two IDE version lists, a filter entry, a tree view over a Gtk::TreeStore, a filter list
 * and two file-information labels. Reading a project goes through Read, which applies the result
 * to the project, then fills the labels, the version list and the tree in that order. Each tree
 * row stores the node number it had when ShowTree inserted it; indexOf_ maps those numbers to
 * current node indices after RemoveNode, and generation_ counts ShowTree calls so a slow deletion
 * can tell whether the tree was rebuilt meanwhile. Pictures are drawn with Cairo on first request
 * and cached per image index. The handlers resolve the selected row to a node of tree_ and pass
 * names to the OnOpen… and OnRunProgram callbacks, which the constructor points at the projects
 * host and the desktop.
 */
#include "projects/ProjectTreePage.h"

#include <algorithm>

#include <gdkmm/pixbuf.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/table.h>
#include <gtkmm/treeviewcolumn.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <algorithm>
#include <numeric>

#include "common/FileUtil.h"
#include "common/FmxUtils.h"
#include "common/Programs.h"
#include "common/Project.h"
#include "common/fDeleteFiles.h"
#include "common/uCommon.h"
#include "platform/base/TreeOrder.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/Popup.h"

namespace qavi {

// ---------------------------------------------------------------- pictures

namespace {

// The outlines DrawIcon knows how to draw.
enum class Shape { Folder, Page, Form, Magnifier, Clear };

// One picture: the image index it serves, its outline, a colour with components from 0 to 1, and a
// letter drawn over it (a string whose first character is the terminator draws no letter).
struct IconSpec {
    int index;
    Shape shape;
    double r, g, b;
    const char* letter;
};

// Small pictures of the tree and the filter field, one per image index.
const IconSpec kIcons[] = {
    {imgProjectGroup, Shape::Folder, 0.20, 0.40, 0.80, "P"},
    {imgUnitsGroup, Shape::Folder, 0.15, 0.60, 0.25, "U"},
    {imgOtherUnitsGroup, Shape::Folder, 0.55, 0.75, 0.35, "u"},
    {imgTxtGroup, Shape::Folder, 0.85, 0.70, 0.20, "T"},
    {imgIncGroup, Shape::Folder, 0.60, 0.40, 0.20, ""},
    {imgExeGroup, Shape::Folder, 0.70, 0.15, 0.15, "E"},
    {imgBatGroup, Shape::Folder, 0.35, 0.35, 0.35, "B"},
    {imgDirGroup, Shape::Folder, 0.95, 0.80, 0.30, "D"},
    {imgOtherGroup, Shape::Folder, 0.60, 0.60, 0.60, "?"},
    {imgSubFolder, Shape::Folder, 0.95, 0.80, 0.30, ""},
    {imgDprFile, Shape::Page, 0.80, 0.15, 0.15, "D"},
    {imgDpkFile, Shape::Page, 0.55, 0.20, 0.65, "K"},
    {imgLprFile, Shape::Page, 0.90, 0.50, 0.10, "L"},
    {imgOptionsFile, Shape::Page, 0.45, 0.45, 0.50, "O"},
    {imgUnit, Shape::Page, 0.15, 0.55, 0.25, "U"},
    {imgUnitWithForm, Shape::Page, 0.10, 0.55, 0.60, "F"},
    {imgFormFile, Shape::Form, 0.10, 0.55, 0.60, ""},
    {imgTextFile, Shape::Page, 0.85, 0.70, 0.20, "T"},
    {imgExeFile, Shape::Page, 0.70, 0.15, 0.15, "E"},
    {imgBatFile, Shape::Page, 0.35, 0.35, 0.35, "B"},
    {imgChmFile, Shape::Page, 0.20, 0.40, 0.80, "?"},
    {imgOtherFile, Shape::Page, 0.60, 0.60, 0.60, ""},
    {imgFilterEmpty, Shape::Magnifier, 0.30, 0.30, 0.30, ""},
    {imgFilterActive, Shape::Clear, 0.75, 0.15, 0.15, ""},
};

// Draws the spec on a 16×16 ARGB32 Cairo surface, then copies the pixels into a new RGBA pixbuf,
// converting the format on the way.
Glib::RefPtr<Gdk::Pixbuf> DrawIcon(const IconSpec& s) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 16, 16);
    auto cr = Cairo::Context::create(surface);
    // Coordinates ending in .5 put one-pixel strokes on pixel centres, so the outlines come out
    // sharp.
    cr->set_line_width(1);
    switch (s.shape) {
        case Shape::Folder:
            cr->move_to(1.5, 3.5);
            cr->line_to(6.5, 3.5);
            cr->line_to(8, 5.5);
            cr->line_to(14.5, 5.5);
            cr->line_to(14.5, 13.5);
            cr->line_to(1.5, 13.5);
            cr->close_path();
            cr->set_source_rgb(s.r, s.g, s.b);
            // fill_preserve keeps the path, so the outline is stroked along the same shape in the
            // fill colour darkened to 60%.
            cr->fill_preserve();
            cr->set_source_rgb(s.r * 0.6, s.g * 0.6, s.b * 0.6);
            cr->stroke();
            break;
        case Shape::Page:
            // A white page with its top right corner cut off, outlined in grey, with a bar in the
            // spec's colour across the bottom.
            cr->move_to(2.5, 0.5);
            cr->line_to(10.5, 0.5);
            cr->line_to(13.5, 3.5);
            cr->line_to(13.5, 15.5);
            cr->line_to(2.5, 15.5);
            cr->close_path();
            cr->set_source_rgb(1, 1, 1);
            cr->fill_preserve();
            cr->set_source_rgb(0.35, 0.35, 0.35);
            cr->stroke();
            cr->rectangle(3, 11, 10, 4);
            cr->set_source_rgb(s.r, s.g, s.b);
            cr->fill();
            break;
        case Shape::Form:
            // A light window with a title bar in the spec's colour.
            cr->rectangle(1.5, 2.5, 13, 11);
            cr->set_source_rgb(0.95, 0.95, 0.95);
            cr->fill_preserve();
            cr->set_source_rgb(0.3, 0.3, 0.3);
            cr->stroke();
            cr->rectangle(2, 3, 12, 3);
            cr->set_source_rgb(s.r, s.g, s.b);
            cr->fill();
            break;
        case Shape::Magnifier:
            cr->set_line_width(2);
            cr->set_source_rgb(s.r, s.g, s.b);
            cr->arc(6.5, 6.5, 4, 0, 2 * G_PI);
            cr->stroke();
            cr->move_to(9.5, 9.5);
            cr->line_to(14, 14);
            cr->stroke();
            break;
        case Shape::Clear:
            cr->set_line_width(2);
            cr->set_source_rgb(s.r, s.g, s.b);
            cr->move_to(4, 4);
            cr->line_to(12, 12);
            cr->move_to(12, 4);
            cr->line_to(4, 12);
            cr->stroke();
            break;
    }
    // On a page the letter sits above the coloured bar in the spec's colour; on the other shapes
    // it sits lower and is white, so it shows on the filled body.
    if (*s.letter) {
        cr->select_font_face("Sans", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_BOLD);
        cr->set_font_size(8);
        Cairo::TextExtents ext;
        cr->get_text_extents(s.letter, ext);
        const double y = s.shape == Shape::Page ? 9 : 12;
        // Subtracting x_bearing centres the glyph's ink, not its advance box, on x = 8.
        cr->move_to(8 - ext.width / 2 - ext.x_bearing, y);
        cr->set_source_rgb(s.shape == Shape::Page ? s.r : 1, s.shape == Shape::Page ? s.g : 1,
                           s.shape == Shape::Page ? s.b : 1);
        cr->show_text(s.letter);
    }
    // Cairo must finish pending drawing before its pixel memory is read.
    surface->flush();
    // Cairo keeps premultiplied native-endian ARGB; the pixbuf wants straight RGBA.
    auto pix = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
    const unsigned char* src = surface->get_data();
    const int srcStride = surface->get_stride();
    guint8* dst = pix->get_pixels();
    const int dstStride = pix->get_rowstride();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Reading the pixel as one native-endian 32-bit word gives alpha in the top byte, then
            // red, green and blue, whatever the byte order of the machine.
            const uint32_t p = *reinterpret_cast<const uint32_t*>(src + y * srcStride + x * 4);
            const unsigned a = p >> 24;
            // Undoes the premultiplication with rounding: with a = 128 and a stored channel of 64,
            // (64·255 + 64) / 128 = 128. A fully transparent pixel gets 0 rather than a division
            // by zero.
            auto un = [a](unsigned c) { return a ? static_cast<guint8>((c * 255 + a / 2) / a) : guint8(0); };
            guint8* d = dst + y * dstStride + x * 4;
            d[0] = un((p >> 16) & 0xFF);
            d[1] = un((p >> 8) & 0xFF);
            d[2] = un(p & 0xFF);
            d[3] = static_cast<guint8>(a);
        }
    return pix;
}

}  // namespace

// Looks the index up in icons_ first; otherwise draws it from the matching spec and caches the
// result, a null pixbuf included when no spec matches, so an unknown index is searched only once.
Glib::RefPtr<Gdk::Pixbuf> TProjectTreePage::Icon(int imageIndex) {
    auto it = icons_.find(imageIndex);
    if (it != icons_.end()) return it->second;
    Glib::RefPtr<Gdk::Pixbuf> pix;
    // When more than one spec has the index, the last one drawn wins.
    for (const auto& s : kIcons)
        if (s.index == imageIndex) pix = DrawIcon(s);
    icons_[imageIndex] = pix;
    return pix;
}

// ---------------------------------------------------------------- construction

TProjectTreePage::TProjectTreePage(Gtk::Box& host, ProjectsHost* mainWindow)
    : DateinameinZwAblkopieren1("Dateiname in Zw.-Abl. kopieren"),
      OrdnerderDateiimExploreranzeigen1("Ordner der Datei im Explorer anzeigen"),
      ffneimEditor1("Öffne im Editor"),
      pmi_openInResEditor("Öffnen im Ressourcen-Editor"),
      pmi_DelFile("Datei löschen"),
      host_(host),
      ownHost_(mainWindow ? nullptr : std::make_unique<ProjectsHost>()),
      projectsHost_(mainWindow ? mainWindow : ownHost_.get()),
      store_(Gtk::TreeStore::create(cols_)) {
    // The header row: the picture's box on the left, the three project labels stacked beside it.
    auto* head = Gtk::manage(new Gtk::HBox());
    iProjBox.set_visible_window(false);
    iProjBox.set_size_request(32, 32);  // the picture's place, also while it is empty
    iProjBox.add(iProj);
    head->pack_start(iProjBox, false, false, 2);
    // Long names are shortened, so that they never widen the panel.
    for (Gtk::Label* l : {&lbPName, &lbFileDate, &pnFilesInfo}) {
        l->set_alignment(0, 0.5);
        l->set_ellipsize(Pango::ELLIPSIZE_END);
        pnProjInfo.pack_start(*l, false, false);
    }
    lbPName.set_markup("");
    head->pack_start(pnProjInfo, true, true);
    host.pack_start(*head, false, false);
    // Pairs a button with its caption, so the four buttons are set up and placed by one loop.
    struct B {
        Gtk::Button& b;
        const char* caption;
    };
    // Two buttons a row, of equal width; the version list takes the row below.
    auto* buttons = Gtk::manage(new Gtk::Table(2, 2, true));
    int cell = 0;
    for (const B& b : {B{bnRun, "Ausführen"}, B{bnOpenInDelphi, "IDE"}, B{bnSearchInAllFiles, "Suchen"},
                       B{bnSaveAll, "Alle speichern"}}) {
        b.b.set_label(b.caption);
        b.b.set_relief(Gtk::RELIEF_NONE);
        // Cells run 0 to 3 across two columns: cell 3, "Alle speichern", lands in column 1 of row
        // 1.
        const guint col = static_cast<guint>(cell % 2), row = static_cast<guint>(cell / 2);
        buttons->attach(b.b, col, col + 1, row, row + 1);
        ++cell;
    }
    Panel2.pack_start(*buttons, false, false);
    // Both version lists are packed; SelectVersion decides which of them is visible.
    Panel2.pack_start(cbDVersions, false, false, 1);
    Panel2.pack_start(CBLVersions, false, false, 1);
    host.pack_start(Panel2, false, false);
    host.pack_start(edFileFilter, false, false);
    // The glyph sits at the entry's secondary end, whose press clears the filter.
    SetFilterGlyph(imgFilterEmpty);

    TVUnits.set_model(store_);
    TVUnits.set_headers_visible(false);
    TVUnits.set_enable_search(false);
    auto* column = Gtk::manage(new Gtk::TreeViewColumn());
    // A single column holds the picture and the text of each row; the node column is stored but
    // not displayed.
    column->pack_start(cols_.icon, false);
    column->pack_start(cols_.text, true);
    TVUnits.append_column(*column);
    TVUnitsScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    TVUnitsScroll.set_shadow_type(Gtk::SHADOW_IN);
    TVUnitsScroll.add(TVUnits);
    host.pack_start(TVUnitsScroll, true, true);

    // The filter list draws each file's picture before its text.
    auto* pixCell = Gtk::manage(new Gtk::CellRendererPixbuf());
    // For a filter-list row, its list index p[0] gives the item's tag, a node index into tree_; a
    // tag outside tree_ yields empty text, and FilterItemImage chooses the picture from that text.
    lbUFind.View().insert_column_with_data_func(
        0, "", *pixCell, [this, pixCell](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
            Gtk::TreeModel::Path p = lbUFind.View().get_model()->get_path(it);
            int node = p.empty() ? -1 : static_cast<int>(lbUFind.Tag(p[0]));
            std::string text = node >= 0 && node < static_cast<int>(tree_.Nodes.size())
                                   ? tree_.Nodes[static_cast<size_t>(node)].Text
                                   : std::string();
            pixCell->property_pixbuf() = Icon(FilterItemImage(text));
        });
    host.pack_start(lbUFind, true, true);
    // Middle ellipsizing keeps both the start and the end of a long path visible.
    for (Gtk::Label* l : {&pnFileInfo, &pnFileInfo2}) {
        l->set_alignment(0, 0.5);
        l->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
        host.pack_start(*l, false, false);
    }

    for (Gtk::MenuItem* item : {&DateinameinZwAblkopieren1, &OrdnerderDateiimExploreranzeigen1, &ffneimEditor1,
                                &pmi_openInResEditor, &pmi_DelFile})
        PopProj.append(*item);
    PopProj.show_all();
    DateinameinZwAblkopieren1.signal_activate().connect(Guarded([this] { DateinameinZwAblkopieren1Click(); }));
    OrdnerderDateiimExploreranzeigen1.signal_activate().connect(
        Guarded([this] { OrdnerderDateiimExploreranzeigen1Click(); }));
    ffneimEditor1.signal_activate().connect(Guarded([this] { ffneimEditor1Click(); }));
    pmi_openInResEditor.signal_activate().connect(Guarded([this] { pmi_openInResEditorClick(); }));
    pmi_DelFile.signal_activate().connect(Guarded([this] { pmi_DelFileClick(); }));

    // A selection change refreshes the file information; activating a row, by double-click or
    // Enter, runs the double-click action.
    TVUnits.get_selection()->signal_changed().connect(Guarded([this] { TVUnitsClick(); }));
    TVUnits.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { TVUnitsDblClick(); }));
    // The tree and the filter list share the one popup menu, and both have PopProjPopup called for
    // it.
    AttachRowPopup(TVUnits, PopProj, PopupRow::Select, [this] { PopProjPopup(); });
    edFileFilter.signal_changed().connect(Guarded([this] { edFileFilterChange(); }));
    edFileFilter.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { edFileFilterRightButtonClick(); }));
    lbUFind.signal_selection_changed().connect(Guarded([this] { lbUFindClick(); }));
    lbUFind.signal_double_click().connect(Guarded([this](int) { lbUFindDblClick(); }));
    AttachRowPopup(lbUFind.View(), PopProj, PopupRow::Select, [this] { PopProjPopup(); });

    // Default callbacks: project and other files go to the projects host, documents and folders to
    // the desktop opener, programs to RunProgram.
    OnOpenThis = [this](const std::string& name) { projectsHost_->OpenProjectFile(name); };
    OnOpenThisFileType = [this](const std::string& name, bool addToRecent, const std::string& mode) {
        projectsHost_->OpenFile(name, addToRecent, mode);
    };
    OnOpenDocument = [](const std::string& path) { OpenDocumentSafe(path); };
    OnRunProgram = RunProgram;

    // The panel itself stays hidden until a project is open; its controls are ready.
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{head, &Panel2, &edFileFilter, &TVUnitsScroll,
                                                              &pnFileInfo, &pnFileInfo2})
        w->show_all();
    // With no_show_all set, a later show_all of an enclosing container leaves the filter list
    // hidden; only edFileFilterChange shows it.
    lbUFind.set_no_show_all(true);
    lbUFind.hide();
}

// Measures each project label's text with a Pango layout plus its padding on both sides, then adds
// the picture's place. With the widest text at 150 pixels, no padding and the picture box at 32,
// the result is 150 + 32 + 4 + 8 = 194.
int TProjectTreePage::InfoWidth() {
    int widest = 0;
    for (Gtk::Label* l : {&lbPName, &lbFileDate, &pnFilesInfo}) {
        int w = 0, h = 0;
        l->create_pango_layout(l->get_text())->get_pixel_size(w, h);
        widest = std::max(widest, w + 2 * l->property_xpad());
    }
    // The picture's place beside them, with the box's padding and the panel's frame.
    return widest + iProjBox.size_request().width + 4 + 8;
}

// Gives the Lazarus list the same size request as the Delphi list and hides it, so that switching
// between the two does not resize the panel.
void TProjectTreePage::InitVersionLists() {
    int w = 0, h = 0;
    cbDVersions.get_size_request(w, h);
    CBLVersions.set_size_request(w, h);
    CBLVersions.set_no_show_all(true);
    CBLVersions.hide();
}

// ---------------------------------------------------------------- reading

bool TProjectTreePage::Read(const std::string& fileName) {
    ProjectReadResult r;
    try {
        r = ReadProject(fileName);
    } catch (const ProjectReadError& e) {
        ShowError(e.what());
        return false;
    }
    ApplyProject(Project(), r);
    ShowLabels(r);
    SelectVersion(r);
    ShowTree(BuildProjectTree(r));
    return true;
}

// The four variants do nothing different from one another here; each reads through Read.
bool TProjectTreePage::ExtractDelphiUnits(const std::string& FileName) { return Read(FileName); }
bool TProjectTreePage::ExtractDelphiPackageUnits(const std::string& FileName) { return Read(FileName); }
bool TProjectTreePage::ExtractLazUnits(const std::string& FileName) { return Read(FileName); }
bool TProjectTreePage::ExtractScripterUnits(const std::string& FileName) { return Read(FileName); }

// The panel is shown only when the project could be read.
void TProjectTreePage::OpenDelphiProj(const std::string& FileName) {
    if (ExtractDelphiUnits(FileName)) ShowProjectPanel();
}
void TProjectTreePage::OpenDelphiPackage(const std::string& FileName) {
    if (ExtractDelphiPackageUnits(FileName)) ShowProjectPanel();
}
void TProjectTreePage::OpenLazProj(const std::string& FileName) {
    if (ExtractLazUnits(FileName)) ShowProjectPanel();
}
void TProjectTreePage::OpenScripterProj(const std::string& FileName) {
    if (ExtractScripterUnits(FileName)) ShowProjectPanel();
}

// Asks the host for the structure page and its project panel, then makes the page's own box
// visible.
void TProjectTreePage::ShowProjectPanel() {
    projectsHost_->ShowStructurePage();
    projectsHost_->ShowProjectPanel();
    host_.show();
}

// Clears the filter text first, then shows an empty tree, so a filter list that is still shown is
// rebuilt for no nodes; labels lose their tooltips as well as their text.
void TProjectTreePage::ClearProject() {
    edFileFilter.set_text("");
    ShowTree(ProjectTree());
    for (Gtk::Label* l : {&lbPName, &lbFileDate, &pnFilesInfo, &pnFileInfo, &pnFileInfo2}) {
        l->set_text("");
        l->set_tooltip_text("");
    }
    iProj.clear();
}

// The name and its hint pass through MakeValidUtf8 because GTK labels need valid UTF-8; the date
// and the counts are set as they come.
void TProjectTreePage::ShowLabels(const ProjectReadResult& r) {
    lbPName.set_text(MakeValidUtf8(r.NameCaption));
    lbPName.set_tooltip_text(MakeValidUtf8(r.NameHint));
    lbFileDate.set_text(r.FileDateCaption);
    lbFileDate.set_tooltip_text(r.FileDateHint);
    pnFilesInfo.set_text(r.FilesInfo);
    iProj.clear();
}

// Toggling no_show_all along with visibility keeps the hidden list hidden through a later show_all
// of the panel.
void TProjectTreePage::SelectVersion(const ProjectReadResult& r) {
    Gtk::ComboBoxText& shown = r.DelphiVersions ? cbDVersions : CBLVersions;
    Gtk::ComboBoxText& hidden = r.DelphiVersions ? CBLVersions : cbDVersions;
    hidden.set_no_show_all(true);
    hidden.hide();
    shown.set_no_show_all(false);
    shown.show();
    if (!r.DelphiVersions && !r.IdeVersion.empty()) {
        // A Lazarus version the list does not hold is added; the list is kept sorted then.
        struct Text : Gtk::TreeModel::ColumnRecord {
            Gtk::TreeModelColumn<Glib::ustring> text;
            Text() { add(text); }
        } col;
        std::vector<std::string> items;
        bool held = false;
        for (const auto& row : CBLVersions.get_model()->children()) {
            items.push_back(Glib::ustring(row[col.text]));
            // Compares the raw texts, so a version differing from a list entry only in case is
            // still added.
            held = held || items.back() == r.IdeVersion;
        }
        if (!held) {
            items.push_back(r.IdeVersion);
            // The new entry is sorted in among the others: a list holding 2.0 and 2.2 becomes 2.0,
            // 2.1, 2.2 when 2.1 is read.
            SortNoCase(items);
            CBLVersions.clear_items();
            for (const auto& i : items) CBLVersions.append_text(MakeValidUtf8(i));
        }
    }
    shown.set_active_text(MakeValidUtf8(r.IdeVersion));  // a name not held clears the selection
}

// ---------------------------------------------------------------- tree

void TProjectTreePage::ShowTree(const ProjectTree& tree) {
    // The tree is copied, so later changes to the caller's tree do not reach the page.
    tree_ = tree;
    // Bumped on every call, an empty tree from ClearProject included; pmi_DelFileClick compares it
    // to detect a rebuild.
    ++generation_;
    // The view is detached while the store is cleared and refilled, so it does not react to each
    // inserted row.
    TVUnits.unset_model();
    store_->clear();
    const size_t count = tree_.Nodes.size();
    // A row keeps the number its node had here; indexOf_ follows the removals.
    indexOf_.resize(count);
    // At first row number i stands for node i.
    std::iota(indexOf_.begin(), indexOf_.end(), 0);
    std::vector<int> levels(count);
    for (size_t i = 0; i < count; ++i) levels[i] = tree_.Nodes[i].Level;
    const std::vector<int> parents = ParentsOfLevels(levels);
    // A node's depth is its parent's plus one, so a root has 0, its child 1 and a grandchild 2.
    std::vector<size_t> depth(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (parents[i] >= 0) depth[i] = depth[static_cast<size_t>(parents[i])] + 1;
    // One insertion with all values per row, each row first among its siblings when it goes in:
    // the store finds a row's path by walking the siblings before it.
    std::vector<GtkTreeIter> rows(count);
    // Each row is given its parent's iterator from rows, so the order must insert every parent
    // before its children.
    for (int i : FrontInsertionOrder(parents)) {
        const TreeNode& n = tree_.Nodes[static_cast<size_t>(i)];
        const Glib::RefPtr<Gdk::Pixbuf> icon = Icon(n.Image);
        const std::string text = MakeValidUtf8(n.Text);
        const int parent = parents[static_cast<size_t>(i)];
        // The C call inserts at position 0 and sets all three columns at once from
        // column-and-value pairs ended by -1; the node column gets i, the row's number, and a
        // missing picture is stored as null.
        gtk_tree_store_insert_with_values(store_->gobj(), &rows[static_cast<size_t>(i)],
                                          parent < 0 ? nullptr : &rows[static_cast<size_t>(parent)], 0,
                                          cols_.icon.index(), icon ? icon->gobj() : nullptr, cols_.text.index(),
                                          text.c_str(), cols_.node.index(), i, -1);
    }
    TVUnits.set_model(store_);
    // The expanded rows, their paths counted on the way in one pass.
    std::vector<int> path;
    for (size_t i = 0; i < count; ++i) {
        // Keeps the running path of node i from the depths, in the order nodes appear. Depths 0,
        // 1, 1, 0 give the paths [0], [0,0], [0,1], [1]: a deeper node appends 0, a sibling
        // increments the last entry, a shallower node truncates and then increments.
        if (path.size() > depth[i] + 1) path.resize(depth[i] + 1);
        if (path.size() == depth[i] + 1)
            ++path.back();
        else
            path.push_back(0);
        if (!tree_.Nodes[i].Expanded) continue;
        Gtk::TreeModel::Path row;
        for (int k : path) row.push_back(k);
        TVUnits.expand_row(row, false);
    }
    // Selection and scroll position come from the tree itself, after the model is attached again.
    if (tree_.Selected >= 0) SelectNode(tree_.Selected);
    if (tree_.TopItem >= 0) TVUnits.scroll_to_row(PathOf(tree_.TopItem), 0);
    if (FilterListShown()) FillFilterList();
}

// Counts the path of a node from the Level of every node up to it, the same way ShowTree counts
// depths. A negative index or an empty tree gives an empty path; an index past the end gives the
// path of the last node.
Gtk::TreeModel::Path TProjectTreePage::PathOf(int index) const {
    Gtk::TreeModel::Path path;
    std::vector<int> counters;
    for (int i = 0; i <= index && i < static_cast<int>(tree_.Nodes.size()); ++i) {
        const size_t level = static_cast<size_t>(tree_.Nodes[static_cast<size_t>(i)].Level);
        if (counters.size() > level + 1) counters.resize(level + 1);
        if (counters.size() == level + 1)
            ++counters.back();
        else
            counters.push_back(0);
    }
    for (int c : counters) path.push_back(c);
    return path;
}

// Reads the row's stored number and maps it through indexOf_; an invalid iterator, an unknown
// number or a removed row gives -1.
int TProjectTreePage::NodeOfRow(const Gtk::TreeModel::iterator& it) const {
    if (!it) return -1;
    const int shown = (*it)[cols_.node];
    return shown >= 0 && static_cast<size_t>(shown) < indexOf_.size() ? indexOf_[static_cast<size_t>(shown)] : -1;
}

int TProjectTreePage::NodeAt(const Gtk::TreeModel::Path& path) const { return NodeOfRow(store_->get_iter(path)); }

int TProjectTreePage::SelectedNode() const {
    // get_selection is not const, hence the cast.
    return NodeOfRow(const_cast<Gtk::TreeView&>(TVUnits).get_selection()->get_selected());
}

void TProjectTreePage::SelectNode(int index) {
    // An index outside the tree clears the selection instead of selecting anything.
    if (index < 0 || index >= static_cast<int>(tree_.Nodes.size())) {
        TVUnits.get_selection()->unselect_all();
        return;
    }
    Gtk::TreeModel::Path path = PathOf(index);
    // The ancestors are expanded so the selected row is visible and can be scrolled to.
    if (path.size() > 1) {
        Gtk::TreeModel::Path parent = path;
        parent.up();
        TVUnits.expand_to_path(parent);
    }
    TVUnits.get_selection()->select(path);
    TVUnits.scroll_to_row(path);
}

int TProjectTreePage::SelectedFileNode() const {
    int i = SelectedNode();
    // Level-0 nodes are left out, so group rows never count as files.
    return i >= 0 && tree_.Nodes[static_cast<size_t>(i)].Level >= 1 ? i : -1;
}

std::string TProjectTreePage::SelectedFullName() const {
    int i = SelectedNode();
    // Any selected node is expanded against the project, group rows included; no selection gives
    // an empty string.
    return i < 0 ? std::string() : ExpandProjectFileName(Project(), tree_.Nodes[static_cast<size_t>(i)].Text);
}

void TProjectTreePage::RemoveNode(int index) {
    if (index < 0 || index >= static_cast<int>(tree_.Nodes.size())) return;
    // The store row is looked up before the node leaves tree_, because PathOf counts over tree_.
    // Erasing the row takes its child rows with it.
    Gtk::TreeModel::iterator it = store_->get_iter(PathOf(index));
    // SubtreeEnd is one past the subtree's last node, so end − index nodes go.
    const int end = tree_.SubtreeEnd(index);
    tree_.Remove(index);
    if (it) store_->erase(it);
    // The rows keep their numbers; the nodes after the removed ones move up.
    for (int& i : indexOf_)
        if (i >= end)
            i -= end - index;
        else if (i >= index)
            i = -1;
    // The list's tags are node indices, so the list is rebuilt after the indices shift.
    if (FilterListShown()) FillFilterList();
}

// ---------------------------------------------------------------- handlers

void TProjectTreePage::TVUnitsClick() {
    int i = SelectedNode();
    // With nothing selected both information labels are emptied.
    FileInfoTexts info = i < 0 ? FileInfoTexts{} : FileInfoFor(SelectedFullName());
    pnFileInfo.set_text(MakeValidUtf8(info.Name));
    pnFileInfo2.set_text(info.SizeDate);
}

void TProjectTreePage::TVUnitsDblClick() {
    int i = SelectedNode();
    if (i < 0) return;
    const TreeNode& node = tree_.Nodes[static_cast<size_t>(i)];
    // DoubleClickAction chooses what the node does; opening in the editor and opening the node
    // itself both pass the node's unexpanded text to OnOpenThis.
    switch (DoubleClickAction(node)) {
        case NodeAction::Nothing: break;
        case NodeAction::ShowFolder: OrdnerderDateiimExploreranzeigen1Click(); break;
        case NodeAction::OpenWithDesktop: OnOpenDocument(ExpandProjectFileName(Project(), node.Text)); break;
        case NodeAction::OpenThis:
        case NodeAction::OpenInEditor: OnOpenThis(node.Text); break;
    }
}

void TProjectTreePage::SetFilterGlyph(int imageIndex) {
    edFileFilter.set_icon_from_pixbuf(Icon(imageIndex), Gtk::ENTRY_ICON_SECONDARY);
}

std::vector<int> TProjectTreePage::FilterListNodes() const {
    std::vector<int> out;
    // Each item's tag holds the node index it was added with in FillFilterList.
    for (int i = 0; i < lbUFind.Count(); ++i) out.push_back(static_cast<int>(lbUFind.Tag(i)));
    return out;
}

void TProjectTreePage::FillFilterList() {
    const TProjectState& project = Project();
    // Without a current project the framework is empty.
    const std::string frameWork = project.CurrentProject ? project.CurrentProject->FrameWork : std::string();
    lbUFind.Clear();
    // FilterNodes picks the node indices matching the filter text; each item is tagged with its
    // node index, which lbUFindClick and the list's cell function read back.
    for (int i : FilterNodes(tree_, edFileFilter.get_text(), project.ProjectFiles))
        lbUFind.Add(MakeValidUtf8(FilterItemText(tree_.Nodes[static_cast<size_t>(i)].Text, frameWork)), i);
}

void TProjectTreePage::edFileFilterChange() {
    // FilterModeFor tells from the text whether to switch to the tree, to the list, or to leave
    // things as they are.
    switch (FilterModeFor(edFileFilter.get_text())) {
        case FilterMode::Unchanged: break;
        case FilterMode::Tree: {
            SetFilterGlyph(imgFilterEmpty);
            // The item chosen in the list is selected in the tree before the tree is shown again.
            int item = lbUFind.ItemIndex();
            if (item >= 0) SelectNode(static_cast<int>(lbUFind.Tag(item)));
            lbUFind.hide();
            TVUnitsScroll.show();
            break;
        }
        case FilterMode::List:
            SetFilterGlyph(imgFilterActive);
            TVUnitsScroll.hide();
            lbUFind.show();
            // In list mode the list is filled anew on each change of the text.
            FillFilterList();
            break;
    }
}

// Setting the text runs edFileFilterChange through the entry's changed signal.
void TProjectTreePage::edFileFilterRightButtonClick() { edFileFilter.set_text(""); }

void TProjectTreePage::lbUFindClick() {
    int item = lbUFind.ItemIndex();
    if (item < 0) return;
    // The hidden tree keeps the selection, so the popup and the file information work from it
    // while the list is shown.
    SelectNode(static_cast<int>(lbUFind.Tag(item)));
    TVUnitsClick();
}

void TProjectTreePage::lbUFindDblClick() {
    int item = lbUFind.ItemIndex();
    if (item < 0) return;
    int node = static_cast<int>(lbUFind.Tag(item));
    // The tag is checked against tree_ before the node's text is opened.
    if (node >= 0 && node < static_cast<int>(tree_.Nodes.size())) OnOpenThis(tree_.Nodes[static_cast<size_t>(node)].Text);
}

std::string TProjectTreePage::ResourceEditor() const {
    return projectsHost_->ResourceEditor();
}

void TProjectTreePage::PopProjPopup() {
    int i = SelectedNode();
    // With no selection, the delete item keeps the visibility it had last time.
    if (i >= 0) pmi_DelFile.set_visible(CanDeleteNode(tree_.Nodes[static_cast<size_t>(i)]));
    // The resource editor item is offered only when the host names an editor.
    pmi_openInResEditor.set_visible(!ResourceEditor().empty());
}


void TProjectTreePage::GehezurProjektliste1Click() {
    // Focus goes to the tree only while the page's box is visible.
    if (host_.get_visible()) TVUnits.grab_focus();
}

void TProjectTreePage::DateinameinZwAblkopieren1Click() {
    if (SelectedNode() < 0) return;
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(SelectedFullName()));
}

void TProjectTreePage::OrdnerderDateiimExploreranzeigen1Click() {
    int i = SelectedNode();
    if (i < 0) return;
    // FolderOfNode works out the folder for the node, which the desktop opener then shows.
    OnOpenDocument(FolderOfNode(Project(), tree_.Nodes[static_cast<size_t>(i)]));
}

void TProjectTreePage::ffneimEditor1Click() {
    if (SelectedFileNode() < 0) return;
    const std::string full = SelectedFullName();
    // OpenInEditorAction sends some files to the desktop; the others open in the editor without
    // being added to the recent list.
    if (OpenInEditorAction(full) == NodeAction::OpenWithDesktop)
        OnOpenDocument(full);
    else
        OnOpenThisFileType(full, false, "");
}

void TProjectTreePage::pmi_openInResEditorClick() {
    if (SelectedFileNode() < 0) return;
    const std::string editor = ResourceEditor();
    if (!editor.empty()) OnRunProgram(editor, SelectedFullName());
}

void TProjectTreePage::pmi_DelFileClick() {
    const int node = SelectedFileNode();
    if (node < 0) return;
    // The node's text is kept to check, after the deletion, that the same node is still at this
    // index.
    const std::string text = tree_.Nodes[static_cast<size_t>(node)].Text;
    const std::string file = SelectedFullName();
    if (!FileExists(file)) {
        ShowMessage("Datei existiert nicht.");
        return;
    }
    // The dialog is parented to the page's top-level window; when that is not a window the cast
    // yields null.
    Tf_DeleteFiles dlg(dynamic_cast<Gtk::Window*>(host_.get_toplevel()));
    dlg.SetInfo(DeleteQuestionLines(file));
    // Moving to the trash is the preselected way.
    dlg.rbPaperbin.set_active(true);
    if (dlg.ShowModal() == Tf_DeleteFiles::mrCancel) return;
    // Secure deletion calls ProcessMessages between its passes, so events can run during it and
    // may show another tree.
    const unsigned generation = generation_;
    bool ok = false;
    std::string why;
    switch (dlg.ChosenWay()) {
        case Tf_DeleteFiles::Way::Secure:
            // Only secure deletion reports a reason in why; the other ways fail with the generic
            // message.
            ok = SecureDeleteFile(file, dlg.Passes(), [] { ProcessMessages(); }, &why);
            break;
        case Tf_DeleteFiles::Way::Plain: ok = DeleteFileForce(file); break;
        case Tf_DeleteFiles::Way::Trash: ok = DeleteToTrash(file); break;
    }
    if (!ok) {
        ShowWarningBox("Information", why.empty() ? "Datei " + file + " konnte nicht gelöscht werden" : why);
        return;
    }
    // The tree may have been rebuilt while the file was overwritten.
    if (generation == generation_ && node < static_cast<int>(tree_.Nodes.size()) &&
        tree_.Nodes[static_cast<size_t>(node)].Text == text)
        RemoveNode(node);
}

}  // namespace qavi
