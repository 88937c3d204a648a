// The main window's width and its panels: the find bar takes no width from the window, a
// stored layout whose panels do not fit the window is brought back into it at start; at
// narrower widths every control stays inside (tool bars give up room with an arrow), the status
// panels shrink, the side panels give up room and take it back; and stored sizes outside any
// sense are fitted at the start and never written back.
#include <gtest/gtest.h>

#include <gtkmm/toolitem.h>
#include <gtkmm/viewport.h>


#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/Project.h"
#include "common/WinPos.h"
#include "editor/childSource.h"
#include "forms/StructurePage.h"
#include "projects/ProjectTreePage.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

namespace {

int Width(Gtk::Widget& w) { return w.get_allocation().get_width(); }

// Waits until the window has taken its size and no resize is pending.
void Settle(TMainForm& form) {
    PumpUntil([&] { return form.get_mapped() && Width(form.pnProjekts) > 1; });
    qavi::test::Settle();
}

// A Lazarus project in the settings folder: its main unit opens with the project panel.
void WriteProject(ScopedConfig& cfg) {
    WriteText(cfg.File("w.lpr"), "program w;\n\nuses\n  Forms, u;\n\nbegin\nend.\n");
    WriteText(cfg.File("w.lpi"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units Count=\"2\">\n"
              "      <Unit0>\n        <Filename Value=\"w.lpr\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit0>\n"
              "      <Unit1>\n        <Filename Value=\"u.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit1>\n"
              "    </Units>\n  </ProjectOptions>\n</CONFIG>\n");
    WriteText(cfg.File("u.pas"), "unit u;\ninterface\nimplementation\nend.\n");
}

}  // namespace

TEST(MainWindowWidth, TheFindBarTakesItsRoomFromTheEditorNotFromTheWindow) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    WriteProject(cfg);
    TMainForm form;
    form.show();
    Settle(form);
    form.OpenThisFileType(cfg.File("w.lpr"), false, "");
    ASSERT_TRUE(PumpUntil([&] { return form.pnProjBack.get_mapped() && Width(form.pnProjBack) > 100; }));
    Settle(form);
    const int window = Width(form), left = Width(form.pnProjekts), right = Width(form.pnProjBack);
    ASSERT_GT(window, 500);

    // Opened with a long search and replace text: the same window, the same left panel.
    form.FindMenuItem("Suchen1")->activate();
    form.ckRepl.set_active(true);
    form.edFind.get_entry()->set_text(std::string(80, 'a'));
    ASSERT_TRUE(PumpUntil([&] { return form.pnFindBar.get_mapped() && form.pnFindBar.get_allocation().get_height() >= 32; }));
    Settle(form);
    EXPECT_EQ(Width(form), window);
    EXPECT_EQ(Width(form.pnProjekts), left);
    EXPECT_EQ(Width(form.pnProjBack), right);
    int w = 0, h = 0;
    form.get_size(w, h);
    EXPECT_EQ(w, window);
    // The bar's search box and its first buttons are on screen inside the editor page.
    Gtk::Widget* start = form.FindButton("bnFindStart");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->get_mapped());
    int x = 0, y = 0;
    ASSERT_TRUE(start->translate_coordinates(form, 0, 0, x, y));
    EXPECT_LT(x + Width(*start), window);
    EXPECT_EQ(form.edFind.get_entry()->get_text(), std::string(80, 'a'));

    // After a search that found something: every control of the bar whole, inside the editor
    // page beside the project panel, the boxes wide enough to read; what does not fit is on a
    // second row.
    form.edFind.get_entry()->set_text("program");
    form.bnFindStartClick(TMainForm::FindSender::FindStart);
    Settle(form);
    ASSERT_TRUE(form.FindButton("bnRepl")->is_sensitive());
    int cx = 0, cy = 0;
    ASSERT_TRUE(form.pnCentre.translate_coordinates(form, 0, 0, cx, cy));
    const int centreRight = cx + Width(form.pnCentre);
    int projX = 0, projY = 0;
    ASSERT_TRUE(form.pnProjBack.translate_coordinates(form, 0, 0, projX, projY));
    EXPECT_LE(centreRight, projX);
    std::vector<int> rows;
    for (const char* name : {"edFind", "bnFindStart", "bnFindGoOn", "ckWord", "ckCase", "ckFindInOpenFiles", "ckRepl",
                             "edRepl", "bnRepl", "bnReplAll", "SpeedButton8"}) {
        SCOPED_TRACE(name);
        Gtk::Widget* c = form.Items.Find(name);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->get_mapped());
        const Gtk::Allocation a = c->get_allocation();
        EXPECT_GE(a.get_width(), c->size_request().width);
        EXPECT_GE(a.get_height(), c->size_request().height);
        int wx = 0, wy = 0;
        ASSERT_TRUE(c->translate_coordinates(form, 0, 0, wx, wy));
        EXPECT_GE(wx, cx);
        EXPECT_LE(wx + a.get_width(), centreRight);
        if (std::string(name).rfind("ed", 0) == 0) {
            EXPECT_GE(a.get_width(), 140);
        }
        rows.push_back(wy);
    }
    EXPECT_EQ(form.pnFindBar.Rows(), 2);
    EXPECT_GT(rows[7], rows[0]);  // the replace box on the second row
    EXPECT_EQ(Width(form), window);
    EXPECT_EQ(Width(form.pnProjBack), right);
    // "Ersetzen:" in red also while ticked; the two replace buttons look like buttons.
    const Gdk::Color red("red");
    for (Gtk::StateType st : {Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT})
        EXPECT_EQ(form.ckRepl.get_child()->get_style()->get_fg(st).to_string(), red.to_string()) << st;
    EXPECT_EQ(form.FindButton("bnRepl")->get_relief(), Gtk::RELIEF_NORMAL);
    EXPECT_EQ(form.FindButton("bnReplAll")->get_relief(), Gtk::RELIEF_NORMAL);

    // The hit list's panel below takes its room from the editor too.
    form.ckFindInOpenFiles.set_active(true);
    form.edFind.get_entry()->set_text("program");
    form.bnFindStartClick(TMainForm::FindSender::FindStart);
    ASSERT_TRUE(PumpUntil([&] { return form.pnSearch.get_mapped() && form.lbToDo.Count() == 0; }));
    Settle(form);
    EXPECT_EQ(Width(form), window);
    EXPECT_EQ(Width(form.pnProjekts), left);
    EXPECT_EQ(Width(form.pnProjBack), right);

    // Closed, the layout stored is the one shown.
    form.FileExit();
    IniFile ini(AppFolders().IniFileName);
    EXPECT_EQ(ini.ReadInteger("Optionen", "ProjektWidth", -1), left);
    const auto stored = DecodeWinPos(ini.ReadString(WinPosSection(), "MainForm", ""));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->right - stored->left, window);
    EXPECT_TRUE(boxes.shown.empty());
}


TEST(MainWindowWidth, AStoredLayoutWhosePanelsNoLongerFitIsClampedAtStart) {
    struct Case {
        const char* what;
        int projektWidth;
        const char* layout;  // the chosen layout, "" for none
        int projBackWidth;   // 0: not stored; else stored, and a project is opened
    };
    const Case cases[] = {
        {"left panel wider than the window", 1400, "", 0},
        {"left panel leaves the editor a sliver", 1050, "", 0},
        {"left panel squeezed below its tab captions", 30, "", 0},
        {"the same through a chosen layout", 1400, "Ansicht1", 0},
        {"a wide project panel", 249, "", 450},
        {"both panels wide", 700, "", 700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScopedConfig cfg;
        MessageRecorder boxes;
        WriteProject(cfg);
        {
            IniFile ini(AppFolders().IniFileName);
            ini.WriteString(WinPosSection(), "MainForm", "20^20^1132^738^1^");
            ini.WriteInteger("Optionen", "ProjektWidth", k.projektWidth);
            if (k.projBackWidth) ini.WriteInteger("Optionen", "ProjBackWidth", k.projBackWidth);
            if (*k.layout) {
                ini.WriteString("View", "Last", k.layout);
                ini.WriteString(WinPosSection(), k.layout, "20^20^1132^738^1^");
                ini.WriteInteger("View-Manager", k.layout, k.projektWidth);
            }
            ini.UpdateFile();
        }
        TMainForm form;
        form.show();
        Settle(form);
        if (k.projBackWidth) {
            form.OpenThisFileType(cfg.File("w.lpr"), false, "");
            ASSERT_TRUE(PumpUntil([&] { return form.pnProjBack.get_mapped() && Width(form.pnProjBack) > 100; }));
            Settle(form);
        }
        const int window = Width(form), left = Width(form.pnProjekts);
        EXPECT_EQ(window, 1112);
        // Every tab caption of the left panel whole, and the editor keeps a third of the window.
        int tabs = 0;
        for (int i = 0; i < form.pcManage.get_n_pages(); ++i)
            if (Gtk::Widget* label = form.pcManage.get_tab_label(*form.pcManage.get_nth_page(i)))
                tabs += label->size_request().width;
        EXPECT_GE(left, tabs);
        EXPECT_LE(left, window - window / 3);
        EXPECT_GE(Width(form.pnCentre), window / 3 - 20);
        if (k.projBackWidth) {
            EXPECT_GE(Width(form.pnProjBack), form.pnProjBack.size_request().width);
        }
        form.FileExit();
        // Stored as shown: the window's own size, the fitted panels.
        IniFile ini(AppFolders().IniFileName);
        const auto stored = DecodeWinPos(ini.ReadString(WinPosSection(), "MainForm", ""));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->right - stored->left, 1112);
        EXPECT_GE(ini.ReadInteger("Optionen", "ProjektWidth", -1), tabs);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

namespace {

// The project and its unit open, the window settled at its size.
void OpenProjectAndUnit(TMainForm& form, ScopedConfig& cfg) {
    form.show();
    qavi::test::Settle();
    form.OpenThisFileType(cfg.File("w.lpr"), false, "");
    ASSERT_TRUE(PumpUntil([&] { return form.pnProjBack.get_mapped() && Width(form.pnProjBack) > 100; }));
    form.OpenThisFileType(cfg.File("u.pas"), false, "");
    qavi::test::Settle();
    ASSERT_EQ(form.PageCount(), 2);
}

void SetWidth(TMainForm& form, int width, int height) {
    form.resize(width, height);
    ASSERT_TRUE(PumpUntil([&] { return Width(form) == width; }));
    qavi::test::Settle();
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
    qavi::test::Settle();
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
        qavi::test::Settle();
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
