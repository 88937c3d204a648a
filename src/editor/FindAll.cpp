#include "editor/FindAll.h"

#include <gtkmm/main.h>
#include <gtkmm/separatormenuitem.h>

#include "common/FileUtil.h"
#include "common/data.h"
#include "editor/childSource.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"

namespace qavi {

namespace {
constexpr gint64 kProgressAfterUs = 200 * 1000;
}

TF_FindAll::TF_FindAll(FindAllHost* host) : host_(host) {
    set_name("F_FindAll");
    set_title("Suche in allen Projektdateien");
    set_default_size(FormWidth, FormHeight);
    set_position(Gtk::WIN_POS_CENTER);
    if (host_ && host_->MainWindow()) set_transient_for(*host_->MainWindow());

    Root.set_border_width(8);
    Root.set_spacing(6);
    lbSearch.set_alignment(0.0, 0.5);
    TopRow.set_spacing(6);
    TopRow.pack_start(lbSearch, false, false);
    TopRow.pack_start(cbFind, true, true);
    bnStartSearch.set_label("_Suche starten");
    bnStartSearch.set_use_underline(true);
    bnStartSearch.set_can_default(true);
    TopRow.pack_start(bnStartSearch, false, false);
    Root.pack_start(TopRow, false, false);
    OptionRow.set_spacing(12);
    OptionRow.pack_start(cbCheckUpperSize, false, false);
    OptionRow.pack_start(cbWholeWords, false, false);
    Root.pack_start(OptionRow, false, false);

    lbResult.set_alignment(0.0, 0.5);
    Root.pack_start(lbResult, false, false);
    Store = Gtk::TreeStore::create(Cols);
    TVFind.set_model(Store);
    TVFind.append_column("", Cols.text);
    TVFind.set_headers_visible(false);
    TVFind.set_enable_tree_lines(true);
    TVFind.set_tooltip_column(0);
    TVFindScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    TVFindScroll.set_shadow_type(Gtk::SHADOW_IN);
    TVFindScroll.add(TVFind);
    Root.pack_start(TVFindScroll, true, true);

    bnOk.set_label("_Gehe zu");
    bnOk.set_use_underline(true);
    bnCancel.set_label("Schließen");
    for (const char* s : {"Minimieren", "Offen halten", "Schließen"}) cbSel.append_text(s);
    cbSel.set_active(sMinimize);
    lbFound.set_alignment(1.0, 0.5);
    BottomRow.set_spacing(6);
    BottomRow.pack_start(bnOk, false, false);
    BottomRow.pack_start(bnCancel, false, false);
    BottomRow.pack_start(lbAfter, false, false, 6);
    BottomRow.pack_start(cbSel, false, false);
    BottomRow.pack_start(lbFound, true, true);
    Root.pack_start(BottomRow, false, false);
    add(Root);

    popTree.append(Suchergebnisentfernen1);
    popTree.show_all();

    bnStartSearch.signal_clicked().connect(Guarded([this] { bnStartSearchClick(); }));
    cbFind.get_entry()->signal_activate().connect(Guarded([this] { bnStartSearchClick(); }));
    bnOk.signal_clicked().connect(Guarded([this] { TVFindDblClick(); }));
    bnCancel.signal_clicked().connect(Guarded([this] { bnCancelClick(); }));
    Suchergebnisentfernen1.signal_activate().connect(Guarded([this] { Suchergebnisentfernen1Click(); }));
    TVFind.signal_row_activated().connect(
        Guarded([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { TVFindDblClick(); }));
    TVFind.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
            if (e->button != 3) return false;
            popTree.popup(e->button, e->time);
            return true;
        }),
        false);
    done_.connect(Guarded([this] { SearchDone(); }));

    Root.show_all();
    bnStartSearch.grab_default();
}

TF_FindAll::~TF_FindAll() {
    progress_.disconnect();
    // No worker may report to the dispatcher once it is gone.
    search_.Cancel();
    search_.Finish();
}

bool TF_FindAll::on_delete_event(GdkEventAny*) {
    hide();
    return true;
}

bool TF_FindAll::on_window_state_event(GdkEventWindowState* event) {
    iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return Gtk::Window::on_window_state_event(event);
}

void TF_FindAll::ShowWithTerm(const std::string& term) {
    if (iconified_) deiconify();
    cbFind.get_entry()->set_text(term);
    present();
}

void TF_FindAll::bnStartSearchClick() {
    if (search_.Running()) return;  // one search at a time
    NewStore();
    std::vector<std::string> files =
        SearchedFiles(ProjectFiles, [](const std::string& e) { return ExpandProjectFileName(e); });
    const std::string term = cbFind.get_entry()->get_text().raw();
    const FindAllOptions options{cbCheckUpperSize.get_active(), cbWholeWords.get_active()};
    bnStartSearch.set_sensitive(false);
    started_ = g_get_monotonic_time();
    progress_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &TF_FindAll::ShowProgress), 100);
    search_.Start(std::move(files), term, options, SearchThreadCount(), [this] { done_.emit(); });
}

bool TF_FindAll::ShowProgress() {
    if (!search_.Running()) return false;
    if (g_get_monotonic_time() - started_ >= kProgressAfterUs)
        lbFound.set_text("Durchsucht: " + std::to_string(search_.FilesDone()) + " von " +
                         std::to_string(search_.FileCount()) + " Dateien");
    return true;
}

void TF_FindAll::SearchDone() {
    if (!search_.Running()) return;
    progress_.disconnect();
    const std::vector<FileResult> results = search_.Finish();
    FillTree(results);
    lbFound.set_text("Gefunden: " + std::to_string(TotalHits(results)));
    bnStartSearch.set_sensitive(true);
    const std::string errors = LoadErrorText(results);
    if (!errors.empty()) ShowError(errors);
}

void TF_FindAll::NewStore() {
    TVFind.unset_model();
    // A new store: dropping the old one frees its rows without a signal for each.
    Store = Gtk::TreeStore::create(Cols);
    TVFind.set_model(Store);
}

void TF_FindAll::FillTree(const std::vector<FileResult>& results) {
    TVFind.unset_model();
    Store = Gtk::TreeStore::create(Cols);
    GtkTreeStore* store = Store->gobj();
    // Rows go in front, last first: appending would walk the siblings each time.
    std::string text;
    for (auto r = results.rbegin(); r != results.rend(); ++r) {
        if (r->Hits.empty()) continue;
        GtkTreeIter file, row;
        text = MakeValidUtf8(FileNodeText(*r));
        gtk_tree_store_insert_with_values(store, &file, nullptr, 0, 0, text.c_str(), 1, -1, 2, r->File.c_str(), -1);
        for (auto h = r->Hits.rbegin(); h != r->Hits.rend(); ++h) {
            text = MakeValidUtf8(LineNodeText(r->File, *h));
            gtk_tree_store_insert_with_values(store, &row, &file, 0, 0, text.c_str(), 1, h->Index, 2, r->File.c_str(),
                                              -1);
        }
    }
    TVFind.set_model(Store);
}

void TF_FindAll::WaitForSearch() {
    while (search_.Running()) Gtk::Main::iteration(true);
}

void TF_FindAll::Suchergebnisentfernen1Click() { NewStore(); }

void TF_FindAll::TVFindDblClick() {
    Gtk::TreeModel::iterator it = TVFind.get_selection()->get_selected();
    if (!it || !it->parent()) return;  // a file node does nothing
    const std::string file = Glib::ustring((*it)[Cols.path]).raw();
    const int line = (*it)[Cols.line];
    if (!host_) return;
    Tchild_Source* c = host_->PageOfFile(file);
    if (!c) {
        host_->OpenFile(file);
        c = host_->PageOfFile(file);
    }
    if (!c) return;
    host_->SelectChild(c);
    switch (cbSel.get_active_row_number()) {
        case sMinimize: iconify(); break;
        case sClose: hide(); break;
        default: break;
    }
    if (Gtk::Window* main = host_->MainWindow()) main->present();
    c->pgWork.set_current_page(0);
    c->FActiveMemo = &c->AdvMemo1;
    c->JumpToLineStart(line);
}

}  // namespace qavi
