/*
 * Builds a modal text-input dialog with a coloured prompt header, an editable combo box, an
 * optional folder-picker button, an optional help button and a wrapped info text. Three InputQuery
 * functions offer it, and all of them go through RunInput. RunInput configures the dialog and runs
 * it modally. It writes the typed text back to the caller's value only on OK, and only when the
 * text differs from what was first shown. Clicking the "Eingabe:" label opens a menu that clears
 * the combo box's list or removes its active entry.
 */
#include "common/zq_input.h"

#include <gtkmm/alignment.h>
#include <gtkmm/liststore.h>
#include <gtkmm/stock.h>
#include <gdkmm/cursor.h>

#include "common/DialogHost.h"
#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {
// Colours of the form description (class-library colour values, blue-green-red).
Gdk::Color ColorOf(unsigned bgr) {
    // Each 8-bit channel is multiplied by 257 to fill the 16-bit range, so 0xFF becomes 65535. The
    // lowest byte is red.
    Gdk::Color c;
    c.set_rgb(static_cast<gushort>((bgr & 0xFF) * 257), static_cast<gushort>(((bgr >> 8) & 0xFF) * 257),
              static_cast<gushort>(((bgr >> 16) & 0xFF) * 257));
    return c;
}
}  // namespace

TzqInput::TzqInput(Gtk::Window* owner) {
    set_name("zqInput");
    set_title("Bearbeiten...");
    set_modal(true);
    set_has_separator(false);
    PlaceOverOwner(*this, owner, true);
    set_default_size(FormWidth, FormHeight);

    Gtk::VBox& box = *get_vbox();
    Panel1.modify_bg(Gtk::STATE_NORMAL, ColorOf(11598072));
    Panel1.set_size_request(-1, 73);
    Image1.set(Gtk::Stock::EDIT, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    Image1.set_size_request(24, 24);
    Image1.set_alignment(0.5, 0.0);
    lbPrompt.set_line_wrap(true);
    lbPrompt.set_alignment(0.0, 0.0);
    lbPrompt.set_size_request(405, 53);
    lbPromptBack.modify_bg(Gtk::STATE_NORMAL, ColorOf(10811901));
    lbPromptBack.add(lbPrompt);
    Panel1Row.set_border_width(8);
    Panel1Row.set_spacing(10);
    Panel1Row.pack_start(Image1, false, false);
    Panel1Row.pack_start(lbPromptBack, true, true);
    Panel1Box.pack_start(Panel1Row, true, true);
    Panel1Box.pack_end(Shape1, false, false);
    Panel1.add(Panel1Box);
    box.pack_start(Panel1, false, false);

    lbInput.set_text("Eingabe:");
    lbInput.set_alignment(0.0, 0.5);
    lbInputBox.add(lbInput);
    lbInputBox.set_visible_window(false);
    // The event box has no window of its own, so it must ask for button presses to let the label
    // open the menu.
    lbInputBox.add_events(Gdk::BUTTON_PRESS_MASK);
    lbInputBox.signal_button_press_event().connect(GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton*) {
        lbInputMouseDown();
        return true;
    }));
    // The hand cursor needs the GDK window, which exists only once the widget is realized.
    lbInputBox.signal_realize().connect(Guarded([this] {
        if (auto w = lbInputBox.get_window()) w->set_cursor(Gdk::Cursor(Gdk::HAND2));
    }));
    Gtk::Alignment* inputLabelPad = Gtk::manage(new Gtk::Alignment(0, 0.5, 0, 0));
    inputLabelPad->set_padding(8, 2, 16, 0);
    inputLabelPad->add(lbInputBox);
    box.pack_start(*inputLabelPad, false, false);

    edInput.set_size_request(436, -1);
    // Enter in the entry activates the dialog's default widget.
    edInput.get_entry()->set_activates_default(true);
    bnDir.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::DIRECTORY, Gtk::ICON_SIZE_MENU)));
    bnDir.set_relief(Gtk::RELIEF_NONE);
    bnDir.set_size_request(DirButtonWidth, -1);
    // This keeps the button out of show_all_children, so SetShowDirButton alone decides whether it
    // appears.
    bnDir.set_no_show_all(true);
    bnDir.signal_clicked().connect(Guarded([this] { bnDirClick(); }));
    InputRow.set_spacing(4);
    InputRow.pack_start(edInput, false, false);
    InputRow.pack_start(bnDir, false, false);
    Gtk::Alignment* inputPad = Gtk::manage(new Gtk::Alignment(0, 0.5, 0, 0));
    inputPad->set_padding(0, 0, 16, 0);
    inputPad->add(InputRow);
    box.pack_start(*inputPad, false, false);

    lbMoreInfo.set_line_wrap(true);
    lbMoreInfo.set_alignment(0.0, 0.0);
    lbMoreInfo.set_size_request(436, 48);
    Gtk::Alignment* infoPad = Gtk::manage(new Gtk::Alignment(0, 0, 0, 0));
    infoPad->set_padding(6, 0, 16, 0);
    infoPad->add(lbMoreInfo);
    box.pack_start(*infoPad, true, true);

    // Left to right: help, Abbrechen, Ok, aligned to the right edge.
    bnHelp.set_label("_Hilfe");
    bnHelp.set_use_underline(true);
    // The help button likewise stays hidden until FormShow finds a help topic.
    bnHelp.set_no_show_all(true);
    bnHelp.signal_clicked().connect(Guarded([this] { bnHelpClick(); }));
    bnCancel.set_label("Abbrechen");
    bnOk.set_label("_Ok");
    bnOk.set_use_underline(true);
    Gtk::ButtonBox& area = *get_action_area();
    area.set_layout(Gtk::BUTTONBOX_END);
    area.pack_start(bnHelp);
    AddCancelOk(*this, bnCancel, bnOk);

    BuildMenu(PopupMenu1,
              {{0, "AlleListeneintrgelschen1", "Alle Listeneinträge löschen", "", "",
                [this] { AlleListeneintrgelschen1Click(); }},
               {0, "AktuellenListeneintraglschen1", "Aktuellen Listeneintrag löschen", "", "",
                [this] { AktuellenListeneintraglschen1Click(); }}},
              {}, Items);

    SetFormFonts(*this, false, "");
    show_all_children();
    edInput.grab_focus();
}

void TzqInput::SetShowDirButton(bool show) {
    bnDir.set_visible(show);
    // Without the button, the window is narrowed by the button's width plus 10 pixels of spacing.
    // The resize call applies this to a window that already has a size.
    width_ = show ? FormWidth : FormWidth - (DirButtonWidth + 10);
    set_default_size(width_, FormHeight);
    resize(width_, FormHeight);
}

std::string TzqInput::Text() const {
    // get_entry is not const, hence the cast.
    return const_cast<Gtk::ComboBoxEntryText&>(edInput).get_entry()->get_text().raw();
}

// The entry accepts only UTF-8, so invalid bytes are repaired before display.
void TzqInput::SetText(const std::string& text) { edInput.get_entry()->set_text(MakeValidUtf8(text)); }

void TzqInput::on_show() {
    // This runs before the base show, so the help button's visibility is settled before the dialog
    // maps.
    FormShow();
    Gtk::Dialog::on_show();
}

void TzqInput::FormShow() { bnHelp.set_visible(!HelpTopic.empty()); }

bool TzqInput::on_focus_in_event(GdkEventFocus* e) {
    Guard([this] { FormActivate(); });
    return Gtk::Dialog::on_focus_in_event(e);
}

void TzqInput::FormActivate() {
    int x = 0, y = 0;
    get_position(x, y);
    // This runs on every focus gain. A window whose top is above 51 pixels is pushed 100 pixels
    // down, so y 20 becomes 120.
    if (y < 51) move(x, y + 100);
}

void TzqInput::lbInputMouseDown() { PopupUnderControl(lbInputBox, PopupMenu1, 0); }

void TzqInput::AlleListeneintrgelschen1Click() {
    // Both list actions need the combo box's model to be a ListStore; otherwise they do nothing.
    auto store = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(edInput.get_model());
    if (store && !store->children().empty()) store->clear();
}

void TzqInput::AktuellenListeneintraglschen1Click() {
    auto store = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(edInput.get_model());
    // Nothing is removed when no entry is active.
    Gtk::TreeModel::iterator it = edInput.get_active();
    if (store && it) store->erase(it);
}

void TzqInput::bnDirClick() {
    ChooserRequest req;
    req.kind = ChooserKind::Folder;
    req.title = "Verzeichnis wählen";
    // A prompt that mentions "Netz" starts the chooser at "//".
    if (lbPrompt.get_text().find("Netz") != Glib::ustring::npos) req.start = "//";
    std::string folder;
    // A chosen folder replaces the field's text; a cancelled choice leaves the text as it was.
    if (ChooseFileOrFolder(this, req, folder)) SetText(folder);
}

namespace {
bool RunInput(const std::string& caption, const std::string& prompt, const std::string* info,
              std::string& value, bool showDir, const std::string& helpTopic) {
    TzqInput dlg(CurrentDialogOwner());
    dlg.HelpTopic = helpTopic;
    // These are set before the dialog runs, since its width and the help button depend on them.
    dlg.SetShowDirButton(showDir);
    dlg.set_title(MakeValidUtf8(caption));
    dlg.lbPrompt.set_text(MakeValidUtf8(prompt));
    if (info) dlg.lbMoreInfo.set_text(MakeValidUtf8(*info));
    dlg.SetText(value);
    // The field shows bytes that are not UTF-8 repaired; an untouched value keeps its bytes.
    const std::string shown = dlg.Text();
    // Cancel or closing the dialog returns false and leaves Value untouched.
    if (RunModal(dlg) != Gtk::RESPONSE_OK) return false;
    if (const std::string typed = dlg.Text(); typed != shown) value = typed;
    return true;
}
}  // namespace

bool InputQueryDlg(const std::string& Caption, const std::string& Prompt, std::string& Value,
                   bool ShowDirButton) {
    // A null info leaves the info text empty.
    return RunInput(Caption, Prompt, nullptr, Value, ShowDirButton, "");
}

bool InputQueryDlgHelp(const std::string& Caption, const std::string& Prompt, std::string& Value,
                       bool ShowDirButton, const std::string& HelpTopic) {
    return RunInput(Caption, Prompt, nullptr, Value, ShowDirButton, HelpTopic);
}

bool InputQueryDlgInfo(const std::string& Caption, const std::string& Prompt,
                       const std::string& Info, std::string& Value, bool ShowDirButton) {
    return RunInput(Caption, Prompt, &Info, Value, ShowDirButton, "");
}

}  // namespace qavi
