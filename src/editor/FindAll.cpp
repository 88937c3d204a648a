/*
 * A window that searches every searched file of the open project. It runs the search on worker
 * threads through a ProjectSearch and shows the results as a FindAllModel in a tree. Starting a
 * search disables its button and starts a 100 ms timer, which shows progress once 200 ms have
 * passed. The last worker to finish emits the dispatcher done_, whose handler runs on the main
 * loop, collects the results and swaps in a new model. Hiding the window cancels the search, and
 * activating a hit row opens or selects the file's editor and jumps to the line.
 */
#include "editor/FindAll.h"

#include <gtkmm/main.h>
#include <gtkmm/separatormenuitem.h>

#include "common/FileUtil.h"
#include "common/Project.h"
#include "editor/FindAllModel.h"
#include "editor/childSource.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"

namespace qavi {

namespace {
// The unit is microseconds, like g_get_monotonic_time; a search that ends within 200 ms leaves
// lbFound untouched until its total is shown.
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
    Store = FindAllModel::create();
    TVFind.set_model(Store);
    TVFind.append_column("", Cols.text);
    TVFind.set_headers_visible(false);
    TVFind.set_enable_tree_lines(true);
    TVFind.set_tooltip_column(0);
    // Rows of one height and a column as wide as its widest text: the view then measures only
    // the rows it shows, not every row of a large result.
    Gtk::TreeViewColumn* column = TVFind.get_column(0);
    column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    TVFind.set_fixed_height_mode(true);
    TVFind.signal_row_expanded().connect(
        Guarded([this](const Gtk::TreeModel::iterator& it, const Gtk::TreeModel::Path&) { FitColumn(it); }));
    TVFindScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    TVFindScroll.set_shadow_type(Gtk::SHADOW_IN);
    TVFindScroll.add(TVFind);
    Root.pack_start(TVFindScroll, true, true);

    bnOk.set_label("_Gehe zu");
    bnOk.set_use_underline(true);
    bnCancel.set_label("Schließen");
    // The entry order must match the AfterJump values, because TVFindDblClick switches on the
    // active row number.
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
    // It is connected before the default handler (after = false). A right click shows the popup
    // and returns true, so the view does not handle that press itself; other buttons go on to the
    // view.
    TVFind.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
            if (e->button != 3) return false;
            popTree.popup(e->button, e->time);
            return true;
        }),
        false);
    // done_ is a Glib::Dispatcher, so the callback the workers call in bnStartSearchClick reaches
    // SearchDone on the main thread.
    done_.connect(Guarded([this] { SearchDone(); }));

    Root.show_all();
    bnStartSearch.grab_default();
}

TF_FindAll::~TF_FindAll() {
    // The timer goes first so it cannot fire during teardown; cancelling and then finishing joins
    // the workers.
    progress_.disconnect();
    // No worker may report to the dispatcher once it is gone.
    search_.Cancel();
    search_.Finish();
}

bool TF_FindAll::on_delete_event(GdkEventAny*) {
    // Returning true keeps GTK from destroying the window, so the same window can be shown again
    // later.
    hide();
    return true;
}

void TF_FindAll::on_hide() {
    // A search cancelled here ends in SearchDone with "-" instead of results.
    search_.Cancel();
    Gtk::Window::on_hide();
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
    // The tree is emptied before the workers start, so old results never show during a new search.
    NewStore();
    const TProjectState& project = host_ ? host_->Project() : NoProject();
    std::vector<std::string> files = SearchedFiles(
        project.ProjectFiles, [&project](const std::string& e) { return ExpandProjectFileName(project, e); });
    const std::string term = cbFind.get_entry()->get_text().raw();
    const FindAllOptions options{cbCheckUpperSize.get_active(), cbWholeWords.get_active()};
    bnStartSearch.set_sensitive(false);
    // started_ is set before the timer starts, so ShowProgress measures from this click; the done
    // callback only emits the dispatcher.
    started_ = g_get_monotonic_time();
    progress_ = Glib::signal_timeout().connect(
        GuardedR<bool>(false, sigc::mem_fun(*this, &TF_FindAll::ShowProgress)), 100);
    search_.Start(std::move(files), term, options, SearchThreadCount(), [this] { done_.emit(); });
}

bool TF_FindAll::ShowProgress() {
    // Returning false removes the timeout once the search has ended.
    if (!search_.Running()) return false;
    if (g_get_monotonic_time() - started_ >= kProgressAfterUs)
        lbFound.set_text("Durchsucht: " + std::to_string(search_.FilesDone()) + " von " +
                         std::to_string(search_.FileCount()) + " Dateien");
    return true;
}

void TF_FindAll::SearchDone() {
    // After Finish the search no longer counts as running, so a second dispatch does nothing.
    if (!search_.Running()) return;
    progress_.disconnect();
    // It is read before Finish, which returns no results for a cancelled search.
    const bool stopped = search_.Cancelled();
    std::vector<FileResult> results = search_.Finish();
    bnStartSearch.set_sensitive(true);
    if (stopped) {  // closed while it ran: nothing was found
        lbFound.set_text("-");
        return;
    }
    // The totals and the error text are taken before the results are moved into the model.
    const int total = TotalHits(results);
    const std::string errors = LoadErrorText(results);
    NewStore(std::move(results));
    lbFound.set_text("Gefunden: " + std::to_string(total));
    if (!errors.empty()) ShowError(errors);
}

void TF_FindAll::NewStore(std::vector<FileResult> results) {
    // The model takes the results as they are; its rows are made when the view asks.
    TVFind.unset_model();
    Store = FindAllModel::create(std::move(results));
    TVFind.get_column(0)->set_fixed_width(1);
    FitColumn(Gtk::TreeModel::iterator());
    TVFind.set_model(Store);
}

void TF_FindAll::FitColumn(const Gtk::TreeModel::iterator& parent) {
    // The longest text of the rows (file rows, or the hit rows of an expanded file) sets the
    // width; the column only grows.
    const Gtk::TreeModel::Children rows = parent ? parent->children() : Store->children();
    Glib::ustring longest;
    size_t most = 0;
    for (const Gtk::TreeModel::Row& row : rows) {
        Glib::ustring text = row[Cols.text];
        // Byte length, not pixel width, picks the longest text, so only one layout is measured per
        // call.
        if (text.bytes() > most) {
            most = text.bytes();
            longest = std::move(text);
        }
    }
    if (longest.empty()) return;
    int w = 0, h = 0;
    TVFind.create_pango_layout(longest)->get_pixel_size(w, h);
    int expander = 0, separator = 0;
    TVFind.get_style_property("expander-size", expander);
    TVFind.get_style_property("horizontal-separator", separator);
    // Hit rows sit one level deeper and get a second expander indent. For example, text 300 px
    // wide with expander 16 and separator 2 gives 300 + 20 + 2 + 8 = 330 for file rows and 350 for
    // hit rows.
    const int depth = parent ? 2 : 1;
    const int width = w + depth * (expander + 4) + separator + 8;
    Gtk::TreeViewColumn* column = TVFind.get_column(0);
    if (width > column->get_fixed_width()) column->set_fixed_width(width);
}

// It blocks in the main loop until SearchDone, dispatched from the workers, has ended the running
// state.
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
    // An unopened file is opened and then looked up again; if it still has no page, nothing more
    // happens.
    if (!c) {
        host_->OpenFile(file);
        c = host_->PageOfFile(file);
    }
    if (!c) return;
    host_->SelectChild(c);
    // The AfterJump choice applies only once a page was found.
    switch (cbSel.get_active_row_number()) {
        case sMinimize: iconify(); break;
        case sClose: hide(); break;
        default: break;
    }
    if (Gtk::Window* main = host_->MainWindow()) main->present();
    // The code page is shown and AdvMemo1 is made the active memo before the jump to the hit's
    // line.
    c->pgWork.set_current_page(WorkPage::Code);
    c->FActiveMemo = &c->AdvMemo1;
    c->JumpToLineStart(line);
}

}  // namespace qavi
