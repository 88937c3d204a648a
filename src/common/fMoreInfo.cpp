/*
 * Shows a two-column property/value grid in a dialog. Its row numbers put the column titles at row
 * 0 and grid data at rows 1 and up, so SetRowCount, SetCell and Cell all shift by one before
 * reaching the TStringGrid. Cells are edited in place, and each edit is written straight back into
 * the grid. A right-click menu on a row opens the folder of that row's column 1 value through the
 * replaceable OpenDocument hook. Each size allocation lets FormResize give column 1 the width left
 * over after column 0.
 */
#include "common/fMoreInfo.h"

#include <gtkmm/cellrenderertext.h>

#include "common/FileUtil.h"
#include "common/Programs.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/Popup.h"

namespace qavi {

Tf_MoreInfo::Tf_MoreInfo(Gtk::Window* owner) : ve({"", ""}) {
    set_name("f_MoreInfo");
    set_title("Eigenschaften (erweiterte Informationen)...");
    set_has_separator(false);
    PlaceOverOwner(*this, owner, true);
    set_default_size(789, 460);

    // Ten rows in dialog terms means the header plus nine empty grid rows.
    SetRowCount(10);
    for (int c = 0; c < 2; ++c) {
        ve.SetColWidth(c, 250);
        Gtk::TreeViewColumn* col = ve.View().get_column(c);
        if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(col->get_first_cell_renderer())) {
            cell->property_editable() = true;
            // The edited path's first index is already a 0-based grid row, so no header offset
            // applies here.
            cell->signal_edited().connect(Guarded([this, c](const Glib::ustring& path, const Glib::ustring& text) {
                Gtk::TreeModel::Path p(path);
                if (!p.empty()) ve.SetCell(c, p[0], text.raw());
            }));
        }
        Pango::FontDescription fd("Arial 11");
        fd.set_weight(Pango::WEIGHT_BOLD);
        // Bold titles: a label widget per column header.
        Gtk::Label* title = Gtk::manage(new Gtk::Label());
        title->modify_font(fd);
        title->show();
        // The label replaces the plain title text; SetCell updates both the title string and this
        // label, so Cell can read the title back.
        col->set_widget(*title);
    }
    ve.View().modify_font(Pango::FontDescription("Arial 11"));  // 15 pixels
    ve.View().signal_size_allocate().connect([this](Gtk::Allocation&) { Guard([this] { FormResize(); }); });
    AttachRowPopup(ve.View(), AdvPopupMenu1, PopupRow::Select);

    BuildMenu(AdvPopupMenu1,
              {{0, "Verzeichnisanzeigen1", "Verzeichnis anzeigen", "", "", [this] { Verzeichnisanzeigen1Click(); }}},
              {}, Items);

    Gtk::VBox& box = *get_vbox();
    box.pack_start(ve, true, true);
    lblInfo.set_text(
        "Klicken Sie mit der rechten Maustaste auf einen Eintrag auf der rechten Seite für mehr "
        "Informationen.");
    lblInfo.set_alignment(0.0, 0.5);
    Gtk::HBox* bottom = Gtk::manage(new Gtk::HBox(false, 12));
    bnOK.set_label("OK");
    bottom->pack_start(bnOK, false, false);
    bottom->pack_start(lblInfo, true, true);
    bottom->set_border_width(6);
    box.pack_start(*bottom, false, false);
    bnOK.signal_clicked().connect(Guarded([this] { response(Gtk::RESPONSE_OK); }));

    OpenDocument = [](const std::string& path) { OpenDocumentSafe(path); };

    SetFormFonts(*this, false, "");
    show_all_children();
}

void Tf_MoreInfo::SetRowCount(int rows) {
    // Row 0 is the header, so a count of 10 leaves 9 grid rows, and a count of 0 or 1 leaves none.
    int want = std::max(rows - 1, 0);
    while (ve.RowCount() < want) ve.AddRow({"", ""});
    if (ve.RowCount() > want) {
        // Shrinking rebuilds the grid from the first want rows and drops the rest.
        std::vector<std::vector<std::string>> keep;
        for (int r = 0; r < want; ++r) keep.push_back({ve.Cell(0, r), ve.Cell(1, r)});
        ve.Clear();
        for (auto& k : keep) ve.AddRow(k);
    }
}

void Tf_MoreInfo::SetCell(int col, int row, const std::string& text) {
    // Only columns 0 and 1 exist; any other index is ignored.
    if (col < 0 || col > 1) return;
    if (row == 0) {
        Gtk::TreeViewColumn* c = ve.View().get_column(col);
        c->set_title(MakeValidUtf8(text));
        if (auto* l = dynamic_cast<Gtk::Label*>(c->get_widget())) l->set_text(MakeValidUtf8(text));
        return;
    }
    ve.SetCell(col, row - 1, text);
}

std::string Tf_MoreInfo::Cell(int col, int row) const {
    if (row == 0) {
        auto* c = const_cast<TStringGrid&>(ve).View().get_column(col);
        return c ? c->get_title().raw() : std::string();
    }
    return ve.Cell(col, row - 1);
}

void Tf_MoreInfo::FormResize() {
    // Example: a 789-pixel-wide view with column 0 at 250 gives column 1 539 pixels. Nothing
    // changes when the result is not positive or is already set.
    int w = ve.View().get_allocation().get_width() - ve.ColWidth(0);
    if (w > 0 && w != ve.ColWidth(1)) ve.SetColWidth(1, w);
}

void Tf_MoreInfo::Verzeichnisanzeigen1Click() {
    int r = ve.Row();
    // With no selected row there is nothing to open.
    if (r < 0) return;
    std::string value = ve.Cell(1, r);
    // An existing regular file opens its containing folder, so "/data/a.txt" gives "/data/". Any
    // other value, such as a folder, is opened as written.
    std::string target = FileExists(value) ? IncludeSlash(ExtractFilePath(value)) : value;
    if (OpenDocument) OpenDocument(target);
}

}  // namespace qavi
