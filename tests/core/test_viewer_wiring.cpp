// What a loaded form answers to clicks, as data: component lookups, handler popups of objects
// and markers, the viewer's start text, messages, clipboard text, missing strip and scaling.
#include <gtest/gtest.h>

#include "common/FileUtil.h"
#include "viewer/LoadedLookups.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerTexts.h"
#include "viewer/uLoadLFM.h"

using namespace qavi;

namespace {

// Loads the clicks.lfm fixture into a fresh TDFMView and passes runTime straight to LoadFormBytes.
// Both checks are EXPECT, so a failed read or load is reported, with the first FMissing entry as
// its message, and the test goes on.
struct Loaded {
    TDFMView view;
    explicit Loaded(bool runTime = false) {
        std::string text;
        EXPECT_TRUE(ReadFileBytes(std::string(QAVI_FIXTURES_DIR) + "/viewer/clicks.lfm", text));
        EXPECT_TRUE(LoadFormBytes(view, text, runTime)) << (view.FMissing.empty() ? "" : view.FMissing[0]);
    }
    // Looks a component up by its exact name anywhere in the loaded tree, and reports the name
    // when the lookup fails.
    const LfmComponent& C(const std::string& name) const {
        const LfmComponent* c = FindLoadedComponent(*view.FRoot, name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // Finds a class marker by the name prefix "Du_<cls>_"; rfind at position 0 is a prefix test.
    // ForEach visits the whole tree and each match overwrites found, so with several markers of
    // one class the last one visited is returned.
    const LfmComponent& Marker(const std::string& cls) const {
        const LfmComponent* found = nullptr;
        view.FRoot->ForEach([&](LfmComponent& c) {
            if (c.Name.rfind("Du_" + cls + "_", 0) == 0) found = &c;
        });
        EXPECT_NE(found, nullptr) << cls;
        return *found;
    }
};

// Reduces popup entries to their captions so a whole menu compares as one list of strings; hints,
// jump flags and sub-menus are dropped.
std::vector<std::string> Captions(const std::vector<PopupEntry>& items) {
    std::vector<std::string> out;
    for (const auto& e : items) out.push_back(e.Caption);
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

// Lookup is exact and case-sensitive: lower-case button1 finds nothing, although Button1 exists
// and is found on its tab sheet.
TEST(ViewerWiring, LookupsAreExactAndReachFrames) {
    Loaded l;
    EXPECT_EQ(FindLoadedComponent(*l.view.FRoot, "button1"), nullptr);
    EXPECT_EQ(l.C("Button2").ClassName, "TButton");  // on a tab sheet
    EXPECT_EQ(l.C("Save1").ClassName, "TMenuItem");  // in a sub-menu
    // Children of a placeholder are not searched, so Inner stays unreachable.
    EXPECT_EQ(FindLoadedComponent(*l.view.FRoot, "Inner"), nullptr);  // inside the placeholder

    TDFMView f;
    // A form with a TFrame holding a button, loaded in design view, checks that lookup descends
    // into frames and that the found component's Parent points at the frame.
    ASSERT_TRUE(LoadFormBytes(f, "object Form1: TForm1\n  Caption = 'x'\n  Height = 100\n  Width = 100\n"
                                 "  object Frame: TFrame\n    object FrameButton: TButton\n    end\n  end\nend\n",
                              false));
    const LfmComponent* fb = FindLoadedComponent(*f.FRoot, "FrameButton");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->Parent->Name, "Frame");
}

TEST(ViewerWiring, EventPopupsOfObjects) {
    Loaded l;
    // The popup starts with a "Name (Class)" header and a "-" separator, then one "Event =
    // Handler" entry per event.
    const ClickPopup b = AnKlickEventPopup(l.view, l.C("Button1"));
    EXPECT_TRUE(b.Show);
    EXPECT_EQ(b.Label, "Button1 (TButton)");
    // The substring test also finds MyButton1's events, in text order.
    EXPECT_EQ(Captions(b.Items), (Strings{"Button1 (TButton)", "-", "OnClick = Button1Click",
                                          "OnDblClick = Button1DblClick", "OnClick = MyButton1Click"}));
    // Each entry's hint is the component name, a colon and the caption.
    EXPECT_EQ(b.Items[2].Hint, "Button1:OnClick = Button1Click");
    // Every entry jumps, the header and the separator included.
    for (const auto& e : b.Items) EXPECT_TRUE(e.Jump);

    // A component without events still gets its header and separator.
    EXPECT_EQ(Captions(AnKlickEventPopup(l.view, l.C("Button2")).Items), (Strings{"Button2 (TButton)", "-"}));

    // The placeholder keeps its object's name: its header and events are those of Foo1.
    PrepareLoadedForm(l.view, *l.view.FRoot, false);
    // After PrepareLoadedForm, FMissing holds TFoo as the one unknown class, and the popup still
    // lists Foo1's OnClick handler.
    const ClickPopup foo = AnKlickEventPopup(l.view, l.C("Foo1"));
    EXPECT_EQ(foo.Label, "Foo1 (TFoo)");
    EXPECT_EQ(Captions(foo.Items), (Strings{"Foo1 (TFoo)", "-", "OnClick = Foo1Click"}));
    EXPECT_EQ(l.view.FMissing, Strings{"TFoo"});
    // A left click on the placeholder yields the object's own name.
    EXPECT_EQ(ObjectLeftClick(l.C("Foo1")).ObjectName, "Foo1");
}

TEST(ViewerWiring, MarkerPopups) {
    Loaded l;
    // Popup menu: handlers of leaves, leaf names without handler, sub-menus with name + "Click".
    const ClickPopup pm = AnKlickEventPopup(l.view, l.Marker("TPopupMenu"));
    // Marker popups label the component as "Name (Klasse: Class)", unlike the "Name (Class)"
    // header of object popups.
    EXPECT_TRUE(pm.Show);
    EXPECT_EQ(pm.Label, "PopupMenu1 (Klasse: TPopupMenu)");
    ASSERT_EQ(pm.Items.size(), 4u);
    // Menu entries read "Caption=Handler" and jump; Quit1 has no handler, so its name stands after
    // the "=" and Jump is false.
    EXPECT_EQ(pm.Items[0], (PopupEntry{"Öffnen=OpenClick", "", true, {}}));
    EXPECT_EQ(pm.Items[1].Caption, "-");
    EXPECT_EQ(pm.Items[2], (PopupEntry{"Ende=Quit1", "", false, {}}));
    EXPECT_EQ(pm.Items[3].Caption, "Mehr");
    // Entries of a sub-menu sit in Sub of their parent entry instead of being flattened into
    // Items.
    EXPECT_EQ(pm.Items[3].Sub, (std::vector<PopupEntry>{{"Sichern=Save1Click", "", true, {}}}));

    // Main menu: captions only; sub-menus copied.
    const ClickPopup mm = AnKlickEventPopup(l.view, l.Marker("TMainMenu"));
    EXPECT_EQ(mm.Label, "MainMenu1 (Klasse: TMainMenu)");
    ASSERT_EQ(mm.Items.size(), 2u);
    // The main menu keeps the accelerator ampersand in "&Datei"; Hilfe has no sub-menu and no
    // handler, so it neither jumps nor has children.
    EXPECT_EQ(mm.Items[0].Caption, "&Datei");
    EXPECT_EQ(mm.Items[0].Sub, (std::vector<PopupEntry>{{"Neu=miNewClick", "", true, {}}}));
    EXPECT_EQ(mm.Items[1], (PopupEntry{"Hilfe", "", false, {}}));

    // Timer: its events, every item jumps; the label is left alone.
    const ClickPopup tm = AnKlickEventPopup(l.view, l.Marker("TTimer"));
    // SetLabel false means the shown label is not replaced.
    EXPECT_FALSE(tm.SetLabel);
    EXPECT_EQ(Captions(tm.Items), (Strings{"Timer1 (TTimer)", "-", "OnTimer = Timer1Timer"}));
    // Unlike the menu popups, the timer's separator also jumps.
    EXPECT_TRUE(tm.Items[1].Jump);

    // Image list: nothing.
    EXPECT_FALSE(AnKlickEventPopup(l.view, l.Marker("TImageList")).Show);

    // Left clicks on a marker and on its name label name the component.
    EXPECT_EQ(ObjectLeftClick(l.Marker("TTimer")).Label, "Timer1: TTimer");
    EXPECT_EQ(ObjectLeftClick(l.Marker("TTimer")).ObjectName, "Timer1");
    const LfmComponent* label = nullptr;
    l.view.FRoot->ForEach([&](LfmComponent& c) {
        // The marker's name label is found by its HL_Label prefix and its caption; clicking it
        // gives the same object and popup as the marker.
        if (c.Name.rfind("HL_Label", 0) == 0 && c.StrProp("Caption") == "Timer1") label = &c;
    });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ObjectLeftClick(*label).ObjectName, "Timer1");
    EXPECT_EQ(Captions(AnKlickEventPopup(l.view, *label).Items),
              (Strings{"Timer1 (TTimer)", "-", "OnTimer = Timer1Timer"}));

    // A marker whose component is gone shows nothing.
    LfmComponent stray;
    // The stray marker is not in the tree, and its hint, in the same "name: class" form as the
    // left-click label, names Gone, which the form does not contain.
    stray.Name = "Du_TTimer_99";
    stray.ClassName = "TPanel";
    stray.SetProp("Hint", LfmValue::MakeString("Gone: TTimer"));
    EXPECT_FALSE(AnKlickEventPopup(l.view, stray).Show);
}

TEST(ViewerWiring, NamelessComponentListsEveryEvent) {
    // Loaded in run-time view; the second object has a class but no name.
    TDFMView v;
    ASSERT_TRUE(LoadFormBytes(v, "object F: TF\n  Caption = 'x'\n  Height = 10\n  Width = 10\n"
                                 "  object A: TButton\n    OnClick = AClick\n  end\n"
                                 "  object TButton\n  end\nend\n",
                              true));
    // An empty name is a substring of every name, so the substring match lists every event of the
    // form (here only A's OnClick), and nothing stands before " (TButton)" in the header.
    LfmComponent nameless;
    nameless.ClassName = "TButton";
    EXPECT_EQ(Captions(AnKlickEventPopup(v, nameless).Items), (Strings{" (TButton)", "-", "OnClick = AClick"}));
}

TEST(ViewerWiring, PlaceholderTextCut) {
    const Strings lines = {"object F: TF", "  object Foo1: TFoo", "    Left = 1", "    OnClick = X",
                           "    object B: TButton", "    end", "  end", "end"};
    // Cutting from index 1 keeps the object down to its matching end, takes one indent level off
    // and drops the OnClick line; Left and the nested button stay.
    EXPECT_EQ(CutObjectText(lines, 1), (Strings{"object Foo1: TFoo", "  Left = 1", "  object B: TButton", "  end", "end"}));
    // Indexes outside the list give an empty result.
    EXPECT_TRUE(CutObjectText(lines, -1).empty());
    EXPECT_TRUE(CutObjectText(lines, 99).empty());
    // An object without its end yields the lines up to the end of the list.
    EXPECT_EQ(CutObjectText({"object X: TX", "  Left = 1"}, 0), (Strings{"object X: TX", "  Left = 1"}));
}

TEST(ViewerTexts, StartText) {
    struct Case {
        const char* text;
        ViewerStartText want;
    };
    // Outer quotes are removed, a comma inside the path is kept because the file runs up to
    // ",RunTimeView=", and absent or empty fields come back as empty strings.
    const std::vector<Case> cases = {
        {"\"File=/tmp/t/a.lfm,RunTimeView=True,ID={X}\"", {"/tmp/t/a.lfm", "True", "{X}"}},
        {"File=/tmp/a,b/c.lfm,RunTimeView=True,ID={12-34}", {"/tmp/a,b/c.lfm", "True", "{12-34}"}},
        {"\"File=/x/a.lfm\"", {"/x/a.lfm", "", ""}},
        {"", {"", "", ""}},
        {"RunTimeView=,ID=", {"", "", ""}},
    };
    for (const auto& c : cases) {
        const ViewerStartText s = ReadViewerStart(c.text);
        EXPECT_EQ(s.File, c.want.File) << c.text;
        EXPECT_EQ(s.RunTimeView, c.want.RunTimeView) << c.text;
        EXPECT_EQ(s.ID, c.want.ID) << c.text;
    }
}

TEST(ViewerTexts, JumpTexts) {
    // The jump target is the text after "=", with spaces trimmed; text without "=" is returned
    // whole.
    EXPECT_EQ(ViewerJumpText("OnClick = Button1Click"), "Button1Click");
    EXPECT_EQ(ViewerJumpText("Button1 (TButton)"), "Button1 (TButton)");
    EXPECT_EQ(ViewerJumpText("Öffnen=OpenClick"), "OpenClick");
}

TEST(ViewerTexts, MissingClassesAndStrip) {
    // Each class gives one line that registers it and adds its name to slClasses, in input order.
    EXPECT_EQ(MissingClassesClipboardText({"TBar", "TFoo"}),
              "  RegisterClass (TBar); slClasses.add ('TBar');\n  RegisterClass (TFoo); slClasses.add ('TFoo');\n");
    // Failure texts anywhere and names that are no identifiers are left out.
    EXPECT_EQ(MissingClassesClipboardText({"Fehler: Zeile 3", "TA", "T'); x('", "1T", "Fehler: b"}),
              "  RegisterClass (TA); slClasses.add ('TA');\n");
    // An empty list gives an empty string, not a blank line.
    EXPECT_EQ(MissingClassesClipboardText({}), "");

    // With nothing missing the strip is hidden, 16 high and headed "Klasse:"; with unknown classes
    // it is shown, 81 high, and lists them.
    EXPECT_EQ(MissingStripFor(true, {}), (MissingStrip{false, 16, "Klasse:", {}}));
    EXPECT_EQ(MissingStripFor(true, {"TFoo"}), (MissingStrip{true, 81, " Unbekannte Klassen", {"TFoo"}}));
    // After a clean load the strip comes back for a failure.
    EXPECT_EQ(MissingStripFor(false, {"Fehler: x"}).Height, 81);
    EXPECT_TRUE(MissingStripFor(false, {"Fehler: x"}).ListVisible);
    // A load error is shown under a heading that names an error, not one of unknown classes.
    EXPECT_EQ(MissingStripFor(false, {"Fehler: x", "TFoo"}).Header, " Fehler beim Laden des Formulars");
}

TEST(ViewerTexts, ScalingFromTheSizesAsRead) {
    // MulDiv rounds halves away from zero: 155*50/100 is 77.5, giving 78, and -77.5 gives -78.
    EXPECT_EQ(MulDiv(155, 50, 100), 78);
    EXPECT_EQ(MulDiv(-155, 50, 100), -78);
    // A zero divisor returns the first value unchanged, and an overflowing result saturates at
    // INT64_MAX.
    EXPECT_EQ(MulDiv(5, 3, 0), 5);
    EXPECT_EQ(MulDiv(INT64_MAX, 200, 100), INT64_MAX);
    TDFMView v;
    // After loading, the root's Width reads 410 although the text says 400; the scaled results
    // below follow from the sizes as read.
    ASSERT_TRUE(LoadFormBytes(v, "object F: TF\n  Caption = 'x'\n  Height = 300\n  Width = 400\n"
                                 "  object P: TPanel\n    Left = 11\n    Top = 20\n    Width = 100\n    Height = 41\n"
                                 "    BorderSpacing.Left = 6\n    Font.Height = -20\n"
                                 "    object L: TLabel\n      Left = 3\n      Caption = 'x'\n    end\n  end\n"
                                 "  object E: TEdit\n    Font.Size = 10\n  end\n"
                                 "  object B: TButton\n    ParentFont = False\n  end\nend\n",
                              true));
    auto copy = CloneLfm(*v.FRoot);
    // Scaling a clone to half leaves the loaded tree as it is; the Width of 410 becomes 205.
    ScaleLfm(*copy, 50, 100, 13);
    EXPECT_EQ(copy->IntProp("Width", 0), 205);
    EXPECT_EQ(copy->IntProp("Height", 0), 155);
    EXPECT_EQ(copy->IntProp("Font.Height", 0), -7);  // the default font, scaled for all below
    const LfmComponent& p = *copy->Children[0];
    // CloneLfm sets Parent to the copied nodes, not to the original ones.
    EXPECT_EQ(p.Parent, copy.get());
    // Each half rounds up: Left 11 gives 6, Height 41 gives 21, BorderSpacing.Left 6 gives 3 and
    // Font.Height -20 gives -10.
    EXPECT_EQ(p.IntProp("Left", 0), 6);
    EXPECT_EQ(p.IntProp("Height", 0), 21);
    EXPECT_EQ(p.IntProp("BorderSpacing.Left", 0), 3);
    EXPECT_EQ(p.IntProp("Font.Height", 0), -10);
    EXPECT_FALSE(p.Children[0]->Has("Font.Height"));  // takes its parent's
    // Font.Size is scaled like Font.Height: 10 becomes 5.
    EXPECT_EQ(copy->Children[1]->IntProp("Font.Size", 0), 5);
    // With ParentFont = False the scaled default height is written onto the button itself, the
    // same -7 as the root.
    EXPECT_EQ(copy->Children[2]->IntProp("Font.Height", 0), -7);
    // The original is untouched, so scaling it again gives the same sizes.
    EXPECT_EQ(v.FRoot->IntProp("Width", 0), 410);
    auto again = CloneLfm(*v.FRoot);
    ScaleLfm(*again, 50, 100, 13);
    EXPECT_EQ(again->IntProp("Width", 0), 205);
    // A 100/100 factor is the identity, so scaling the already scaled copy again changes nothing.
    ScaleLfm(*again, 100, 100, 13);
    EXPECT_EQ(again->IntProp("Width", 0), 205);
}
