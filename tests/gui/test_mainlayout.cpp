// The main window's width and its panels: the find bar takes no width from the window, and a
// stored layout whose panels do not fit the window is brought back into it at start.
#include <gtest/gtest.h>


#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/Project.h"
#include "common/WinPos.h"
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
