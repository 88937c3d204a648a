/*
 * Turns "&"-marked captions into GTK form and builds menus and tool bars from tables of rows,
 * registering each named widget in a NamedItems map. BuildMenu walks the rows once and keeps a
 * stack of shells indexed by relative level, so each row goes into the shell of its level. A tool
 * button holds a vertical box with an optional image and label; ToolLabel relies on that layout to
 * find the label again for ToolCaption and SetToolCaption.
 */
#include "platform/widgets/MenuTable.h"

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/image.h>
#include <gtkmm/imagemenuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/stock.h>

#include "platform/widgets/Events.h"

namespace qavi {

// "&&" becomes a literal "&", a single "&" becomes "_", and a literal "_" is doubled; "Save &&
// &Quit_x" becomes "Save & _Quit__x". A trailing lone "&" also becomes "_".
std::string MnemonicToGtk(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

// A lone "&" is dropped and "&&" keeps one "&"; "A&&&B" becomes "A&B".
std::string StripMnemonic(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

namespace {

// The checks run in order, so a checkable row never gets its image, and a "-" caption is always a
// separator whatever its other fields say.
Gtk::MenuItem* MakeItem(const MenuDef& d) {
    if (d.caption == "-") return Gtk::manage(new Gtk::SeparatorMenuItem());
    if (d.checkable) return Gtk::manage(new Gtk::CheckMenuItem(MnemonicToGtk(d.caption), true));
    if (!d.image.empty()) {
        auto* item = Gtk::manage(new Gtk::ImageMenuItem(MnemonicToGtk(d.caption), true));
        item->set_image(*Gtk::manage(new Gtk::Image(Gtk::StockID(d.image), Gtk::ICON_SIZE_MENU)));
        return item;
    }
    return Gtk::manage(new Gtk::MenuItem(MnemonicToGtk(d.caption), true));
}

}  // namespace

void BuildMenu(Gtk::MenuShell& shell, const std::vector<MenuDef>& rows,
               const Glib::RefPtr<Gtk::AccelGroup>& accel, NamedItems& reg) {
    // parents[k] is the shell that rows of level k go into.
    std::vector<Gtk::MenuShell*> parents{&shell};
    Gtk::MenuItem* last = nullptr;
    // Levels count from the first row's level; a table that starts at level 1 puts its level-1
    // rows straight into shell.
    const int base = rows.empty() ? 0 : rows.front().level;
    for (const MenuDef& d : rows) {
        size_t depth = static_cast<size_t>(d.level - base);
        // A row deeper than the current stack opens exactly one sub-menu under the previous item,
        // so levels 1 then 3 still nest only one step. A row with no previous item to nest under
        // is skipped.
        if (depth > parents.size() - 1) {
            // Open a sub-menu under the last item.
            if (!last) continue;
            auto* sub = Gtk::manage(new Gtk::Menu());
            if (accel) sub->set_accel_group(accel);
            last->set_submenu(*sub);
            parents.push_back(sub);
            depth = parents.size() - 1;
        }
        // Going back to a shallower level drops the deeper shells; with the stack [bar, menu,
        // sub], a row at relative depth 1 cuts it to [bar, menu] and is added to menu.
        parents.resize(depth + 1);
        Gtk::MenuItem* item = MakeItem(d);
        parents.back()->append(*item);
        item->set_sensitive(d.enabled);
        if (d.visible)
            item->show();
        else
            item->hide();
        // Set after show or hide, so a later show_all on the menu keeps hidden items hidden.
        item->set_no_show_all(true);
        if (d.onClick) item->signal_activate().connect(Guarded(d.onClick));
        if (accel && !d.shortcut.empty()) {
            guint key = 0;
            Gdk::ModifierType mods{};
            // A shortcut that does not parse leaves key at 0, and then no accelerator is added.
            Gtk::AccelGroup::parse(d.shortcut, key, mods);
            if (key) item->add_accelerator("activate", accel, key, mods, Gtk::ACCEL_VISIBLE);
        }
        // Later rows with the same name replace earlier ones in reg.
        reg.Add(d.name, item);
        last = item;
    }
}

Gtk::Button* MakeToolButton(const ToolDef& d, NamedItems& reg) {
    auto* b = Gtk::manage(new Gtk::Button());
    b->set_relief(Gtk::RELIEF_NONE);
    b->set_focus_on_click(false);
    b->set_border_width(0);
    auto* inner = Gtk::manage(new Gtk::VBox(false, 0));
    if (!d.image.empty())
        inner->pack_start(*Gtk::manage(new Gtk::Image(Gtk::StockID(d.image), Gtk::ICON_SIZE_SMALL_TOOLBAR)),
                          false, false);
    if (!d.caption.empty()) {
        auto* l = Gtk::manage(new Gtk::Label(StripMnemonic(d.caption)));
        // Tool captions are always drawn in an 8-point Arial font, without mnemonic marks.
        l->modify_font(Pango::FontDescription("Arial 8"));
        inner->pack_start(*l, false, false);
    }
    b->add(*inner);
    // Only the inner box is shown here; the button follows its visible flag, and no_show_all keeps
    // a hidden button hidden under a later show_all.
    inner->show_all();
    if (!d.hint.empty()) b->set_tooltip_text(d.hint);
    b->set_sensitive(d.enabled);
    if (d.onClick) b->signal_clicked().connect(Guarded(d.onClick));
    if (d.visible)
        b->show();
    else
        b->hide();
    b->set_no_show_all(true);
    b->set_name(d.name);
    reg.Add(d.name, b);
    return b;
}

void BuildToolBar(Gtk::Box& box, const std::vector<ToolDef>& rows, NamedItems& reg) {
    for (const ToolDef& d : rows) box.pack_start(*MakeToolButton(d, reg), false, false);
}

namespace {
// A button without a caption has no label, so ToolCaption returns "" and SetToolCaption does
// nothing for it.
Gtk::Label* ToolLabel(Gtk::Button& b) {
    auto* inner = dynamic_cast<Gtk::Box*>(b.get_child());
    if (!inner) return nullptr;
    for (Gtk::Widget* w : inner->get_children())
        if (auto* l = dynamic_cast<Gtk::Label*>(w)) return l;
    return nullptr;
}
}  // namespace

std::string ToolCaption(Gtk::Button& b) {
    Gtk::Label* l = ToolLabel(b);
    return l ? std::string(l->get_text()) : std::string();
}

void SetToolCaption(Gtk::Button& b, const std::string& caption) {
    if (Gtk::Label* l = ToolLabel(b)) l->set_text(StripMnemonic(caption));
}

// Only direct items are hidden, not items in sub-menus; separators built by BuildMenu have
// no_show_all set, so they stay hidden under show_all.
void HideSeparators(Gtk::Menu& menu) {
    std::vector<Gtk::Widget*> children = menu.get_children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (dynamic_cast<Gtk::SeparatorMenuItem*>(*it)) (*it)->hide();
}

}  // namespace qavi
