/*
 * Builds and runs the recent-files page on widgets owned by the main window. lbLastfiles holds the
 * list itself. lbLFind is visible only while the filter text has two or more bytes; it holds the
 * matches, each tagged with its index in lbLastfiles, and SourceIndex maps a match back to its
 * entry. Popup actions first copy the lbLFind choice into lbLastfiles and then act on Selected().
 * Removing an entry, moving it to the top and clearing the list rerun edSearchFilesChange, so the
 * filtered copy follows the list. The connections kept in conns_ are dropped in the destructor.
 */
#include "shell/RecentPage.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/image.h>
#include <gtkmm/stock.h>

#include <cstdio>

#include "common/FmxUtils.h"
#include "common/Programs.h"
#include "common/fDeleteFiles.h"
#include "common/uCommon.h"
#include "platform/base/FileBase.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/Popup.h"
#include "projects/ProjectTree.h"
#include "shell/RecentFiles.h"

namespace qavi {

namespace {

// Stand-ins for the images of the list: forms, projects, packages, other files.
const char* StockOfImage(int image) {
    // These are the numbers RecentFileImage returns; 66 is shared by ".lfm" and ".dpk".
    switch (image) {
        case 56:
        case 67: return "gtk-select-color";
        case 66: return "gtk-index";
        case 60: return "gtk-execute";
        case 65: return "gtk-media-play";
        default: return "gtk-file";
    }
}

}  // namespace

std::string& TRecentFilesPage::InstanceProgram() {
    // A function-local static shared by all pages; when it is empty, pmi_OpenNewInstanzClick runs
    // ProgramFileName() instead.
    static std::string program;
    return program;
}

TRecentFilesPage::TRecentFilesPage(const RecentPageWidgets& widgets, RecentPageHost& host)
    : w_(widgets), host_(host) {
    // The open button beside the filter field above the list.
    SpeedButton1.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::OPEN, Gtk::ICON_SIZE_MENU)));
    SpeedButton1.set_relief(Gtk::RELIEF_NONE);
    SpeedButton1.set_tooltip_text("Datei öffnen");
    auto* row = Gtk::manage(new Gtk::HBox());
    // The filter field is taken out of TabLast and packed into the row beside the button; the row
    // then moves to the top of the tab.
    w_.TabLast.remove(w_.edSearchFiles);
    row->pack_start(SpeedButton1, false, false);
    row->pack_start(w_.edSearchFiles, true, true);
    row->show_all();
    w_.TabLast.pack_start(*row, false, false);
    w_.TabLast.reorder_child(*row, 0);
    w_.Items.Add("SpeedButton1", &SpeedButton1);
    w_.Items.Add("edSearchFiles", &w_.edSearchFiles);
    w_.Items.Add("lbLastfiles", &w_.lbLastfiles);
    w_.Items.Add("lbLFind", &w_.lbLFind);
    w_.Items.Add("pnPathInfo", &w_.pnPathInfo);
    w_.pnPathInfo.set_alignment(0, 0.5);
    w_.pnPathInfo.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);

    w_.edSearchFiles.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
    conns_.push_back(w_.edSearchFiles.signal_changed().connect(Guarded([this] { edSearchFilesChange(); })));
    conns_.push_back(w_.edSearchFiles.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { edSearchFilesRightButtonClick(); })));
    // The open button acts like a double click on the selected entry.
    SpeedButton1.signal_clicked().connect(Guarded([this] { lbLastfilesDblClick(); }));

    // Both lists: the name without folder, red when the selected file is missing.
    auto markup = [](const std::string& raw, int64_t, bool selected) { return RecentFileMarkup(raw, selected); };
    // Goes through Icon, so each image number is rendered once and then served from icons_.
    auto icon = [this](const std::string& raw, int64_t) { return Icon(RecentFileImage(raw)); };
    for (TListBox* l : {&w_.lbLastfiles, &w_.lbLFind}) {
        l->SetMarkup(markup, 18, icon);
        // The selection changes the colour of the row it leaves and of the one it reaches.
        conns_.push_back(l->signal_selection_changed().connect(Guarded([l] { l->View().queue_draw(); })));
    }
    // The page's own handlers are connected after the redraw handlers above.
    conns_.push_back(w_.lbLastfiles.signal_selection_changed().connect(Guarded([this] { lbLastfilesClick(); })));
    conns_.push_back(w_.lbLastfiles.signal_double_click().connect(Guarded([this](int) { lbLastfilesDblClick(); })));
    conns_.push_back(w_.lbLastfiles.View().signal_key_release_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) {
            // Returning false lets the key event go on to other handlers.
            lbLastfilesKeyUp(e->keyval);
            return false;
        })));
    conns_.push_back(w_.lbLFind.signal_selection_changed().connect(Guarded([this] { lbLFindClick(); })));
    conns_.push_back(w_.lbLFind.signal_double_click().connect(Guarded([this](int) { lbLFindDblClick(); })));

    // open(tag) returns a closure that captures its tag, so each menu item passes its own mode;
    // tag 11 gets no item here.
    auto open = [this](int tag) { return [this, tag] { AlsUnicodeffnenUTF81Click(tag); }; };
    BuildMenu(w_.PopupMenu1,
              {
                  {0, "mnu_DeleteLink", "Verknüpfung entfernen", "", "gtk-remove", [this] { mnu_DeleteLinkClick(); }},
                  {0, "AlleungltigenVerknpfungenentfernen1", "Alle ungültigen Verknüpfungen entfernen", "", "",
                   [this] { AlleungltigenVerknpfungenentfernen1Click(); }},
                  {0, "AlleVerknpfungenentfernen1", "Alle Verknüpfungen entfernen", "", "gtk-clear",
                   [this] { AlleVerknpfungenentfernen1Click(); }},
                  {0, "N12", "-"},
                  {0, "Dateilschen1", "Datei löschen", "", "gtk-delete", [this] { Dateilschen1Click(); }},
                  {0, "N13", "-"},
                  {0, "AlsUnicodeffnenUTF81", "Als Unicode öffnen (UTF-8)", "", "", open(0)},
                  {0, "AlsUnicodeffnenUTF16LE1", "Als Unicode öffnen (UTF-16, little endian)", "", "", open(1)},
                  {0, "AlsUnicodeffnenUTF16BE1", "Als Unicode öffnen (UTF-16 big endian)", "", "", open(2)},
                  {0, "AlsAnsiffnen1", "Als Ansi öffnen", "", "", open(3)},
                  {0, "DefaultEncoding1", "Default-Encoding", "", "", open(4)},
                  {0, "AlsSourcepasffnen1", "Als Source (pas) öffnen", "", "", open(10)},
                  {0, "N14", "-"},
                  {0, "DateinameinZwAblagekopieren1", "Dateiname in Zw-Ablage kopieren", "", "gtk-copy",
                   [this] { DateinameinZwAblagekopieren1Click(); }},
                  {0, "pmi_OpenNewInstanz", "Öffnen in neuer Editor-Instanz...", "", "gtk-new",
                   [this] { pmi_OpenNewInstanzClick(); }},
              },
              {}, w_.Items);
    // PopupMenu1Popup is passed with the popup so it can set the sensitivity of the new-instance
    // item.
    for (TListBox* l : {&w_.lbLastfiles, &w_.lbLFind})
        AttachRowPopup(l->View(), w_.PopupMenu1, PopupRow::CursorUnlessSelected, [this] { PopupMenu1Popup(); });
}

TRecentFilesPage::~TRecentFilesPage() {
    // The list and field belong to the main window and can outlive the page, so its handlers are
    // disconnected here.
    for (sigc::connection& c : conns_) c.disconnect();
}

Glib::RefPtr<Gdk::Pixbuf> TRecentFilesPage::Icon(int image) {
    auto it = icons_.find(image);
    if (it != icons_.end()) return it->second;
    Glib::RefPtr<Gdk::Pixbuf> pix = w_.lbLastfiles.View().render_icon(Gtk::StockID(StockOfImage(image)), Gtk::ICON_SIZE_MENU);
    icons_[image] = pix;
    return pix;
}

int TRecentFilesPage::Selected() const {
    const int i = w_.lbLastfiles.ItemIndex();
    // An index at or past the end reads as none; a negative ItemIndex is returned unchanged.
    return i < w_.lbLastfiles.Count() ? i : -1;
}

void TRecentFilesPage::ShowPathInfo(int i) {
    // An out-of-range index leaves the panel text as it was.
    if (i >= 0 && i < w_.lbLastfiles.Count())
        w_.pnPathInfo.set_text(MakeValidUtf8(RecentPathInfo(w_.lbLastfiles.Item(i))));
}

void TRecentFilesPage::MoveToTop(int i) {
    TListBox& l = w_.lbLastfiles;
    if (i < 0 || i >= l.Count()) return;
    // Entry 0 is only selected again.
    if (i > 0) {
        const std::string name = l.Item(i);
        l.Delete(i);
        l.Insert(0, name);
    }
    l.SetItemIndex(0);
    // The filtered list carries the old indexes.
    if (w_.lbLFind.get_visible()) edSearchFilesChange();
}

int TRecentFilesPage::SourceIndex(int k) const {
    if (k < 0 || k >= w_.lbLFind.Count()) return -1;
    const std::string name = w_.lbLFind.Item(k);
    // The tag is the index FilterRecentFiles stored for this match.
    const int i = static_cast<int>(w_.lbLFind.Tag(k));
    // Entries added while the filter was shown moved the others down.
    return i < w_.lbLastfiles.Count() && w_.lbLastfiles.Item(i) == name ? i : w_.lbLastfiles.IndexOf(name);
}

void TRecentFilesPage::lbLastfilesDblClick() {
    const int i = Selected();
    if (i < 0) return;
    const std::string name = w_.lbLastfiles.Item(i);
    // The file is checked before the host opens it.
    if (!FileExists(name)) {
        ShowMessage("Datei nicht gefunden!");
        return;
    }
    host_.OpenRecentFile(name, "");
    // Opening may have changed the list; the entry is looked up again by its name.
    MoveToTop(w_.lbLastfiles.IndexOf(name));
}

void TRecentFilesPage::lbLastfilesClick() { ShowPathInfo(Selected()); }

void TRecentFilesPage::lbLastfilesKeyUp(unsigned key) {
    // The key is handled on release, and both Delete keys remove the selected link.
    if (key == GDK_Delete || key == GDK_KP_Delete) mnu_DeleteLinkClick();
}

void TRecentFilesPage::edSearchFilesChange() {
    TListBox &last = w_.lbLastfiles, &found = w_.lbLFind;
    const std::string text = w_.edSearchFiles.get_text();
    switch (RecentFilterAction(text)) {
        // A single byte leaves both lists and the icon as they are.
        case FilterAction::Keep:
            return;
        case FilterAction::Off: {
            w_.edSearchFiles.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
            // The choice made in the filtered list is carried back to lbLastfiles before that list
            // is hidden.
            const int i = found.get_visible() ? SourceIndex(found.ItemIndex()) : -1;
            if (i >= 0) last.SetItemIndex(i);
            found.hide();
            last.show();
            return;
        }
        case FilterAction::Show:
            w_.edSearchFiles.set_icon_from_stock(Gtk::Stock::CLEAR, Gtk::ENTRY_ICON_SECONDARY);
            last.hide();
            // The matches are rebuilt from the full list on every change of two or more bytes.
            found.Assign(FilterRecentFiles(last.Items(), text));
            found.show();
            return;
    }
}

// Setting the text emits the entry's changed signal, which turns the filter off through
// edSearchFilesChange.
void TRecentFilesPage::edSearchFilesRightButtonClick() { w_.edSearchFiles.set_text(""); }

void TRecentFilesPage::lbLFindClick() {
    const int i = SourceIndex(w_.lbLFind.ItemIndex());
    if (i < 0) return;
    // Selecting a match also selects its source entry, so Selected() and the path panel follow it.
    w_.lbLastfiles.SetItemIndex(i);
    ShowPathInfo(i);
}

void TRecentFilesPage::lbLFindDblClick() {
    const int i = SourceIndex(w_.lbLFind.ItemIndex());
    if (i < 0) return;
    w_.lbLastfiles.SetItemIndex(i);
    // Clearing the text turns the filter off, which sets the lbLastfiles selection from lbLFind.
    w_.edSearchFiles.set_text("");
    // The selection is set to i again after the filter closes, so the double click acts on entry
    // i.
    w_.lbLastfiles.SetItemIndex(i);
    lbLastfilesDblClick();
}

void TRecentFilesPage::RemoveEntry(int i) {
    TListBox& l = w_.lbLastfiles;
    l.Delete(i);
    // The list is now one shorter, and Count() has already dropped the deleted entry.
    const int next = SelectionAfterRemove(i, l.Count());
    if (next >= 0) l.SetItemIndex(next);
    // Rebuilds the filtered copy, whose tags shifted with the deletion.
    edSearchFilesChange();
}

void TRecentFilesPage::mnu_DeleteLinkClick() {
    // In the filtered list the entry chosen there goes.
    if (w_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i >= 0) RemoveEntry(i);
}

void TRecentFilesPage::AlleungltigenVerknpfungenentfernen1Click() {
    // The indexes come last first, so each deletion leaves the remaining ones in place.
    for (int i : MissingRecentEntries(w_.lbLastfiles.Items())) w_.lbLastfiles.Delete(i);
    edSearchFilesChange();
}

void TRecentFilesPage::AlleVerknpfungenentfernen1Click() {
    // Only Yes clears the list; No and Cancel leave it unchanged.
    if (AskYesNoCancel("Wollen Sie wirklich alle Dateiverknüpfungen entfernen?") != MsgResult::Yes) return;
    w_.lbLastfiles.Clear();
    edSearchFilesChange();
}

void TRecentFilesPage::Dateilschen1Click() {
    if (w_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i < 0) return;
    const std::string name = w_.lbLastfiles.Item(i);
    // A missing file gets only this notice, and its entry is then removed below.
    if (!FileExists(name)) {
        ShowMessage("Hinweis: Die Datei konnte an der angegebenen Stelle nicht gefunden werden.");
    } else {
        Tf_DeleteFiles dlg(host_.DialogOwner());
        dlg.SetInfo(DeleteQuestionLines(name));
        // Deleting to the trash is preselected.
        dlg.rbPaperbin.set_active(true);
        if (dlg.ShowModal() == Tf_DeleteFiles::mrCancel) return;
        bool ok = false;
        std::string why;
        switch (dlg.ChosenWay()) {
            case Tf_DeleteFiles::Way::Secure:
                // why receives the reason for a failure, which is added to the message below.
                ok = SecureDeleteFile(name, dlg.Passes(), [] { ProcessMessages(); }, &why);
                break;
            case Tf_DeleteFiles::Way::Plain: ok = DeleteFileForce(name); break;
            case Tf_DeleteFiles::Way::Trash: ok = DeleteToTrash(name); break;
        }
        // A file that is still there keeps its entry.
        if (!ok) {
            ShowMessage("Datei " + name + " konnte nicht gelöscht werden" + (why.empty() ? "" : "\n" + why));
            return;
        }
    }
    // The list may have changed while the dialog was open.
    const int now = w_.lbLastfiles.Item(i) == name ? i : w_.lbLastfiles.IndexOf(name);
    if (now >= 0) RemoveEntry(now);
}

void TRecentFilesPage::AlsUnicodeffnenUTF81Click(int tag) {
    if (w_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i < 0) return;
    const std::string name = w_.lbLastfiles.Item(i);
    // An unknown tag opens nothing, but the entry is still moved to the top below.
    if (const std::optional<std::string> mode = RecentOpenMode(tag)) {
        // A missing file opens no empty page.
        if (FileExists(name))
            host_.OpenRecentFile(name, *mode);
        else
            ShowMessage("Datei nicht gefunden!");
    }
    MoveToTop(w_.lbLastfiles.IndexOf(name));
    host_.SetStatusText(5, "");
}

void TRecentFilesPage::DateinameinZwAblagekopieren1Click() {
    if (w_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    // The name is made valid UTF-8 because the clipboard text is set as UTF-8.
    if (i >= 0) Gtk::Clipboard::get()->set_text(MakeValidUtf8(w_.lbLastfiles.Item(i)));
}

void TRecentFilesPage::pmi_OpenNewInstanzClick() {
    if (w_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    // The MultiStart check runs again here, apart from the sensitivity set when the popup opens.
    if (i < 0 || !host_.MultiStart()) return;
    // A non-empty InstanceProgram() is run instead of this program.
    const std::string exe = InstanceProgram().empty() ? ProgramFileName() : InstanceProgram();
    try {
        RunProgram(exe, w_.lbLastfiles.Item(i));
    } catch (const ProgramError& e) {
        // A ProgramError from RunProgram is shown as an error message instead of propagating.
        ShowError(e.what());
    }
}

void TRecentFilesPage::PopupMenu1Popup() {
    // Find may return null, and then nothing is changed.
    if (Gtk::Widget* item = w_.Items.Find("pmi_OpenNewInstanz")) item->set_sensitive(host_.MultiStart());
}

}  // namespace qavi
