/*
 * Tests the input dialog and the more-info dialog without showing them. A modal hook answers each
 * dialog and a chooser hook answers folder pickers; small scope guards install and remove both.
 * The cases cover what the query functions return and write back for each way a dialog ends, and
 * how unedited non-UTF-8 bytes survive. They also cover which buttons show, how wide the form
 * gets, where the folder picker starts, how activation moves a window near the top, and the
 * history popup's delete commands. The more-info dialog is checked for cell storage, folder
 * opening and column widths.
 */
#include <gtest/gtest.h>

#include <gtkmm/liststore.h>

#include <filesystem>
#include <fstream>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "common/fMoreInfo.h"
#include "common/zq_input.h"

using namespace qavi;
using namespace qavi::test;

namespace {

// Answers every modal dialog with f; removes the hook at the end of the scope.
struct ModalAnswer {
    explicit ModalAnswer(std::function<int(Gtk::Dialog&)> f) { SetModalHook(std::move(f)); }
    ~ModalAnswer() { SetModalHook(nullptr); }
};
// Same guard for the chooser hook. The hook's bool result tells whether a choice was made, and the
// chosen paths go into the request's files.
struct ChooserAnswer {
    explicit ChooserAnswer(ChooserHook f) { SetChooserHook(std::move(f)); }
    ~ChooserAnswer() { SetChooserHook(nullptr); }
};

// Throws std::bad_cast if the dialog is not a TzqInput, so a test fails loudly when some other
// dialog comes up.
TzqInput& Input(Gtk::Dialog& d) { return dynamic_cast<TzqInput&>(d); }

}  // namespace

TEST(InputDialog, ResultAndValueByHowTheDialogEnds) {
    struct Case {
        const char* name;
        int variant;  // 0 plain, 1 help, 2 info
        std::string typed;
        int response;
        bool result;
        std::string value;
    };
    // Every cancel or window close leaves value at its starting "alt", even after typing. Only OK
    // hands back the typed text, and an empty text counts too.
    const Case cases[] = {
        {"ok", 0, "neu", Gtk::RESPONSE_OK, true, "neu"},
        {"ok empty", 0, "", Gtk::RESPONSE_OK, true, ""},
        {"cancel after editing", 0, "geändert", Gtk::RESPONSE_CANCEL, false, "alt"},
        {"window closed", 1, "geändert", Gtk::RESPONSE_DELETE_EVENT, false, "alt"},
        {"help variant ok", 1, "x", Gtk::RESPONSE_OK, true, "x"},
        {"info variant ok", 2, "Grüße", Gtk::RESPONSE_OK, true, "Grüße"},
        {"info variant cancel", 2, "y", Gtk::RESPONSE_CANCEL, false, "alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seenTitle, seenPrompt, seenStart, seenInfo;
        // Reads what the dialog shows on entry, then types the case's text and ends with the
        // case's response.
        ModalAnswer answer([&](Gtk::Dialog& d) {
            TzqInput& in = Input(d);
            seenTitle = in.get_title();
            seenPrompt = in.lbPrompt.get_text();
            seenStart = in.Text();
            seenInfo = in.lbMoreInfo.get_text();
            in.SetText(c.typed);
            return c.response;
        });
        std::string value = "alt";
        bool r = c.variant == 0   ? InputQueryDlg("Titel", "Frage", value, false)
                 : c.variant == 1 ? InputQueryDlgHelp("Titel", "Frage", value, false, "file")
                                  : InputQueryDlgInfo("Titel", "Frage", "Wird ein Unterpunkt von: A", value, false);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(seenTitle, "Titel");
        EXPECT_EQ(seenPrompt, "Frage");
        // The dialog always opens prefilled with the value passed in.
        EXPECT_EQ(seenStart, "alt");
        EXPECT_EQ(seenInfo, c.variant == 2 ? "Wird ein Unterpunkt von: A" : "");
    }
}

TEST(InputDialog, UntouchedValueKeepsItsBytes) {
    // A name in code page 1252 ("M\xFCll") is shown repaired; OK without an edit gives the
    // bytes back as they were, an edit gives the text typed.
    struct Case {
        const char* name;
        const char* typed;  // nullptr: left alone
        std::string value;
    };
    // Two of these bytes are not valid UTF-8.
    const std::string raw = "/srv/M\xFCll\xFF";
    const Case cases[] = {
        {"untouched", nullptr, raw},
        {"edited", "/srv/Müll", "/srv/Müll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        ModalAnswer answer([&](Gtk::Dialog& d) {
            TzqInput& in = Input(d);
            shown = in.Text();
            if (c.typed) in.SetText(c.typed);
            return Gtk::RESPONSE_OK;
        });
        std::string value = raw;
        EXPECT_TRUE(InputQueryDlg("Titel", "Pfad", value, true));
        EXPECT_EQ(value, c.value);
        // In both cases each invalid byte is displayed as the Unicode replacement character,
        // encoded EF BF BD.
        EXPECT_EQ(shown, "/srv/M\xEF\xBF\xBDll\xEF\xBF\xBD");
    }
}

TEST(InputDialog, FolderAndHelpButtonsAndWidth) {
    struct Case {
        bool dir;
        std::string topic;
    };
    for (const Case& c : {Case{false, ""}, Case{true, ""}, Case{false, "file"}, Case{true, "file"}}) {
        SCOPED_TRACE(std::string(c.dir ? "dir " : "no dir ") + c.topic);
        bool dirVisible = false, helpVisible = false, stillShown = false;
        int width = 0, height = 0;
        ModalAnswer answer([&](Gtk::Dialog& d) {
            TzqInput& in = Input(d);
            dirVisible = in.bnDir.get_visible();
            helpVisible = in.bnHelp.get_visible();
            // Settle lets the window receive its allocated size before get_size reads it.
            Settle();
            in.get_size(width, height);
            in.bnHelp.clicked();  // does nothing
            Settle();
            stillShown = in.get_visible();
            return Gtk::RESPONSE_CANCEL;
        });
        std::string v;
        InputQueryDlgHelp("T", "P", v, c.dir, c.topic);
        EXPECT_EQ(dirVisible, c.dir);
        EXPECT_EQ(helpVisible, !c.topic.empty());
        EXPECT_TRUE(stillShown);
        // Without the folder button the form is narrower by that button's width plus 10 pixels.
        EXPECT_EQ(width, c.dir ? TzqInput::FormWidth : TzqInput::FormWidth - TzqInput::DirButtonWidth - 10);
    }
}

TEST(InputDialog, FolderButtonStartsAtNetworkRootForNetworkPrompts) {
    struct Case {
        std::string prompt;
        bool choose;
        std::string expectStart;
        std::string expectValue;
    };
    // A prompt such as "Pfad im Netzwerk" makes the picker start at "//", while a local prompt
    // starts empty. When the picker is cancelled the field keeps "alt", yet the query still
    // returns true because the dialog ends with OK.
    const Case cases[] = {
        {"Pfad im Netzwerk", true, "//", "/srv/share"},
        {"Lokaler Pfad", true, "", "/srv/share"},
        {"Lokaler Pfad", false, "", "alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        ChooserRequest seen;
        ChooserAnswer chooser([&](ChooserRequest& r) {
            seen = r;
            if (c.choose) r.files = {"/srv/share"};
            return c.choose;
        });
        ModalAnswer answer([&](Gtk::Dialog& d) {
            Input(d).bnDir.clicked();
            return Gtk::RESPONSE_OK;
        });
        std::string v = "alt";
        EXPECT_TRUE(InputQueryDlg("T", c.prompt, v, true));
        EXPECT_EQ(seen.kind, ChooserKind::Folder);
        EXPECT_EQ(seen.start, c.expectStart);
        EXPECT_EQ(v, c.expectValue);
    }
}

TEST(InputDialog, ActivateMovesAWindowNearTheTopDown) {
    // Waits until the window stands at row y (the server applies moves at its own pace).
    auto top = [](TzqInput& d, int want) {
        int x = 0, y = 0;
        // PumpUntil runs the main loop until the window reports row want. The last reading is
        // returned either way.
        PumpUntil([&] {
            d.get_position(x, y);
            return y == want;
        });
        return y;
    };
    for (int start : {20, 50, 51, 300}) {
        SCOPED_TRACE(start);
        TzqInput dlg(nullptr);
        dlg.set_position(Gtk::WIN_POS_NONE);
        dlg.move(100, start);
        dlg.show();
        // Windows above row 51 move 100 pixels down, so 20 becomes 120 and 50 becomes 150, while
        // 51 and 300 stay put.
        const int expect = start < 51 ? start + 100 : start;
        if (top(dlg, start) == start) dlg.FormActivate();  // else activation came with the focus
        EXPECT_EQ(top(dlg, expect), expect);
    }
}

TEST(InputDialog, HistoryPopupDeletesEntries) {
    TzqInput dlg(nullptr);
    for (const char* s : {"eins", "zwei", "drei"}) dlg.edInput.append_text(s);
    auto store = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(dlg.edInput.get_model());
    ASSERT_TRUE(store);
    dlg.AktuellenListeneintraglschen1Click();  // nothing selected: nothing happens
    EXPECT_EQ(store->children().size(), 3u);
    // Deleting index 1 ("zwei") out of three leaves two entries, so index 1 then holds "drei".
    dlg.edInput.set_active(1);
    dlg.Items.FindAs<Gtk::MenuItem>("AktuellenListeneintraglschen1")->activate();
    ASSERT_EQ(store->children().size(), 2u);
    dlg.edInput.set_active(1);
    EXPECT_EQ(dlg.edInput.get_active_text(), "drei");
    dlg.Items.FindAs<Gtk::MenuItem>("AlleListeneintrgelschen1")->activate();
    EXPECT_EQ(store->children().size(), 0u);
    dlg.AlleListeneintrgelschen1Click();  // empty list stays empty
    EXPECT_EQ(store->children().size(), 0u);
}

TEST(MoreInfo, CellsResizeAndShowFolder) {
    ScopedConfig cfg;
    std::string file = cfg.File("Programm.ini");
    WriteText(file, "x");
    // Row 0 holds the headings; rows 1 to 3 hold a file, a folder and a missing path.
    Tf_MoreInfo dlg(nullptr);
    std::vector<std::string> opened;
    dlg.OpenDocument = [&](const std::string& p) { opened.push_back(p); };
    dlg.set_title("Information über Verzeichnispfade...");
    dlg.SetRowCount(4);
    dlg.SetCell(0, 0, "Eigenschaft");
    dlg.SetCell(1, 0, "Inhalt");
    dlg.SetCell(0, 1, "Datei");
    dlg.SetCell(1, 1, file);
    dlg.SetCell(0, 2, "Ordner");
    dlg.SetCell(1, 2, cfg.Dir());
    dlg.SetCell(0, 3, "Fehlt");
    dlg.SetCell(1, 3, "/gibt/es/nicht");
    EXPECT_EQ(dlg.RowCount(), 4);
    EXPECT_EQ(dlg.Cell(1, 0), "Inhalt");
    EXPECT_EQ(dlg.Cell(1, 3), "/gibt/es/nicht");

    dlg.Verzeichnisanzeigen1Click();  // no row chosen
    EXPECT_TRUE(opened.empty());
    // The view's rows run one below the cell rows written above, so rows 0 to 2 pick the file, the
    // folder and the missing path.
    for (int row : {1, 2, 3}) {
        dlg.ve.SetRow(row - 1);
        dlg.Items.FindAs<Gtk::MenuItem>("Verzeichnisanzeigen1")->activate();
    }
    // A file opens its folder, given as the directory with a trailing slash. A folder and a
    // missing path are passed on unchanged.
    EXPECT_EQ(opened, (std::vector<std::string>{cfg.Dir() + "/", cfg.Dir(), "/gibt/es/nicht"}));

    dlg.show();
    Settle();
    int client = dlg.ve.View().get_allocation().get_width();
    // After layout the first column keeps 250 pixels and the second takes the rest of the view's
    // width.
    EXPECT_EQ(dlg.ve.ColWidth(0), 250);
    EXPECT_EQ(dlg.ve.ColWidth(1), client - 250);
}
