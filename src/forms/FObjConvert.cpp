/*
 * Shows a conversion session as a grid of source and target properties and values, where rows can
 * be marked for taking over, edited, searched and jumped to by object or output line.
 * session_.Grid is the model: ShowGrid copies it into sgObj and recomputes the line numbers, while
 * in-place edits, double-click edits and take toggles write back into it. UpdateConverting takes
 * the host's selected source text, reconverts the session with the current rules and refreshes
 * grid and object list. The converted text goes to the clipboard and can start a test form; header
 * widths, window position and the last chosen IDE are kept in the INI file. filling_ keeps combo
 * handlers quiet while the code fills the combos itself.
 */
#include "forms/FObjConvert.h"

#include <algorithm>
#include <numeric>

#include <gtkmm/clipboard.h>
#include <gtkmm/stock.h>
#include <gtkmm/table.h>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/WindowPosition.h"
#include "forms/EventHandlers.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "editor/childSource.h"
#include "forms/ConvertImages.h"
#include "forms/ConvertLists.h"
#include "forms/FConvertList.h"
#include "forms/SourceConvert.h"
#include "platform/base/FileBase.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/Popup.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {

// INI section for the header widths, with keys Header0 to Header6.
const char* const HeaderSection = "Head-ObjConvert";
constexpr Rgb SelectedColour = 0xA6CAF0;  // $F0CAA6 of the class library (blue first)

// Seven sections in pixels, one per grid column in the same order; FitHeaderToGrid later matches
// the grid to them.
std::vector<THeaderControl::Section> Sections() {
    return {{"Übernehmen", 76}, {"Eigenschaft VCL", 304}, {"Eigenschaft FMX", 150}, {"=", 20},
            {"Wert VCL", 100},  {"Wert FMX", 100},        {"Regel", 80}};
}

std::vector<std::vector<std::string>> ViewRows(const ConvGrid& grid) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(grid.size());
    for (const ConvRow& r : grid) rows.emplace_back(r.Cells.begin(), r.Cells.end());
    return rows;
}

// Red and Blue are fixed colours; every other ink uses the window text colour passed in.
Rgb InkColour(ConvInk ink, Rgb text) {
    switch (ink) {
        case ConvInk::Red: return 0xFF0000;
        case ConvInk::Blue: return 0x0000FF;
        default: return text;
    }
}

}  // namespace

TF_ObjConvert::TF_ObjConvert(Gtk::Window* owner, ConvertHost& host, ConvertSession session)
    : HeaderControl2(Sections()), host_(host), session_(std::move(session)) {
    set_title("Objekte konvertieren...");
    set_modal(true);
    set_default_size(1000, 600);
    // Without an owner the dialog is placed over the host's dialog owner.
    PlaceOverOwner(*this, owner ? owner : host_.DialogOwner(), true);

    for (const char* t : kConvertTypes) cbConvertType.append_text(t);
    // The conversion type is shown but not changeable; FormCreate selects it from the session.
    cbConvertType.set_sensitive(false);
    bnFind.set_icon_from_stock(Gtk::Stock::FIND, Gtk::ENTRY_ICON_SECONDARY);
    edNr.set_width_chars(6);
    cbTest.set_active(true);
    // The bold caption is set only if the button's child is a label.
    if (Gtk::Label* l = dynamic_cast<Gtk::Label*>(bnConvertList.get_child())) l->set_markup("<b>Konvertierungsliste...</b>");

    // Top rows: kind, minimum IDE, objects, search, line.
    auto* top = Gtk::manage(new Gtk::Table(2, 5));
    top->set_col_spacings(6);
    top->set_row_spacings(2);
    const std::pair<Gtk::Label*, Gtk::Widget*> fields[] = {
        {&Label1, &cbConvertType}, {&Label4, &cbMinIDE}, {&Label3, &cbObjects}, {&Label5, &bnFind}, {&Label6, &edNr}};
    guint c = 0;
    for (auto [label, control] : fields) {
        label->set_alignment(0, 0.5);
        top->attach(*label, c, c + 1, 0, 1, Gtk::FILL, Gtk::FILL);
        // Only column 3, the search entry, expands horizontally; the other controls keep their
        // natural width.
        top->attach(*control, c, c + 1, 1, 2, Gtk::FILL | (c == 3 ? Gtk::EXPAND : Gtk::AttachOptions(0)), Gtk::FILL);
        ++c;
    }
    Label2.set_alignment(0, 0.5);

    sgObj.SetGridFont("Courier New", 12);
    sgObj.SetRowHeight(18);
    sgObj.SetRangeSelect(true);
    // Starting column widths; FormResize then sets the columns from the header sections.
    static const int widths[kConvColumnCount] = {73, 304, 149, 16, 100, 95, 64};
    for (int i = 0; i < kConvColumnCount; ++i) sgObj.SetColWidth(i, widths[i]);
    // The take column is not editable in place; the columns after it are.
    sgObj.CanEdit = [](int col, int) { return col > ccTake; };
    sgObj.SetDrawCell([this](GridPainter& p, int col, int row, TDrawGrid::CellState st) { DrawCell(p, col, row, st); });

    auto* buttons = Gtk::manage(new Gtk::HBox(false, 4));
    for (Gtk::Button* b : {&bnSelectAll, &bnDEselectAll, &bnSelectMarked, &UnselectMarked})
        buttons->pack_start(*b, false, false);
    buttons->pack_start(bnConvertList, false, false, 12);
    auto* test = Gtk::manage(new Gtk::HBox(false, 4));
    test->pack_start(bnTest, false, false);
    test->pack_start(cbTest, false, false);

    Gtk::VBox* box = get_vbox();
    box->set_spacing(4);
    box->pack_start(*top, false, false);
    box->pack_start(Label2, false, false);
    box->pack_start(HeaderControl2, false, false);
    box->pack_start(sgObj, true, true);
    box->pack_start(*buttons, false, false);
    box->pack_start(*test, false, false);
    add_action_widget(BitBtn1, Gtk::RESPONSE_CANCEL);
    // The take-over button's own click handler copies the text first and then answers OK.
    add_action_widget(bnTakeOver, Gtk::RESPONSE_NONE);

    BuildMenu(PopConvert,
              {{0, "KopiereausgewhlteWerte1", "Kopiere ausgewählte Werte", "", ConvertImageStock(9),
                [this] { KopiereausgewhlteWerte1Click(); }},
               {0, "KopiereaktuellenEinzelwert1", "Kopiere aktuellen Einzelwert", "", ConvertImageStock(9),
                [this] { KopiereaktuellenEinzelwert1Click(); }},
               {0, "N1", "-"},
               {0, "mnu_ShowRule", "Verwendete Regel anzeigen", "", ConvertImageStock(91), [this] { mnu_ShowRuleClick(); }},
               {0, "N2", "-"},
               {0, "mnu_IgnoreProp", "Quell-Eigenschaft ignorieren", "", ConvertImageStock(86),
                [this] { mnu_IgnorePropClick(); }},
               {0, "mnu_ReplaceProp", "Quell-Eigenschaft ersetzen", "", ConvertImageStock(87),
                [this] { mnu_ReplacePropClick(); }},
               {0, "N3", "-"},
               {0, "mnu_IgnoreObj", "Quell-Objekt ignorieren", "", ConvertImageStock(86), [this] { mnu_IgnoreObjClick(); }},
               {0, "mnu_ReplaceObj", "Quell-Objekt ersetzen", "", ConvertImageStock(88),
                [this] { mnu_ReplaceObjClick(); }}},
              {}, Items);
    // Showing the items now lets the menu pop up with all entries visible.
    PopConvert.show_all();
    AttachPopup(sgObj.Area(), PopConvert);

    // During programmatic fills these combos fire changed; filling_ stops a reconversion or a jump
    // then.
    cbMinIDE.signal_changed().connect(Guarded([this] {
        if (!filling_) cbMinIDECloseUp();
    }));
    cbObjects.signal_changed().connect(Guarded([this] {
        if (!filling_) cbObjectsCloseUp();
    }));
    edNr.signal_activate().connect(Guarded([this] { edNrKeyPress(); }));
    bnFind.signal_activate().connect(Guarded([this] { bnFindKeyPress(); }));
    bnFind.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { bnFindRightButtonClick(); }));
    sgObj.signal_mouse_down().connect(
        [this](int col, int row, unsigned button) {
            // Returning false lets the grid go on with its own click handling, such as moving the
            // selection.
            bool stop = false;
            Guard([&] { stop = sgObjMouseDown(col, row, button); });
            return stop;
        });
    sgObj.signal_double_click().connect(Guarded([this](int col, int row) { sgObjDblClick(col, row); }));
    sgObj.signal_click().connect(Guarded([this] { sgObj.Repaint(); }));
    sgObj.signal_top_left_changed().connect(Guarded([this] {
        // The header scrolls with the grid by following its horizontal adjustment.
        HeaderControl2.SetOffset(static_cast<int>(sgObj.Area().get_hadjustment()->get_value()));
        sgObj.Repaint();
    }));
    sgObj.signal_cell_edited().connect(Guarded([this](int col, int row) {
        // Edited text is written back so copying and reconverting see it; rows past the session
        // grid are ignored.
        if (row < static_cast<int>(session_.Grid.size())) session_.Grid[static_cast<size_t>(row)][col] = sgObj.Cell(col, row);
    }));
    HeaderControl2.signal_section_track().connect(Guarded([this](int i) { HeaderControl2SectionTrack(i); }));
    // Connected after the default handler, so the new allocation is in place when the header is
    // fitted.
    sgObj.Area().signal_size_allocate().connect(Guarded([this](Gtk::Allocation&) { FormResize(); }), true);
    bnSelectAll.signal_clicked().connect(Guarded([this] { bnSelectAllClick(); }));
    bnDEselectAll.signal_clicked().connect(Guarded([this] { bnDEselectAllClick(); }));
    bnSelectMarked.signal_clicked().connect(Guarded([this] { bnSelectMarkedClick(); }));
    UnselectMarked.signal_clicked().connect(Guarded([this] { UnselectMarkedClick(); }));
    bnTakeOver.signal_clicked().connect(Guarded([this] { bnTakeOverClick(); }));
    bnTest.signal_clicked().connect(Guarded([this] { bnTestClick(); }));
    bnConvertList.signal_clicked().connect(Guarded([this] { bnConvertListClick(); }));

    FormCreate();
    show_all_children();
}

TF_ObjConvert::~TF_ObjConvert() { FormDestroy(); }

void TF_ObjConvert::FormCreate() {
    IniFile ini(AppFolders().IniFileName);
    for (int i = 0; i < HeaderControl2.Count(); ++i)
        HeaderControl2.SetWidth(i, ini.ReadInteger(HeaderSection, "Header" + std::to_string(i), HeaderControl2.At(i).width));
    // Header sections 1, 2, 4 and 5 take the captions from session headers 0 to 3.
    const int sections[4] = {1, 2, 4, 5};
    for (int k = 0; k < 4; ++k) HeaderControl2.SetText(sections[k], session_.Headers[static_cast<size_t>(k)]);
    {
        // filling_ is restored when this block ends.
        const auto filling = SetForScope(filling_, true);
        // A negative type leaves the combo without a selection.
        if (session_.ConvertType >= 0) cbConvertType.set_active(session_.ConvertType);
        for (const std::string& item : session_.MinIDE.Items) cbMinIDE.append_text(MakeValidUtf8(item));
        if (session_.MinIDE.ItemIndex >= 0) cbMinIDE.set_active(session_.MinIDE.ItemIndex);
    }
    ShowGrid();
    FillObjects();
    FormResize();
}

void TF_ObjConvert::FormShow() {
    // Without a saved position the dialog is placed over the host's dialog owner.
    if (!LoadWindowPosition(*this, AppFolders().IniFileName, "FConvert", false))
        PlaceOverOwner(*this, host_.DialogOwner(), true);
}

void TF_ObjConvert::FormDestroy() {
    // The position is saved outside the try; only the INI writes below report a FileError.
    SaveWindowPosition(*this, AppFolders().IniFileName, "FConvert");
    try {
        IniFile ini(AppFolders().IniFileName);
        for (int i = 0; i < HeaderControl2.Count(); ++i)
            ini.WriteInteger(HeaderSection, "Header" + std::to_string(i), HeaderControl2.At(i).width);
        // The chosen IDE is remembered per target framework, as a key in section
        // "LastToConvertIDE".
        if (!session_.TargetFW.empty())
            ini.WriteString("LastToConvertIDE", session_.TargetFW, cbMinIDE.get_active_text().raw());
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

int TF_ObjConvert::ShowModal() {
    FormShow();
    return RunModal(*this);
}

void TF_ObjConvert::FormResize() { FitHeaderToGrid(HeaderControl2, sgObj); }

void TF_ObjConvert::HeaderControl2SectionTrack(int) {
    FitHeaderToGrid(HeaderControl2, sgObj);
    sgObj.Repaint();
}

void TF_ObjConvert::ShowGrid() {
    // Line numbers are recomputed on every refresh; DrawCell reads them.
    numbers_ = OutputLineNumbers(session_.Grid);
    const int row = sgObj.Row();
    sgObj.SetRows(ViewRows(session_.Grid));
    // The current row survives the refill only if it is still in range.
    if (row >= 0 && row < sgObj.RowCount()) sgObj.SetRow(row);
    sgObj.Repaint();
}

void TF_ObjConvert::FillObjects() {
    std::vector<ObjectComboItem> items = session_.Objects;
    // Sorted by ASCII-lowercased text, and stable, so equal names keep session order; objectRows_
    // stays parallel to the combo's indices.
    std::stable_sort(items.begin(), items.end(),
                     [](const ObjectComboItem& a, const ObjectComboItem& b) { return AsciiLower(a.Text) < AsciiLower(b.Text); });
    const auto filling = SetForScope(filling_, true);
    cbObjects.clear_items();
    objectRows_.clear();
    for (const ObjectComboItem& i : items) {
        cbObjects.append_text(MakeValidUtf8(i.Text));
        objectRows_.push_back(i.Row);
    }
}

void TF_ObjConvert::UpdateConverting() {
    std::vector<std::string> lines = host_.SelectedObjectsText();
    // With no selected text the session keeps its previous lines.
    if (!lines.empty()) {
        RemoveEventHandlerLines(lines);
        session_.Lines = std::move(lines);
    }
    // The chosen IDE index is stored before reconversion, which uses it.
    session_.MinIDE.ItemIndex = cbMinIDE.get_active_row_number();
    ReconvertSession(session_, host_.ConvertRules());
    ShowGrid();
    FillObjects();
}

void TF_ObjConvert::cbMinIDECloseUp() { UpdateConverting(); }

void TF_ObjConvert::GoToRow(int row) {
    // Rows out of range, such as -1 from a failed lookup, are ignored.
    if (row < 0 || row >= sgObj.RowCount()) return;
    sgObj.SetRow(row);
    sgObj.SetTopRow(row);
    sgObj.Area().grab_focus();
}

void TF_ObjConvert::cbObjectsCloseUp() {
    const int i = cbObjects.get_active_row_number();
    if (i >= 0 && i < static_cast<int>(objectRows_.size())) GoToRow(objectRows_[static_cast<size_t>(i)]);
}

void TF_ObjConvert::edNrKeyPress() { GoToRow(RowOfOutputLine(session_.Grid, edNr.get_text().raw())); }

void TF_ObjConvert::bnFindKeyPress() {
    // Enter searches with start 0; the icon press starts at the current row, or 0 when there is
    // none.
    const int row = FindConvRow(session_.Grid, bnFind.get_text().raw(), 0, sgObj.Row());
    if (row >= 0) GoToRow(row);
}

void TF_ObjConvert::bnFindRightButtonClick() {
    const int row = FindConvRow(session_.Grid, bnFind.get_text().raw(), std::max(sgObj.Row(), 0), sgObj.Row());
    if (row >= 0) GoToRow(row);
}

bool TF_ObjConvert::sgObjMouseDown(int col, int row, unsigned button) {
    // Only a left click (button 1) on the take column of a real row toggles that row.
    if (button == 1 && col == ccTake && row >= 0 && row < static_cast<int>(session_.Grid.size())) {
        ToggleTaken(session_.Grid, row);
        ShowGrid();
    }
    return false;
}

void TF_ObjConvert::sgObjDblClick(int col, int row) {
    // Only the name, new name and new value columns can be edited this way; cancelling leaves the
    // cell unchanged.
    if (col != ccName && col != ccNewName && col != ccNewValue) return;
    if (row < 0 || row >= static_cast<int>(session_.Grid.size())) return;
    std::string value = session_.Grid[static_cast<size_t>(row)][col];
    if (!InputQueryDlg("Bearbeiten: " + HeaderControl2.At(col).text, "Bitte neuen Wert eingeben", value, false)) return;
    session_.Grid[static_cast<size_t>(row)][col] = value;
    ShowGrid();
}

void TF_ObjConvert::bnSelectAllClick() {
    // The whole grid, rows 0 to size-1; an empty grid gives the range 0 to -1.
    SetTaken(session_.Grid, 0, static_cast<int>(session_.Grid.size()) - 1, true);
    ShowGrid();
}

void TF_ObjConvert::bnDEselectAllClick() {
    SetTaken(session_.Grid, 0, static_cast<int>(session_.Grid.size()) - 1, false);
    ShowGrid();
}

void TF_ObjConvert::bnSelectMarkedClick() {
    // Applies to the rows of the grid's current selection range.
    SetTaken(session_.Grid, sgObj.SelTop(), sgObj.SelBottom(), true);
    ShowGrid();
}

void TF_ObjConvert::UnselectMarkedClick() {
    SetTaken(session_.Grid, sgObj.SelTop(), sgObj.SelBottom(), false);
    ShowGrid();
}

void TF_ObjConvert::CopyToClipboard() {
    // A pending in-place edit is committed first so that it is in the session grid before the text
    // is built.
    if (sgObj.Editing()) sgObj.EndEdit(true);
    // FOutput holds the converted lines after this, and RunTestForm reads them.
    FOutput.clear();
    BuildConvertedText(session_.Grid, FOutput);
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(JoinLines(FOutput)));
}

void TF_ObjConvert::bnTakeOverClick() {
    CopyToClipboard();
    response(Gtk::RESPONSE_OK);
}

void TF_ObjConvert::bnTestClick() {
    CopyToClipboard();
    // The clipboard is filled in any case; the test form runs only when cbTest is checked.
    if (cbTest.get_active()) RunTestForm();
}

void TF_ObjConvert::RunTestForm() {
    if (!FSourceChild) return;  // the source form sizes the test form
    try {
        StartTestForm(cbConvertType.get_active_text().raw(), *FSourceChild, FOutput);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TF_ObjConvert::KopiereausgewhlteWerte1Click() {
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(SelectedValuesText(session_.Grid)));
}

void TF_ObjConvert::KopiereaktuellenEinzelwert1Click() {
    const int row = sgObj.Row(), col = sgObj.Col();
    // Nothing is copied without a current cell inside the grid.
    if (row < 0 || row >= static_cast<int>(session_.Grid.size()) || col < 0 || col >= kConvColumnCount) return;
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(session_.Grid[static_cast<size_t>(row)][col]));
}

void TF_ObjConvert::bnConvertListClick(RuleEditorPreset preset) {
    // The row is kept so that it can be made current again after reconversion.
    const int row = sgObj.Row();
    {
        // The editor lives only in this block, so it is destroyed before the rules are loaded
        // again.
        TF_ConvertList editor(this, host_);
        editor.SelectConvertType(cbConvertType.get_active_text().raw());
        // With the standard list locked, the "Anwender" list is chosen instead.
        if (StandardListLocked()) editor.SelectRules("Anwender");
        // Applies the chosen filter just as a click on the filter combo would.
        editor.cbConvertTypeClick();
        editor.Presets = PresetsFor(session_.Grid, row, preset);
        editor.ShowModal();
    }
    // A load error is shown, but reconversion still runs with the rules as loaded.
    if (const std::string error = LoadConvertLists(host_.ConvertRules()); !error.empty()) ShowError(error);
    UpdateConverting();
    if (row >= 0 && row < sgObj.RowCount()) sgObj.SetRow(row);
    FormResize();
}

void TF_ObjConvert::DrawCell(GridPainter& p, int col, int row, TDrawGrid::CellState st) {
    const Rgb text = WindowTextColour(sgObj);
    // The focused cell, the current row and selected cells share one highlight colour.
    const Rgb back = st.focused || st.currentRow || st.selected ? SelectedColour : WindowColour(sgObj);
    const ConvCellLook look = ObjConvertCellLook(session_.Grid, numbers_, row, col);
    const CellRect& c = p.Cell();
    if (col == ccTake) {
        p.Fill(back);
        p.Image(ConvertImage(sgObj, look.Image), c.x + 2, c.y + 1);
        // The line number follows the image, 20 pixels in, in a small size of 7.
        p.Text(c.x + 20, c.y + 3, look.LineNumber, text, false, 7);
        return;
    }
    if (look.Across) {
        // The whole line, drawn into each of columns 1 to 5 from 4 pixels right of column 0,
        // so that it runs across them.
        p.Fill(back);
        p.Text(sgObj.ColLeft(ccName) + 4, c.y + 1, look.Text, InkColour(look.Ink, text), look.Bold);
        return;
    }
    p.Fill(back);
    const std::string shown =
        FitTextToWidth(c.width - 2, [&](const std::string& s) { return p.TextWidth(s, look.Bold); }, look.Text);
    p.Text(c.x + 2, c.y + 1, shown, InkColour(look.Ink, text), look.Bold);
}

void ShowObjConvert(Gtk::Window* owner, ConvertHost& host, Tchild_Source* source, ConvertSession session) {
    // The window is destroyed on return, and its destructor saves position and header widths.
    TF_ObjConvert window(owner, host, std::move(session));
    window.FSourceChild = source;
    window.ShowModal();
}

}  // namespace qavi
