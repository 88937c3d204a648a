// The main window at narrower widths: every control stays inside it (tool bars give up room
// with an arrow), the status panels shrink, the side panels give up room and take it back; and
// stored sizes outside any sense are fitted at the start and never written back.
#include <gtest/gtest.h>

#include <gtkmm/toolitem.h>
#include <gtkmm/viewport.h>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "editor/childSource.h"
#include "forms/StructurePage.h"
#include "projects/ProjectTreePage.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

namespace {

int Width(Gtk::Widget& w) { return w.get_allocation().get_width(); }

void WriteProject(ScopedConfig& cfg) {
    WriteText(cfg.File("w.lpr"), "program w;\n\nuses\n  Forms, u;\n\nbegin\nend.\n");
    WriteText(cfg.File("w.lpi"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units Count=\"2\">\n"
              "      <Unit0>\n        <Filename Value=\"w.lpr\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit0>\n"
              "      <Unit1>\n        <Filename Value=\"u.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit1>\n"
              "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
    WriteText(cfg.File("u.pas"), "unit u;\ninterface\nimplementation\nprocedure A;\nbegin\nend;\nend.\n");
}

// The project and its unit open, the window settled at its size.
void OpenProjectAndUnit(TMainForm& form, ScopedConfig& cfg) {
    form.show();
    Settle();
    form.OpenThisFileType(cfg.File("w.lpr"), false, "");
    ASSERT_TRUE(PumpUntil([&] { return form.pnProjBack.get_mapped() && Width(form.pnProjBack) > 100; }));
    form.OpenThisFileType(cfg.File("u.pas"), false, "");
    Settle();
    ASSERT_EQ(form.PageCount(), 2);
}

void SetWidth(TMainForm& form, int width, int height) {
    form.resize(width, height);
    ASSERT_TRUE(PumpUntil([&] { return Width(form) == width; }));
    Settle();
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Box BoxIn(Gtk::Widget& w, Gtk::Widget& top) {
    Box b;
    w.translate_coordinates(top, 0, 0, b.x, b.y);
    b.w = Width(w);
    b.h = w.get_allocation().get_height();
    return b;
}

std::string NameOf(Gtk::Widget& w) {
    std::string n = G_OBJECT_TYPE_NAME(w.gobj());
    if (!w.get_name().empty()) n += " " + w.get_name();
    return n;
}

// Every mapped widget lies inside the window (what a scrolled window shows of its content is
// its own matter); tool items a row has no room for have their entry in its arrow's menu.
void ExpectEverythingInside(Gtk::Widget& w, TMainForm& form, int& checked, int& overflown) {
    if (auto* item = dynamic_cast<Gtk::ToolItem*>(&w); item && item->get_visible() && !item->get_child_visible()) {
        ++overflown;
        GtkWidget* proxy = gtk_tool_item_retrieve_proxy_menu_item(item->gobj());
        EXPECT_NE(proxy, nullptr) << "no entry in the arrow's menu for " << NameOf(*item->get_child());
        return;
    }
    if (!w.get_mapped()) return;
    const Box b = BoxIn(w, form);
    ++checked;
    EXPECT_GE(b.x, 0) << NameOf(w);
    EXPECT_LE(b.x + b.w, Width(form)) << NameOf(w) << " at " << b.x << " width " << b.w;
    if (dynamic_cast<Gtk::ScrolledWindow*>(&w) || dynamic_cast<Gtk::Viewport*>(&w)) return;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
        // Internal children too (a tool bar's arrow).
        std::vector<Gtk::Widget*> children;
        gtk_container_forall(
            c->gobj(), [](GtkWidget* child, gpointer data) {
                static_cast<std::vector<Gtk::Widget*>*>(data)->push_back(Glib::wrap(child));
            },
            &children);
        for (Gtk::Widget* child : children) ExpectEverythingInside(*child, form, checked, overflown);
    }
}

// Every tab caption of the left panel shown whole inside it.
void ExpectLeftTabsWhole(TMainForm& form) {
    const Box panel = BoxIn(form.pnProjekts, form);
    for (int i = 0; i < form.pcManage.get_n_pages(); ++i) {
        Gtk::Widget* label = form.pcManage.get_tab_label(*form.pcManage.get_nth_page(i));
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(i);
        EXPECT_TRUE(label->get_mapped());
        const Box b = BoxIn(*label, form);
        EXPECT_GE(b.w, label->size_request().width);
        EXPECT_LE(b.x + b.w, panel.x + panel.w);
    }
}

}  // namespace

TEST(NarrowWindow, At800PixelsEveryControlIsReachableAndThePanelsComeBackAfter) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    WriteProject(cfg);
    TMainForm form;
    form.resize(1112, 718);
    OpenProjectAndUnit(form, cfg);
    SetWidth(form, 1112, 718);
    const int left = Width(form.pnProjekts), right = Width(form.pnProjBack);
    ExpectLeftTabsWhole(form);

    for (int width : {956, 800}) {
        SCOPED_TRACE(width);
        SetWidth(form, width, 700);
        int checked = 0, overflown = 0;
        ExpectEverythingInside(form, form, checked, overflown);
        EXPECT_GT(checked, 50);
        if (width == 800) EXPECT_GT(overflown, 0);  // the tool bars gave up room
        // The layout box and its button, the project panel's buttons, the status panels.
        for (const char* name : {"cbView", "bnSaveView", "StatusLine"}) {
            Gtk::Widget* w = form.FindControl(name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->get_mapped()) << name;
            const Box b = BoxIn(*w, form);
            EXPECT_LE(b.x + b.w, width) << name;
        }
        for (Gtk::Frame& f : form.StatusFrames) EXPECT_LE(BoxIn(f, form).x + Width(f), width);
        ExpectLeftTabsWhole(form);
        if (width == 956) {
            // The editor's page gives up room first.
            EXPECT_EQ(Width(form.pnProjekts), left);
            EXPECT_EQ(Width(form.pnProjBack), right);
        } else {
            // Then both side panels, neither below its minimum.
            EXPECT_LT(Width(form.pnProjekts), left);
            EXPECT_LT(Width(form.pnProjBack), right);
            EXPECT_GE(Width(form.pnProjBack), form.pnProjBack.size_request().width);
        }
    }
    // A status text too long for its panel now is cut with "…".
    form.SetStatusText(3, " 99 Datei(en) geöffnet und noch ein langer Text dazu");
    Settle();
    EXPECT_TRUE(form.StatusPanels[3].get_layout()->is_ellipsized());

    // Back at the designed width: the widths the user had, the three tabs whole, and these are
    // what is stored.
    SetWidth(form, 1112, 718);
    EXPECT_EQ(Width(form.pnProjekts), left);
    EXPECT_EQ(Width(form.pnProjBack), right);
    ExpectLeftTabsWhole(form);
    SetWidth(form, 800, 700);
    form.FileExit();
    IniFile ini(AppFolders().IniFileName);
    EXPECT_EQ(ini.ReadInteger("Optionen", "ProjektWidth", -1), left);
    EXPECT_EQ(ini.ReadInteger("Optionen", "ProjBackWidth", -1), right);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(NarrowWindow, AnOverflownToolButtonStillWorksFromTheArrowsMenu) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    WriteProject(cfg);
    TMainForm form;
    OpenProjectAndUnit(form, cfg);
    SetWidth(form, 800, 700);
    // A button of the editor's row that has no room beside the others: its entry clicks it.
    Tchild_Source* page = form.PageChild(1);
    ASSERT_NE(page, nullptr);
    Gtk::Button* hidden = nullptr;
    Gtk::ToolItem* item = nullptr;
    for (Gtk::Widget* w : page->pnPasFuncRow.get_children())
        if (auto* i = dynamic_cast<Gtk::ToolItem*>(w); i && i->get_visible() && !i->get_child_visible())
            if (auto* b = dynamic_cast<Gtk::Button*>(i->get_child()); b && !dynamic_cast<Gtk::ToggleButton*>(b)) {
                hidden = b;
                item = i;
            }
    ASSERT_NE(hidden, nullptr);
    int clicks = 0;
    hidden->signal_clicked().connect([&] { ++clicks; });
    GtkWidget* proxy = gtk_tool_item_retrieve_proxy_menu_item(item->gobj());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(gtk_widget_is_sensitive(proxy), hidden->is_sensitive());
    gtk_widget_set_sensitive(proxy, true);
    gtk_menu_item_activate(GTK_MENU_ITEM(proxy));
    EXPECT_EQ(clicks, 1);
    // A toggle's entry is a check item that toggles it.
    auto* cfItem = dynamic_cast<Gtk::ToolItem*>(page->cf.get_parent());
    ASSERT_NE(cfItem, nullptr);
    GtkWidget* cfProxy = gtk_tool_item_retrieve_proxy_menu_item(cfItem->gobj());
    ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(cfProxy));
    const bool was = page->cf.get_active();
    EXPECT_EQ(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(cfProxy)), was);
    gtk_menu_item_activate(GTK_MENU_ITEM(cfProxy));
    EXPECT_EQ(page->cf.get_active(), !was);
    form.FileExit();
}

TEST(StoredSizes, SizesOutsideAnySenseAreFittedAtStartAndNeverWrittenBack) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"sgPropColW", "-3"},      {"sgPropColW", "0"},      {"sgPropColW", "5000"},
        {"sgEventsColW", "5000"},  {"ListbackHeight", "5000"}, {"ListbackHeight", "700"},
        {"ListbackHeight", "-5"},  {"ProjBackWidth", "0"},    {"SPFolder", "5000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + "=" + k.value);
        ScopedConfig cfg;
        MessageRecorder boxes;
        WriteProject(cfg);
        {
            IniFile ini(AppFolders().IniFileName);
            ini.WriteString("Optionen", k.key, k.value);
            ini.UpdateFile();
        }
        TMainForm form;
        form.resize(1112, 718);
        OpenProjectAndUnit(form, cfg);
        form.pcManage.set_current_page(ManagePage::Structure);
        Settle();
        TStructurePage& s = *form.Structure;
        // Each grid column at least its header's width, the value column in view.
        for (TStringGrid* g : {&s.sgProp, &s.sgEvents}) {
            int header = 0, h = 0;
            g->View().create_pango_layout(g->Header(0))->get_pixel_size(header, h);
            EXPECT_GE(g->ColWidth(0), header);
            EXPECT_LE(g->ColWidth(0), g->ClientWidth() - 30);
        }
        // The properties panel keeps its height, the tree its own.
        EXPECT_GE(s.pnProps.get_allocation().get_height(), s.pnProps.size_request().height);
        EXPECT_GE(s.pnListBack.get_allocation().get_height(), s.pnListBack.size_request().height);
        // The folder page's two lists both keep theirs.
        for (Gtk::Widget* pane : {form.spFolder.get_child1(), form.spFolder.get_child2()})
            EXPECT_GE(pane->get_allocation().get_height(), pane->size_request().height);
        // The project's counts whole.
        EXPECT_FALSE(form.ProjectTree->pnFilesInfo.get_layout()->is_ellipsized());
        EXPECT_FALSE(form.ProjectTree->lbPName.get_layout()->is_ellipsized());

        const int listBack = s.ListBackHeight(), propCol = s.sgProp.ColWidth(0), eventsCol = s.sgEvents.ColWidth(0);
        const int projBack = Width(form.pnProjBack), folder = form.spFolder.get_position();
        form.FileExit();
        IniFile ini(AppFolders().IniFileName);
        EXPECT_EQ(ini.ReadInteger("Optionen", "ListbackHeight", -1), listBack);
        EXPECT_EQ(ini.ReadInteger("Optionen", "sgPropColW", -1), propCol);
        EXPECT_EQ(ini.ReadInteger("Optionen", "sgEventsColW", -1), eventsCol);
        EXPECT_EQ(ini.ReadInteger("Optionen", "ProjBackWidth", -1), projBack);
        EXPECT_EQ(ini.ReadInteger("Optionen", "SPFolder", -1), folder);
        EXPECT_TRUE(boxes.shown.empty());
    }
}
