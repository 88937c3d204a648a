// The live viewer in the main window, tried as a user would: a Lazarus unit whose form uses a
// class the viewer does not know. Turned to "Form", the form shows with the class listed below
// it, and a click on a button puts the structure tree on that button.
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "XWindows.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/StructurePage.h"
#include "forms/ViewerLink.h"
#include "platform/widgets/Events.h"
#include "shell/Main.h"
#include "viewer/lclmain.h"
#include "../core/test_project_util.h"

using namespace qavi;

TEST(LiveViewerInMainWindow, UnknownClassListedAndAClickSelectsTheNode) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    test::WriteText(tmp / "Unit1.pas",
                    "unit Unit1;\ninterface\ntype TForm1 = class(TForm)\n  procedure Button1Click(Sender: TObject);\n"
                    "end;\nimplementation\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\nend;\nend.\n");
    test::WriteText(tmp / "Unit1.lfm",
                    "object Form1: TForm1\n  Left = 10\n  Height = 200\n  Top = 10\n  Width = 300\n"
                    "  Caption = 'Haupt'\n  object Button1: TButton\n    Left = 10\n    Height = 25\n"
                    "    Top = 10\n    Width = 80\n    Caption = 'OK'\n    OnClick = Button1Click\n  end\n"
                    "  object Chart1: TChart\n    Left = 10\n    Height = 80\n    Top = 50\n    Width = 150\n"
                    "    object Series1: TLineSeries\n    end\n  end\nend\n");
    TMainForm f;
    f.move(0, 0);
    f.show();
    test::Settle();
    f.OpenThisFileType(tmp / "Unit1.pas", false, "");
    Tchild_Source* c = f.FCurrentChild;
    ASSERT_NE(c, nullptr);
    c->pgWork.set_current_page(1);
    auto* viewer = dynamic_cast<TF_LCLWindowDisplay*>(c->FLiveViewer.get());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return viewer->Form() != nullptr; }));
    EXPECT_EQ(viewer->MissingItems(), std::vector<std::string>{"TChart"});
    test::Settle();

    Gtk::Widget& button = *viewer->Form()->Find("Button1");
    int x = 0, y = 0;
    button.get_window()->get_origin(x, y);
    if (!button.get_has_window()) {
        x += button.get_allocation().get_x();
        y += button.get_allocation().get_y();
    }
    ASSERT_TRUE(test::XdoClick(x + 20, y + 10, 1));
    auto nodeOf = [&] {
        const int n = f.Structure->SelectedNode();
        return n < 0 ? std::string() : f.Structure->Tree()[n].Text;
    };
    EXPECT_TRUE(test::PumpUntil([&] { return nodeOf() == "Button1: TButton"; })) << nodeOf() << " / " << LCLViewerMessage;
    LCLViewerMessage.clear();
}
