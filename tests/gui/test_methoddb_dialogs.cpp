// The method database dialogs from the main menu "Methoden": import and class members.
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "editor/MethodLists.h"
#include "editor/fFindClass.h"
#include "editor/fImportFunc.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

// Fixture for the method database tests. Each test gets its own config scope, a recorder of
// message boxes and a main window that is shown and settled before the test body runs.
class MethodDialogs : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    // Declared last, so it is destroyed before `boxes` and `cfg`; TearDown resets it explicitly in
    // any case.
    std::unique_ptr<TMainForm> form;

    void SetUp() override {
        form = std::make_unique<TMainForm>();
        form->show();
        Settle();
    }
    void TearDown() override {
        // The hooks are cleared first, so closing the window is not answered by a hook a test left
        // behind.
        SetModalHook(nullptr);
        SetChooserHook(nullptr);
        // A test may already have closed the window; FileExit is then skipped.
        if (form && !form->Closed()) {
            // Every page's modified flag is cleared, so FileExit finds no unsaved text on any
            // page.
            for (int i = form->PageCount() - 1; i >= 0; --i) form->PageChild(i)->AdvMemo1.SetModified(false);
            form->FileExit();
        }
        form.reset();
    }
    // Each call overwrites the same "edit.pas" in the config folder, opens it and returns the page
    // that is current afterwards.
    Tchild_Source& OpenUnit(const std::string& text) {
        const std::string f = cfg.File("edit.pas");
        WriteText(f, text);
        form->OpenThisFileType(f, false, "");
        Settle();
        return *form->FCurrentChild;
    }
};

}  // namespace

TEST_F(MethodDialogs, ImportFromTheMenu) {
    const std::string src = cfg.Dir() + "/src";
    fs::create_directories(src);
    WriteText(src + "/Unit1.pas",
              "  TForm1 = class(TForm)\n    procedure Button1Click(Sender: TObject);\n  end;\n"
              "function GetCount: Integer;\n");
    WriteText(src + "/Unit2.pas", "  TList2 = class\n  end;\n");
    // With no editor page open, activating the item shows no message box.
    form->FindMenuItem("ZurDatenbankhinzufgen1")->activate();  // no editor window: nothing
    EXPECT_TRUE(boxes.shown.empty());

    Tchild_Source& c = OpenUnit("unit edit;\n");
    // Seeds the chooser's start folder; the chooser sees it as given, and the import stores the
    // chosen folder back with its trailing "/".
    form->LastAddPath = src;
    std::vector<std::string> seenStarts;
    // Takes the place of the file dialog. It records where it was started, checks the filter and
    // multiple selection, and answers two files at once.
    SetChooserHook([&](ChooserRequest& r) {
        seenStarts.push_back(r.start);
        EXPECT_EQ(r.filters, FiltersOf(Tf_IMportFunc::OpenFilter));
        EXPECT_TRUE(r.multiple);
        r.files = {src + "/Unit1.pas", src + "/Unit2.pas"};
        r.folder = src + "/";
        return true;
    });
    std::string title, okLabel, cancelLabel;
    int listed = 0;
    // Drives the import dialog from inside its modal run. It reads the captions, lets SpeedButton1
    // fill the list through the chooser (two files listed), then presses OK.
    SetModalHook([&](Gtk::Dialog& d) {
        auto& dlg = dynamic_cast<Tf_IMportFunc&>(d);
        title = dlg.get_title();
        okLabel = dlg.bnOk.get_label();
        cancelLabel = dlg.BitBtn2.get_label();
        dlg.SpeedButton1.clicked();
        listed = dlg.lbFiles.Count();
        dlg.bnOk.clicked();
        return int(Gtk::RESPONSE_OK);
    });
    (void)c;
    form->FindMenuItem("ZurDatenbankhinzufgen1")->activate();
    EXPECT_EQ(title, "Methoden importieren...");
    EXPECT_EQ(okLabel, "Starten");
    EXPECT_EQ(cancelLabel, "Abbbrechen");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(seenStarts, (std::vector<std::string>{src}));
    EXPECT_EQ(form->LastAddPath, src + "/");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::Info);
    // Counted from the two sources: 0 methods before, Button1Click and GetCount added, and the
    // classes TForm1 and TList2.
    EXPECT_EQ(boxes.shown[0].second, "Zu 0 Methoden wurden 2 Methoden und 2 Klassen hinzugefügt");
    EXPECT_EQ(ReadText(form->MethodDb.MethodsFile), "Button1Click(Sender:TObject);[Unit1]\nGetCount[Unit1]\n");
    // Seven lines: TForm1's header, its member, "end;" and an empty line (4), plus TList2's
    // header, "end;" and an empty line (3).
    EXPECT_EQ(form->MethodDb.Classes.size(), 7u);

    // Cancelled: nothing imported, nothing said.
    SetModalHook([](Gtk::Dialog&) { return int(Gtk::RESPONSE_CANCEL); });
    form->FindMenuItem("ZurDatenbankhinzufgen1")->activate();
    // Still the single box from the import above.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(MethodDialogs, ClassMembersAreInsertedAtTheCaretAsOneUndoStep) {
    // Each class is stored as a header line, its member lines, "end;" and an empty line, with
    // entries tagged by their unit in brackets.
    form->MethodDb.Classes = {"  TForm1 = class(TForm)[Unit1]", "    procedure Add(Item: Pointer);[Unit1]",
                       "    FCount: Integer;[Unit1]", "end;", "",
                       "  TOther = class[Unit2]", "    procedure Run;[Unit2]", "end;", ""};
    Tchild_Source& c = OpenUnit("begin\n  List.\nend.\n");
    codeview::CodeView& m = c.AdvMemo1;

    struct Seen {
        std::string title, status;
        std::vector<std::string> classes, filtered, members;
    } seen;
    // The hook captures copies of the choice. The dialog runs modally inside activate, so `seen`
    // is filled before `choose` returns.
    auto choose = [&](const std::string& classFilter, const std::string& member, bool withPara) {
        SetModalHook([&, classFilter, member, withPara](Gtk::Dialog& d) {
            auto& dlg = dynamic_cast<Tf_FindClass&>(d);
            seen.title = dlg.get_title();
            seen.classes = dlg.lbClassNames.Items();
            // An empty filter stands for a click on the first class; any other filter is typed
            // into the class name field.
            if (classFilter.empty()) dlg.lbClassNames.SetItemIndex(0);  // a click on the first class
            else dlg.edClassName.set_text(classFilter);
            seen.filtered = dlg.lbClassNames.Items();
            seen.status = dlg.StatusText();
            seen.members = dlg.lbClassMembers.Items();
            dlg.edClassMember.set_text(member);
            dlg.cbWithPara.set_active(withPara);
            return int(Gtk::RESPONSE_OK);
        });
        form->FindMenuItem("AusKlasseeinfgen1")->activate();
    };

    m.SetCaret(2, 8);  // after "List."
    // The filter "unit1" keeps the class tagged "[Unit1]", so the match ignores case.
    choose("unit1", "add", false);
    EXPECT_EQ(seen.title, "Klassenelement suchen / einfügen");
    EXPECT_EQ(seen.classes, (std::vector<std::string>{"  TForm1 = class(TForm)[Unit1]", "  TOther = class[Unit2]"}));
    EXPECT_EQ(seen.filtered, (std::vector<std::string>{"  TForm1 = class(TForm)[Unit1]"}));
    EXPECT_EQ(seen.status, "Unit = [Unit1]");
    EXPECT_EQ(seen.members.size(), 4u);  // header, two members, "end;"
    // Without parameters, the member is inserted as " Add(".
    EXPECT_EQ(m.Line(1), "  List. Add(");
    m.Undo();
    EXPECT_EQ(m.Line(1), "  List.");

    m.SetCaret(2, 8);
    choose("", "add", true);
    // With parameters, the whole declaration follows the dot, without "procedure" and without a
    // space.
    EXPECT_EQ(m.Line(1), "  List.Add(Item: Pointer);");
    m.Undo();

    // A filter that matches nothing: OK inserts nothing.
    m.SetCaret(2, 8);
    choose("zzz", "", false);
    EXPECT_TRUE(seen.filtered.empty());
    EXPECT_EQ(m.Line(1), "  List.");
}

namespace {
// Finds the shown class-member dialog among the top-level windows.
Tf_FindClass* ShownFindClass() {
    // The last mapped Tf_FindClass wins; nullptr means none is on screen yet.
    Tf_FindClass* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
        // Returns the C++ wrapper that already exists, or null, so windows without one fall out at
        // the dynamic_cast.
        Glib::ObjectBase* base = Glib::ObjectBase::_get_current_wrapper(static_cast<GObject*>(l->data));
        if (auto* dlg = dynamic_cast<Tf_FindClass*>(base); dlg && dlg->get_mapped()) found = dlg;
    }
    // Only the list is freed; the window references it holds are not released here.
    g_list_free(all);
    return found;
}
}  // namespace

// The dialog really shown, its lists drawn with a member chosen, and closed by either button:
// the typed text stays and only "Einfügen" inserts the member, as one undo step of its own.
TEST_F(MethodDialogs, ShownClassMemberDialogClosesByEitherButton) {
    form->MethodDb.Classes = {"  TFoo = class[Unit1]", "    X: Integer;[Unit1]", "end;", ""};
    struct Case {
        bool insert;
        std::string line;
    };
    for (const Case& c : {Case{true, "abX"}, Case{false, "ab"}}) {
        SCOPED_TRACE(c.insert ? "Einfügen" : "Abbrechen");
        Tchild_Source& page = OpenUnit("\n");
        codeview::CodeView& m = page.AdvMemo1;
        // Typed as two separate insertions, so the later Undo shows that the member is its own
        // step and is not merged with "ab".
        m.SetCaret(1, 1);
        m.InsertText("a");
        m.InsertText("b");
        int step = 0;
        std::vector<std::string> members;
        // The dialog's modal loop runs inside activate, so this 20 ms timer is what drives it,
        // polling until the dialog is mapped.
        sigc::connection drive = Glib::signal_timeout().connect(
            [&] {
                Tf_FindClass* dlg = ShownFindClass();
                if (!dlg) return true;
                if (step == 0) {
                    dlg->lbClassNames.SetItemIndex(0);
                    // "x:" matches "    X: Integer;" regardless of case.
                    dlg->edClassMember.set_text("x:");
                    members = dlg->lbClassMembers.Items();
                    dlg->lbClassMembers.View().grab_focus();
                    step = 1;
                } else if (step < 5) {
                    // Counts from 1 to 5 over four ticks; the fifth tick reaches the button
                    // branch, which is why step is 5 afterwards.
                    ++step;  // a few rounds, so that both lists are drawn with the choice
                } else {
                    // As a click does: the focus leaves the list, whose row is drawn again
                    // while the dialog is taken down.
                    Gtk::Button& button = c.insert ? dlg->BitBtn1 : dlg->BitBtn2;
                    button.grab_focus();
                    button.clicked();
                    // Returning false ends the timer; the disconnect below covers the case where
                    // it is still connected.
                    return false;
                }
                return true;
            },
            20);
        form->FindMenuItem("AusKlasseeinfgen1")->activate();
        drive.disconnect();
        EXPECT_EQ(step, 5);
        EXPECT_EQ(members, (std::vector<std::string>{"    X: Integer;[Unit1]"}));
        EXPECT_EQ(m.Line(0), c.line);
        if (c.insert) {
            m.Undo();
            EXPECT_EQ(m.Line(0), "ab");
        }
        m.SetModified(false);
        // Closing the page with a cleared flag keeps the next case starting from a new page.
        form->ClosePage(form->PageCount() - 1);
    }
}
