/*
 * Helpers for forms: dialog placement and buttons, a popup menu at a control, the items of a combo
 * box, and a help context number stored on a widget. SetFormFonts walks a form's widget tree and
 * gives each widget a font chosen by its GTK class. The font size is 10 points plus the widget's
 * help context, so that number must be set before the fonts are applied.
 */
#include "platform/widgets/FormUtil.h"

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/combobox.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

namespace qavi {

bool IsMaximized(Gtk::Window& form) {
    Glib::RefPtr<Gdk::Window> w = form.get_window();
    // Also false while the form has no window yet.
    return w && (w->get_state() & Gdk::WINDOW_STATE_MAXIMIZED);
}

void SetHelpContext(Gtk::Widget& w, int value) {
    // The number is kept as the pointer value of the widget's data, so nothing is allocated;
    // HelpContext reads 0 where none was set.
    w.set_data("qavi-helpcontext", reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

int HelpContext(Gtk::Widget& w) {
    return static_cast<int>(reinterpret_cast<intptr_t>(w.get_data("qavi-helpcontext")));
}

namespace {

enum class Style { Unchanged, ByFlag };

void ApplyFont(Gtk::Widget& w, const std::string& family, Style style, bool bold) {
    // Starts from the widget's current font, so only the family, the size and, with ByFlag, the
    // weight change; help context 2 gives 12 points.
    Pango::FontDescription fd = w.get_style() ? w.get_style()->get_font() : Pango::FontDescription();
    fd.set_family(family);
    fd.set_size((10 + HelpContext(w)) * Pango::SCALE);
    if (style == Style::ByFlag) fd.set_weight(bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
    w.modify_font(fd);
}

void ApplyByKind(Gtk::Widget& w, const std::string& name, bool bold) {
    // Kinds map onto GTK classes: edits, combo boxes, memos, grids and trees take the chosen
    // font; labels, buttons, check boxes and tool bars keep "Arial"; panels and list boxes take
    // the chosen name with their own style.
    if (dynamic_cast<Gtk::SpinButton*>(&w)) ApplyFont(w, "Arial", Style::Unchanged, bold);
    else if (dynamic_cast<Gtk::Entry*>(&w) || dynamic_cast<Gtk::ComboBox*>(&w) ||
             dynamic_cast<Gtk::TextView*>(&w))
        ApplyFont(w, name, Style::ByFlag, bold);
    else if (dynamic_cast<Gtk::TreeView*>(&w))
        ApplyFont(w, name, w.get_data("qavi-listbox") ? Style::Unchanged : Style::ByFlag, bold);
    else if (dynamic_cast<Gtk::Frame*>(&w))
        ApplyFont(w, name, Style::Unchanged, bold);
    else if (dynamic_cast<Gtk::Toolbar*>(&w) || dynamic_cast<Gtk::Label*>(&w) ||
             dynamic_cast<Gtk::Button*>(&w))
        ApplyFont(w, "Arial", Style::Unchanged, bold);
}

void Walk(Gtk::Widget& w, const std::string& name, bool bold) {
    // The widget is styled before its children, so a label inside a button is visited on its own
    // and gets Arial.
    ApplyByKind(w, name, bold);
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : c->get_children()) Walk(*child, name, bold);
}

}  // namespace

void PlaceOverOwner(Gtk::Window& dialog, Gtk::Window* owner, bool centerWithoutOwner) {
    if (owner) {
        dialog.set_transient_for(*owner);
        dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    } else if (centerWithoutOwner) {
        dialog.set_position(Gtk::WIN_POS_CENTER);
    }
}

// Cancel is added before OK, and OK is made the default response.
void AddCancelOk(Gtk::Dialog& dialog, Gtk::Button& cancel, Gtk::Button& ok) {
    dialog.add_action_widget(cancel, Gtk::RESPONSE_CANCEL);
    dialog.add_action_widget(ok, Gtk::RESPONSE_OK);
    ok.set_can_default(true);
    dialog.set_default_response(Gtk::RESPONSE_OK);
}

void SetFormFonts(Gtk::Container& form, bool bold, std::string fontName) {
    // An empty name means Arial; everything from the first '[' on is cut, e.g. "Tahoma[1]" becomes
    // "Tahoma". Only the form's children are walked, so the form itself keeps its font.
    if (fontName.empty()) fontName = "Arial";
    size_t br = fontName.find('[');
    if (br != std::string::npos) fontName.erase(br);
    for (Gtk::Widget* child : form.get_children()) Walk(*child, fontName, bold);
}

void PopupUnderControl(Gtk::Widget& control, Gtk::Menu& popup, int mode) {
    Glib::RefPtr<Gdk::Window> win = control.get_window();
    int ox = 0, oy = 0;
    if (win) win->get_origin(ox, oy);
    Gtk::Allocation a = control.get_allocation();
    int x = ox + a.get_x();
    // Mode 0 puts the menu at the control's bottom edge, any other mode one pixel above its top;
    // without a window the origin is 0, 0.
    int y = mode == 0 ? oy + a.get_y() + a.get_height() : oy + a.get_y() - 1;
    popup.popup(
        [x, y](int& px, int& py, bool& pushIn) {
            px = x;
            py = y;
            // pushIn lets GTK move the menu back onto the screen.
            pushIn = true;
        },
        0, gtk_get_current_event_time());
}

std::vector<std::string> ComboItems(Gtk::ComboBox& combo) {
    std::vector<std::string> out;
    if (Glib::RefPtr<Gtk::TreeModel> model = combo.get_model())
        for (const auto& row : model->children()) {
            Glib::ustring s;
            // Column 0 of each top-level row is read as a string; without a model the result is
            // empty.
            row.get_value(0, s);
            out.push_back(s.raw());
        }
    return out;
}

}  // namespace qavi
