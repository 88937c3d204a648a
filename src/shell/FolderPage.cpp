/*
 * Drives the folder page: a lazily filled folder tree rooted at "/" and a list of the chosen
 * folder's files that match edFilter's mask. Each readable folder row gets a placeholder child so
 * it shows an expander, and expanding it replaces the placeholder with the real sub-folders.
 * Selecting a folder relists the files into a fresh store, unless filling_ marks a change made by
 * the code itself. The tree is built when pcManage first switches to this page. Until SetMask
 * runs, mask_ is unset and no files are listed.
 */
#include "shell/FolderPage.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/image.h>
#include <gtkmm/stock.h>
#include <gtkmm/treeselection.h>

#include <unistd.h>

#include "common/Programs.h"
#include "common/uCommon.h"
#include "platform/base/FileBase.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "shell/FolderFiles.h"
#include "platform/widgets/MenuTable.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {
const char* const Masks[] = {"*.*", "*.dat", "*.dfm", "*.dpr;*.lpr;*.lpi", "*.inc", "*.ini", "*.pas",
                             "*.txt;*.bat;", "*.pas;*.dfm;*.dpr;*.inc;*.fmx;*.lfm", "*.rtf", "*.doc", ""};
const char* const FirstMask = "*.pas;*.dfm;*.dpr;*.inc;*.fmx;*.lfm";

std::string Child(const std::string& dir, const std::string& name) {
    // Avoids a double slash under the root: ("/", "usr") gives "/usr", and ("/usr", "lib") gives
    // "/usr/lib".
    return dir == "/" ? "/" + name : dir + "/" + name;
}
}  // namespace

TFolderPage::TFolderPage(const FolderPageWidgets& widgets, FolderPageHost& host) : w_(widgets), host_(host) {
    dirs_ = Gtk::TreeStore::create(dirCols_);
    files_ = Gtk::ListStore::create(fileCols_);
    w_.TVDir.set_model(dirs_);
    w_.TVDir.set_headers_visible(false);
    w_.TVDir.append_column("", dirCols_.name);
    w_.LVFiles.set_model(files_);
    w_.LVFiles.set_headers_visible(false);
    w_.LVFiles.append_column("", fileCols_.name);
    w_.LVFiles.set_fixed_height_mode(false);

    for (const char* m : Masks) w_.edFilter.append_text(m);
    w_.edFilter.get_entry()->set_text(FirstMask);
    // The help button beside the masks.
    bnHelpOrdner.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::HELP, Gtk::ICON_SIZE_MENU)));
    bnHelpOrdner.set_relief(Gtk::RELIEF_NONE);
    bnHelpOrdner.set_tooltip_text("Hilfe");
    auto* row = Gtk::manage(new Gtk::HBox());
    // edFilter is taken out of the tab, put in an HBox beside the help button, and that row goes
    // back to the top of the tab; edFilter must already be packed in TabFolder.
    w_.TabFolder.remove(w_.edFilter);
    row->pack_start(w_.edFilter, true, true);
    row->pack_start(bnHelpOrdner, false, false);
    row->show_all();
    w_.TabFolder.pack_start(*row, false, false);
    w_.TabFolder.reorder_child(*row, 0);
    w_.Items.Add("bnHelpOrdner", &bnHelpOrdner);
    // A ProgramError from the host's help becomes an error box instead of leaving the handler.
    bnHelpOrdner.signal_clicked().connect(Guarded([this] {
        try {
            host_.ShowFolderHelp();
        } catch (const ProgramError& e) {
            ShowError(e.what());
        }
    }));

    // Lists the row's children before it opens; returning false lets the expansion go ahead.
    // Connected with after = false, so it runs before the default handler.
    conns_.push_back(w_.TVDir.signal_test_expand_row().connect(
        GuardedR<bool, const Gtk::TreeModel::iterator&, const Gtk::TreeModel::Path&>(
            false, [this](const Gtk::TreeModel::iterator& it, const Gtk::TreeModel::Path&) {
                FillChildren(it);
                return false;
            }),
        false));
    conns_.push_back(w_.TVDir.get_selection()->signal_changed().connect(Guarded([this] {
        // Selections made while filling_ is set (by FillTree or ChooseFolder) are skipped here;
        // ChooseFolder lists the files itself once the selection is final.
        if (!filling_) ListFiles();
    })));
    conns_.push_back(w_.LVFiles.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { LVFilesDblClick(); })));
    conns_.push_back(w_.edFilter.get_entry()->signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) {
            edFilterKeyDown(e->keyval);
            return false;
        }),
        false));
    conns_.push_back(w_.edFilter.signal_changed().connect(Guarded([this] {
        // Only a pick from the drop-down applies the mask at once; typing gives row -1 and waits
        // for Enter in edFilterKeyDown.
        if (w_.edFilter.get_active_row_number() >= 0) edFilterSelect();
    })));
    conns_.push_back(w_.pcManage.signal_switch_page().connect(Guarded([this](GtkNotebookPage*, guint) { pcManageChange(); }), true));
}

TFolderPage::~TFolderPage() {
    // The widgets belong to the caller; disconnecting keeps their signals from calling into a
    // destroyed page.
    for (sigc::connection& c : conns_) c.disconnect();
}

void TFolderPage::AddFolderRow(const Gtk::TreeModel::Row& row, const std::string& name, const std::string& path) {
    // The shown name is made valid UTF-8 for the view, while path keeps the raw bytes for the file
    // system.
    row[dirCols_.name] = MakeValidUtf8(name);
    row[dirCols_.path] = path;
    row[dirCols_.filled] = false;
    // A folder that cannot be read has no children to show.
    if (::access(path.c_str(), R_OK | X_OK) == 0) {
        // The folder can be read and entered: the placeholder is marked filled so it is never
        // listed itself, while the row stays unfilled so its first expansion lists it.
        Gtk::TreeModel::Row dummy = *dirs_->append(row.children());
        dummy[dirCols_.filled] = true;
    } else {
        // A folder that cannot be entered is marked filled and gets no child, so it shows no
        // expander and is never listed.
        row[dirCols_.filled] = true;
    }
}

void TFolderPage::FillChildren(const Gtk::TreeModel::iterator& it) {
    Gtk::TreeModel::Row row = *it;
    // Already listed, or not enterable. The flag is set before the listing, so a second expansion
    // does not list again.
    if (row[dirCols_.filled]) return;
    row[dirCols_.filled] = true;
    // The placeholder and any older rows are erased next, before the real children go in.
    const std::string path = row[dirCols_.path];
    while (!row.children().empty()) dirs_->erase(row.children().begin());
    for (const std::string& name : ListSubFolders(path).Names) {
        Gtk::TreeModel::Row child = *dirs_->append(row.children());
        AddFolderRow(child, name, Child(path, name));
    }
}

void TFolderPage::FillTree() {
    // Builds only once; later calls leave the tree as it is.
    if (!dirs_->children().empty()) return;
    {
        // filling_ keeps selection changes while the root row goes in from listing files;
        // SetForScope restores it at the end of the block.
        const auto filling = SetForScope(filling_, true);
        AddFolderRow(*dirs_->append(), "/", "/");
    }
    // Trailing slashes are dropped, keeping a lone "/".
    std::string home = AppFolders().HomeDir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Falls back to the root when the home folder is empty, relative or missing.
    if (!ChooseFolder(home)) ChooseFolder("/");
}

bool TFolderPage::ChooseFolder(const std::string& folder) {
    // Only absolute paths of existing folders: "" or "docs" give false without touching the tree.
    if (folder.empty() || folder[0] != '/' || !DirectoryExists(folder)) return false;
    // On first use FillTree itself calls ChooseFolder(home); that inner call finds the root row
    // already there and does not build again.
    FillTree();
    Gtk::TreeModel::iterator it = dirs_->children().begin();
    std::string at = "/";
    size_t pos = 1;
    // Walks one part at a time from the root row. "/usr/lib" looks for "/usr" under "/" and then
    // for "/usr/lib" under it, listing each level first.
    while (it && pos < folder.size()) {
        size_t end = folder.find('/', pos);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(pos, end - pos);
        pos = end + 1;
        // Empty parts, from "//" or a trailing slash, are skipped.
        if (part.empty()) continue;
        FillChildren(it);
        Gtk::TreeModel::iterator next;
        // The child is found by exact byte comparison of its stored path.
        for (const auto& child : it->children())
            if (std::string(child[dirCols_.path]) == Child(at, part)) next = child;
        // A hidden folder has no row: its visible parent is chosen.
        if (!next) break;
        at = Child(at, part);
        it = next;
    }
    if (!it) return false;
    Gtk::TreeModel::Path path = dirs_->get_path(it);
    {
        // expand_to_path fires test-expand-row for each level, which fills them; filling_ keeps
        // the select from listing files before the selection is final.
        const auto filling = SetForScope(filling_, true);
        w_.TVDir.expand_to_path(path);
        w_.TVDir.get_selection()->select(it);
        w_.TVDir.scroll_to_row(path);
    }
    // The files are listed once here, for the chosen folder.
    ListFiles();
    return true;
}

std::string TFolderPage::Folder() const {
    Gtk::TreeModel::iterator it = const_cast<Gtk::TreeView&>(w_.TVDir).get_selection()->get_selected();
    // Empty when nothing is selected, which makes ListFiles show an empty list.
    return it ? std::string((*it)[dirCols_.path]) : std::string();
}

std::vector<std::string> TFolderPage::Files() const {
    std::vector<std::string> out;
    // The raw names, not the UTF-8 display names.
    for (const auto& row : files_->children()) out.push_back(row[fileCols_.raw]);
    return out;
}

void TFolderPage::ListFiles() {
    const std::string dir = Folder();
    // Filled apart from the view, then shown in one go.
    Glib::RefPtr<Gtk::ListStore> store = Gtk::ListStore::create(fileCols_);
    // No folder, or no mask set yet, gives an empty list; an empty mask vector lists every file.
    if (!dir.empty() && mask_)
        for (const std::string& name : ListFolderFiles(dir, *mask_).Names) {
            Gtk::TreeModel::Row row = *store->append();
            row[fileCols_.name] = MakeValidUtf8(name);
            row[fileCols_.raw] = name;
        }
    // The view gets the new store, replacing the old one.
    files_ = store;
    w_.LVFiles.set_model(files_);
}

void TFolderPage::SetMask(const std::string& text) {
    // The text is split once here. "*" or "" gives an empty vector, meaning every file, and makes
    // HasMask true.
    mask_ = SplitFileMasks(text);
    ListFiles();
}

void TFolderPage::LVFilesDblClick() {
    Gtk::TreeModel::iterator it = w_.LVFiles.get_selection()->get_selected();
    const std::string dir = Folder();
    if (!it || dir.empty()) return;
    // Built from the raw folder path and the raw file name, so names that are not valid UTF-8
    // still open.
    host_.OpenFolderFile(IncludeSlash(dir) + std::string((*it)[fileCols_.raw]));
}

void TFolderPage::edFilterKeyDown(unsigned key) {
    // Either Enter key applies the typed text; other keys only edit it.
    if (key == GDK_Return || key == GDK_KP_Enter) SetMask(w_.edFilter.get_entry()->get_text());
}

void TFolderPage::edFilterSelect() { SetMask(w_.edFilter.get_entry()->get_text()); }

void TFolderPage::pcManageChange() {
    // Only a switch to the folder tab matters.
    if (w_.pcManage.get_current_page() != w_.pcManage.page_num(w_.TabFolder)) return;
    FillTree();
    // The first visit applies the entry's text (FirstMask unless it was changed); later visits
    // keep the mask.
    if (!mask_) SetMask(w_.edFilter.get_entry()->get_text());
}

}  // namespace qavi
