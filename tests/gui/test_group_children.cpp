// A radio group with controls of its own (rule form lcl-layout-rules/groupedits): a press on
// its items is the group's, a press on its own edit the edit's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ShownForm.h"

using namespace qavi;

namespace {

// The input window an event box without a visible window keeps above its child.
GdkWindow* InputWindow(Gtk::Widget& w) {
    for (GList* l = gdk_window_peek_children(w.get_window()->gobj()); l; l = l->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
        if (owner == w.gobj()) return GDK_WINDOW(l->data);
    }
    return nullptr;
}

void Press(GdkWindow* win) {
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    e->button.window = GDK_WINDOW(g_object_ref(win));
    e->button.x = e->button.y = 3;
    e->button.button = 1;
    e->button.time = GDK_CURRENT_TIME;
    e->button.device = gdk_device_get_core_pointer();
    gtk_main_do_event(e);
    gdk_event_free(e);
}

}  // namespace

TEST(GroupChildren, PressesOnItemsAreTheGroupsAndOnItsEditTheEdits) {
    RegisterKnownClasses();
    const std::string path = (std::filesystem::path(QAVI_FIXTURES_DIR) / "lcl-layout-rules" / "groupedits.lfm").string();
    test::ShownForm shown;
    ASSERT_TRUE(shown.OpenFile(path));
    TDFMView& view = shown.view;
    LoadedForm* form = shown.form.get();
    std::vector<std::string> pressed;
    view.FHookHandler = [&](const LfmComponent& c, const ViewerClick&) { pressed.push_back(c.Name); };
    HookAllComponents(view, *form);
    Gtk::Widget* edit = form->Find("Breite");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->get_mapped());
    LayoutFixed* client = form->ClientOf("Gruppe");
    ASSERT_TRUE(client);
    // The items lie in the group's client area below its own controls.
    Gtk::Widget* items = nullptr;
    for (Gtk::Widget* ch : client->get_children())
        if (ch != edit) items = ch;
    ASSERT_TRUE(items);
    GdkWindow* onItems = InputWindow(*items);
    GdkWindow* onEdit = InputWindow(*edit);
    ASSERT_TRUE(onItems);
    ASSERT_TRUE(onEdit);
    Press(onItems);
    Press(onEdit);
    EXPECT_EQ(pressed, (std::vector<std::string>{"Gruppe", "Breite"}));
}
