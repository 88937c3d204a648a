/*
 * Implements the options dialog: a list of section names on the left selects a page of a tabless
 * notebook on the right. The pages hold the two tool paths and the lists of "name#path" version
 * entries. FormCreate fills the list and the widgets from the INI file, and ShowModal runs the
 * dialog. After OK, bnOKClick writes the values back and copies what the file took into tools_;
 * every close stores the section chosen last. FitWidths runs again on each style change and after
 * edits, so the columns follow the current font.
 */
#include "shell/formopt.h"

#include <algorithm>

#include <glibmm/markup.h>
#include <gtkmm/frame.h>
#include <gtkmm/stock.h>
#include <gtkmm/table.h>
#include <gtkmm/treeselection.h>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "shell/OptionsData.h"

namespace qavi {

namespace {

const char* const LazarusPrompt = "Bitte Eintrag in Form \"Lazarus 1.x.x.#PfadZuExe\" angeben";

// Returns a managed, left-aligned label. Bold text is escaped before it goes into markup, so
// characters such as "<" show literally. A wrapping label gets a fixed width request, which gives
// its lines a width to break at.
Gtk::Label* Text(const std::string& text, bool bold = false, bool wrap = false) {
    auto* l = Gtk::manage(new Gtk::Label());
    if (bold)
        l->set_markup("<b>" + Glib::Markup::escape_text(text) + "</b>");
    else
        l->set_text(text);
    l->set_alignment(0, 0.5);
    if (wrap) {
        l->set_line_wrap(true);
        l->set_size_request(440, -1);
    }
    return l;
}

// A list with its buttons in a column beside it.
Gtk::HBox* ListWithButtons(TListBox& list, std::initializer_list<Gtk::Button*> buttons) {
    auto* row = Gtk::manage(new Gtk::HBox(false, 6));
    auto* column = Gtk::manage(new Gtk::VBox(false, 4));
    for (Gtk::Button* b : buttons) column->pack_start(*b, false, false);
    list.set_size_request(-1, 220);
    row->pack_start(list, true, true);
    row->pack_start(*column, false, false);
    return row;
}

// Pixels text takes in w's font.
int TextWidth(Gtk::Widget& w, const std::string& text) {
    int width = 0, height = 0;
    // MakeValidUtf8 comes first because a Pango layout takes only valid UTF-8; the height is
    // discarded.
    w.create_pango_layout(MakeValidUtf8(text))->get_pixel_size(width, height);
    return width;
}

// The width a tree view column needs to show text whole: the cell's padding, the focus line
// on both sides and the separator between columns.
int ColumnWidthFor(Gtk::TreeView& view, Gtk::TreeViewColumn& column, int textWidth) {
    // These are starting values for when the column has no renderer or the style properties are
    // not read. With them, a text 80 px wide needs 80 + 4 + 2 + 2 + 2 = 90 px.
    int xpad = 2;
    if (Gtk::CellRenderer* cell = column.get_first_cell_renderer()) xpad = static_cast<int>(cell->property_xpad());
    int focus = 1, separator = 2;
    view.get_style_property("focus-line-width", focus);
    view.get_style_property("horizontal-separator", separator);
    return textWidth + 2 * xpad + 2 * focus + separator + 2;  // 2: the grid lines
}

}  // namespace

Tfrm_Options::Tfrm_Options(Gtk::Window* owner, std::vector<std::string> delphiVersions,
                           std::vector<std::string> lazarusVersions, ToolPaths& tools)
    : pnHeader("  Register ", Gtk::ALIGN_LEFT),
      bnEditResEdit("..."),
      bnEditFileMan("..."),
      bnAddLaz("Hinzufügen"),
      bnEditLaz("Bearbeiten"),
      bnDelLaz("Löschen"),
      bnEdit("Bearbeiten"),
      delphiVersions_(std::move(delphiVersions)),
      lazarusVersions_(std::move(lazarusVersions)),
      tools_(tools),
      tree_(Gtk::ListStore::create(cols_)) {
    set_name("frm_Options");
    set_title("Optionen...");
    set_modal(true);
    set_resizable(false);
    // A window that cannot be resized takes its size request, not a default size.
    set_size_request(684, 434);
    set_position(Gtk::WIN_POS_CENTER);
    if (owner) set_transient_for(*owner);

    // Left: the tree under its header; right: the pages without tabs.
    auto* body = Gtk::manage(new Gtk::HBox(false, 8));
    auto* left = Gtk::manage(new Gtk::VBox());
    auto* header = Gtk::manage(new Gtk::Frame());
    header->set_shadow_type(Gtk::SHADOW_OUT);
    header->add(pnHeader);
    left->pack_start(*header, false, false);
    // The tree is a flat list store with one text column. A row's index is also the number of the
    // notebook page it shows (see TreeView1Change).
    TreeView1.set_model(tree_);
    TreeView1.set_headers_visible(false);
    TreeView1.append_column("", cols_.text);
    TreeView1.set_hover_selection(false);
    TreeView1.set_size_request(kTreeWidth, -1);
    left->pack_start(TreeView1, true, true);
    body->pack_start(*left, false, false);
    nb1.set_show_tabs(false);
    nb1.set_show_border(false);
    body->pack_start(nb1, true, true);
    get_vbox()->pack_start(*body, true, true);

    // Page 0: the two programs.
    DateiEditoren.set_spacing(4);
    DateiEditoren.set_border_width(8);
    // The entry grows with its row; the browse button keeps its natural width.
    auto editorRow = [](Gtk::Entry& e, Gtk::Button& b) {
        auto* r = Gtk::manage(new Gtk::HBox(false, 4));
        r->pack_start(e, true, true);
        r->pack_start(b, false, false);
        return r;
    };
    DateiEditoren.pack_start(*Text("Resourcen-Editor (*.res)", true), false, false);
    DateiEditoren.pack_start(*editorRow(edRes, bnEditResEdit), false, false);
    DateiEditoren.pack_start(*Text("Programm zur Bearbeitung von Ressourcen"), false, false);
    DateiEditoren.pack_start(*Text("Dateimanager", true), false, false, 6);
    DateiEditoren.pack_start(*editorRow(edFileMan, bnEditFileMan), false, false);
    DateiEditoren.pack_start(*Text("Ersetzt Aufrufe des Windows-Explorers"), false, false);

    // Page 1: the Lazarus versions.
    LazarusProgrammpfade.set_spacing(6);
    LazarusProgrammpfade.set_border_width(8);
    LazarusProgrammpfade.pack_start(*Text("Programm-Pfade für Lazarus-Versionen:", true), false, false);
    LazarusProgrammpfade.pack_start(
        *Text("Ändern oder ergänzen Sie hier die Programmpfade für Lazarus. Insbesondere, wenn Sie mehrere "
              "Lazarus-Versionen auf dem PC haben, können Sie hier die entsprechenden Einträge ergänzen oder "
              "korrigieren. Erfassen Sie die Einträge in der Form \"Lazarus-Version#Programmfad.exe\".",
              false, true),
        false, false);
    LazarusProgrammpfade.pack_start(*ListWithButtons(lbLVers, {&bnAddLaz, &bnEditLaz, &bnDelLaz}), true, true);

    // Page 2: the Delphi versions (its tree entry is removed, so it is never shown).
    DelphiProgrammPfade.set_spacing(6);
    DelphiProgrammPfade.set_border_width(8);
    DelphiProgrammPfade.pack_start(*Text("Programm-Pfade für Delphi-Versionen:", true), false, false);
    DelphiProgrammPfade.pack_start(*Text("Ändern Sie hier die Programmpfade der Delphi-Versionen.", false, true),
                                   false, false);
    DelphiProgrammPfade.pack_start(*ListWithButtons(lbDVers, {&bnEdit}), true, true);
    // Pages are appended in the same order as the tree rows made in FormCreate, and
    // TreeView1Change relies on that order.
    nb1.append_page(DateiEditoren);
    nb1.append_page(LazarusProgrammpfade);
    nb1.append_page(DelphiProgrammPfade);

    // Entries "name#path": the name and the path in two columns.
    auto split = [](const std::string& raw) {
        const VersionEntry e = SplitVersionEntry(raw);
        return std::pair{e.Name, e.Path};
    };
    // Both lists split each entry at '#' into a name column and a path column. The name column
    // starts at its designed width, and FitWidths may widen it.
    lbLVers.SetColumns(split, kLazarusNameWidth);
    lbDVers.SetColumns(split, kDelphiNameWidth);

    // "&Ok" ends up rightmost.
    bnHelp = add_button("Hilfe", Gtk::RESPONSE_HELP);
    bnCancel = add_button("_Abbrechen", Gtk::RESPONSE_CANCEL);
    bnOK = add_button("_Ok", Gtk::RESPONSE_OK);
    // The help button stays hidden: set_no_show_all keeps the show_all below from showing it
    // again.
    bnHelp->set_no_show_all(true);
    bnHelp->hide();
    set_default_response(Gtk::RESPONSE_OK);

    TreeView1.get_selection()->signal_changed().connect(Guarded([this] { TreeView1Change(); }));
    bnAddLaz.signal_clicked().connect(Guarded([this] { bnAddLazClick(); }));
    bnEditLaz.signal_clicked().connect(Guarded([this] { bnEditLazClick(); }));
    bnDelLaz.signal_clicked().connect(Guarded([this] { bnDelLazClick(); }));
    bnEdit.signal_clicked().connect(Guarded([this] { bnEditClick(); }));
    // Double-clicking a row does the same as that list's edit button.
    lbLVers.signal_double_click().connect(Guarded([this](int) { bnEditLazClick(); }));
    lbDVers.signal_double_click().connect(Guarded([this](int) { bnEditClick(); }));
    bnEditResEdit.signal_clicked().connect(Guarded([this] { bnEditResEditClick(); }));
    bnEditFileMan.signal_clicked().connect(Guarded([this] { bnEditFileManClick(); }));
    // The desktop's font decides the widths; it is known once the widgets have their style.
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&TreeView1), static_cast<Gtk::Widget*>(&lbLVers.View()),
                           static_cast<Gtk::Widget*>(&lbDVers.View())})
        w->signal_style_changed().connect(sigc::hide(Guarded([this] { FitWidths(); })));

    get_vbox()->show_all();
    // FormCreate runs only after the widgets, columns and handlers exist. Selecting a tree row
    // there switches the notebook page through the changed handler, and FitWidths measures the
    // lists' contents.
    FormCreate();
}

void Tfrm_Options::FitWidths() {
    // The name columns and the tree: at least as designed, else as wide as their longest text.
    for (auto [list, designed] : {std::pair{&lbLVers, kLazarusNameWidth}, std::pair{&lbDVers, kDelphiNameWidth}}) {
        Gtk::TreeView& view = list->View();
        Gtk::TreeViewColumn* column = view.get_column(0);
        if (!column) continue;
        int widest = 0;
        for (const std::string& item : list->Items())
            widest = std::max(widest, TextWidth(view, SplitVersionEntry(item).Name));
        // A column never gets narrower than designed: with a designed 88 px and a widest name
        // needing 60 px, it stays 88.
        const int width = std::max(designed, ColumnWidthFor(view, *column, widest));
        // The width is set only when it differs, so an unchanged width queues no new layout.
        if (column->get_fixed_width() != width) column->set_fixed_width(width);
    }
    if (Gtk::TreeViewColumn* column = TreeView1.get_column(0)) {
        int widest = 0;
        // For the tree, its size request is widened, not its column's fixed width.
        for (const std::string& entry : TreeEntries()) widest = std::max(widest, TextWidth(TreeView1, entry));
        const int width = std::max(kTreeWidth, ColumnWidthFor(TreeView1, *column, widest));
        int w = 0, h = 0;
        TreeView1.get_size_request(w, h);
        if (w != width) TreeView1.set_size_request(width, -1);
    }
}

void Tfrm_Options::FormCreate() {
    // Rows are added in notebook page order. The third row is then removed, so its page stays in
    // the notebook but no row selects it.
    for (const char* entry : {"Datei-Editoren", "Lazarus-Programmpfade", "Delphi-Programmpfade"})
        (*tree_->append())[cols_.text] = entry;
    // The page of the Delphi paths cannot be chosen.
    tree_->erase(tree_->children()[2]);
    const IniFile ini(AppFolders().IniFileName);
    const OptionsValues v = ReadOptions(ini, delphiVersions_, lazarusVersions_);
    lbDVers.SetItems(v.DelphiEntries);
    lbLVers.SetItems(v.LazarusEntries);
    // LastOption names a tree entry. A name that matches no row selects nothing, and page 0 is
    // shown instead.
    SelectEntry(v.LastOption);
    if (SelectedEntry().empty()) nb1.set_current_page(0);
    edRes.set_text(MakeValidUtf8(v.ResEditor));
    edFileMan.set_text(MakeValidUtf8(v.FileMan));
    FitWidths();
}

std::vector<std::string> Tfrm_Options::TreeEntries() const {
    std::vector<std::string> out;
    for (const auto& row : tree_->children()) out.push_back(Glib::ustring(row[cols_.text]));
    return out;
}

std::string Tfrm_Options::SelectedEntry() const {
    // The selection is only read; it is reached through a non-const TreeView because get_selection
    // is not const.
    auto it = const_cast<Gtk::TreeView&>(TreeView1).get_selection()->get_selected();
    return it ? std::string(Glib::ustring((*it)[cols_.text])) : std::string();
}

void Tfrm_Options::SelectEntry(const std::string& text) {
    for (const auto& row : tree_->children())
        if (Glib::ustring(row[cols_.text]) == text) {
            TreeView1.get_selection()->select(row);
            return;
        }
}

void Tfrm_Options::TreeView1Change() {
    auto it = TreeView1.get_selection()->get_selected();
    if (!it) return;
    // The row's index in the flat store is the page number. This holds because the row removed in
    // FormCreate was the last one.
    nb1.set_current_page(tree_->get_path(it)[0]);
}

void Tfrm_Options::bnAddLazClick() {
    // Also into an empty list (nothing to preset then).
    const int i = lbLVers.ItemIndex();
    std::string value = i >= 0 ? SplitVersionEntry(lbLVers.Item(i)).Path : std::string();
    if (InputQueryDlg("Lazarus-Programmdatei", LazarusPrompt, value, true)) lbLVers.Add(value);
    FitWidths();
}

void Tfrm_Options::bnEditLazClick() {
    const int i = lbLVers.ItemIndex();
    if (i < 0) return;
    // Unlike adding, editing shows the whole "name#path" entry, and the text entered replaces the
    // entry as a whole.
    std::string value = lbLVers.Item(i);
    if (InputQueryDlg("Delphi-Programmdatei", LazarusPrompt, value, true)) lbLVers.SetItem(i, value);
    FitWidths();
}

void Tfrm_Options::bnDelLazClick() {
    const int i = lbLVers.ItemIndex();
    // Without a selection nothing happens. FitWidths does not run here, so the name column keeps
    // its width after a removal.
    if (i >= 0) lbLVers.Delete(i);
}

void Tfrm_Options::bnEditClick() {
    const int i = lbDVers.ItemIndex();
    if (i < 0) return;
    // Only the path is offered for editing; the name is kept and joined back to the new path.
    const VersionEntry e = SplitVersionEntry(lbDVers.Item(i));
    std::string value = e.Path;
    if (InputQueryDlgHelp("Delphi-Programmdatei", "Bitte den Exe-Namen angeben", value, true, "file"))
        lbDVers.SetItem(i, JoinVersionEntry(e.Name, value));
    FitWidths();
}

// Opens a file chooser that starts at the entry's text. If the chooser is cancelled, the entry
// stays as it was and false is returned.
bool Tfrm_Options::Browse(Gtk::Entry& target) {
    ChooserRequest r;
    r.kind = ChooserKind::OpenFile;
    r.title = "Öffnen";
    r.start = target.get_text();
    r.filters = {{"EXE-Dateien", {"*.EXE", "*.exe"}}, {"Alle Dateien", {"*"}}};
    std::string chosen;
    if (!ChooseFileOrFolder(this, r, chosen)) return false;
    target.set_text(MakeValidUtf8(chosen));
    return true;
}

void Tfrm_Options::bnEditResEditClick() { Browse(edRes); }
void Tfrm_Options::bnEditFileManClick() { Browse(edFileMan); }

bool Tfrm_Options::bnOKClick() {
    OptionsValues v;
    v.DelphiEntries = lbDVers.Items();
    v.LazarusEntries = lbLVers.Items();
    v.ResEditor = edRes.get_text();
    v.FileMan = edFileMan.get_text();
    IniFile ini(AppFolders().IniFileName);
    // ok starts from WriteOptions' result; saving below may still turn it false.
    bool ok = WriteOptions(ini, v, delphiVersions_);
    try {
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
        // A failed save is reported and makes the result false. While the INI object is still
        // dirty, tools_ is not updated.
        ok = false;
        if (ini.Dirty()) return false;  // nothing was written
    }
    // What the file took is used at once; a refused value keeps the one stored before.
    tools_.ResEditor = ini.ReadString("Optionen", "ResEditor", tools_.ResEditor);
    tools_.FileManager = ini.ReadString("Optionen", "FileMan", tools_.FileManager);
    return ok;
}

void Tfrm_Options::FormCloseQuery() {
    IniFile ini(AppFolders().IniFileName);
    // Runs on every close, including cancel. It uses its own IniFile, so it does not depend on
    // bnOKClick having succeeded.
    WriteLastOption(ini, SelectedEntry());
    try {
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

int Tfrm_Options::ShowModal() {
    const int result = RunModal(*this);
    // The dialog is hidden before anything is written, so ShowError messages from the writes come
    // after it has closed.
    hide();
    // A value the INI file refused is reported; the others are written.
    if (result == Gtk::RESPONSE_OK) bnOKClick();
    FormCloseQuery();
    return result;
}

int ShowOptionsDialog(Gtk::Window* owner, const std::vector<std::string>& delphiVersions,
                      const std::vector<std::string>& lazarusVersions, ToolPaths& tools) {
    // A stack object: the dialog and its managed children are freed when this function returns.
    Tfrm_Options dlg(owner, delphiVersions, lazarusVersions, tools);
    return dlg.ShowModal();
}

}  // namespace qavi
