/*
 * Checks how the main window wires two conversion commands, with the modal hook answering each
 * dialog instead of showing it. The rule-list editor must open from both its menu item and its
 * button on the same selections, then reload the user rule file. The object conversion window
 * opens only while a main window exists; without one the command writes the converted text
 * straight to the clipboard.
 */
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>

#include <memory>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "editor/childSource.h"
#include "forms/FObjConvert.h"
#include "forms/SourceConvert.h"
#include "forms/FConvertList.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;

TEST(ConvertListEditor, OpensFromTheMainWindowOnAllRulesAndReloadsThem) {
    ScopedConfig cfg;
    TMainForm form;
    // A single user rule line. After the editor closes it must come back byte for byte as the
    // first loaded line.
    const std::string rule = std::string("VCL\x01" "FMX\x01\x01" "Caption\x01" "Text\x01\x01" "0\x01\x01\x01");
    WriteText(cfg.DataFile("UserConvert.conv"), rule + "\n");
    std::vector<std::string> seen;
    // Records the type and rule selection of each rule-list editor that opens, then closes it; any
    // other dialog is closed as well.
    SetModalHook([&](Gtk::Dialog& d) {
        if (auto* ed = dynamic_cast<TF_ConvertList*>(&d))
            seen.push_back(ed->cbConvertType.get_active_text() + "|" + ed->cbRules.get_active_text());
        return static_cast<int>(Gtk::RESPONSE_CLOSE);
    });
    ASSERT_NE(form.FindMenuItem("Konvertierungslisteverwalten1"), nullptr);
    form.FindMenuItem("Konvertierungslisteverwalten1")->activate();
    ASSERT_NE(form.FindButton("bnConv3"), nullptr);
    form.FindButton("bnConv3")->clicked();
    SetModalHook(nullptr);
    // Two entries show that both entry points opened the editor, each time on "Alle" and
    // "Anwender".
    EXPECT_EQ(seen, (std::vector<std::string>{"Alle|Anwender", "Alle|Anwender"}));
    EXPECT_EQ(form.ConvertRules.UserCount, 1);
    ASSERT_FALSE(form.ConvertRules.Lines.empty());
    EXPECT_EQ(form.ConvertRules.Lines[0], rule);
}

TEST(ObjConvertWindowGui, CopyAndConvertOpensTheWindowOnItsSession) {
    ScopedConfig cfg;
    const ConvertRuleList none;
    std::unique_ptr<Tchild_Source> child = std::make_unique<Tchild_Source>();
    {
        TMainForm form;
        ConvertSession s = MakeConvertSession({"  object Label1: TLabel", "    Left = 8", "  end"}, "VCL", "FMX", "", none);
        int shown = 0;
        SetModalHook([&](Gtk::Dialog& d) {
            auto* w = dynamic_cast<TF_ObjConvert*>(&d);
            if (!w) return static_cast<int>(Gtk::RESPONSE_CANCEL);
            ++shown;
            EXPECT_EQ(w->FSourceChild, child.get());
            EXPECT_EQ(w->sgObj.RowCount(), 3);
            w->sgObj.ClickCell(0, 1);  // drops the Left row
            w->bnTakeOver.clicked();
            return static_cast<int>(Gtk::RESPONSE_OK);
        });
        // The form is alive in this scope, so the hook opens the window. Leaving the scope
        // destroys the form before the fallback is checked.
        ObjConvertWindowHook()(s, *child);
        SetModalHook(nullptr);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "  object Label1: TLabel\n  end\n");
    }
    // Without the main window the command falls back to the clipboard again.
    Gtk::Clipboard::get()->set_text("vorher");
    // Other text was put on the clipboard just before, so the check below shows that the fallback
    // wrote the converted lines.
    ConvertSession s = MakeConvertSession({"  object Label1: TLabel", "  end"}, "VCL", "FMX", "", none);
    ObjConvertWindowHook()(s, *child);
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "  object Label1: TLabel\n  end\n");
}
