// The live viewer window: a form loaded from its start text, clicked with the mouse as a user
// does (xdotool), its popups, the missing-classes strip and its copy, screenshot, reload, scale.
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "GuiTestUtil.h"
#include "XWindows.h"
#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "viewer/ViewerTexts.h"
#include "viewer/lclmain.h"

using namespace qavi;

namespace {

// Reads the shared click fixture; a missing file fails the calling test through EXPECT_TRUE and
// yields empty text.
std::string Fixture() {
    std::string text;
    EXPECT_TRUE(ReadFileBytes(std::string(QAVI_FIXTURES_DIR) + "/viewer/clicks.lfm", text));
    return text;
}

// One viewer in its own window: the scoped config holds the form file, and every message the
// viewer sends is appended to messages, which Click and Last read back.
struct Viewer {
    test::ScopedConfig cfg;
    std::string file;
    Gtk::Window win;
    std::unique_ptr<TF_LCLWindowDisplay> v;
    std::vector<std::string> messages;

    // The start text is one quoted string of File, RunTimeView and ID; with start false it is
    // empty and nothing loads. The default file name holds a comma on purpose, which the first
    // test checks is kept whole.
    explicit Viewer(const std::string& text = Fixture(), const std::string& name = "a,b.lfm", bool start = true) {
        file = cfg.File(name);
        test::WriteText(file, text);
        v = std::make_unique<TF_LCLWindowDisplay>(start ? "\"File=" + file + ",RunTimeView=True,ID={X}\"" : "");
        // Messages are kept in the order sent, so a test can compare counters of consecutive ones.
        v->OnMessage = [this](const std::string& m) { messages.push_back(m); };
        win.add(*v);
        win.set_default_size(859, 515);
        win.move(0, 0);
        win.show();
        Settle();
    }
    // Takes the viewer out of the window before freeing it, so the window does not hold the widget
    // while it is destroyed.
    ~Viewer() {
        win.remove();
        v.reset();
    }
    // Calls the timer's handler at once instead of waiting for it to fire, then lets GTK finish
    // the layout.
    void Load() {
        v->Timer1Timer();
        Settle();
    }
    static void Settle() { test::Settle(); }
    // Throws with the name when there is no form or no such widget, so a test fails on the name
    // instead of on a null pointer.
    Gtk::Widget& W(const std::string& name) {
        Gtk::Widget* w = v->Form() ? v->Form()->Find(name) : nullptr;
        if (!w) throw std::runtime_error("no widget " + name);
        return *w;
    }
    // Design-view markers are named "Du_<class>_..."; rfind at position 0 is a prefix test. The
    // exception is what a run-time view test expects when markers are absent.
    Gtk::Widget& Marker(const std::string& cls) {
        for (const auto& [name, w] : v->Form()->byName_)
            if (name.rfind("Du_" + cls + "_", 0) == 0) return *w;
        throw std::runtime_error("no marker " + cls);
    }
    // Clicks at a point of a widget (default: its middle) and waits for what follows: a
    // message for a left click on the form, a popup for a right click.
    void Click(Gtk::Widget& w, int button, int dx = -1, int dy = -1) {
        int x = 0, y = 0;
        // get_origin gives the screen position of the widget's GdkWindow, not of the widget
        // itself.
        w.get_window()->get_origin(x, y);
        // A widget without its own window has its allocation relative to that parent window, so
        // its offset is added; a windowed widget already starts at the origin.
        if (!w.get_has_window()) {
            x += w.get_allocation().get_x();
            y += w.get_allocation().get_y();
        }
        // A negative offset means the middle: a 75x25 button is clicked 37 and 12 px from its
        // corner.
        x += dx >= 0 ? dx : w.get_allocation().get_width() / 2;
        y += dy >= 0 ? dy : w.get_allocation().get_height() / 2;
        // Counted before the click, so any new message, even an identical one, ends the wait.
        const size_t before = messages.size();
        ASSERT_TRUE(test::XdoClick(x, y, button));
        // A right click sends no message, so it waits for either popup to be mapped instead.
        auto done = [&] {
            if (button == 3) return v->EventsPopup().get_mapped() || v->MissingPopup().get_mapped();
            return messages.size() != before;
        };
        test::PumpUntil(done);
        Settle();
    }
    // Empty when nothing was sent yet.
    std::string Last() const { return messages.empty() ? "" : messages.back(); }
    std::vector<Gtk::MenuItem*> PopupItems() {
        std::vector<Gtk::MenuItem*> items;
        // Only direct children of the events popup that are menu items; their order is the order
        // the tests index.
        for (Gtk::Widget* w : v->EventsPopup().get_children())
            if (auto* i = dynamic_cast<Gtk::MenuItem*>(w)) items.push_back(i);
        return items;
    }
    std::string ItemText(Gtk::MenuItem* i) {
        // An item whose child is not a label, such as a separator, reads as "-".
        auto* l = dynamic_cast<Gtk::Label*>(i->get_child());
        return l ? std::string(l->get_text()) : "-";
    }
    LayoutRect Rect(const std::string& name) {
        Gtk::Widget& w = W(name);
        int x = 0, y = 0;
        // Relative to the form's root, not the window; the result is not checked, so a failed
        // translation leaves 0, 0.
        w.translate_coordinates(v->Form()->Root(), 0, 0, x, y);
        return {x, y, w.get_allocation().get_width(), w.get_allocation().get_height()};
    }
};

// The message's counter and the text after it.
std::pair<int, std::string> Split(const std::string& m) {
    // Every message must start with "{X}:", the ID from the start text.
    EXPECT_EQ(m.rfind("{X}:", 0), 0u) << m;
    const std::string rest = m.substr(4);
    // The counter runs up to the first ':' or '@', and that separator stays in the text:
    // "{X}:3@Button1" gives 3 and "@Button1"; a non-number counter gives -1.
    const size_t p = rest.find_first_of(":@");
    return {StrToIntDef(rest.substr(0, p), -1), rest.substr(p)};
}

// Depth first in child order, so the first label found is the outermost, earliest one.
Gtk::Label* FindLabel(Gtk::Widget& w) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&w)) return l;
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* ch : c->get_children())
            if (Gtk::Label* l = FindLabel(*ch)) return l;
    return nullptr;
}
std::string FirstLabel(Gtk::Widget& w) {
    Gtk::Label* l = FindLabel(w);
    return l ? std::string(l->get_text()) : "";
}
int FirstLabelFont(Gtk::Widget& w) {
    Gtk::Label* l = FindLabel(w);
    // The size is in Pango units (points times Pango::SCALE); -1 when there is no label.
    return l ? l->get_style()->get_font().get_size() : -1;
}

}  // namespace

TEST(LiveViewer, StartTextAndFirstLoad) {
    Viewer s;
    EXPECT_EQ(s.v->InstanceID(), "{X}");
    EXPECT_EQ(s.v->FormFile(), s.file);  // the comma in the name is kept
    EXPECT_FALSE(s.v->ListBox2Visible());
    EXPECT_EQ(s.v->Form(), nullptr);
    // About a second after it was made the form is there, in the design view.
    ASSERT_TRUE(test::PumpUntil([&] { return s.v->Form() != nullptr; }));
    EXPECT_TRUE(s.v->Loaded());
    EXPECT_EQ(s.v->Form()->Width, 410);
    EXPECT_EQ(s.v->Form()->Height, 310);
    int x = 0, y = 0;
    s.v->Form()->Root().translate_coordinates(s.v->FormArea(), 0, 0, x, y);
    // The form's root sits 4 px right and 6 px down inside the form area.
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 6);
    EXPECT_NO_THROW(s.Marker("TTimer"));
    // The strip lists the unknown class.
    EXPECT_EQ(s.v->MissingItems(), std::vector<std::string>{"TFoo"});
    EXPECT_TRUE(s.v->MissingListVisible());
    // 81 px with one unknown class listed; the reload test below shows 16 px for the header alone.
    EXPECT_EQ(s.v->MissingStripHeight(), 81);
}

TEST(LiveViewer, NoStartTextLoadsNothing) {
    Viewer s(Fixture(), "a.lfm", false);
    // Even with the timer run by hand, an empty start text loads nothing and shows ListBox2
    // instead.
    s.v->Timer1Timer();
    EXPECT_EQ(s.v->Form(), nullptr);
    EXPECT_TRUE(s.v->ListBox2Visible());
}

TEST(LiveViewer, ClicksSendTheirObjects) {
    Viewer s;
    s.Load();
    s.Click(s.W("Button1"), 1);
    s.Click(s.W("Button1"), 1);
    ASSERT_EQ(s.messages.size(), 2u);
    const auto [n1, t1] = Split(s.messages[0]);
    const auto [n2, t2] = Split(s.messages[1]);
    EXPECT_EQ(t1, "@Button1");
    EXPECT_EQ(t2, "@Button1");
    // Each message carries a counter that grows by one per message, even for the same object.
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_EQ(s.v->Label1Text(), "Button1 (TButton)");

    // Each object reports its own click, once: a child of a panel, the panel, a sheet's button.
    struct Case {
        const char* widget;
        int dx, dy;
        const char* sent;
    };
    // Panel1 is clicked at an offset instead of its middle, and the expected message names the
    // panel itself, not a child.
    for (const Case& c : std::vector<Case>{{"Edit1", -1, -1, "@Edit1"},
                                            {"Panel1", 150, 80, "@Panel1"},
                                            {"Button2", -1, -1, "@Button2"},
                                            {"Foo1", -1, -1, "@Foo1"}}) {
        const size_t before = s.messages.size();
        s.Click(s.W(c.widget), 1, c.dx, c.dy);
        // Exactly one new message per click: a control and its container must not both report it.
        ASSERT_EQ(s.messages.size(), before + 1) << c.widget;
        EXPECT_EQ(Split(s.Last()).second, c.sent);
    }
    // A marker stands for its component.
    s.Click(s.Marker("TTimer"), 1);
    EXPECT_EQ(Split(s.Last()).second, "@Timer1");
    EXPECT_EQ(s.v->Label1Text(), "Timer1: TTimer");
}

TEST(LiveViewer, EventPopupJumps) {
    Viewer s;
    s.Load();
    s.Click(s.W("Button1"), 3);
    EXPECT_TRUE(s.messages.empty());  // a right click sends nothing itself
    ASSERT_TRUE(s.v->EventsPopup().get_mapped());
    auto items = s.PopupItems();
    // Five items: index 0 is the object's own line, index 2 its OnClick handler.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(s.ItemText(items[0]), "Button1 (TButton)");
    EXPECT_EQ(s.ItemText(items[2]), "OnClick = Button1Click");
    s.Click(*items[2], 1);
    EXPECT_FALSE(s.v->EventsPopup().get_mapped());
    ASSERT_EQ(s.messages.size(), 1u);
    // Choosing a handler line sends ':' and the handler's name; the header line sends its whole
    // text.
    EXPECT_EQ(Split(s.Last()).second, ":Button1Click");

    s.Click(s.W("Button1"), 3);
    ASSERT_TRUE(s.v->EventsPopup().get_mapped());
    s.Click(*s.PopupItems()[0], 1);
    EXPECT_EQ(Split(s.Last()).second, ":Button1 (TButton)");
}

TEST(LiveViewer, MarkerPopups) {
    Viewer s;
    s.Load();
    s.Click(s.Marker("TPopupMenu"), 3);
    ASSERT_TRUE(s.v->EventsPopup().get_mapped());
    EXPECT_EQ(s.v->Label1Text(), "PopupMenu1 (Klasse: TPopupMenu)");
    auto items = s.PopupItems();
    ASSERT_EQ(items.size(), 4u);
    // Marker popup items read "Caption=Handler"; the last one carries a submenu.
    EXPECT_EQ(s.ItemText(items[0]), "Öffnen=OpenClick");
    EXPECT_TRUE(items[3]->has_submenu());
    s.Click(*items[0], 1);
    EXPECT_EQ(Split(s.Last()).second, ":OpenClick");

    // A leaf without handler does nothing.
    s.Click(s.Marker("TPopupMenu"), 3);
    const size_t before = s.messages.size();
    // The third item has no handler, so the message count stays the same.
    s.Click(*s.PopupItems()[2], 1);
    EXPECT_EQ(s.messages.size(), before);

    s.Click(s.Marker("TTimer"), 3);
    ASSERT_TRUE(s.v->EventsPopup().get_mapped());
    EXPECT_EQ(s.ItemText(s.PopupItems()[2]), "OnTimer = Timer1Timer");
    s.Click(*s.PopupItems()[2], 1);
    EXPECT_EQ(Split(s.Last()).second, ":Timer1Timer");

    // The image list's marker opens nothing.
    s.Click(s.Marker("TImageList"), 3);
    EXPECT_FALSE(s.v->EventsPopup().get_mapped());
}

TEST(LiveViewer, MissingClassesCopy) {
    Viewer s;
    s.Load();
    auto clip = Gtk::Clipboard::get();
    // A known text on the clipboard first, so an unchanged text later proves nothing was copied.
    clip->set_text("vorher");
    // Through the list's own popup, as a user does it.
    Gtk::Widget& list = s.v->MissingListWidget();
    // Right click near the top left of the missing-classes list opens its own popup, whose first
    // item copies.
    s.Click(list, 3, 20, 8);
    Gtk::Menu& pop = s.v->MissingPopup();
    ASSERT_TRUE(pop.get_mapped());
    s.Click(**pop.get_children().begin(), 1);
    // One line of registration code per missing class, indented by two spaces.
    EXPECT_EQ(clip->wait_for_text(), "  RegisterClass (TFoo); slClasses.add ('TFoo');\n");

    // A failed load copies nothing, and the strip shows the failure.
    test::WriteText(s.file, "object F: TF\n  object A: TActionManager\n  end\nend\n");
    // Reloads the changed file in the design view; the load fails and the strip's single item
    // starts with "Fehler: ".
    s.v->dtButtonClick();
    s.Settle();
    EXPECT_FALSE(s.v->Loaded());
    ASSERT_EQ(s.v->MissingItems().size(), 1u);
    EXPECT_EQ(s.v->MissingItems()[0].rfind("Fehler: ", 0), 0u);
    clip->set_text("vorher");
    // After a failed load neither the class copy nor the screenshot touches the clipboard.
    s.v->FehlendeKlasseninZwischenablagekopieren1Click();
    s.v->FormalsScreenshotinZwAblage1Click();
    s.Settle();
    EXPECT_EQ(clip->wait_for_text(), "vorher");
}

TEST(LiveViewer, ScreenshotHasTheFormsSize) {
    Viewer s;
    s.Load();
    s.v->FormalsScreenshotinZwAblage1Click();
    s.Settle();
    auto img = Gtk::Clipboard::get()->wait_for_image();
    ASSERT_TRUE(img);
    // The picture has exactly the form's 410x310, not the window's size, and no alpha channel.
    EXPECT_EQ(img->get_width(), 410);
    EXPECT_EQ(img->get_height(), 310);
    EXPECT_FALSE(img->get_has_alpha());
}

TEST(LiveViewer, ScaleHalvesEveryRectangleEachTime) {
    Viewer s;
    s.Load();
    const LayoutRect b = s.Rect("Button1"), p = s.Rect("Panel1"), e = s.Rect("Edit1");
    EXPECT_EQ(b, (LayoutRect{8, 8, 75, 25}));
    for (int round = 0; round < 2; ++round) {
        // Round one sets 50 %; round two reapplies the combo's change at the same scale and
        // expects the same halves, so scaling always starts from the unscaled sizes.
        if (round == 0)
            s.v->SetScale(50);
        else
            s.v->cbScaleChange();
        s.Settle();
        ASSERT_NE(s.v->Form(), nullptr);
        EXPECT_EQ(s.v->Form()->Width, 205);
        EXPECT_EQ(s.v->Form()->Height, 155);
        // The button's 8, 8, 75, 25 becomes 4, 4, 38, 13: the odd 75 and 25 come out as 38 and 13.
        EXPECT_EQ(s.Rect("Button1"), (LayoutRect{4, 4, 38, 13}));
        EXPECT_EQ(s.Rect("Panel1"), (LayoutRect{p.x / 2, p.y / 2, p.w / 2, p.h / 2}));
        // A child of the panel keeps half its distance from the panel's left edge.
        EXPECT_EQ(s.Rect("Edit1").x, s.Rect("Panel1").x + e.x / 2 - p.x / 2);
        // The default font shrinks with the form.
        EXPECT_LE(FirstLabelFont(s.W("Button1")), 7 * Pango::SCALE);
    }
    // The screenshot follows the scale.
    s.v->FormalsScreenshotinZwAblage1Click();
    s.Settle();
    auto img = Gtk::Clipboard::get()->wait_for_image();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->get_width(), 205);
    // Back to 100 % gives the original rectangle exactly, with no rounding left over.
    s.v->SetScale(100);
    s.Settle();
    EXPECT_EQ(s.Rect("Button1"), b);
}

TEST(LiveViewer, ReloadShowsTheChangeAndRefreshesTheStrip) {
    std::string text = Fixture();
    Viewer s(text);
    s.Load();
    // Without unknown classes the strip shrinks to its header.
    const size_t foo = text.find("  object Foo1: TFoo");
    const size_t fooEnd = text.find("  object PopupMenu1");
    std::string clean = text.substr(0, foo) + text.substr(fooEnd);
    test::WriteText(s.file, ReplaceAll(clean, "Caption = 'Eins'", "Caption = 'Neu'"));
    // Switching to the run-time view reloads the file, so the new caption shows.
    s.v->SetRunTimeView(true);
    s.Settle();
    // Without unknown classes only the 16 px header remains, with its text "Klasse:".
    EXPECT_EQ(s.v->MissingStripHeight(), 16);
    EXPECT_EQ(s.v->Panel2Text(), "Klasse:");
    EXPECT_FALSE(s.v->MissingListVisible());
    EXPECT_EQ(FirstLabel(s.W("Button1")), "Neu");
    EXPECT_THROW(s.Marker("TTimer"), std::runtime_error);  // run-time view: no markers

    // An unknown class again: the strip comes back.
    test::WriteText(s.file, text);
    s.v->bnDFMClick();
    // Waits for the strip to grow back rather than checking at once after the reload.
    test::PumpUntil([&] { return s.v->MissingStripHeight() == 81; });
    EXPECT_EQ(s.v->MissingStripHeight(), 81);
    EXPECT_EQ(s.v->Panel2Text(), " Unbekannte Klassen");
    EXPECT_EQ(s.v->MissingItems(), std::vector<std::string>{"TFoo"});
}

// A form file with an upper-case extension is loaded again by DT and RT.
TEST(LiveViewer, ReloadOfAnUpperCaseExtension) {
    // The upper-case extension must not stop DT or RT from finding the file again.
    Viewer s(Fixture(), "Unit2.LFM");
    s.Load();
    ASSERT_EQ(FirstLabel(s.W("Button1")), "Eins");
    test::WriteText(s.file, ReplaceAll(Fixture(), "Caption = 'Eins'", "Caption = 'Neu'"));
    s.v->dtButtonClick();
    s.Settle();
    EXPECT_EQ(FirstLabel(s.W("Button1")), "Neu");
}

TEST(LiveViewer, MadeForAPageItsMessagesGoToTheHost) {
    struct Host : LiveViewerHost {
        std::vector<std::string> got;
        // Records each message as id|kind|text; what it returns is what the viewer passes on, e.g.
        // "{P}" and '@' with "Button1" as the first message gives "{P}:1@Button1".
        std::string PostViewerMessage(const std::string& id, char kind, const std::string& text) override {
            got.push_back(id + "|" + kind + "|" + text);
            return id + ":" + std::to_string(got.size()) + kind + text;
        }
    } host;
    test::ScopedConfig cfg;
    const std::string file = cfg.File("Unit1.lfm");
    test::WriteText(file, Fixture());
    // The host is set before the viewer is made and cleared afterwards, so no later test posts to
    // this stack object.
    SetLiveViewerHost(&host);
    Gtk::Window win;
    Gtk::VBox page;
    win.add(page);
    // MakeLiveViewer puts the viewer into the page and shows it itself, as the next checks
    // require.
    std::unique_ptr<Gtk::Widget> w = MakeLiveViewer("\"File=" + file + ",RunTimeView=True,ID={P}\"", page);
    auto* v = dynamic_cast<TF_LCLWindowDisplay*>(w.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(w->get_parent(), &page);
    EXPECT_TRUE(w->get_visible());
    std::vector<std::string> seen;
    v->OnMessage = [&](const std::string& m) { seen.push_back(m); };
    v->Timer1Timer();
    ASSERT_NE(v->Form(), nullptr);
    // Calls the click and jump handlers directly, without the mouse, with the same texts the popup
    // would give.
    v->ObjectMouseDown(*FindLoadedComponent(*v->View().FRoot, "Button1"), ViewerClick{1, 0});
    v->bngotoProcClick("OnClick = Button1Click");
    SetLiveViewerHost(nullptr);
    EXPECT_EQ(host.got, (std::vector<std::string>{"{P}|@|Button1", "{P}|:|Button1Click"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"{P}:1@Button1", "{P}:2:Button1Click"}));
    // Takes the viewer out of the page before it and the page are freed.
    page.remove(*w);
}

// Controls only a few pixels large, at every scale: GTK gets no negative size from any of
// them (a GTK warning fails the test), and each keeps at least one pixel.
TEST(LiveViewer, TinyControlsAtEveryScaleHandGtkNoNegativeSize) {
    // 20 classes in sizes 1, 3 and 9 give 60 controls, C0 to C59, 25 per row, 10 px apart: C26
    // sits at Left 10, Top 10.
    std::string text = "object F: TForm\n  Width = 300\n  Height = 200\n";
    const char* const classes[] = {"TGroupBox", "TComboBox",    "TSpinEdit",  "TEdit",       "TButton",
                                   "TBitBtn",   "TMemo",        "TListBox",   "TCheckBox",   "TRadioGroup",
                                   "TCheckGroup", "TPageControl", "TStatusBar", "TTrackBar", "TScrollBox",
                                   "TLabel",    "TFileNameEdit", "TStringGrid", "TTreeView",  "TPanel"};
    int n = 0;
    for (const char* cls : classes)
        for (int size : {1, 3, 9}) {
            const std::string name = "C" + std::to_string(n);
            text += "  object " + name + ": " + cls + "\n    Left = " + std::to_string(10 * (n % 25)) +
                    "\n    Top = " + std::to_string(10 * (n / 25)) + "\n    Width = " + std::to_string(size) +
                    "\n    Height = " + std::to_string(size) + "\n    AutoSize = False\n    Caption = 'Beschriftung'\n  end\n";
            ++n;
        }
    text += "end\n";
    Viewer s(text, "tiny.lfm");
    s.Load();
    ASSERT_NE(s.v->Form(), nullptr);
    // Every scale the viewer offers, each applied to the same loaded form.
    for (int scale : ViewerScales()) {
        s.v->SetScale(scale);
        s.Settle();
        ASSERT_NE(s.v->Form(), nullptr) << scale;
        for (int i = 0; i < n; ++i) {
            const Gtk::Allocation a = s.W("C" + std::to_string(i)).get_allocation();
            // A control scaled below one pixel must still keep at least one pixel in both
            // directions.
            EXPECT_GE(a.get_width(), 1) << scale << " C" << i;
            EXPECT_GE(a.get_height(), 1) << scale << " C" << i;
        }
    }
}
