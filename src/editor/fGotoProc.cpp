/*
 * Builds the "go to routine" dialog. FillFromEditor or FillFromLines scans the lines once into
 * FAllEntries, plus a lowered copy FLowered used for matching. Each change of the search text
 * refilters FLowered into FShown, a list of indices into FAllEntries. The owner-drawn list holds
 * only a row count, and lbDrawItem, ItemText, ItemNumber and ItemLine map a row through FShown
 * back to its entry. ShowModal runs the loop, stores the window position and hides the dialog;
 * SelectedLine and Confirmed are read after it returns.
 */
#include "editor/fGotoProc.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/stock.h>

#include "common/WindowPosition.h"
#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "editor/GotoProcList.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ModalLoop.h"

namespace qavi {

namespace {
// Key under which LoadWindowPosition and SaveWindowPosition keep this dialog's place in the INI
// file.
const char* const kPositionKey = "GotoProc";
}

Tf_GotoProc::Tf_GotoProc(Gtk::Window* owner) {
    set_title("Gehe zur Procedure / Funktion");
    if (owner) set_transient_for(*owner);
    set_modal(true);
    set_resizable(true);
    set_default_size(560, 420);
    set_border_width(4);

    auto* row = Gtk::manage(new Gtk::HBox(false, 6));
    row->pack_start(lbSearch, Gtk::PACK_SHRINK);
    row->pack_start(edFind, Gtk::PACK_EXPAND_WIDGET);
    get_vbox()->pack_start(*row, Gtk::PACK_SHRINK, 4);

    lb.SetDrawFunc([this](const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout, int i,
                          int x, int y, int, int, bool) { lbDrawItem(cr, layout, i, x, y); });
    lb.Area().set_size_request(200, 120);
    lbFrame.set_shadow_type(Gtk::SHADOW_IN);
    lbFrame.add(lb);
    get_vbox()->pack_start(lbFrame, Gtk::PACK_EXPAND_WIDGET);

    BitBtn2 = add_button("Abbrechen", Gtk::RESPONSE_CANCEL);
    bnOK = add_button("Ok", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);
    edFind.set_activates_default(true);

    edFind.signal_changed().connect(Guarded([this] { edFindChange(); }));
    // The list's keys work from the edit as well.
    edFind.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false,
                                     [this](GdkEventKey* e) {
                                         // Home and End stay with the edit's cursor. Any other key
                                         // that lb.MoveByKey accepts moves the list selection and
                                         // returns true; because the handler is connected before
                                         // the default one, the entry never sees that key.
                                         return e->keyval != GDK_Home && e->keyval != GDK_End && lb.MoveByKey(e->keyval);
                                     }),
        false);
    lb.signal_double_click().connect(Guarded([this](int) { bnOKClick(); }));
    // Enter in the edit triggers the default OK response, so confirmation is set here as well as
    // in bnOKClick.
    signal_response().connect(Guarded([this](int r) {
        if (r == Gtk::RESPONSE_OK) FConfirmed = true;
    }));

    // With no stored position the dialog opens centred.
    if (!LoadWindowPosition(*this, AppFolders().IniFileName, kPositionKey, false))
        set_position(Gtk::WIN_POS_CENTER);
    show_all_children();
}

void Tf_GotoProc::FillFromEditor(codeview::CodeView& editor) { FillFromLines(editor.Lines()); }

void Tf_GotoProc::FillFromLines(const std::vector<std::string>& lines) {
    FAllEntries = GotoProcEntries(lines);
    FLowered = GotoProcLowered(FAllEntries);
    // Kept so that GotoProcNumber gets the editor's line count together with each entry's line.
    FLineCount = static_cast<int>(lines.size());
    // An empty filter lists every entry.
    Show(FilterGotoProc(FLowered, ""));
}

void Tf_GotoProc::Show(std::vector<int> indices) {
    FShown = std::move(indices);
    lb.SetCount(Count());
}

void Tf_GotoProc::edFindChange() {
    // Before any fill there is nothing to filter.
    if (FAllEntries.empty()) return;
    Show(FilterGotoProc(FLowered, edFind.get_text().raw()));
    // Selects the first remaining row so that Enter confirms it.
    if (Count() > 0) SetItemIndex(0);
}

void Tf_GotoProc::lbDrawItem(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout, int i,
                             int x, int y) {
    // The line number at x + 2 and the text at x + 60 share one layout, which is reset between
    // them; the text is made valid UTF-8 before Pango gets it.
    layout->set_text(ItemNumber(i));
    cr->move_to(x + 2, y + 1);
    layout->show_in_cairo_context(cr);
    layout->set_text(MakeValidUtf8(ItemText(i)));
    cr->move_to(x + 60, y + 1);
    layout->show_in_cairo_context(cr);
}

void Tf_GotoProc::bnOKClick() {
    FConfirmed = true;
    response(Gtk::RESPONSE_OK);
}

int Tf_GotoProc::ShowModal() {
    // The position is stored after every close, whatever the response.
    const int r = RunDialogLoop(*this);
    FormCloseQuery();
    hide();
    return r;
}

void Tf_GotoProc::FormCloseQuery() { SaveWindowPosition(*this, AppFolders().IniFileName, kPositionKey); }

int Tf_GotoProc::ItemIndex() const { return lb.ItemIndex(); }

void Tf_GotoProc::SetItemIndex(int i) { lb.SetItemIndex(i); }

std::string Tf_GotoProc::ItemText(int i) const {
    // Row i is looked up through FShown. Rows out of range give "" here and -1 in ItemLine, so
    // SelectedLine is -1 when nothing is selected.
    return i >= 0 && i < Count() ? FAllEntries[static_cast<size_t>(FShown[static_cast<size_t>(i)])].Text : std::string();
}

std::string Tf_GotoProc::ItemNumber(int i) const {
    return i >= 0 && i < Count() ? GotoProcNumber(ItemLine(i), FLineCount) : std::string();
}

int Tf_GotoProc::ItemLine(int i) const {
    return i >= 0 && i < Count() ? FAllEntries[static_cast<size_t>(FShown[static_cast<size_t>(i)])].Line : -1;
}

int Tf_GotoProc::SelectedLine() const { return ItemLine(ItemIndex()); }

}  // namespace qavi
