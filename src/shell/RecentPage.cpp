#include "shell/RecentPage.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/stock.h>

#include <cstdio>

#include "common/FmxUtils.h"
#include "common/Programs.h"
#include "common/data.h"
#include "common/fDeleteFiles.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/Popup.h"
#include "projects/ProjectTree.h"
#include "shell/Main.h"
#include "shell/RecentFiles.h"

namespace qavi {

namespace {

// Stand-ins for the images of the list: forms, projects, packages, other files.
const char* StockOfImage(int image) {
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
    static std::string program;
    return program;
}

TRecentFilesPage::TRecentFilesPage(TMainForm& form) : f_(form) {
    // The open button beside the filter field above the list.
    SpeedButton1.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::OPEN, Gtk::ICON_SIZE_MENU)));
    SpeedButton1.set_relief(Gtk::RELIEF_NONE);
    SpeedButton1.set_tooltip_text("Datei öffnen");
    auto* row = Gtk::manage(new Gtk::HBox());
    f_.TabLast.remove(f_.edSearchFiles);
    row->pack_start(SpeedButton1, false, false);
    row->pack_start(f_.edSearchFiles, true, true);
    row->show_all();
    f_.TabLast.pack_start(*row, false, false);
    f_.TabLast.reorder_child(*row, 0);
    f_.Items.Add("SpeedButton1", &SpeedButton1);
    f_.Items.Add("edSearchFiles", &f_.edSearchFiles);
    f_.Items.Add("lbLastfiles", &f_.lbLastfiles);
    f_.Items.Add("lbLFind", &f_.lbLFind);
    f_.Items.Add("pnPathInfo", &f_.pnPathInfo);
    f_.pnPathInfo.set_alignment(0, 0.5);
    f_.pnPathInfo.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);

    f_.edSearchFiles.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
    conns_.push_back(f_.edSearchFiles.signal_changed().connect(Guarded([this] { edSearchFilesChange(); })));
    conns_.push_back(f_.edSearchFiles.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { edSearchFilesRightButtonClick(); })));
    SpeedButton1.signal_clicked().connect(Guarded([this] { lbLastfilesDblClick(); }));

    // Both lists: the name without folder, red when the selected file is missing.
    auto markup = [](const std::string& raw, int64_t, bool selected) { return RecentFileMarkup(raw, selected); };
    auto icon = [this](const std::string& raw, int64_t) { return Icon(RecentFileImage(raw)); };
    for (TListBox* l : {&f_.lbLastfiles, &f_.lbLFind}) {
        l->SetMarkup(markup, 18, icon);
        // The selection changes the colour of the row it leaves and of the one it reaches.
        conns_.push_back(l->signal_selection_changed().connect([l] { l->View().queue_draw(); }));
    }
    conns_.push_back(f_.lbLastfiles.signal_selection_changed().connect(Guarded([this] { lbLastfilesClick(); })));
    conns_.push_back(f_.lbLastfiles.signal_double_click().connect(Guarded([this](int) { lbLastfilesDblClick(); })));
    conns_.push_back(f_.lbLastfiles.View().signal_key_release_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) {
            lbLastfilesKeyUp(e->keyval);
            return false;
        })));
    conns_.push_back(f_.lbLFind.signal_selection_changed().connect(Guarded([this] { lbLFindClick(); })));
    conns_.push_back(f_.lbLFind.signal_double_click().connect(Guarded([this](int) { lbLFindDblClick(); })));

    auto open = [this](int tag) { return [this, tag] { AlsUnicodeffnenUTF81Click(tag); }; };
    BuildMenu(f_.PopupMenu1,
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
              {}, f_.Items);
    for (TListBox* l : {&f_.lbLastfiles, &f_.lbLFind})
        AttachRowPopup(l->View(), f_.PopupMenu1, PopupRow::CursorUnlessSelected, [this] { PopupMenu1Popup(); });
}

TRecentFilesPage::~TRecentFilesPage() {
    for (sigc::connection& c : conns_) c.disconnect();
}

Glib::RefPtr<Gdk::Pixbuf> TRecentFilesPage::Icon(int image) {
    auto it = icons_.find(image);
    if (it != icons_.end()) return it->second;
    Glib::RefPtr<Gdk::Pixbuf> pix = f_.lbLastfiles.View().render_icon(Gtk::StockID(StockOfImage(image)), Gtk::ICON_SIZE_MENU);
    icons_[image] = pix;
    return pix;
}

int TRecentFilesPage::Selected() const {
    const int i = f_.lbLastfiles.ItemIndex();
    return i < f_.lbLastfiles.Count() ? i : -1;
}

void TRecentFilesPage::ShowPathInfo(int i) {
    if (i >= 0 && i < f_.lbLastfiles.Count())
        f_.pnPathInfo.set_text(MakeValidUtf8(RecentPathInfo(f_.lbLastfiles.Item(i))));
}

void TRecentFilesPage::MoveToTop(int i) {
    TListBox& l = f_.lbLastfiles;
    if (i < 0 || i >= l.Count()) return;
    if (i > 0) {
        const std::string name = l.Item(i);
        l.Delete(i);
        l.Insert(0, name);
    }
    l.SetItemIndex(0);
    // The filtered list carries the old indexes.
    if (f_.lbLFind.get_visible()) edSearchFilesChange();
}

int TRecentFilesPage::SourceIndex(int k) const {
    if (k < 0 || k >= f_.lbLFind.Count()) return -1;
    const std::string name = f_.lbLFind.Item(k);
    const int i = static_cast<int>(f_.lbLFind.Tag(k));
    // Entries added while the filter was shown moved the others down.
    return i < f_.lbLastfiles.Count() && f_.lbLastfiles.Item(i) == name ? i : f_.lbLastfiles.IndexOf(name);
}

void TRecentFilesPage::lbLastfilesDblClick() {
    const int i = Selected();
    if (i < 0) return;
    const std::string name = f_.lbLastfiles.Item(i);
    if (!FileExists(name)) {
        ShowMessage("Datei nicht gefunden!");
        return;
    }
    f_.OpenThisFileType(name, true, "");
    // Opening may have changed the list; the entry is looked up again by its name.
    MoveToTop(f_.lbLastfiles.IndexOf(name));
}

void TRecentFilesPage::lbLastfilesClick() { ShowPathInfo(Selected()); }

void TRecentFilesPage::lbLastfilesKeyUp(unsigned key) {
    if (key == GDK_Delete || key == GDK_KP_Delete) mnu_DeleteLinkClick();
}

void TRecentFilesPage::edSearchFilesChange() {
    TListBox &last = f_.lbLastfiles, &found = f_.lbLFind;
    const std::string text = f_.edSearchFiles.get_text();
    switch (RecentFilterAction(text)) {
        case FilterAction::Keep:
            return;
        case FilterAction::Off: {
            f_.edSearchFiles.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
            const int i = found.get_visible() ? SourceIndex(found.ItemIndex()) : -1;
            if (i >= 0) last.SetItemIndex(i);
            found.hide();
            last.show();
            return;
        }
        case FilterAction::Show:
            f_.edSearchFiles.set_icon_from_stock(Gtk::Stock::CLEAR, Gtk::ENTRY_ICON_SECONDARY);
            last.hide();
            found.Assign(FilterRecentFiles(last.Items(), text));
            found.show();
            return;
    }
}

void TRecentFilesPage::edSearchFilesRightButtonClick() { f_.edSearchFiles.set_text(""); }

void TRecentFilesPage::lbLFindClick() {
    const int i = SourceIndex(f_.lbLFind.ItemIndex());
    if (i < 0) return;
    f_.lbLastfiles.SetItemIndex(i);
    ShowPathInfo(i);
}

void TRecentFilesPage::lbLFindDblClick() {
    const int i = SourceIndex(f_.lbLFind.ItemIndex());
    if (i < 0) return;
    f_.lbLastfiles.SetItemIndex(i);
    f_.edSearchFiles.set_text("");
    f_.lbLastfiles.SetItemIndex(i);
    lbLastfilesDblClick();
}

void TRecentFilesPage::RemoveEntry(int i) {
    TListBox& l = f_.lbLastfiles;
    l.Delete(i);
    const int next = SelectionAfterRemove(i, l.Count());
    if (next >= 0) l.SetItemIndex(next);
    edSearchFilesChange();
}

void TRecentFilesPage::mnu_DeleteLinkClick() {
    // In the filtered list the entry chosen there goes.
    if (f_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i >= 0) RemoveEntry(i);
}

void TRecentFilesPage::AlleungltigenVerknpfungenentfernen1Click() {
    for (int i : MissingRecentEntries(f_.lbLastfiles.Items())) f_.lbLastfiles.Delete(i);
    edSearchFilesChange();
}

void TRecentFilesPage::AlleVerknpfungenentfernen1Click() {
    if (AskYesNoCancel("Wollen Sie wirklich alle Dateiverknüpfungen entfernen?") != MsgResult::Yes) return;
    f_.lbLastfiles.Clear();
    edSearchFilesChange();
}

void TRecentFilesPage::Dateilschen1Click() {
    if (f_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i < 0) return;
    const std::string name = f_.lbLastfiles.Item(i);
    if (!FileExists(name)) {
        ShowMessage("Hinweis: Die Datei konnte an der angegebenen Stelle nicht gefunden werden.");
    } else {
        Tf_DeleteFiles dlg(&f_);
        dlg.SetInfo(DeleteQuestionLines(name));
        dlg.rbPaperbin.set_active(true);
        if (dlg.ShowModal() == Tf_DeleteFiles::mrCancel) return;
        bool ok = false;
        std::string why;
        switch (dlg.ChosenWay()) {
            case Tf_DeleteFiles::Way::Secure:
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
    const int now = f_.lbLastfiles.Item(i) == name ? i : f_.lbLastfiles.IndexOf(name);
    if (now >= 0) RemoveEntry(now);
}

void TRecentFilesPage::AlsUnicodeffnenUTF81Click(int tag) {
    if (f_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i < 0) return;
    const std::string name = f_.lbLastfiles.Item(i);
    if (const std::optional<std::string> mode = RecentOpenMode(tag)) {
        // A missing file opens no empty page.
        if (FileExists(name))
            f_.OpenThisFileType(name, true, *mode);
        else
            ShowMessage("Datei nicht gefunden!");
    }
    MoveToTop(f_.lbLastfiles.IndexOf(name));
    f_.SetStatusText(5, "");
}

void TRecentFilesPage::DateinameinZwAblagekopieren1Click() {
    if (f_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i >= 0) Gtk::Clipboard::get()->set_text(MakeValidUtf8(f_.lbLastfiles.Item(i)));
}

void TRecentFilesPage::pmi_OpenNewInstanzClick() {
    if (f_.lbLFind.get_visible()) lbLFindClick();
    const int i = Selected();
    if (i < 0 || !MultiStart) return;
    const std::string exe = InstanceProgram().empty() ? ProgramFileName() : InstanceProgram();
    try {
        RunProgram(exe, f_.lbLastfiles.Item(i));
    } catch (const ProgramError& e) {
        ShowError(e.what());
    }
}

void TRecentFilesPage::PopupMenu1Popup() {
    if (Gtk::Widget* item = f_.Items.Find("pmi_OpenNewInstanz")) item->set_sensitive(MultiStart);
}

}  // namespace qavi
