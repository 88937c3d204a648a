/*
 * Checks the context-menu helpers AttachPopup and AttachRowPopup on a small list, and the code
 * editor's own menu, for the right click, Shift+F10 and the Menu key. ListWithMenu builds a shown
 * window with a three-row list and a one-item menu. Each test opens the menu by a key binding or
 * by RightClick, waits with PumpUntil until it is visible, and calls Close before the next step.
 * The prepare callback passed to AttachPopup learns whether it was reached by a click and can
 * refuse the menu.
 */
#include <gtest/gtest.h>

#include <gtkmm/liststore.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "platform/codeview/CodeView.h"
#include "platform/widgets/Popup.h"

using namespace qavi;

namespace {

struct Cols : Gtk::TreeModel::ColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> text;
    Cols() { add(text); }
};

// A window with a list of three rows and a menu of one item.
struct ListWithMenu {
    Gtk::Window win;
    // cols must stay declared before store, because members initialise in declaration order and
    // ListStore::create reads the record.
    Cols cols;
    Glib::RefPtr<Gtk::ListStore> store = Gtk::ListStore::create(cols);
    Gtk::TreeView view;
    Gtk::Menu menu;
    Gtk::MenuItem item{"Eintrag"};

    ListWithMenu() {
        // Rows get paths 0, 1 and 2, which the tests use as row numbers.
        for (const char* t : {"eins", "zwei", "drei"}) (*store->append())[cols.text] = t;
        view.set_model(store);
        view.append_column("", cols.text);
        menu.append(item);
        menu.show_all();
        win.add(view);
        win.set_default_size(200, 200);
        win.show_all();
        // The window must be realized before RightClick, which needs the view's bin window.
        test::Settle();
    }
    int SelectedRow() {
        auto it = view.get_selection()->get_selected();
        // The first index of the selected row's path, or -1 when no row is selected.
        return it ? store->get_path(it)[0] : -1;
    }
    // A right click on the middle of row r.
    bool RightClick(int r) {
        Gdk::Rectangle cell;
        // The cell rectangle is in bin-window coordinates, the same ones the event uses. For a row
        // 20 high at y 40, the click lands at y 50.
        view.get_background_area(Gtk::TreeModel::Path(std::to_string(r)), *view.get_column(0), cell);
        GdkEventButton e{};
        e.type = GDK_BUTTON_PRESS;
        e.window = view.get_bin_window()->gobj();
        e.send_event = TRUE;
        e.x = cell.get_x() + 5;
        e.y = cell.get_y() + cell.get_height() / 2;
        e.button = 3;
        e.time = GDK_CURRENT_TIME;
        // True when a handler used up the press, which is what an opened popup shows.
        return gtk_widget_event(GTK_WIDGET(view.gobj()), reinterpret_cast<GdkEvent*>(&e));
    }
    void Close() {
        // The menu is popped down and the loop settled, so the next check starts from a hidden
        // menu.
        menu.popdown();
        test::Settle();
    }
};

}  // namespace

TEST(Popups, RightClickShiftF10AndTheMenuKey) {
    ListWithMenu w;
    std::vector<bool> clicks;  // per prepare call: was it a click
    bool allow = true;
    // Keyboard opens pass a null event and clicks pass one, so each call records one bool; the
    // return value decides whether the menu opens.
    AttachPopup(w.view, w.menu, [&](GdkEventButton* e) {
        clicks.push_back(e != nullptr);
        return allow;
    });
    w.view.grab_focus();
    // The cursor is placed on row 1 so the keyboard opens have a row to work from.
    w.view.set_cursor(Gtk::TreeModel::Path("1"));
    for (auto [key, mods] : {std::pair<guint, GdkModifierType>{GDK_F10, GDK_SHIFT_MASK}, {GDK_Menu, GdkModifierType(0)}}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(w.view.gobj()), key, mods));
        EXPECT_TRUE(test::PumpUntil([&] { return w.menu.get_visible(); }));
        EXPECT_EQ(w.menu.get_active(), &w.item);  // ready for the arrow keys
        w.Close();
    }
    EXPECT_TRUE(w.RightClick(2));
    EXPECT_TRUE(test::PumpUntil([&] { return w.menu.get_visible(); }));
    w.Close();
    // Two keyboard opens and then one click, in call order.
    EXPECT_EQ(clicks, (std::vector<bool>{false, false, true}));

    // Refused by prepare: no menu, and the click goes on to the list.
    allow = false;
    // The binding may or may not be used up; only the pair "handled and menu shown" must be false.
    EXPECT_FALSE(gtk_bindings_activate(GTK_OBJECT(w.view.gobj()), GDK_Menu, GdkModifierType(0)) &&
                 w.menu.get_visible());
    // The result is ignored because a refused click goes on to the list.
    w.RightClick(0);
    test::Settle();
    EXPECT_FALSE(w.menu.get_visible());
}

TEST(Popups, RowUnderTheRightClick) {
    struct Case {
        PopupRow how;
        int selectedBefore, clicked, selectedAfter;
    };
    // Row 0 selected and row 2 clicked moves the selection to 2; row 2 already selected stays 2;
    // Select moves 0 to 1; Keep leaves row 0 although row 2 was clicked.
    for (const Case& c : {Case{PopupRow::CursorUnlessSelected, 0, 2, 2}, Case{PopupRow::CursorUnlessSelected, 2, 2, 2},
                          Case{PopupRow::Select, 0, 1, 1}, Case{PopupRow::Keep, 0, 2, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.how));
        ListWithMenu w;
        int prepared = 0;
        AttachRowPopup(w.view, w.menu, c.how, [&] {
            ++prepared;
            // Checked inside prepare, so the row must already have changed before prepare runs.
            EXPECT_EQ(w.SelectedRow(), c.selectedAfter);  // the row is taken before the items are set up
        });
        w.view.set_cursor(Gtk::TreeModel::Path(std::to_string(c.selectedBefore)));
        EXPECT_TRUE(w.RightClick(c.clicked));
        EXPECT_TRUE(test::PumpUntil([&] { return w.menu.get_visible(); }));
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(w.SelectedRow(), c.selectedAfter);
        w.Close();
    }
}

// The code editor opens its own menu for the same keys.
TEST(Popups, CodeEditorKeys) {
    Gtk::Window win;
    codeview::CodeView memo;
    Gtk::MenuItem item{"Kopieren"};
    memo.ContextMenu().append(item);
    win.add(memo);
    win.set_default_size(300, 200);
    win.show_all();
    test::Settle();
    // Focus goes to the inner view because that is the widget the bindings are activated on below.
    memo.View().grab_focus();
    for (auto [key, mods] : {std::pair<guint, GdkModifierType>{GDK_F10, GDK_SHIFT_MASK}, {GDK_Menu, GdkModifierType(0)}}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(memo.View().gobj()), key, mods));
        EXPECT_TRUE(test::PumpUntil([&] { return memo.ContextMenu().get_visible(); }));
        memo.ContextMenu().popdown();
        test::Settle();
    }
}
