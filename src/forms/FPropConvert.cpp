/*
 * Builds the rule dialog as a two-column table of labels and controls, and moves one rule's fields
 * between those controls and a RuleDialogFields value. SetFields fills the controls and Fields
 * reads them back; BuildRuleLine and LineToRuleDialog wrap these two with the conversion to and
 * from a rule line. The target-framework box drives the minimum-IDE box: each change of it refills
 * the list from the host through cbDstFrameWCloseUp. The window position is loaded under "Prop"
 * when the dialog is created and saved when it is destroyed.
 */
#include "forms/FPropConvert.h"

#include <algorithm>

#include "common/WindowPosition.h"
#include "common/uCommon.h"
#include "platform/base/FileBase.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {


// Reads the chosen entry's text as raw bytes, so const members such as Fields can read a box.
std::string Text(const Gtk::ComboBoxText& c) { return const_cast<Gtk::ComboBoxText&>(c).get_active_text().raw(); }
// An editable box is read from its entry, so a class name typed by hand counts even when no list
// entry holds it.
std::string Text(const Gtk::ComboBoxEntryText& c) {
    return const_cast<Gtk::ComboBoxEntryText&>(c).get_entry()->get_text().raw();
}

// Matches whole text, case-sensitive: with items {"Alle", "D7"}, "d7" finds nothing and the box is
// cleared rather than keeping its old choice.
void Choose(Gtk::ComboBoxText& c, const std::string& text) {
    const std::vector<std::string> items = ComboItems(c);
    auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end())
        c.unset_active();
    else
        c.set_active(static_cast<int>(it - items.begin()));
}

// A class field: its text joins the box's entries (unless "Alle") and is shown.
void ShowClass(Gtk::ComboBoxEntryText& c, const std::string& text) {
    // Empty text and "Alle" in any case both show "Alle" without adding an entry, since the
    // constructor already listed it.
    if (text.empty() || SameTextNoCase(text, "Alle")) {
        c.get_entry()->set_text("Alle");
        return;
    }
    const std::vector<std::string> items = ComboItems(c);
    // Only an unlisted name is appended, so showing the same rule twice does not add duplicate
    // entries.
    if (std::find(items.begin(), items.end(), text) == items.end()) c.append_text(MakeValidUtf8(text));
    c.get_entry()->set_text(MakeValidUtf8(text));
}

void Ink(Gtk::Entry& e, const char* colour) { e.modify_text(Gtk::STATE_NORMAL, Gdk::Color(colour)); }

}  // namespace

// The boxes are filled before the changed signal is connected and before FormCreate, because
// FormCreate refills the minimum-IDE list from the target framework.
TF_PropConvert::TF_PropConvert(Gtk::Window* owner, ConvertHost& host) : host_(host) {
    set_title("Konvertierungseintrag erstellen oder bearbeiten");
    set_resizable(false);
    set_modal(true);
    PlaceOverOwner(*this, owner ? owner : host_.DialogOwner(), true);
    // Both framework boxes get the same list, so a framework has the same row in each.
    for (const char* f : kFrameworks) cbSrcFrameW.append_text(f), cbDstFrameW.append_text(f);
    // The action's row number is what Fields and SetFields exchange, so the order of
    // kConvActionTexts gives each action its number.
    for (const char* a : kConvActionTexts) cbAction.append_text(a);
    cbSrcComp.append_text("Alle");
    cbDstComp.append_text("Alle");
    Ink(edSrcProp, "red");
    Ink(edDstProp, "red");
    Ink(edVal, "blue");
    lbHeading.set_markup("<b>Quelle-Ziel</b>");
    lbHeading.set_alignment(0, 0.5);
    lbValHint.set_alignment(0, 0.5);
    lbNote.set_alignment(0, 0.5);

    struct Row {
        Gtk::Label* label;
        Gtk::Widget* control;
    };
    // Each pair becomes one table row, the label right-aligned in column 0 and the control in
    // column 1; row 0 holds the heading.
    const Row rows[] = {{&Label1, &cbSrcFrameW}, {&Label2, &cbDstFrameW},  {&Label3, &cbSrcComp},
                        {&Label4, &edSrcProp},   {&Label5, &edDstProp},    {&Label6, &cbDstComp},
                        {&Label7, &cbAction},    {&Label8, &edExceptComp}, {&Label9, &cbMinIDE},
                        {&Label10, &edVal}};
    table_.set_row_spacings(4);
    table_.set_col_spacings(8);
    table_.set_border_width(8);
    table_.attach(lbHeading, 0, 2, 0, 1, Gtk::FILL, Gtk::FILL);
    guint r = 1;
    for (const Row& row : rows) {
        row.label->set_alignment(1, 0.5);
        table_.attach(*row.label, 0, 1, r, r + 1, Gtk::FILL, Gtk::FILL);
        row.control->set_size_request(260, -1);
        table_.attach(*row.control, 1, 2, r, r + 1, Gtk::FILL | Gtk::EXPAND, Gtk::FILL);
        ++r;
    }
    // After the ten rows r is 11, so the table grows to 13 rows to take the hint and the note
    // below them.
    table_.resize(r + 2, 2);
    table_.attach(lbValHint, 1, 2, r, r + 1, Gtk::FILL, Gtk::FILL);
    table_.attach(lbNote, 0, 2, r + 1, r + 2, Gtk::FILL, Gtk::FILL);
    get_vbox()->pack_start(table_, true, true);
    AddCancelOk(*this, bnCancel, bnOK);
    // Fires on every change, including those made by SetFields and DefaultFirstEntries, so the
    // minimum-IDE list always follows the target framework shown.
    cbDstFrameW.signal_changed().connect(Guarded([this] { cbDstFrameWCloseUp(); }));
    FormCreate();
    show_all_children();
}

TF_PropConvert::~TF_PropConvert() { FormDestroy(); }

void TF_PropConvert::FormCreate() {
    LoadWindowPosition(*this, AppFolders().IniFileName, "Prop", false);
    cbDstFrameWCloseUp();
}

void TF_PropConvert::FormDestroy() { SaveWindowPosition(*this, AppFolders().IniFileName, "Prop"); }

void TF_PropConvert::cbDstFrameWCloseUp() {
    // The choice is read before clear_items drops it; when nothing was chosen the refilled list
    // stays unselected.
    const std::string keep = Text(cbMinIDE);
    const std::string target = Text(cbDstFrameW);
    cbMinIDE.clear_items();
    for (const auto& i : MinIdeItems(host_, target)) cbMinIDE.append_text(MakeValidUtf8(i));
    if (!keep.empty()) Choose(cbMinIDE, keep);
}

std::vector<std::string> TF_PropConvert::MinIdeEntries() const {
    return ComboItems(const_cast<Gtk::ComboBoxText&>(cbMinIDE));
}

RuleDialogFields TF_PropConvert::Fields() const {
    RuleDialogFields f;
    f.SrcFW = Text(cbSrcFrameW);
    f.DstFW = Text(cbDstFrameW);
    f.SrcComp = Text(cbSrcComp);
    f.SrcProp = edSrcProp.get_text().raw();
    f.DstProp = edDstProp.get_text().raw();
    f.DstComp = Text(cbDstComp);
    // No chosen action gives row -1, which becomes 0, the first action.
    f.Action = std::max(0, const_cast<Gtk::ComboBoxText&>(cbAction).get_active_row_number());
    f.ExceptComp = edExceptComp.get_text().raw();
    f.MinIDE = Text(cbMinIDE);
    f.Value = edVal.get_text().raw();
    return f;
}

void TF_PropConvert::SetFields(const RuleDialogFields& f) {
    Choose(cbSrcFrameW, f.SrcFW);
    Choose(cbDstFrameW, f.DstFW);  // refills the minimum-IDE list
    ShowClass(cbSrcComp, f.SrcComp);
    edSrcProp.set_text(MakeValidUtf8(f.SrcProp));
    edDstProp.set_text(MakeValidUtf8(f.DstProp));
    ShowClass(cbDstComp, f.DstComp);
    // An action number out of range shows the nearest end: 7 shows row 4, -1 shows row 0.
    cbAction.set_active(std::clamp(f.Action, 0, 4));
    edExceptComp.set_text(MakeValidUtf8(f.ExceptComp));
    if (f.MinIDE.empty()) {
        // An empty minimum IDE selects the list's first entry.
        cbMinIDE.set_active(0);
    } else {
        // Read after the target framework was chosen above, so this is the already refilled list.
        const std::vector<std::string> items = MinIdeEntries();
        // A name the list does not know stays the rule's minimum IDE.
        if (std::find(items.begin(), items.end(), f.MinIDE) == items.end()) cbMinIDE.append_text(MakeValidUtf8(f.MinIDE));
        Choose(cbMinIDE, f.MinIDE);
    }
    edVal.set_text(MakeValidUtf8(f.Value));
}

// Only boxes showing nothing are set; an existing choice stays. The class boxes are judged by
// their entry text, the others by their row number.
void TF_PropConvert::DefaultFirstEntries(bool frameworks, bool classes, bool action, bool minIde) {
    if (frameworks) {
        if (cbSrcFrameW.get_active_row_number() < 0) cbSrcFrameW.set_active(0);
        if (cbDstFrameW.get_active_row_number() < 0) cbDstFrameW.set_active(0);
    }
    if (classes) {
        if (Text(cbSrcComp).empty()) cbSrcComp.get_entry()->set_text("Alle");
        if (Text(cbDstComp).empty()) cbDstComp.get_entry()->set_text("Alle");
    }
    if (action && cbAction.get_active_row_number() < 0) cbAction.set_active(0);
    if (minIde && cbMinIDE.get_active_row_number() < 0) cbMinIDE.set_active(0);
}

std::string BuildRuleLine(const TF_PropConvert& dlg) { return BuildRuleLine(dlg.Fields()); }

void LineToRuleDialog(TF_PropConvert& dlg, const std::string& line) { dlg.SetFields(RuleLineToFields(line)); }

}  // namespace qavi
