#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubar.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <stdexcept>
#include <vector>

#include "GuiTestUtil.h"
#include "platform/widgets/DrawGrid.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/MenuTable.h"

using namespace qavi;
using namespace qavi::test;

TEST(Widgets, MenuTableBuildsNestedNamedItems) {
    EXPECT_EQ(MnemonicToGtk("&Datei"), "_Datei");
    EXPECT_EQ(MnemonicToGtk("A&&B_c"), "A&B__c");
    EXPECT_EQ(StripMnemonic("E&xtras"), "Extras");
    int clicks = 0;
    Gtk::MenuBar bar;
    NamedItems reg;
    auto accel = Gtk::AccelGroup::create();
    BuildMenu(bar,
              {{0, "Top", "&Datei"},
               {1, "Open", "&Öffnen", "<Control>o", "", [&] { ++clicks; }},
               {1, "Sub", "Mehr"},
               {2, "Deep", "Tief", "", "", [&] { throw std::runtime_error("kaputt"); }},
               {1, "Hidden", "Versteckt", "", "", nullptr, false},
               {1, "Off", "Aus", "", "", nullptr, true, false}},
              accel, reg);
    ASSERT_NE(reg.FindAs<Gtk::MenuItem>("Deep"), nullptr);
    EXPECT_EQ(reg.FindAs<Gtk::MenuItem>("Sub")->get_submenu(),
              reg.FindAs<Gtk::MenuItem>("Deep")->get_parent());
    EXPECT_FALSE(reg.Find("Hidden")->get_visible());
    EXPECT_FALSE(reg.Find("Off")->get_sensitive());
    reg.FindAs<Gtk::MenuItem>("Open")->activate();
    EXPECT_EQ(clicks, 1);
    // An exception in a handler ends in an error box, not in GTK.
    MessageRecorder boxes;
    reg.FindAs<Gtk::MenuItem>("Deep")->activate();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
    EXPECT_EQ(boxes.shown[0].second, "kaputt");
}

TEST(Widgets, TimerRearmsUnlessStoppedAndDelayWaits) {
    Timer t;
    t.SetInterval(10);
    int ticks = 0;
    t.OnTimer = [&] {
        ++ticks;
        if (ticks == 3) t.Stop();
    };
    t.Start();
    // Wait for the handler to stop the timer (however slow the machine), then a little more.
    for (int i = 0; i < 1000 && t.Enabled(); ++i) Delay(5, true);
    Delay(50, true);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t.Enabled());
    // A handler that stops and restarts the timer with a new interval keeps one source.
    ticks = 0;
    t.OnTimer = [&] {
        t.Stop();
        ++ticks;
        t.SetInterval(5);
        if (ticks < 4) t.Start();
    };
    t.Start();
    for (int i = 0; i < 1000 && t.Enabled(); ++i) Delay(5, true);
    Delay(50, true);
    EXPECT_EQ(ticks, 4);
    const uint32_t start = GetTickCount();
    Delay(0, false);
    EXPECT_GE(GetTickCount() - start, 1u);
}

// On a machine too busy for the timers' intervals one timer is due again while the other's
// handler runs: waiting and handling pending events end all the same.
TEST(Widgets, WaitsEndWhileTimersAreAlwaysDue) {
    int ticks = 0;
    constexpr int kGiveUp = 2000;  // some seconds of ticks, then the timers stop themselves
    std::vector<sigc::connection> busy;
    for (int i = 0; i < 2; ++i)
        busy.push_back(Glib::signal_timeout().connect(
            [&] {
                g_usleep(2000);  // longer than the interval
                return ++ticks < kGiveUp;
            },
            1));
    Delay(20, true);
    EXPECT_LT(ticks, kGiveUp) << "the wait lasted until the timers stopped";
    ProcessMessages();
    EXPECT_LT(ticks, kGiveUp) << "handling pending events lasted until the timers stopped";
    for (sigc::connection& c : busy) c.disconnect();
}

TEST(Widgets, FormFontsByControlKind) {
    Gtk::Window w;
    Gtk::VBox box;
    Gtk::Entry edit;
    Gtk::Label label("x");
    Gtk::Button button("b");
    Gtk::CheckButton check("c");
    Gtk::TextView memo;
    SetHelpContext(memo, 2);
    for (Gtk::Widget* c : std::initializer_list<Gtk::Widget*>{&edit, &label, &button, &check, &memo})
        box.pack_start(*c);
    w.add(box);
    SetFormFonts(w, false, "");
    auto font = [](Gtk::Widget& c) { return c.get_modifier_style()->get_font(); };
    auto family = [&](Gtk::Widget& c) { return std::string(font(c).get_family()); };
    EXPECT_EQ(family(edit), "Arial");
    EXPECT_EQ(font(edit).get_size(), 10 * Pango::SCALE);
    EXPECT_EQ(font(edit).get_weight(), Pango::WEIGHT_NORMAL);
    EXPECT_EQ(font(memo).get_size(), 12 * Pango::SCALE);
    EXPECT_EQ(family(label), "Arial");
    SetFormFonts(w, true, "Liberation Mono [Bitstream]");
    EXPECT_EQ(family(edit), "Liberation Mono ");
    EXPECT_EQ(font(edit).get_weight(), Pango::WEIGHT_BOLD);
    EXPECT_EQ(family(button), "Arial");
    EXPECT_EQ(family(check), "Arial");
}

TEST(Widgets, ListBoxKeepsTheBytesOfItsItems) {
    // A file name in a code page: shown made valid, handed back as it was given.
    const std::string latin1 = "/home/ann/M\xFCller.pas";
    TListBox lb;
    lb.Add("a");
    lb.Insert(0, latin1, 7);
    lb.Add("b");
    lb.SetItem(2, "/x/\xE4.txt");
    EXPECT_EQ(lb.Items(), (std::vector<std::string>{latin1, "a", "/x/\xE4.txt"}));
    EXPECT_EQ(lb.Item(0), latin1);
    EXPECT_EQ(lb.Tag(0), 7);
    EXPECT_EQ(lb.IndexOf(latin1), 0);
    EXPECT_EQ(lb.IndexOf("/x/\xE4.txt"), 2);
    Gtk::TreeModel::Row row = *lb.View().get_model()->children().begin();
    Glib::ustring shown;
    row.get_value(0, shown);
    EXPECT_TRUE(shown.validate());
    EXPECT_EQ(shown.raw(), "/home/ann/M\xEF\xBF\xBDller.pas");
}

namespace {
// A window whose list draws from data declared after the list, as a dialog's lists do: the
// data goes first when the window is taken down.
template <class List>
struct DrawnFromLaterData : Gtk::Window {
    template <class... A>
    explicit DrawnFromLaterData(A... args) : list(args...) {}
    List list;
    std::unique_ptr<std::string> data = std::make_unique<std::string>("Zeile");
};

template <class List, class... A>
void TakeDownWhileARedrawIsPending(const std::function<void(DrawnFromLaterData<List>&)>& fill, A... args) {
    auto w = std::make_unique<DrawnFromLaterData<List>>(args...);
    w->set_default_size(200, 120);
    w->add(w->list);
    fill(*w);
    w->show_all();
    Settle();
    w->list.queue_draw();
    w.reset();
}
}  // namespace

TEST(Widgets, ListsAreNotDrawnWhileTheirWindowIsTakenDown) {
    TakeDownWhileARedrawIsPending<TListBox>([](DrawnFromLaterData<TListBox>& w) {
        w.list.SetMarkup([&w](const std::string& raw, int64_t, bool) { return raw + *w.data; }, 18);
        w.list.SetItems({"a", "b"});
        w.list.SetItemIndex(1);
        w.list.View().grab_focus();
    });
    TakeDownWhileARedrawIsPending<TDrawGrid>([](DrawnFromLaterData<TDrawGrid>& w) {
        w.list.SetRows({{"a", "b"}, {"c", "d"}});
        w.list.SetDrawCell([&w](GridPainter& p, int col, int row, TDrawGrid::CellState) {
            p.Text(p.Cell().x, p.Cell().y, w.list.Cell(col, row) + *w.data, 0);
        });
    }, 2);
}

namespace {
void ThrowFromGtk(GtkButton*, gpointer) { throw std::runtime_error("Rückruf kaputt"); }
}  // namespace

// Handlers without a barrier of their own: what they throw reaches the one global handler, one
// box "Interner Fehler: <what>" each, and the program goes on with its text as it was.
TEST(Widgets, AnExceptionLeavingAHandlerIsShownOnceAndTheProgramGoesOn) {
    Gtk::Window win;
    Gtk::VBox box;
    Gtk::Entry entry;
    Gtk::Button button("Los");
    box.pack_start(entry);
    box.pack_start(button);
    win.add(box);
    win.show_all();
    Settle();
    entry.set_text("ungesichert");
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"idle", [] { Glib::signal_idle().connect([]() -> bool { throw std::runtime_error("Leerlauf kaputt"); }); },
         "Interner Fehler: Leerlauf kaputt"},
        {"timer", [] { Glib::signal_timeout().connect([]() -> bool { throw 42; }, 1); },
         "Interner Fehler: Unbekannter Fehler"},
        {"signal",
         [&] {
             sigc::connection c = button.signal_clicked().connect([] { throw std::logic_error("Klick kaputt"); });
             button.clicked();
             c.disconnect();
         },
         "Interner Fehler: Klick kaputt"},
        {"GTK callback",
         [&] {
             const gulong id = g_signal_connect(button.gobj(), "clicked", G_CALLBACK(&Caught<&ThrowFromGtk>::Call), nullptr);
             button.clicked();
             g_signal_handler_disconnect(button.gobj(), id);
         },
         "Interner Fehler: Rückruf kaputt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder boxes;
        c.raise();
        bool later = false;
        Glib::signal_idle().connect_once([&] { later = true; });
        EXPECT_TRUE(PumpUntil([&] { return later && !boxes.shown.empty(); }));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], std::make_pair(MsgKind::Error, c.shown));
        EXPECT_EQ(entry.get_text(), "ungesichert");
    }

    // One box at a time: what is thrown while it is up, past a handler's own barrier too (a
    // drawing handler throws at every expose), goes to stderr.
    std::vector<std::string> shown;
    button.signal_clicked().connect(Guarded([] { throw std::runtime_error("im Handler"); }));
    SetMessageHook([&](MsgKind, const std::string& text) {
        shown.push_back(text);
        if (shown.size() == 1) {
            button.clicked();
            Glib::signal_idle().connect([]() -> bool { throw std::runtime_error("noch einmal"); });
            bool later = false;
            Glib::signal_idle().connect_once([&] { later = true; });
            PumpUntil([&] { return later; });
        }
        return MsgResult::Ok;
    });
    testing::internal::CaptureStderr();
    Glib::signal_idle().connect([]() -> bool { throw std::runtime_error("zuerst"); });
    bool later = false;
    Glib::signal_idle().connect_once([&] { later = true; });
    EXPECT_TRUE(PumpUntil([&] { return later; }));
    const std::string err = testing::internal::GetCapturedStderr();
    SetMessageHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Interner Fehler: zuerst"}));
    EXPECT_NE(err.find("Interner Fehler: noch einmal"), std::string::npos) << err;
    EXPECT_NE(err.find("im Handler"), std::string::npos) << err;
}
