/*
 * Tests the about box: its fixed texts and title font, and which contact rows show for the contact
 * settings in AboutContacts::Current(). It also checks that clicking the link starts the desktop
 * opener with the address as a single argument, using a fake xdg-open placed first on PATH, and
 * that the main menu item opens the box once through the modal hook. Contacts, PATH and the hook
 * are process-wide state, so each is set for its part and restored afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "shell/About.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

TEST(About, TextsRowsAndTheLink) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // Current() is global and is shared with other tests, so its value is saved here and put back
    // at the end.
    const AboutContacts saved = AboutContacts::Current();
    {
        // Built without contact settings: no link and no contact rows.
        AboutContacts::Current() = {};
        Tf_About box;
        EXPECT_EQ(box.get_title(), "Info über...");
        EXPECT_EQ(box.ProductName.get_text(), "Qavi & Editor 2.02");
        EXPECT_EQ(box.lbBuild.get_text(), "(Build: 2017/03/1518:11:37)");
        const Pango::FontDescription big = box.ProductName.get_modifier_style()->get_font();
        EXPECT_EQ(big.get_weight(), Pango::WEIGHT_BOLD);
        EXPECT_EQ(big.get_family(), "Arial");
        EXPECT_TRUE(big.get_size_is_absolute());
        // The size is in Pango units: 16 * PANGO_SCALE (1024) is 16384. Being absolute, it is in
        // device units rather than points.
        EXPECT_EQ(big.get_size(), 16 * PANGO_SCALE);
        for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&box.Label8), static_cast<Gtk::Widget*>(&box.Label9Box),
                               static_cast<Gtk::Widget*>(&box.Label4), static_cast<Gtk::Widget*>(&box.lbFax)})
            EXPECT_FALSE(w->get_visible());
        EXPECT_EQ(box.OKButton->get_label(), "_Ok");
    }
    // With an address: the link opens it with the desktop's opener as one argument.
    const fs::path bin = fs::path(cfg.Dir()) / "bin";
    fs::create_directories(bin);
    const std::string log = (bin / "url.log").string();
    // The fake opener writes its argument count and then each argument on its own line to a .tmp
    // file, and moves that file into place. The log therefore appears only when complete, and
    // PumpUntil never reads half of it.
    WriteText((bin / "xdg-open").string(),
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + log + ".tmp\"\nmv \"" + log + ".tmp\" \"" + log + "\"\n");
    ::chmod((bin / "xdg-open").c_str(), 0755);
    // The old PATH is kept so it can be restored once the box with the link is gone.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    AboutContacts::Current() = {"https://example.org/qavi?a=1&b=2", "", "+49 1", ""};
    {
        Tf_About box;
        EXPECT_TRUE(box.Label9Box.get_visible());
        EXPECT_EQ(box.Label9.get_text(), "https://example.org/qavi?a=1&b=2");
        EXPECT_TRUE(box.Label15.get_visible());
        EXPECT_EQ(box.lbPhone.get_text(), "+49 1");
        EXPECT_FALSE(box.Label4.get_visible());
        box.Label9Click();
        // PumpUntil's result is not checked: a timeout shows up as the next expectation failing.
        // The expected "1" shows that the shell kept the address, with its ? and &, as one
        // argument.
        PumpUntil([&] { return fs::exists(log); });
        EXPECT_EQ(ReadText(log), "1\nhttps://example.org/qavi?a=1&b=2\n");
    }
    ::setenv("PATH", path.c_str(), 1);
    // The menu item shows the box modally.
    int shown = 0;
    // The hook answers OK without running the dialog, and counts only dialogs that are Tf_About.
    SetModalHook([&](Gtk::Dialog& d) {
        shown += dynamic_cast<Tf_About*>(&d) != nullptr;
        return int(Gtk::RESPONSE_OK);
    });
    {
        TMainForm form;
        form.show();
        Settle();
        form.FindMenuItem("Info1")->activate();
        form.FileExit();
    }
    // The hook is cleared before the expectations, so a failing check cannot leave it installed
    // for later tests.
    SetModalHook(nullptr);
    AboutContacts::Current() = saved;
    EXPECT_EQ(shown, 1);
    // No message box appeared at any point in the test.
    EXPECT_TRUE(boxes.shown.empty());
}
