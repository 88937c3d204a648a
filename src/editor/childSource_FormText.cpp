// The editor window's form pages: the object bar of "Form-Text" and the viewer panel of "Form".
// What the pages do when shown lives with the viewers (forms/FormPages).
#include <gtk/gtk.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/image.h>
#include <gtkmm/liststore.h>
#include <gtkmm/stock.h>

#include "common/uCommon.h"
#include "editor/FormTextLines.h"
#include "editor/childSource.h"
#include "platform/widgets/Events.h"

namespace qavi {

Tchild_Source* LastActivatedChild = nullptr;

void Tchild_Source::BuildFormPages() {
    // The object list drops down as a list, not as a menu: a menu makes an item for every row
    // at once, and building and freeing it costs more per row the longer the list.
    static const bool listStyle = [] {
        gtk_rc_parse_string("style \"qavi-object-list\" { GtkComboBox::appears-as-list = 1 }\n"
                            "widget \"*.cbObjects\" style \"qavi-object-list\"\n");
        return true;
    }();
    (void)listStyle;
    cbObjects.set_name("cbObjects");
    Pango::FontDescription courier("Courier New");
    courier.set_absolute_size(12 * PANGO_SCALE);
    cbObjects.get_entry()->modify_font(courier);
    cbObjects.get_entry()->modify_base(Gtk::STATE_NORMAL, Gdk::Color("#FFFFE1"));
    // Long object names widen neither the bar nor the window: the box takes the bar's room.
    cbObjects.get_entry()->set_width_chars(8);
    for (Gtk::CellRenderer* cell : cbObjects.get_cells())
        if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) text->property_ellipsize() = Pango::ELLIPSIZE_END;
    bnCodeFoldingObjects.set_tooltip_text("Codefolding ein / aus");
    bnUpdateDFMTest.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::REFRESH, Gtk::ICON_SIZE_MENU)));
    bnUpdateDFMTest.set_tooltip_text("Liste aktualisieren");
    bnSaveDFM.set_tooltip_text("Speichert Änderungen");
    pnObjectBar.pack_start(bnCodeFoldingObjects, Gtk::PACK_SHRINK);
    pnObjectBar.pack_start(cbObjects, Gtk::PACK_EXPAND_WIDGET);
    pnObjectBar.pack_start(bnClearCbObjects, Gtk::PACK_SHRINK);
    pnObjectBar.pack_start(bnUpdateDFMTest, Gtk::PACK_SHRINK);
    pnObjectBar.pack_start(bnSaveDFM, Gtk::PACK_SHRINK);
    TabDFMText.pack_start(pnObjectBar, Gtk::PACK_SHRINK);
    TabDFMText.pack_start(lbFormLinesCut, Gtk::PACK_SHRINK);
    TabDFMText.pack_start(AdvMemoDFM, Gtk::PACK_EXPAND_WIDGET);

    pnVCLWindowCaption.set_alignment(Gtk::ALIGN_CENTER, Gtk::ALIGN_CENTER);
    pnVCLWindowCaption.set_line_wrap(true);
    pnVCLWindow.pack_start(pnVCLWindowCaption, Gtk::PACK_EXPAND_WIDGET);
    TabDFMView.pack_start(pnVCLWindow, Gtk::PACK_EXPAND_WIDGET);
    for (Timer* t : {&SwitchTimerVCL, &SwitchTimerFMX, &SwitchTimerLCL}) t->SetInterval(250);

    cbObjects.signal_changed().connect(Guarded([this] {
        if (cbObjects.get_active_row_number() >= 0) cbObjectsSelect();
    }));
    cbObjects.get_entry()->signal_key_release_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey*) {
            cbObjectsKeyUp();
            return false;
        }));
    bnClearCbObjects.signal_clicked().connect(Guarded([this] { bnClearCbObjectsClick(); }));
    AdvMemoDFM.View().signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
            if (e->type != GDK_2BUTTON_PRESS || e->button != 1) return false;
            AdvMemoDFMDblClick();
            return true;
        }),
        false);
    AdvMemoDFM.signal_focus_in().connect(Guarded([this] { AdvMemoDFMEnter(); }));
}

void Tchild_Source::ViewerProgramEnded(int pid) {
    if (pid <= 0 || pid != FViewerPid) return;
    FViewerPid = 0;
    FViewerWindow = 0;
    SetViewerPanelText("Das Anzeigeprogramm wurde beendet.");
}

void Tchild_Source::SetViewerPanelText(const std::string& text) { pnVCLWindowCaption.set_text(MakeValidUtf8(text)); }

namespace {

// Filled while the model is detached: each row added to an attached model costs the combo box
// work in proportion to the rows it has already, a long list took minutes.
void SetItems(Gtk::ComboBoxEntryText& combo, const std::vector<ProcEntry>& all, const std::vector<int>& shown) {
    Glib::RefPtr<Gtk::ListStore> store = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(combo.get_model());
    if (!store) {
        combo.clear_items();
        for (int i : shown) combo.append_text(MakeValidUtf8(all[static_cast<size_t>(i)].Text));
        return;
    }
    combo.unset_model();
    store->clear();
    // One insertion with its value per row: a row set after its insertion is told twice.
    for (int i : shown) {
        const std::string text = MakeValidUtf8(all[static_cast<size_t>(i)].Text);
        gtk_list_store_insert_with_values(store->gobj(), nullptr, -1, 0, text.c_str(), -1);
    }
    combo.set_model(store);
}

std::vector<int> AllIndices(size_t n) {
    std::vector<int> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int>(i);
    return out;
}

}  // namespace

void Tchild_Source::FillObjectList() {
    FObjectLines = CollectObjectLines(AdvMemoDFM.Lines());
    FShownObjects = AllIndices(FObjectLines.size());
    SetItems(cbObjects, FObjectLines, FShownObjects);
}

void Tchild_Source::cbObjectsSelect() {
    const int item = cbObjects.get_active_row_number();
    if (item < 0 || item >= static_cast<int>(FShownObjects.size())) return;
    const ProcEntry& e = FObjectLines[static_cast<size_t>(FShownObjects[static_cast<size_t>(item)])];
    AdvMemoDFM.SetFocus();
    JumpToFormLine(e.Line);
}

void Tchild_Source::JumpToFormLine(int index) {
    AdvMemoDFM.SetCaret(index + 1, 1);
    AdvMemoDFM.SetTopLine(index + 1);
    AdvMemoDFM.queue_draw();
}

void Tchild_Source::cbObjectsKeyUp() {
    const std::string typed = cbObjects.get_entry()->get_text();
    std::vector<std::string> lowered;
    lowered.reserve(FObjectLines.size());
    for (const ProcEntry& e : FObjectLines) lowered.push_back(AsciiLower(e.Text));
    const std::vector<int> shown = FilterEntries(lowered, typed);
    if (shown == FShownObjects) return;
    FShownObjects = shown;
    // The list is refilled under the typed text, which stays as it was with the cursor at its end.
    SetItems(cbObjects, FObjectLines, FShownObjects);
    cbObjects.get_entry()->set_text(typed);
    cbObjects.get_entry()->set_position(-1);
}

void Tchild_Source::bnClearCbObjectsClick() {
    cbObjects.get_entry()->set_text("");
    FShownObjects = AllIndices(FObjectLines.size());
    SetItems(cbObjects, FObjectLines, FShownObjects);
}

void Tchild_Source::AdvMemoDFMDblClick() { AdvMemoDFM.SelectLineTrimmed(AdvMemoDFM.CaretY()); }

void Tchild_Source::AdvMemoDFMEnter() {
    FActiveMemo = &AdvMemoDFM;
    host().SetStatusText(5, "");
}

}  // namespace qavi
