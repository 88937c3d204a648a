/*
 * Builds two kinds of control rows for narrow windows. TToolRow wraps each added widget in a tool
 * item whose visibility follows the widget's. When the toolbar overflows, GTK asks for a menu
 * entry through the create-menu-proxy signal, and ProxyFor builds one from the widget's current
 * state: a check item for a toggle button, an activating item for a button, or a submenu of
 * choices for a combo box. TGiveWayRow replaces HBox's allocation: every shown child first gets
 * its requested width, then boxes added with AddBox share what is left in proportion to how far
 * each falls short of its natural width.
 */
#include "platform/widgets/ToolRow.h"

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/combobox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/toolitem.h>

#include <algorithm>
#include <vector>

#include "platform/widgets/Events.h"

namespace qavi {

namespace {

const char* const kProxyId = "qavi-tool-row";

// Depth-first search. A label with empty text does not end the search, so the result is the first
// non-empty label text, or "" when there is none.
std::string FirstLabelText(Gtk::Widget& w) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&w)) return l->get_text();
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : c->get_children())
            if (std::string t = FirstLabelText(*child); !t.empty()) return t;
    return "";
}

// The order is the given text, then the first label caption, then the tooltip, then the widget
// name as a last resort.
std::string MenuTextOf(Gtk::Widget& w, const std::string& given) {
    if (!given.empty()) return given;
    if (std::string t = FirstLabelText(w); !t.empty()) return t;
    if (std::string t = w.get_tooltip_text(); !t.empty()) return t;
    return w.get_name();
}

// The entry of w in the arrow's menu, made when the menu opens (so it shows w's state then).
Gtk::MenuItem* ProxyFor(Gtk::Widget& w, const std::string& text) {
    Gtk::MenuItem* item = nullptr;
    // ToggleButton is tested before Button because it derives from Button; in the other order a
    // toggle would become a plain click entry.
    if (auto* t = dynamic_cast<Gtk::ToggleButton*>(&w)) {
        auto* check = Gtk::manage(new Gtk::CheckMenuItem(text));
        check->set_active(t->get_active());
        check->signal_toggled().connect(Guarded([t, check] {
            // Copies the state only when it differs, so the toggle button's own toggled signal
            // fires only on a real change.
            if (t->get_active() != check->get_active()) t->set_active(check->get_active());
        }));
        item = check;
    } else if (auto* b = dynamic_cast<Gtk::Button*>(&w)) {
        item = Gtk::manage(new Gtk::MenuItem(text));
        item->signal_activate().connect(Guarded([b] { b->clicked(); }));
    } else if (auto* combo = dynamic_cast<Gtk::ComboBox*>(&w)) {
        item = Gtk::manage(new Gtk::MenuItem(text));
        auto* sub = Gtk::manage(new Gtk::Menu());
        // Column 0 of each combo row is read as a string. index counts rows, so the n-th choice
        // sets active row n. A combo without a model gets an empty submenu.
        GtkTreeModel* model = gtk_combo_box_get_model(combo->gobj());
        GtkTreeIter it;
        int index = 0;
        for (bool ok = model && gtk_tree_model_get_iter_first(model, &it); ok;
             ok = gtk_tree_model_iter_next(model, &it), ++index) {
            gchar* s = nullptr;
            gtk_tree_model_get(model, &it, 0, &s, -1);
            auto* choice = Gtk::manage(new Gtk::MenuItem(s ? s : ""));
            // gtk_tree_model_get hands out a copy of a string column, which the caller frees.
            g_free(s);
            choice->signal_activate().connect(Guarded([combo, index] { combo->set_active(index); }));
            sub->append(*choice);
        }
        sub->show_all();
        item->set_submenu(*sub);
    }
    // Other widget kinds get no entry (nullptr). An entry is disabled while its widget is.
    if (item) item->set_sensitive(w.is_sensitive());
    return item;
}

}  // namespace

TToolRow::TToolRow() {
    set_show_arrow(true);
    set_toolbar_style(Gtk::TOOLBAR_BOTH);
}

void TToolRow::Add(Gtk::Widget& w, const std::string& menuText) {
    auto* item = Gtk::manage(new Gtk::ToolItem());
    item->add(w);
    // no_show_all keeps a show_all on the toolbar from revealing the item; the item's visibility
    // follows w through the two handlers below.
    item->set_no_show_all(true);
    // A widget that has not opted out of show_all is shown, so added widgets appear by default.
    if (!w.get_no_show_all()) w.show();
    item->set_visible(w.get_visible());
    w.signal_show().connect([item] { item->show(); });
    w.signal_hide().connect([item] { item->hide(); });
    item->signal_create_menu_proxy().connect(
        GuardedR<bool>(false, [this, item, &w, menuText] {
            Gtk::MenuItem* proxy = ProxyFor(w, MenuTextOf(w, menuText));
            if (!proxy) return false;
            item->set_proxy_menu_item(kProxyId, *proxy);
            return true;
        }),
        false);
    append(*item);
}

Gtk::SeparatorToolItem& TToolRow::AddSeparator() {
    auto* s = Gtk::manage(new Gtk::SeparatorToolItem());
    append(*s);
    // As with Add, a later show_all on the row cannot undo a hide of this separator.
    s->set_no_show_all(true);
    s->show();
    return *s;
}

void BuildToolBar(TToolRow& row, const std::vector<ToolDef>& rows, NamedItems& reg) {
    // No menu text is passed, so each button's arrow-menu entry takes its caption, hint or name.
    for (const ToolDef& d : rows) row.Add(*MakeToolButton(d, reg));
}

// Only the minimum width is requested; the height is left to the widget. The stored natural width
// is at least min: AddBox(w, 80, 50) stores 80, and such a box never grows.
void TGiveWayRow::AddBox(Gtk::Widget& w, int min, int natural) {
    w.set_size_request(min, -1);
    natural_[&w] = std::max(min, natural);
    pack_start(w, Gtk::PACK_SHRINK);
}

// The widget gets no natural_ entry, so on_size_allocate never widens it past its requisition.
void TGiveWayRow::AddFixed(Gtk::Widget& w) { pack_start(w, Gtk::PACK_SHRINK); }

// Example: two boxes request 80 and 60 with naturals 200 and 100, so they lack 120 and 40
// (wantMore 160). On a 200-pixel row with no border or spacing, used is 140 and spare is 60. They
// get 60*120/160=45 and 60*40/160=15, giving 125 and 75. Integer division can leave a few pixels
// unused. When the row is narrower than used, spare is 0 and every child keeps its requested
// width.
void TGiveWayRow::on_size_allocate(Gtk::Allocation& a) {
    // Overriding replaces the box's own allocation handling, so the container records its
    // allocation itself.
    set_allocation(a);
    std::vector<Gtk::Widget*> shown;
    for (Gtk::Widget* c : get_children())
        if (c->get_visible()) shown.push_back(c);
    std::vector<int> widths;
    int used = 0, wantMore = 0;
    for (Gtk::Widget* c : shown) {
        GtkRequisition r{};
        gtk_widget_get_child_requisition(c->gobj(), &r);
        widths.push_back(r.width);
        used += r.width;
        if (auto it = natural_.find(c); it != natural_.end()) wantMore += std::max(0, it->second - r.width);
    }
    const int border = static_cast<int>(get_border_width());
    const int spacing = get_spacing();
    if (!shown.empty()) used += spacing * static_cast<int>(shown.size() - 1);
    // The boxes grow towards their natural widths, each in proportion to what it lacks.
    const int spare = std::min(std::max(0, a.get_width() - 2 * border - used), wantMore);
    for (size_t i = 0; i < shown.size() && wantMore > 0; ++i)
        if (auto it = natural_.find(shown[i]); it != natural_.end())
            widths[i] += static_cast<int>(static_cast<long long>(spare) * std::max(0, it->second - widths[i]) / wantMore);
    int x = a.get_x() + border;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Children are laid left to right, filling the row's height inside the border, at least 1
        // pixel.
        Gtk::Allocation ca(x, a.get_y() + border, widths[i], std::max(1, a.get_height() - 2 * border));
        shown[i]->size_allocate(ca);
        x += widths[i] + spacing;
    }
}

}  // namespace qavi
