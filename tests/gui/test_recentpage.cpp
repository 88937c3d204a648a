/*
 * Drives the recent-files page through a full TMainForm. The fixture gives each test a scoped
 * config with a "src" folder, can write Lastfiles.dat (newest first, one name per line) before a
 * form starts, and reads it back after FileExit to check what was saved. Tests select list rows
 * and call the page's handlers directly, then check the main list, the filtered list lbLFind, the
 * editor pages opened and the recorded message texts. TearDown clears the delete dialog hook and
 * the instance program so one test's settings do not reach the next.
 */
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>

#include <filesystem>
#include <sys/stat.h>

#include "GuiTestUtil.h"
#include "common/fDeleteFiles.h"
#include "shell/Main.h"
#include "shell/RecentPage.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

class Recent : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    fs::path dir;

    void SetUp() override {
        // Every file a test creates lives under this folder inside the scoped config.
        dir = fs::path(cfg.Dir()) / "src";
        fs::create_directories(dir);
    }
    void TearDown() override {
        Tf_DeleteFiles::ShowModalHook() = nullptr;
        // InstanceProgram returns a reference to a value shared by all pages, so a stub set by one
        // test would otherwise stay in force.
        TRecentFilesPage::InstanceProgram().clear();
    }
    // Returns the full path, which is the form the recent list stores and compares.
    std::string Put(const std::string& name, const std::string& text = "unit x;\n") {
        WriteText((dir / name).string(), text);
        return (dir / name).string();
    }
    std::unique_ptr<TMainForm> Started() {
        auto f = std::make_unique<TMainForm>();
        // The form is shown and pending events run before any list is read.
        f->show();
        Settle();
        return f;
    }
    // A form whose list holds names (newest first), as read from "Lastfiles.dat".
    std::unique_ptr<TMainForm> StartedWith(const std::vector<std::string>& names) {
        // Each name is followed by a newline, the same layout the saved file is later compared
        // with.
        std::string text;
        for (const auto& n : names) text += n + "\n";
        WriteText(cfg.DataFile("Lastfiles.dat"), text);
        return Started();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        // Only the message text is kept; the box kind is ignored here.
        for (const auto& b : boxes.shown) out.push_back(b.second);
        return out;
    }
};

}  // namespace

TEST_F(Recent, AsANewUserSeesIt) {
    const std::string a = Put("a.pas"), b = Put("b.txt", "b\n"), c = Put("c.inc", "c\n");
    {
        auto form = Started();
        EXPECT_EQ(form->lbLastfiles.Count(), 0);  // a fresh start lists nothing
        // Each open puts the file first, so after a, b, c the saved order is c, b, a.
        for (const std::string& f : {a, b, c}) form->OpenThisFileType(f, true, "");
        form->FileExit();
    }
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), c + "\n" + b + "\n" + a + "\n");
    // b is removed between runs; it is still listed after the restart, so loading does not check
    // the disk.
    fs::remove(b);
    {
        auto form = Started();
        EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{c, b, a}));
        form->lbLastfiles.SetItemIndex(1);
        // The path panel shows a leading space and the folder with a trailing slash, not the file
        // name.
        EXPECT_EQ(form->pnPathInfo.get_text(), " " + dir.string() + "/");
        // Removing invalid entries checks each file and drops only b.
        form->RecentPage->AlleungltigenVerknpfungenentfernen1Click();
        EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{c, a}));
        form->FileExit();
    }
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), c + "\n" + a + "\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Recent, RemovingSelectsTheNextEntryAndKeepsNetworkNames) {
    const std::string net = "\\\\srv\\share\\n.pas";
    auto form = StartedWith({"/x/a.pas", "/x/b.pas", "/x/c.pas", net});
    TRecentFilesPage& page = *form->RecentPage;
    form->lbLastfiles.SetItemIndex(3);
    // Removing the last entry wraps the selection to index 0.
    page.mnu_DeleteLinkClick();  // the last one: the first is selected
    EXPECT_EQ(form->lbLastfiles.ItemIndex(), 0);
    form->lbLastfiles.Insert(3, net);
    form->lbLastfiles.SetItemIndex(1);
    // The Delete key removes the selected middle entry and leaves the selection on index 1, now
    // the former successor.
    page.lbLastfilesKeyUp(GDK_Delete);  // a middle one: its successor at the same place
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{"/x/a.pas", "/x/c.pas", net}));
    EXPECT_EQ(form->lbLastfiles.ItemIndex(), 1);
    // The backslash network name survives, while the /x/ entries are dropped because those files
    // do not exist.
    page.AlleungltigenVerknpfungenentfernen1Click();
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{net}));
    // Reopening a missing entry says so and opens nothing.
    form->lbLastfiles.Insert(0, "/x/gone.pas");
    form->lbLastfiles.SetItemIndex(0);
    // The missing file gives one message and no editor page.
    page.lbLastfilesDblClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Datei nicht gefunden!"});
    EXPECT_EQ(form->PageCount(), 0);
    form->FileExit();
}

TEST_F(Recent, FilterAndReopeningFromIt) {
    const std::string u1 = Put("Unit1.pas"), u2 = Put("unit2.pas"), m = Put("Main.pas");
    auto form = StartedWith({m, u1, "/tmp/x.pas", u2});
    TRecentFilesPage& page = *form->RecentPage;
    // A one-character search keeps the full list shown and the filtered list hidden.
    form->edSearchFiles.set_text("u");  // one character changes nothing
    EXPECT_TRUE(form->lbLastfiles.get_visible());
    EXPECT_FALSE(form->lbLFind.get_visible());
    // Matching ignores case: "Unit" and "unit" give the same two entries in list order.
    for (const char* text : {"Unit", "unit"}) {
        form->edSearchFiles.set_text(text);
        EXPECT_FALSE(form->lbLastfiles.get_visible());
        EXPECT_TRUE(form->lbLFind.get_visible());
        EXPECT_EQ(form->lbLFind.Items(), (std::vector<std::string>{u1, u2})) << text;
    }
    // Only the file name is matched, so "tmp" in the folder part finds nothing.
    form->edSearchFiles.set_text("tmp");  // the folder does not count
    EXPECT_EQ(form->lbLFind.Count(), 0);
    form->edSearchFiles.set_text("unit");
    // Removing in the filtered list removes that entry and filters again.
    form->lbLFind.SetItemIndex(0);
    // The handler acts on the filtered list's entry, removes it from the main list and filters
    // again.
    page.mnu_DeleteLinkClick();
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{m, "/tmp/x.pas", u2}));
    EXPECT_EQ(form->lbLFind.Items(), (std::vector<std::string>{u2}));
    // Reopening from the filtered list clears the filter; the entry is selected at the top.
    form->lbLFind.SetItemIndex(0);
    // Reopening clears the search, moves u2 to the top of the main list, selects it and opens
    // exactly one page.
    page.lbLFindDblClick();
    EXPECT_EQ(form->edSearchFiles.get_text(), "");
    EXPECT_TRUE(form->lbLastfiles.get_visible());
    EXPECT_FALSE(form->lbLFind.get_visible());
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{u2, m, "/tmp/x.pas"}));
    EXPECT_EQ(form->lbLastfiles.ItemIndex(), 0);
    ASSERT_EQ(form->PageCount(), 1);
    EXPECT_EQ(form->PageChild(0)->FFileName, u2);
    // The button clears the filter and selects the entry chosen in it.
    form->edSearchFiles.set_text("main");
    form->lbLFind.SetItemIndex(0);
    // "main" matches m, now at index 1 after u2 moved to the top, so the button leaves index 1
    // selected.
    page.edSearchFilesRightButtonClick();
    EXPECT_EQ(form->lbLastfiles.ItemIndex(), 1);
    form->FileExit();
}

TEST_F(Recent, ClearAllNeedsAYes) {
    auto form = StartedWith({"/x/a.pas", "/x/b.pas"});
    // The recorder answers every question with No until it is told otherwise.
    boxes.Answer(MsgResult::No);
    form->RecentPage->AlleVerknpfungenentfernen1Click();
    form->RecentPage->AlleVerknpfungenentfernen1Click();  // Cancel
    EXPECT_EQ(form->lbLastfiles.Count(), 2);
    boxes.Answer(MsgResult::Yes);
    form->RecentPage->AlleVerknpfungenentfernen1Click();
    EXPECT_EQ(form->lbLastfiles.Count(), 0);
    // The question was asked on each of the three calls, including the one that cleared the list.
    EXPECT_EQ(Messages(), std::vector<std::string>(3, "Wollen Sie wirklich alle Dateiverknüpfungen entfernen?"));
    form->FileExit();
    // Clearing all empties the saved file.
    EXPECT_EQ(ReadText(cfg.DataFile("Lastfiles.dat")), "");
}

TEST_F(Recent, DeletingTheFile) {
    const std::string a = Put("a.pas", "A"), b = Put("b.pas", "B");
    auto form = StartedWith({a, b, (dir / "gone.pas").string()});
    TRecentFilesPage& page = *form->RecentPage;
    std::vector<std::string> memos;
    // Captured by reference, so changing it later changes what the next dialog returns.
    int answer = Tf_DeleteFiles::mrCancel;
    Tf_DeleteFiles::ShowModalHook() = [&](Tf_DeleteFiles& dlg) {
        memos.push_back(dlg.InfoText());
        EXPECT_TRUE(dlg.rbPaperbin.get_active());
        return answer;
    };
    form->lbLastfiles.SetItemIndex(0);
    page.Dateilschen1Click();  // cancelled: file and entry stay
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(form->lbLastfiles.Count(), 3);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], "Löschbestätigung:\n\nDatei \n" + a + "\nlöschen?");
    answer = Tf_DeleteFiles::mrOk;
    // An OK with the trash preselected moves a into the trash folder under the scoped HOME and
    // removes its entry, leaving index 0 selected.
    page.Dateilschen1Click();  // to the trash
    EXPECT_FALSE(fs::exists(a));
    const fs::path trash = fs::path(cfg.Dir()) / ".local/share/Trash";
    EXPECT_EQ(ReadText((trash / "files/a.pas").string()), "A");
    EXPECT_TRUE(fs::exists(trash / "info/a.pas.trashinfo"));
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{b, (dir / "gone.pas").string()}));
    EXPECT_EQ(form->lbLastfiles.ItemIndex(), 0);
    // A missing file is only mentioned; its entry goes.
    form->lbLastfiles.SetItemIndex(1);
    // For a file already gone only a note appears, and the entry is removed anyway.
    page.Dateilschen1Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Hinweis: Die Datei konnte an der angegebenen Stelle nicht gefunden werden."});
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{b}));
    // A move to the trash that fails is reported and the entry stays.
    fs::create_directories(trash);
    fs::remove_all(trash / "files");
    // A plain file where the trash "files" folder belongs makes the move fail; b and its entry
    // stay and the failure is reported.
    WriteText((trash / "files").string(), "no folder");
    form->lbLastfiles.SetItemIndex(0);
    page.Dateilschen1Click();
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{b}));
    EXPECT_EQ(Messages().back(), "Datei " + b + " konnte nicht gelöscht werden");
    form->FileExit();
}

TEST_F(Recent, EncodingItemsForceTheDecoderAndSavingKeepsIt) {
    const std::string le = Put("le.txt", std::string("A\0\xE4\0\n\0", 6));
    const std::string utf8 = Put("u.txt", "Gr\xC3\xBC\xC3\x9F" "e\n");
    const std::string unit = Put("notes.txt", "unit notes;\ninterface\nprocedure P;\nimplementation\nend.\n");
    auto form = StartedWith({le, utf8, unit, (dir / "gone.txt").string()});
    TRecentFilesPage& page = *form->RecentPage;
    struct Case {
        std::string file;
        // The tag passed to the handler picks the decoder.
        int tag;
        std::string text;  // as the page shows it
    } cases[] = {
        {le, 1, "A\xC3\xA4\n"},                          // UTF-16, little endian, without mark
        {utf8, 3, "Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8" "e\n"},  // UTF-8 bytes read as ANSI
        {utf8, 0, "Gr\xC3\xBC\xC3\x9F" "e\n"},
        {utf8, 4, "Gr\xC3\xBC\xC3\x9F" "e\n"},
    };
    for (const Case& c : cases) {
        // Entries are found by name because each open moves its entry to the top and shifts the
        // others.
        form->lbLastfiles.SetItemIndex(form->lbLastfiles.IndexOf(c.file));
        const int before = form->PageCount();
        page.AlsUnicodeffnenUTF81Click(c.tag);
        ASSERT_EQ(form->PageCount(), before + 1) << c.tag;
        Tchild_Source* child = form->PageChild(before);
        EXPECT_EQ(child->AdvMemo1.GetText(), c.text) << c.tag;
        EXPECT_EQ(form->lbLastfiles.Item(0), c.file);
        EXPECT_EQ(form->lbLastfiles.ItemIndex(), 0);
        // Status panel 5 must stay empty after a forced decoder.
        EXPECT_EQ(form->StatusText(5), "");
        // Saving writes the bytes it was read from.
        const std::string bytes = ReadText(c.file);
        // Marked modified so Save1Click really writes; the file must come back byte for byte as it
        // was read.
        child->AdvMemo1.SetModified(true);
        EXPECT_TRUE(child->Save1Click()) << c.tag;
        EXPECT_EQ(ReadText(c.file), bytes) << c.tag;
    }
    // Edited, UTF-16 without mark stays so.
    Tchild_Source* first = form->PageChild(0);
    first->AdvMemo1.SetText("B\xC3\xA4\n");
    EXPECT_TRUE(first->Save1Click());
    EXPECT_EQ(ReadText(le), std::string("B\0\xE4\0\n\0", 6));
    // Reloading reads it with the same decoder.
    form->SelectPage(0);
    // A reload uses the decoder the page was opened with, not a fresh guess.
    form->ReloadActivePage();
    EXPECT_EQ(first->AdvMemo1.GetText(), "B\xC3\xA4\n");
    EXPECT_EQ(first->FEncodingMode(), "UTF-16L");
    // "Als Source (pas) öffnen": a text file with the form pages and the routine list.
    form->lbLastfiles.SetItemIndex(form->lbLastfiles.IndexOf(unit));
    // Tag 10 opens the text file as source; it is the fifth page, at index 4.
    page.AlsUnicodeffnenUTF81Click(10);
    ASSERT_EQ(form->PageCount(), 5);
    EXPECT_TRUE(form->PageChild(4)->cf.get_visible());
    // A missing file opens no empty page, but moves to the top all the same.
    form->lbLastfiles.SetItemIndex(form->lbLastfiles.IndexOf((dir / "gone.txt").string()));
    // A missing file opens no page and gives one message, yet its entry still moves to the top.
    page.AlsUnicodeffnenUTF81Click(3);
    EXPECT_EQ(form->PageCount(), 5);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Datei nicht gefunden!"});
    EXPECT_EQ(form->lbLastfiles.Item(0), (dir / "gone.txt").string());
    form->FileExit();
}

TEST_F(Recent, CopyNameAndNewInstance) {
    // Spaces and quotes in the name check that it is copied and passed on as one unchanged string.
    const std::string odd = Put("a \"b\" c.pas");
    auto form = StartedWith({odd});
    TRecentFilesPage& page = *form->RecentPage;
    form->lbLastfiles.SetItemIndex(0);
    page.DateinameinZwAblagekopieren1Click();
    EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), odd);

    Gtk::Widget* item = form->FindControl("pmi_OpenNewInstanz");
    ASSERT_NE(item, nullptr);
    page.PopupMenu1Popup();
    // The new-instance item stays disabled while MultiStart is off, and PopupMenu1Popup enables it
    // once MultiStart is set.
    EXPECT_FALSE(item->get_sensitive());  // Multistart=0
    form->MultiStart = true;
    page.PopupMenu1Popup();
    EXPECT_TRUE(item->get_sensitive());
    // The new instance gets the name as one argument.
    const std::string log = (dir / "args.log").string();
    // The stub writes the argument count and each argument to a temporary file and then renames
    // it, so PumpUntil cannot see a half-written log.
    const std::string stub = Put("stub.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + log + ".tmp\"\nmv \"" + log +
                                                ".tmp\" \"" + log + "\"\n");
    ::chmod(stub.c_str(), 0755);
    TRecentFilesPage::InstanceProgram() = stub;
    page.pmi_OpenNewInstanzClick();
    PumpUntil([&] { return fs::exists(log); });
    // "1" first: the name arrived as a single argument.
    EXPECT_EQ(ReadText(log), "1\n" + odd + "\n");
    form->FileExit();
}

TEST_F(Recent, PopupOfBothListsWithEveryItem) {
    auto form = StartedWith({"/x/a.pas", "/x/b.dfm"});
    Settle();
    std::vector<std::string> captions;
    // Only visible menu items with a label child are collected, in menu order.
    for (Gtk::Widget* w : form->PopupMenu1.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(w); item && item->get_visible())
            if (auto* label = dynamic_cast<Gtk::Label*>(item->get_child())) captions.push_back(label->get_text());
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "Verknüpfung entfernen", "Alle ungültigen Verknüpfungen entfernen",
                            "Alle Verknüpfungen entfernen", "Datei löschen", "Als Unicode öffnen (UTF-8)",
                            "Als Unicode öffnen (UTF-16, little endian)", "Als Unicode öffnen (UTF-16 big endian)",
                            "Als Ansi öffnen", "Default-Encoding", "Als Source (pas) öffnen",
                            "Dateiname in Zw-Ablage kopieren", "Öffnen in neuer Editor-Instanz..."}));
    // The filter "dfm" shows the filtered list, holding only b.dfm.
    form->edSearchFiles.set_text("dfm");
    Settle();
    // The context-menu key on either list opens it, with the new-instance item set up.
    form->MultiStart = true;
    for (TListBox* l : {&form->lbLastfiles, &form->lbLFind}) {
        // The item is disabled before each key press so that finding it enabled proves the popup
        // set it up again.
        form->FindControl("pmi_OpenNewInstanz")->set_sensitive(false);
        l->View().grab_focus();
        l->View().set_cursor(Gtk::TreeModel::Path("0"));
        EXPECT_TRUE(gtk_bindings_activate(GTK_OBJECT(l->View().gobj()), GDK_Menu, GdkModifierType(0)));
        EXPECT_TRUE(PumpUntil([&] { return form->PopupMenu1.get_visible(); }));
        EXPECT_TRUE(form->FindControl("pmi_OpenNewInstanz")->get_sensitive());
        form->PopupMenu1.popdown();
        Settle();
    }
    // An item acts on the entry chosen in the filtered list.
    form->FindMenuItem("mnu_DeleteLink")->activate();
    EXPECT_EQ(form->lbLastfiles.Items(), (std::vector<std::string>{"/x/a.pas"}));
    form->FileExit();
}
