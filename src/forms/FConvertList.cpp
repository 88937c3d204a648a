/*
 * A modal dialog that shows one of the two conversion rule files in a grid, filtered by conversion
 * type and search text, and edits it. The user can add, reverse, duplicate, edit, delete, reorder
 * and copy rules. The rule combo decides which file model_ loads. Every change saves through the
 * model, reapplies filter and search, refills the grid and selects the changed rule's row again.
 * The standard list is read-only while its ini lock is set. Column widths, window position and the
 * last list chosen persist in the ini file. ShowConvertListEditor runs the dialog, then reloads
 * the host's rule lists.
 */
#include "forms/FConvertList.h"

#include <algorithm>

#include <gtkmm/arrow.h>
#include <gtkmm/stock.h>
#include <gtkmm/table.h>

#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/WindowPosition.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "forms/ConvertImages.h"
#include "forms/ConvertLists.h"
#include "forms/FPropConvert.h"
#include "forms/HeaderFit.h"
#include "platform/base/FileBase.h"
#include "platform/base/ScopeGuard.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/Popup.h"

namespace qavi {

// The "Optionen" key read by StandardListLocked.
const char* const StdListLockedKey = "StdConvertLocked";
// Points at the open editor while it exists; the destructor clears it only if it still points at
// that editor.
TF_ConvertList* F_ConvertList = nullptr;

namespace {

const char* const HeaderSection = "Conv-List-Headers";

std::vector<THeaderControl::Section> Sections() {
    // Default pixel widths in field order; FormCreate replaces them with saved widths when the ini
    // section exists.
    static const int widths[kRuleFieldCount] = {60, 50, 70, 72, 65, 60, 45, 95, 52, 100};
    std::vector<THeaderControl::Section> s;
    for (int i = 0; i < kRuleFieldCount; ++i) s.push_back({kRuleFieldHeaders[static_cast<size_t>(i)], widths[i]});
    return s;
}


// Inks other than Blue, Green and Red draw in the grid's own text colour.
Rgb InkColour(RuleInk ink, Rgb text) {
    switch (ink) {
        case RuleInk::Blue: return 0x0000FF;
        case RuleInk::Green: return 0x008000;
        case RuleInk::Red: return 0xFF0000;
        default: return text;
    }
}

// A text that is not among the items leaves the current selection unchanged.
void ChooseText(Gtk::ComboBoxText& c, const std::string& text) {
    const std::vector<std::string> items = ComboItems(c);
    auto it = std::find(items.begin(), items.end(), text);
    if (it != items.end()) c.set_active(static_cast<int>(it - items.begin()));
}

}  // namespace

bool StandardListLocked() {
    // Read from the ini file on each call, so a changed option counts at the next check; a missing
    // key means unlocked.
    return IniFile(AppFolders().IniFileName).ReadBool("Optionen", StdListLockedKey, false);
}

TF_ConvertList::TF_ConvertList(Gtk::Window* owner, ConvertHost& host) : hcL(Sections()), host_(host) {
    F_ConvertList = this;
    set_title("Konvertierungs-Token");
    set_modal(true);
    set_default_size(760, 520);
    // Without an owner, the dialog is placed over the host's dialog owner.
    PlaceOverOwner(*this, owner ? owner : host_.DialogOwner(), true);

    cbRules.append_text("Standard");
    cbRules.append_text("Anwender");
    for (const auto& t : ConvertListFilterTexts()) cbConvertType.append_text(t);
    cbConvertType.set_active(0);
    bnFind.set_icon_from_stock(Gtk::Stock::CLEAR, Gtk::ENTRY_ICON_SECONDARY);
    Label4.set_text("Standard-Regeln können nur betrachtet werden. Anwenderregeln haben Vorrang  und können "
                    "Standards überschreiben.");
    Label4.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("blue"));
    Label4.set_line_wrap(true);
    Label4.set_alignment(0, 0.5);
    lbFile.set_alignment(0, 0.5);
    lblList.set_alignment(0, 0.5);
    lbNr.set_alignment(1, 0.5);

    auto* top = Gtk::manage(new Gtk::Table(2, 3));
    top->set_col_spacings(6);
    top->set_row_spacings(2);
    top->attach(Label3, 0, 1, 0, 1, Gtk::FILL, Gtk::FILL);
    top->attach(Label1, 1, 2, 0, 1, Gtk::FILL, Gtk::FILL);
    top->attach(Label2, 2, 3, 0, 1, Gtk::FILL, Gtk::FILL);
    top->attach(cbRules, 0, 1, 1, 2, Gtk::FILL, Gtk::FILL);
    top->attach(cbConvertType, 1, 2, 1, 2, Gtk::FILL, Gtk::FILL);
    top->attach(bnFind, 2, 3, 1, 2, Gtk::FILL | Gtk::EXPAND, Gtk::FILL);
    for (Gtk::Label* l : {&Label3, &Label1, &Label2}) l->set_alignment(0, 0.5);

    sgConv.SetGridFont("Courier New", 12);
    sgConv.SetRowHeight(18);
    sgConv.SetRowSelect(true);
    // Grid columns take the header's widths so header and grid line up.
    for (int i = 0; i < hcL.Count(); ++i) sgConv.SetColWidth(i, hcL.At(i).width);
    sgConv.SetDrawCell([this](GridPainter& p, int c, int r, TDrawGrid::CellState st) { DrawCell(p, c, r, st); });

    sbUp.add(*Gtk::manage(new Gtk::Arrow(Gtk::ARROW_UP, Gtk::SHADOW_NONE)));
    sbDown.add(*Gtk::manage(new Gtk::Arrow(Gtk::ARROW_DOWN, Gtk::SHADOW_NONE)));
    sbUp.set_tooltip_text("Nach Oben");
    sbDown.set_tooltip_text("Nach unten");
    pnEdits.set_spacing(4);
    for (Gtk::Button* b : {&bnAdd, &btnAddConvert, &bnDuplicate, &bnEdit, &bnDelete, &sbUp, &sbDown})
        pnEdits.pack_start(*b, false, false);
    // Kept out of show_all_children at the end of the constructor, so Button1 stays hidden until
    // shown explicitly.
    Button1.set_no_show_all(true);

    Gtk::VBox* box = get_vbox();
    box->set_spacing(4);
    box->pack_start(*top, false, false);
    box->pack_start(lbFile, false, false);
    box->pack_start(lblList, false, false);
    box->pack_start(hcL, false, false);
    box->pack_start(sgConv, true, true);
    auto* bottom = Gtk::manage(new Gtk::HBox(false, 6));
    bottom->pack_start(pnEdits, false, false);
    bottom->pack_start(lbNr, true, true);
    box->pack_start(*bottom, false, false);
    box->pack_start(Label4, false, false);
    box->pack_start(Button1, false, false);
    add_action_widget(btn2, Gtk::RESPONSE_CLOSE);

    BuildMenu(PopupMenu1,
              {{0, "MenuItem1", "Position verschieben auf...", "", "", [this] { MenuItem1Click(); }}}, {}, Items);
    PopupMenu1.show_all();
    // The popup opens only when the current row holds a rule, which the move command needs.
    AttachPopup(sgConv.Area(), PopupMenu1, [this](GdkEventButton*) { return CurrentRule() >= 0; });

    cbRules.signal_changed().connect(Guarded([this] { cbRulesClick(); }));
    cbConvertType.signal_changed().connect(Guarded([this] { cbConvertTypeClick(); }));
    bnFind.signal_changed().connect(Guarded([this] { bnFindChange(); }));
    bnFind.signal_icon_press().connect(
        Guarded([this](Gtk::EntryIconPosition, const GdkEventButton*) { bnFindRightButtonClick(); }));
    sgConv.signal_current_changed().connect(Guarded([this] { sgConvClick(); }));
    sgConv.signal_double_click().connect(Guarded([this](int, int) { bnEditClick(); }));
    hcL.signal_section_track().connect(Guarded([this](int) { hcLSectionResize(); }));
    // Connected after the default handler, so the header is fitted once the grid has its new size.
    sgConv.Area().signal_size_allocate().connect(Guarded([this](Gtk::Allocation&) { hcLSectionResize(); }), true);
    sgConv.Area().get_hadjustment()->signal_value_changed().connect(
        Guarded([this] { hcL.SetOffset(static_cast<int>(sgConv.Area().get_hadjustment()->get_value())); }));
    bnAdd.signal_clicked().connect(Guarded([this] { bnAddClick(); }));
    btnAddConvert.signal_clicked().connect(Guarded([this] { btnAddConvertClick(); }));
    bnDuplicate.signal_clicked().connect(Guarded([this] { bnDuplicateClick(); }));
    bnEdit.signal_clicked().connect(Guarded([this] { bnEditClick(); }));
    bnDelete.signal_clicked().connect(Guarded([this] { bnDeleteClick(); }));
    sbUp.signal_clicked().connect(Guarded([this] { sbUpClick(); }));
    sbDown.signal_clicked().connect(Guarded([this] { sbDownClick(); }));
    Button1.signal_clicked().connect(Guarded([this] { Button1Click(); }));
    AddNewTimer.SetInterval(500);
    // ShowModal starts the timer only when presets exist, and the first tick stops it, so presets
    // act once, half a second after showing.
    AddNewTimer.OnTimer = [this] { Guard([this] { AddNewTimerTimer(); }); };

    // Runs after every signal is connected, because the list is loaded through the cbRules change
    // handler.
    FormCreate();
    show_all_children();
}

TF_ConvertList::~TF_ConvertList() {
    FormDestroy();
    if (F_ConvertList == this) F_ConvertList = nullptr;
}

void TF_ConvertList::FormCreate() {
    IniFile ini(AppFolders().IniFileName);
    // Saved widths apply only when the section exists; otherwise the widths from Sections stay.
    if (ini.SectionExists(HeaderSection))
        for (int i = 0; i < hcL.Count(); ++i) {
            hcL.SetWidth(i, ini.ReadInteger(HeaderSection, "Header" + std::to_string(i), hcL.At(i).width));
            sgConv.SetColWidth(i, hcL.At(i).width);
        }
    hcLSectionResize();
    const std::string last = ini.ReadString("Optionen", "LastPropEdit", "Anwender");
    // Any saved value other than "Standard" opens the user list.
    SelectRules(last == "Standard" ? "Standard" : "Anwender");  // loads the list
    sgConvClick();
}

void TF_ConvertList::FormShow() {
    if (!LoadWindowPosition(*this, AppFolders().IniFileName, "ConvertList", false))
        PlaceOverOwner(*this, host_.DialogOwner(), true);
}

void TF_ConvertList::FormDestroy() {
    // Stopped first so no tick runs while the dialog is torn down.
    AddNewTimer.Stop();
    SaveWindowPosition(*this, AppFolders().IniFileName, "ConvertList");
    // File errors are shown rather than passed on, since this runs from the destructor.
    try {
        IniFile ini(AppFolders().IniFileName);
        for (int i = 0; i < hcL.Count(); ++i) ini.WriteInteger(HeaderSection, "Header" + std::to_string(i), hcL.At(i).width);
        ini.WriteString("Optionen", "LastPropEdit", cbRules.get_active_text().raw());
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

int TF_ConvertList::ShowModal() {
    FormShow();
    if (Presets.Any()) AddNewTimer.Start();
    const int r = RunModal(*this);
    // Stops the timer when the dialog closed before its first tick.
    AddNewTimer.Stop();
    return r;
}

int TF_ConvertList::RunRuleDialog(TF_PropConvert& dlg) { return RunModal(dlg); }

void TF_ConvertList::SelectConvertType(const std::string& text) { ChooseText(cbConvertType, text); }

void TF_ConvertList::SelectRules(const std::string& text) {
    // Choosing the text that is already active emits no change, so the list is reloaded directly;
    // otherwise the change signal calls cbRulesClick.
    if (cbRules.get_active_text().raw() == text)
        cbRulesClick();
    else
        ChooseText(cbRules, text);  // the change loads the list
}

bool TF_ConvertList::StandardShown() const {
    return const_cast<Gtk::ComboBoxText&>(cbRules).get_active_text().raw() == "Standard";
}

// The user list can always be changed; the standard list only while it is not locked.
bool TF_ConvertList::CanChange() const { return !StandardShown() || !StandardListLocked(); }

// Negative when the current row holds no rule, e.g. the placeholder row; every rule command checks
// this first.
int TF_ConvertList::CurrentRule() const { return model_.RuleOfRow(sgConv.Row()); }

void TF_ConvertList::cbRulesClick() {
    const bool standard = StandardShown();
    const std::string file = standard ? StdConvertFileName() : UserConvertFileName();
    try {
        // On a read error the list is emptied, yet the file name and label are still set to the
        // chosen file.
        model_.Load(file);
    } catch (const FileError& e) {
        model_.Lines.clear();
        ShowError(e.what());
    }
    model_.FileName = file;
    // Edit buttons are disabled while the locked standard list is shown.
    pnEdits.set_sensitive(CanChange());
    lbFile.set_text(MakeValidUtf8(file));
    SetupDB();
}

void TF_ConvertList::SetupDB() {
    model_.SetFilter(cbConvertType.get_active_text().raw());
    model_.ShowAll();
    FillGrid();
    for (int i = 0; i < hcL.Count(); ++i) sgConv.SetColWidth(i, hcL.At(i).width);
}

void TF_ConvertList::FillGrid() {
    // The old row index is restored if it still exists after the refill.
    const int keep = sgConv.Row();
    sgConv.SetRowCount(model_.RowCount());
    for (int r = 0; r < model_.RowCount(); ++r) sgConv.SetRowObject(r, model_.RuleOfRow(r));
    if (keep >= 0 && keep < model_.RowCount()) sgConv.SetRow(keep);
    sgConv.Repaint();
    // Updates the status label for the row now current.
    sgConvClick();
}

void TF_ConvertList::DrawCell(GridPainter& p, int col, int row, TDrawGrid::CellState st) {
    const Rgb text = WindowTextColour(sgConv);
    // Selected or current rows are painted in the highlight colour across every column.
    p.Fill(st.selected || st.currentRow ? 0xA6CAF0 : WindowColour(sgConv));
    const int rule = model_.RuleOfRow(row);
    // A row without a rule stays blank unless the model shows its placeholder, which is drawn from
    // PlaceholderLine.
    if (rule < 0 && !model_.ShowsPlaceholder()) return;  // the empty "no match" row
    const RuleCellLook look =
        RuleListCellLook(rule < 0 ? ConvertListModel::PlaceholderLine() : model_.Lines[static_cast<size_t>(rule)], col);
    const CellRect& c = p.Cell();
    if (look.Image >= 0) p.Image(ConvertImage(sgConv, look.Image), c.x + 2, c.y + 1);
    // The room is the cell width less the text's offset beyond 3 px. E.g. a 100 px cell with TextX
    // 3 allows 98 px; with TextX 21, after an image, 80 px.
    const std::string shown = FitTextToWidth(c.width - 2 - (look.TextX - 3),
                                             [&p](const std::string& s) { return p.TextWidth(s); }, look.Text);
    p.Text(c.x + look.TextX, c.y + 2, shown, InkColour(look.Ink, text));
}

void TF_ConvertList::cbConvertTypeClick() {
    model_.SetFilter(cbConvertType.get_active_text().raw());
    bnFindChange();
    // Focus moves only when the dialog is visible, since this also runs before it is shown.
    if (get_visible()) sgConv.Area().grab_focus();
    sgConvClick();
}

void TF_ConvertList::bnFindChange() {
    model_.Search = bnFind.get_text().raw();
    model_.Apply();
    FillGrid();
}

// Clearing the entry emits its change signal, which reapplies the search through bnFindChange.
void TF_ConvertList::bnFindRightButtonClick() { bnFind.set_text(""); }

void TF_ConvertList::sgConvClick() { lbNr.set_text(model_.Status(sgConv.Row())); }

void TF_ConvertList::hcLSectionResize() { FitHeaderToGrid(hcL, sgConv); }

void FitHeaderToGrid(THeaderControl& header, TDrawGrid& grid) {
    // Setting grid widths can reallocate the grid, whose size handler calls back in here; the
    // flag, reset by the scope guard, stops that loop.
    static bool busy = false;  // the grid's new widths may allocate it again
    if (busy) return;
    const auto fitting = SetForScope(busy, true);
    std::vector<int> widths, captions;
    for (int i = 0; i < header.Count(); ++i) {
        int w = 0, h = 0;
        header.create_pango_layout(MakeValidUtf8(header.At(i).text))->get_pixel_size(w, h);
        widths.push_back(header.At(i).width);
        captions.push_back(w);
    }
    // A width of 1 means the grid is not yet allocated and is passed on as 0.
    const int available = grid.ClientWidth();  // 1 before the grid's first allocation
    const std::vector<int> fit = FitSectionWidths(widths, captions, available > 1 ? available : 0);
    for (int i = 0; i < header.Count(); ++i) {
        // Only widths that differ are set, which keeps further reallocations down; header sections
        // beyond the grid's columns are left alone.
        if (fit[static_cast<size_t>(i)] != widths[static_cast<size_t>(i)]) header.SetWidth(i, fit[static_cast<size_t>(i)]);
        if (i < grid.ColCount() && grid.ColWidth(i) != header.At(i).width) grid.SetColWidth(i, header.At(i).width);
    }
}

bool TF_ConvertList::SaveClientDataSetToStringList() {
    try {
        // Returns false after showing the error; the callers here go on refreshing either way.
        model_.Save();
        return true;
    } catch (const FileError& e) {
        ShowError(e.what());
        return false;
    }
}

void TF_ConvertList::Changed(int rule) {
    SaveClientDataSetToStringList();
    model_.Apply();
    FillGrid();
    // Finds where the rule now appears; if the filter hides it, the current row is not changed.
    const int row = model_.FirstRowOfRule(rule);
    if (row >= 0) sgConv.SetRow(row);
    sgConvClick();
}

void TF_ConvertList::AppendFromDialog(TF_PropConvert& dlg) {
    if (RunRuleDialog(dlg) != Gtk::RESPONSE_OK) return;
    const int rule = model_.Append(BuildRuleLine(dlg));
    Changed(rule);
    // If the filter hides the new rule, the last row is selected instead.
    if (model_.FirstRowOfRule(rule) < 0) sgConv.SetRow(sgConv.RowCount() - 1);
}

void TF_ConvertList::bnAddClick() {
    TF_PropConvert dlg(this, host_);
    // OK stays disabled when the list cannot change, so the dialog only shows the rule.
    dlg.bnOK.set_sensitive(CanChange());
    dlg.DefaultFirstEntries(true, true, true, false);
    // With an active filter, the new rule starts with the filter's source and target frameworks.
    if (model_.FilterActive()) {
        RuleDialogFields f = dlg.Fields();
        f.SrcFW = model_.SrcFW;
        f.DstFW = model_.DstFW;
        dlg.SetFields(f);
    }
    if (Presets.Any()) {
        RuleDialogFields f = dlg.Fields();
        // Presets are applied after the filter frameworks, so they take precedence.
        Presets.ApplyTo(f);
        dlg.SetFields(f);
    }
    AppendFromDialog(dlg);
}

void TF_ConvertList::btnAddConvertClick() {
    const int rule = CurrentRule();
    if (rule < 0 || !CanChange()) return;
    TF_PropConvert dlg(this, host_);
    // ReverseRule gets the shown file's lines and the host's loaded list besides the current
    // rule's fields.
    dlg.SetFields(ReverseRule(RuleLineToFields(model_.Lines[static_cast<size_t>(rule)]), model_.Lines,
                               host_.ConvertRules().Lines));
    dlg.DefaultFirstEntries(false, true, true, false);
    AppendFromDialog(dlg);
}

void TF_ConvertList::bnDuplicateClick() {
    const int rule = CurrentRule();
    if (rule < 0 || !CanChange()) return;
    TF_PropConvert dlg(this, host_);
    LineToRuleDialog(dlg, model_.Lines[static_cast<size_t>(rule)]);
    dlg.DefaultFirstEntries(false, true, true, true);
    AppendFromDialog(dlg);
}

void TF_ConvertList::bnEditClick() {
    const int rule = CurrentRule();
    if (rule < 0) return;
    // FEditing is set here and never cleared in this file.
    FEditing = true;
    TF_PropConvert dlg(this, host_);
    dlg.bnOK.set_sensitive(CanChange());
    LineToRuleDialog(dlg, model_.Lines[static_cast<size_t>(rule)]);
    dlg.DefaultFirstEntries(false, true, true, true);
    // The lock is checked again after the dialog, as the ini option can change while it is open.
    if (RunRuleDialog(dlg) != Gtk::RESPONSE_OK || !CanChange()) return;
    model_.Replace(rule, BuildRuleLine(dlg));
    Changed(rule);
}

void TF_ConvertList::bnDeleteClick() {
    const int rule = CurrentRule();
    if (rule < 0 || !CanChange()) return;
    if (AskYesNo("Soll der aktuelle Eintrag wirklich gelöscht werden?") == MsgResult::No) return;
    const int row = sgConv.Row();
    model_.Delete(rule);
    SaveClientDataSetToStringList();
    model_.Apply();
    FillGrid();
    // Keeps the deleted rule's row, or takes the new last row; e.g. deleting row 4 of 5 rows
    // selects row 3.
    if (row >= 0) sgConv.SetRow(std::min(row, sgConv.RowCount() - 1));
    sgConvClick();
}

void TF_ConvertList::MenuItem1Click() {
    const int cur = CurrentRule();
    if (cur < 0 || !CanChange()) return;
    std::string answer;
    // The prompt shows the current rule's index as its priority.
    if (!InputQueryDlg("Reihenfolge der Bearbeitungsfolge ändern",
                       "Geben Sie die Priorität an(aktuell=" + std::to_string(cur) + ")", answer, false))
        return;
    std::string message;
    int n = 0;
    // On success n is the rule's new index; on failure the model gives a message and nothing is
    // saved.
    if (!model_.MoveTo(cur, answer, message, n)) {
        ShowMessage(message);
        return;
    }
    Changed(n);
}

void TF_ConvertList::sbUpClick() {
    if (!CanChange()) return;
    std::string message;
    // Returns the row that now holds the moved rule, or a negative value when nothing moved; a
    // message may come in either case.
    const int row = model_.Exchange(sgConv.Row(), -1, message);
    if (!message.empty()) ShowMessage(message);
    if (row < 0) return;
    Changed(model_.RuleOfRow(row));
}

void TF_ConvertList::sbDownClick() {
    if (!CanChange()) return;
    std::string message;
    const int row = model_.Exchange(sgConv.Row(), +1, message);
    if (!message.empty()) ShowMessage(message);
    if (row < 0) return;
    Changed(model_.RuleOfRow(row));
}

void TF_ConvertList::AddNewTimerTimer() {
    // Stopped at once, so the presets are used a single time.
    AddNewTimer.Stop();
    // Without a preset list, presets just open the add dialog, which applies them.
    if (Presets.RuleList.empty()) {
        bnAddClick();
        return;
    }
    const std::string list = Presets.RuleList == "Standard" ? "Standard" : "Anwender";
    if (cbRules.get_active_text().raw() != list) SelectRules(list);
    // A rule number that is not an integer becomes 1; the list and number are cleared so they are
    // not used again.
    const int n = StrToIntDef(Presets.RuleNo, 1);
    Presets.RuleList.clear();
    Presets.RuleNo.clear();
    const int row = model_.FirstRowOfRule(n);
    if (row >= 0) {
        sgConv.SetRow(row);
        // Scrolls the preset rule's row to the top of the grid.
        sgConv.SetTopRow(row);
    }
    sgConvClick();
}

void TF_ConvertList::Button1Click() {
    if (!CanChange()) return;
    int added = 0, present = 0;
    model_.CopyFmxVclRulesToLcl(added, present);
    SaveClientDataSetToStringList();
    // Reloads filter and grid after the copied rules were saved.
    SetupDB();
    ShowMessage(std::to_string(added) + " hinzugefügt." + std::to_string(present) + " bereits vorhanden");
}

void ShowConvertListEditor(Gtk::Window* owner, ConvertHost& host) {
    {
        TF_ConvertList editor(owner, host);
        editor.SelectConvertType("Alle");
        editor.ShowModal();
    }
    // Reloads both files into the host's list so the conversion windows use the edited rules.
    if (const std::string error = LoadConvertLists(host.ConvertRules()); !error.empty()) ShowError(error);
}

}  // namespace qavi
