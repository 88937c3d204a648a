/*
 * Opens popup menus for mouse clicks and for the keyboard. AttachPopup connects the widget's
 * button-press and popup-menu signals; both run the optional prepare callback and then ShowPopup.
 * ShowPopup places a keyboard-opened menu below a tree view's cursor row, or at the widget's
 * corner. AttachRowPopup builds a prepare callback that first adjusts the row selection under the
 * click.
 */
#include "platform/widgets/Popup.h"

#include "platform/widgets/Events.h"

namespace qavi {

namespace {

// Screen point below the cursor row of a tree view; false when it has none shown.
bool BelowCursorRow(Gtk::TreeView& view, int& x, int& y) {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    view.get_cursor(path, column);
    Glib::RefPtr<Gdk::Window> bin = view.get_bin_window();
    if (path.empty() || !bin) return false;
    Gdk::Rectangle cell, visible;
    // Column 0's background area gives the row's vertical extent, in bin window coordinates.
    view.get_background_area(path, *view.get_column(0), cell);  // in bin window coordinates
    view.get_visible_rect(visible);
    // A cursor row wholly above or below the visible area counts as not shown; with a visible
    // height of 200, a cell starting at y = 210 gives false.
    if (cell.get_y() + cell.get_height() <= 0 || cell.get_y() >= visible.get_height()) return false;
    int ox = 0, oy = 0;
    bin->get_origin(ox, oy);
    // The menu's corner goes 16 pixels right of the row's left edge and on its bottom edge.
    x = ox + cell.get_x() + 16;
    y = oy + cell.get_y() + cell.get_height();
    return true;
}

}  // namespace

void ShowPopup(Gtk::Menu& menu, Gtk::Widget& widget, GdkEventButton* click) {
    if (click) {
        menu.popup(click->button, click->time);
        return;
    }
    int x = 0, y = 0;
    auto* view = dynamic_cast<Gtk::TreeView*>(&widget);
    if (!view || !BelowCursorRow(*view, x, y)) {
        // A widget without its own GDK window has an allocation relative to its parent's window,
        // so that offset is added to the window origin.
        if (Glib::RefPtr<Gdk::Window> win = widget.get_window()) win->get_origin(x, y);
        if (widget.get_has_window() == false) {
            x += widget.get_allocation().get_x();
            y += widget.get_allocation().get_y();
        }
    }
    // The position function returns the fixed point, and pushIn lets GTK move the menu fully onto
    // the screen.
    menu.popup(
        [x, y](int& px, int& py, bool& pushIn) {
            px = x;
            py = y;
            pushIn = true;
        },
        0, gtk_get_current_event_time());
    menu.select_first(false);
}

// widget and menu are captured by reference and must outlive these connections.
void AttachPopup(Gtk::Widget& widget, Gtk::Menu& menu, PopupPrepare prepare) {
    widget.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false,
                                        [&widget, &menu, prepare](GdkEventButton* e) {
                                            // Only a single press of button 3 opens the menu;
                                            // returning false lets any other press reach the
                                            // widget.
                                            if (e->type != GDK_BUTTON_PRESS || e->button != 3) return false;
                                            if (prepare && !prepare(e)) return false;
                                            ShowPopup(menu, widget, e);
                                            return true;
                                        }),
        false);
    widget.signal_popup_menu().connect(GuardedR<bool>(false, [&widget, &menu, prepare] {
                                           if (prepare && !prepare(nullptr)) return false;
                                           ShowPopup(menu, widget, nullptr);
                                           return true;
                                       }),
                                       false);
}

void AttachRowPopup(Gtk::TreeView& view, Gtk::Menu& menu, PopupRow row, std::function<void()> prepare) {
    // This prepare callback always returns true, so the menu always opens.
    AttachPopup(view, menu, [&view, row, prepare](GdkEventButton* e) {
        Gtk::TreeModel::Path path;
        Gtk::TreeViewColumn* column = nullptr;
        int cx = 0, cy = 0;
        // Keyboard requests (e is null) and the Keep mode leave the selection untouched, as does a
        // click on no row.
        if (e && row != PopupRow::Keep &&
            view.get_path_at_pos(static_cast<int>(e->x), static_cast<int>(e->y), path, column, cx, cy) &&
            !path.empty()) {
            if (row == PopupRow::Select)
                view.get_selection()->select(path);
            else if (!view.get_selection()->is_selected(path))
                view.set_cursor(path);
        }
        if (prepare) prepare();
        return true;
    });
}

}  // namespace qavi
