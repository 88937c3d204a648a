/*
 * Tests the options dialog and checks that a few fixed-size dialogs open at their designed size.
 * The fixture builds Tfrm_Options from the designed Delphi and Lazarus version lists and from a
 * ToolPaths that a successful OK updates. The version lists hold "name#path" items; on writing,
 * the name becomes the INI key and everything after the first '#' becomes the value, so '#' inside
 * a path survives the round trip. Ini() opens the INI file again on every call, so each check
 * reads what is on disk at that moment. Input and file-chooser dialogs are answered through hooks,
 * which TearDown removes.
 */
#include <gtest/gtest.h>

#include <gtkmm/settings.h>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "common/fDeleteFiles.h"
#include "editor/fImportFunc.h"
#include "projects/IdeVersions.h"
#include "shell/About.h"
#include "shell/Main.h"
#include "shell/formopt.h"

using namespace qavi;
using namespace qavi::test;

namespace {

class Options : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    ToolPaths tools;
    void TearDown() override {
        SetModalHook(nullptr);
        SetChooserHook(nullptr);
    }
    // tools is passed in from the fixture, and the tests read it after bnOKClick to see which
    // paths the dialog put into use.
    std::unique_ptr<Tfrm_Options> Dialog() {
        return std::make_unique<Tfrm_Options>(nullptr, DelphiVersionList(), LazarusVersionList(), tools);
    }
    IniFile Ini() const { return IniFile(AppFolders().IniFileName); }
};

}  // namespace

// With no INI file present, both lists come from the designed versions, each as "name#" with an
// empty path, and OK writes them as keys with empty values.
TEST_F(Options, FreshStartShowsTheDesignedVersionsAndOkWritesThem) {
    auto d = Dialog();
    EXPECT_EQ(d->get_title(), "Optionen...");
    EXPECT_EQ(d->TreeEntries(), (std::vector<std::string>{"Datei-Editoren", "Lazarus-Programmpfade"}));
    EXPECT_EQ(d->SelectedEntry(), "");  // "Ansicht" is no entry
    EXPECT_EQ(d->nb1.get_current_page(), 0);
    ASSERT_EQ(d->lbLVers.Count(), 9);
    EXPECT_EQ(d->lbLVers.Item(0), "Lazarus 0.9.2#");
    EXPECT_EQ(d->lbLVers.Item(8), "Lazarus 1.6#");
    ASSERT_EQ(d->lbDVers.Count(), 23);
    EXPECT_EQ(d->lbDVers.Item(22), "Delphi 10 Berlin#");
    EXPECT_FALSE(d->bnHelp->get_visible());
    EXPECT_TRUE(d->bnOK->get_visible());
    // bnOKClick returns true when every value could be written.
    ASSERT_TRUE(d->bnOKClick());
    const IniFile ini = Ini();
    EXPECT_EQ(IniSectionCount(ini, "Lazarus"), 9);
    EXPECT_EQ(IniSectionCount(ini, "Delphi"), 23);
    EXPECT_TRUE(ini.ValueExists("Lazarus", "Lazarus 1.6"));
    EXPECT_EQ(ini.ReadString("Lazarus", "Lazarus 1.6", "x"), "");
}

TEST_F(Options, LazarusListEditsAndPathsWithHash) {
    // LastOption picks the tree entry and with it notebook page 1. The first path contains a '#',
    // which must stay part of the value.
    WriteText(AppFolders().IniFileName,
              "[Options]\nLastOption=Lazarus-Programmpfade\n[Lazarus]\nLazarus 2.0=/opt/laz#2/lazarus\nLazarus 2.2=\n");
    auto d = Dialog();
    EXPECT_EQ(d->SelectedEntry(), "Lazarus-Programmpfade");
    EXPECT_EQ(d->nb1.get_current_page(), 1);
    EXPECT_EQ(d->lbLVers.Items(), (std::vector<std::string>{"Lazarus 2.0#/opt/laz#2/lazarus", "Lazarus 2.2#"}));

    InputSeen seen;
    d->lbLVers.SetItemIndex(0);
    // With an entry selected, Add starts the input from that entry's path, the text after its
    // first '#'.
    AnswerInput(seen, "Lazarus 3.0#/opt/c#/lazarus", Gtk::RESPONSE_OK);
    d->bnAddLazClick();
    EXPECT_EQ(seen.title, "Lazarus-Programmdatei");
    EXPECT_EQ(seen.prompt, "Bitte Eintrag in Form \"Lazarus 1.x.x.#PfadZuExe\" angeben");
    EXPECT_EQ(seen.start, "/opt/laz#2/lazarus");
    d->lbLVers.SetItemIndex(1);
    AnswerInput(seen, "Lazarus 2.2#/usr/bin/lazarus-ide", Gtk::RESPONSE_OK);
    // Edit starts from the whole selected item and replaces it in place, so the new path stays at
    // position 1.
    d->bnEditLazClick();
    EXPECT_EQ(seen.title, "Delphi-Programmdatei");
    EXPECT_EQ(seen.start, "Lazarus 2.2#");
    // Text without '#' is accepted and becomes a key with an empty value.
    AnswerInput(seen, "Lazarus ohne Pfad", Gtk::RESPONSE_OK);
    d->lbLVers.SetItemIndex(-1);
    d->bnAddLazClick();  // also without a selection
    EXPECT_EQ(seen.start, "");
    // A cancelled input adds nothing; the four items show new entries appended in the order they
    // were added.
    AnswerInput(seen, "verworfen", Gtk::RESPONSE_CANCEL);
    d->bnAddLazClick();
    EXPECT_EQ(d->lbLVers.Items(), (std::vector<std::string>{"Lazarus 2.0#/opt/laz#2/lazarus",
                                                            "Lazarus 2.2#/usr/bin/lazarus-ide",
                                                            "Lazarus 3.0#/opt/c#/lazarus", "Lazarus ohne Pfad"}));
    // The Delphi list keeps the name and takes the path.
    d->lbDVers.SetItemIndex(6);
    // For Delphi only the exe path is asked for, and the name "Delphi 7" is kept before the '#'.
    AnswerInput(seen, "/w/d7#/delphi32.exe", Gtk::RESPONSE_OK);
    d->bnEditClick();
    EXPECT_EQ(seen.prompt, "Bitte den Exe-Namen angeben");
    EXPECT_EQ(d->lbDVers.Item(6), "Delphi 7#/w/d7#/delphi32.exe");
    ASSERT_TRUE(d->bnOKClick());
    d->FormCloseQuery();

    const IniFile ini = Ini();
    EXPECT_EQ(ini.ReadSection("Lazarus"),
              (std::vector<std::string>{"Lazarus 2.0", "Lazarus 2.2", "Lazarus 3.0", "Lazarus ohne Pfad"}));
    EXPECT_EQ(ini.ReadString("Lazarus", "Lazarus 3.0", ""), "/opt/c#/lazarus");
    EXPECT_EQ(ini.ReadString("Lazarus", "Lazarus ohne Pfad", "x"), "");
    EXPECT_EQ(ini.ReadString("Delphi", "Delphi 7", ""), "/w/d7#/delphi32.exe");
    EXPECT_EQ(ini.ReadString("Options", "LastOption", ""), "Lazarus-Programmpfade");
    // Shown again, the paths come back whole.
    auto again = Dialog();
    EXPECT_EQ(again->lbLVers.Item(0), "Lazarus 2.0#/opt/laz#2/lazarus");
    EXPECT_EQ(again->lbDVers.Item(6), "Delphi 7#/w/d7#/delphi32.exe");
}

// An empty Lazarus section is treated like no section at all, so the next dialog shows the nine
// designed versions again.
TEST_F(Options, DeletingEveryEntryGivesTheDesignedListNextTime) {
    WriteText(AppFolders().IniFileName, "[Lazarus]\nLazarus 2.0=/a\n");
    auto d = Dialog();
    d->lbLVers.SetItemIndex(0);
    d->bnDelLazClick();
    EXPECT_EQ(d->lbLVers.Count(), 0);
    ASSERT_TRUE(d->bnOKClick());
    EXPECT_EQ(IniSectionCount(Ini(), "Lazarus"), 0);
    EXPECT_EQ(Dialog()->lbLVers.Count(), 9);
}

TEST_F(Options, CancelWritesOnlyTheLastPageAndOkTakesThePaths) {
    WriteText(AppFolders().IniFileName, "[Lazarus]\nLazarus 2.0=/a\n");
    int response = Gtk::RESPONSE_CANCEL;
    // The hook changes the list and the resource editor path, then answers with response. The
    // dynamic_cast to a reference throws for any other dialog type, so the hook is cleared before
    // FileExit.
    SetModalHook([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<Tfrm_Options&>(dlg);
        d.SelectEntry("Lazarus-Programmpfade");
        d.lbLVers.Clear();
        d.edRes.set_text("/usr/bin/resedit");
        return response;
    });
    auto d = Dialog();
    EXPECT_EQ(d->ShowModal(), Gtk::RESPONSE_CANCEL);
    // After Cancel, neither the cleared list nor the new path is written or used, but the selected
    // page is still stored as LastOption.
    EXPECT_EQ(Ini().ReadString("Lazarus", "Lazarus 2.0", ""), "/a");
    EXPECT_EQ(Ini().ReadString("Options", "LastOption", ""), "Lazarus-Programmpfade");
    EXPECT_FALSE(Ini().ValueExists("Optionen", "ResEditor"));
    EXPECT_EQ(tools.ResEditor, "");
    // Through the menu item: OK writes and takes the paths at once.
    response = Gtk::RESPONSE_OK;
    TMainForm form;
    form.show();
    Settle();
    // The menu item runs the same dialog. With OK, the path reaches form.Tools and the INI file,
    // and the cleared list leaves the Lazarus section empty.
    form.FindMenuItem("QAVIOptionen1")->activate();
    EXPECT_EQ(form.Tools.ResEditor, "/usr/bin/resedit");
    EXPECT_EQ(Ini().ReadString("Optionen", "ResEditor", ""), "/usr/bin/resedit");
    EXPECT_EQ(IniSectionCount(Ini(), "Lazarus"), 0);
    SetModalHook(nullptr);
    form.FileExit();
}

TEST_F(Options, BrowseButtonsAndValuesWithLineBreaks) {
    auto d = Dialog();
    ChooserRequest seen;
    SetChooserHook([&](ChooserRequest& r) {
        seen = r;
        r.files = {"/opt/tools/fm"};
        return true;
    });
    d->bnEditFileManClick();
    EXPECT_EQ(d->edFileMan.get_text(), "/opt/tools/fm");
    // The EXE filter lists both letter cases; only the first of the two filters is checked.
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(seen.filters[0].name, "EXE-Dateien");
    EXPECT_EQ(seen.filters[0].patterns, (std::vector<std::string>{"*.EXE", "*.exe"}));
    // A chooser answered with false leaves the edit field as it was, here empty.
    SetChooserHook([](ChooserRequest&) { return false; });
    d->bnEditResEditClick();
    EXPECT_EQ(d->edRes.get_text(), "");
    // A line break cannot add keys or sections; the user is told.
    d->lbLVers.SetItems({"Lazarus 2.0#/a\n[Optionen]\nMultistart=1", "Lazarus 2.2#/b"});
    EXPECT_FALSE(d->bnOKClick());
    EXPECT_EQ(boxes.shown.size(), 1u);
    const IniFile ini = Ini();
    EXPECT_FALSE(ini.ValueExists("Optionen", "Multistart"));
    EXPECT_EQ(ini.ReadSection("Lazarus"), (std::vector<std::string>{"Lazarus 2.2"}));
    EXPECT_EQ(ini.ReadString("Optionen", "FileMan", ""), "/opt/tools/fm");
}

// A refused value (a line break) is reported; the other changed paths are written and used.
TEST_F(Options, RefusedValueLeavesTheOthersInUse) {
    WriteText(AppFolders().IniFileName, "[Optionen]\nResEditor=/old/res\nFileMan=/old/fm\n");
    // tools starts with the same values as the INI file, so any change afterwards comes from the
    // dialog.
    tools = {"/old/res", "/old/fm"};
    auto d = Dialog();
    // The refused resource editor path keeps its old value both on disk and in tools, while the
    // valid file manager path is written and used.
    d->edRes.set_text("/new/res\n[Optionen]");
    d->edFileMan.set_text("/new/fm");
    EXPECT_FALSE(d->bnOKClick());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(Ini().ReadString("Optionen", "FileMan", ""), "/new/fm");
    EXPECT_EQ(Ini().ReadString("Optionen", "ResEditor", ""), "/old/res");
    EXPECT_EQ(tools.FileManager, "/new/fm");
    EXPECT_EQ(tools.ResEditor, "/old/res");
}

// The tree and the name column show their longest text whole, also in a large desktop font.
TEST_F(Options, TreeAndNameColumnFitTheirTexts) {
    Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    // The desktop font is saved here and set back after both sizes have been tried.
    const Glib::ustring font = settings->property_gtk_font_name();
    for (const char* name : {"Sans 10", "Sans 16"}) {
        SCOPED_TRACE(name);
        settings->property_gtk_font_name() = name;
        auto d = Dialog();
        // A long Lazarus name is added before FitWidths, so the name column has to widen for it.
        d->lbLVers.Add("Lazarus 2.2.6 (Entwicklerversion)#/usr/bin/lazarus");
        d->FitWidths();
        d->show();
        // Widths are only allocated once the window is mapped, so the checks wait for that.
        ASSERT_TRUE(PumpUntil([&] { return d->get_mapped(); }));
        Settle();
        auto need = [](Gtk::Widget& w, const std::string& text) {
            int tw = 0, th = 0;
            w.create_pango_layout(text)->get_pixel_size(tw, th);
            // Pango gives the text's pixel width in the widget's font; 4 pixels are added for the
            // cell padding.
            return tw + 4;  // the cell's padding
        };
        Gtk::TreeViewColumn* tree = d->TreeView1.get_column(0);
        for (const std::string& entry : d->TreeEntries()) {
            EXPECT_GE(tree->get_width(), need(d->TreeView1, entry)) << entry;
            EXPECT_GE(d->TreeView1.get_allocation().get_width(), need(d->TreeView1, entry)) << entry;
        }
        Gtk::TreeViewColumn* names = d->lbLVers.View().get_column(0);
        EXPECT_GE(names->get_width(), 88);
        for (const std::string& item : d->lbLVers.Items()) {
            // The name is the text before the first '#'; without a '#', find gives npos and the
            // whole item is used.
            const std::string n = item.substr(0, item.find('#'));
            EXPECT_GE(names->get_width(), need(d->lbLVers.View(), n)) << n;
        }
        d->hide();
    }
    settings->property_gtk_font_name() = font;
}

// Dialogs that cannot be resized open at their designed size.
TEST_F(Options, DialogsOpenAtTheirDesignedSize) {
    struct Case {
        std::function<std::unique_ptr<Gtk::Dialog>()> make;
        int width, height;
    };
    std::string importFolder;
    MethodDatabase methods;
    // Width and height are the designed sizes in pixels; the import dialog's lambda captures
    // methods and importFolder, which live until the loop ends.
    const Case cases[] = {
        {[this]() -> std::unique_ptr<Gtk::Dialog> { return Dialog(); }, 684, 434},
        {[]() -> std::unique_ptr<Gtk::Dialog> { return std::make_unique<Tf_About>(); }, 406, 277},
        {[]() -> std::unique_ptr<Gtk::Dialog> { return std::make_unique<Tf_DeleteFiles>(); }, 632, 428},
        {[&]() -> std::unique_ptr<Gtk::Dialog> { return std::make_unique<Tf_IMportFunc>(nullptr, methods, importFolder); }, 480, 330},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Gtk::Dialog> d = c.make();
        SCOPED_TRACE(d->get_title());
        d->show();
        ASSERT_TRUE(PumpUntil([&] { return d->get_mapped(); }));
        Settle();
        EXPECT_FALSE(d->get_resizable());
        // A dialog that cannot be resized must be allocated exactly its designed width and height
        // once it is mapped.
        EXPECT_EQ(d->get_allocation().get_width(), c.width);
        EXPECT_EQ(d->get_allocation().get_height(), c.height);
        d->hide();
    }
}
