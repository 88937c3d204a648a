// Loaded forms as widgets: every control where Left/Top/Width/Height, Align and Anchors put
// it, placeholders for unknown classes, inert non-visual components.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubar.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/notebook.h>
#include <gtkmm/separator.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "viewer/FormBuilder.h"
#include "viewer/ViewerClasses.h"
#include "viewer/uLoadLFM.h"
#include "../core/test_project_util.h"

using namespace qavi;

namespace {

// Form text used with both views. It holds an alTop panel, an alClient memo, a plain button, an
// edit anchored top and right, a page control whose second sheet is active and holds a label, an
// unknown class TFoo with a child, and a 1 ms timer whose place is written with lowercase left and
// top.
const char* const kForm = R"(object Form1: TForm1
  Left = 100
  Height = 300
  Top = 100
  Width = 400
  Caption = 'Probe'
  ClientHeight = 300
  ClientWidth = 400
  OnCreate = FormCreate
  object Panel1: TPanel
    Left = 0
    Height = 41
    Top = 0
    Width = 400
    Align = alTop
    Caption = 'Oben'
  end
  object Memo1: TMemo
    Left = 0
    Height = 259
    Top = 41
    Width = 400
    Align = alClient
    Lines.Strings = (
      'Zeile 1'
      'Zeile 2'
    )
  end
  object Button1: TButton
    Left = 8
    Height = 25
    Top = 50
    Width = 75
    Caption = '&OK'
    Hint = 'Bestätigen'
    OnClick = Button1Click
  end
  object Edit1: TEdit
    Left = 300
    Height = 23
    Top = 50
    Width = 90
    Anchors = [akTop, akRight]
    Text = 'rechts'
  end
  object PageControl1: TPageControl
    Left = 8
    Height = 100
    Top = 80
    Width = 200
    ActivePage = TabSheet2
    TabIndex = 1
    object TabSheet1: TTabSheet
      Caption = 'Eins'
    end
    object TabSheet2: TTabSheet
      Caption = 'Zwei'
      object Label1: TLabel
        Left = 4
        Height = 15
        Top = 6
        Width = 40
        Caption = 'Hallo'
      end
    end
  end
  object Foo1: TFoo
    Left = 220
    Height = 40
    Top = 80
    Width = 60
    object Bar: TButton
    end
  end
  object Timer1: TTimer
    Interval = 1
    OnTimer = Timer1Timer
    left = 300
    top = 200
  end
end
)";

// Test host that keeps the parsed view, the form built from it and a window that shows the form's
// root, so that widget allocations are real when they are read.
struct Shown {
    TDFMView view;
    std::unique_ptr<LoadedForm> form;
    Gtk::Window win;

    // runTime is passed to LoadFormBytes and chooses the run-time or the design view. Load returns
    // false when the text does not load or no form is built. It shows and settles the window
    // before returning, because Rect reads allocations.
    bool Load(const std::string& text, bool runTime) {
        if (!LoadFormBytes(view, text, runTime)) return false;
        form = BuildLoadedForm(view);
        if (!form) return false;
        win.add(form->Root());
        win.show();
        test::Settle();
        return true;
    }
    // The rectangle of a component's widget inside its parent's client area.
    LayoutRect Rect(const std::string& name, const std::string& parent = "frmDynaForm") const {
        // The default parent "frmDynaForm" is the name of the root's client area; the root's
        // accessible name in the test below is the same.
        Gtk::Widget* w = form->Find(name);
        LayoutFixed* p = form->ClientOf(parent);
        // If either widget is missing, all four values are -1, so the EXPECT_EQ fails with a
        // readable rectangle instead of dereferencing null.
        if (!w || !p) return {-1, -1, -1, -1};
        int x = 0, y = 0;
        // Translating point 0,0 gives the widget's origin in the parent client area's coordinates;
        // width and height come from the allocation.
        w->translate_coordinates(*p, 0, 0, x, y);
        return {x, y, w->get_allocation().get_width(), w->get_allocation().get_height()};
    }
};

}  // namespace

TEST(FormViewer, ControlsSitWhereTheFormTextPutsThem) {
    for (bool runTime : {false, true}) {
        Shown s;
        ASSERT_TRUE(s.Load(kForm, runTime));
        // The text says 400 by 300, and the built form is 10 larger each way in both views. The
        // aligned children follow from this: Panel1 is 410 wide, and Memo1 fills 310 - 41 = 269
        // below it.
        EXPECT_EQ(s.form->Width, 410);
        EXPECT_EQ(s.form->Height, 310);
        EXPECT_EQ(s.Rect("Panel1"), (LayoutRect{0, 0, 410, 41}));
        EXPECT_EQ(s.Rect("Memo1"), (LayoutRect{0, 41, 410, 269}));
        // Button1 has neither Align nor Anchors, so it keeps exactly the rectangle in the text.
        EXPECT_EQ(s.Rect("Button1"), (LayoutRect{8, 50, 75, 25}));
        // Anchored right only: it keeps its distance to the right edge, which moved by 10; an
        // edit is as high as its font makes it (the LCL gives 25 to the default font).
        EXPECT_EQ(s.Rect("Edit1"), (LayoutRect{310, 50, 90, 25}));
        EXPECT_EQ(s.Rect("PageControl1"), (LayoutRect{8, 80, 200, 100}));
        // The placeholder for the unknown TFoo keeps the rectangle its text gives.
        EXPECT_EQ(s.Rect("Foo1"), (LayoutRect{220, 80, 60, 40}));
        // The label sizes itself to its text, at its place.
        const Gtk::Requisition lr = s.form->Find("Label1")->get_requisition();
        EXPECT_GT(lr.width, 0);
        // Label1's rectangle is read inside TabSheet2's client area: its place comes from the
        // text, and its size comes from its requisition, not from the text's 40 by 15.
        EXPECT_EQ(s.Rect("Label1", "TabSheet2"), (LayoutRect{4, 6, lr.width, lr.height}));

        // The widget under a page control's name is an event box that wraps the notebook; the
        // static_cast assumes that wrapping.
        auto* nb = dynamic_cast<Gtk::Notebook*>(
            static_cast<Gtk::EventBox*>(s.form->Find("PageControl1"))->get_child());
        ASSERT_NE(nb, nullptr);
        EXPECT_EQ(nb->get_n_pages(), 2);
        // ActivePage TabSheet2 and TabIndex 1 both point at the second sheet, index 1.
        EXPECT_EQ(nb->get_current_page(), 1);

        // The unknown class is a panel labelled with its class; its children are gone.
        EXPECT_EQ(s.view.FMissing, std::vector<std::string>({"TFoo"}));
        EXPECT_EQ(s.form->Find("Bar"), nullptr);
        bool labelled = false;
        // Recursive search through every container below Foo1 for a label whose text is "@TFoo".
        std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
            if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->get_text() == "@TFoo") labelled = true;
            if (auto* c = dynamic_cast<Gtk::Container*>(&w))
                for (Gtk::Widget* ch : c->get_children()) walk(*ch);
        };
        walk(*s.form->Find("Foo1"));
        EXPECT_TRUE(labelled);

        // The timer has no widget; the design view shows its marker at its place.
        EXPECT_EQ(s.form->Find("Timer1"), nullptr);
        Gtk::Widget* marker = nullptr;
        // rfind with a start position of 0 is a prefix test: any byName_ entry whose name starts
        // with "Du_TTimer_" counts as the timer's marker.
        for (const auto& [name, w] : s.form->byName_)
            if (name.rfind("Du_TTimer_", 0) == 0) marker = w;
        if (runTime) {
            EXPECT_EQ(marker, nullptr);
        } else {
            ASSERT_NE(marker, nullptr);
            int x = 0, y = 0;
            marker->translate_coordinates(*s.form->ClientOf("frmDynaForm"), 0, 0, x, y);
            // The marker sits at 300,200, the values given by the lowercase left and top, so those
            // names are read.
            EXPECT_EQ(x, 300);
            EXPECT_EQ(y, 200);
            EXPECT_EQ(marker->get_allocation().get_width(), 32);
        }

        // Names for assistive tools, hint as tooltip, caption with its mnemonic underlined.
        EXPECT_EQ(s.form->Root().get_accessible()->get_name(), "frmDynaForm");
        EXPECT_EQ(s.form->Find("Button1")->get_accessible()->get_description(), "Button1");
        // The Hint text becomes the tooltip.
        EXPECT_EQ(s.form->Find("Button1")->get_tooltip_text(), "Bestätigen");
    }
}

// Items of radio and check groups are described as RadioButton0, RadioButton1, … and CheckBox0, …,
// numbered from 0 in the order of Items.Strings.
TEST(FormViewer, GroupItemsCarryTheNamesTheLclGivesThem) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TForm\n  Width = 300\n  Height = 200\n"
                       "  object RG: TRadioGroup\n    Width = 120\n    Height = 80\n"
                       "    Items.Strings = (\n      'a'\n      'b'\n    )\n  end\n"
                       "  object CG: TCheckGroup\n    Left = 150\n    Width = 120\n    Height = 80\n"
                       "    Items.Strings = (\n      'c'\n    )\n  end\nend\n",
                       false));
    for (const auto& [group, want] : {std::pair<std::string, std::vector<std::string>>{"RG", {"RadioButton0", "RadioButton1"}},
                                      {"CG", {"CheckBox0"}}}) {
        std::vector<std::string> got;
        std::function<void(Gtk::Widget&)> walk = [&](Gtk::Widget& w) {
            // Radio and check buttons both derive from Gtk::ToggleButton, so this one cast
            // collects the items of both kinds of group.
            if (dynamic_cast<Gtk::ToggleButton*>(&w)) got.push_back(w.get_accessible()->get_description());
            if (auto* c = dynamic_cast<Gtk::Container*>(&w))
                for (Gtk::Widget* ch : c->get_children()) walk(*ch);
        };
        ASSERT_NE(s.form->Find(group), nullptr);
        walk(*s.form->Find(group));
        EXPECT_EQ(got, want) << group;
    }
}

// kForm's timer has Interval 1 and an OnTimer handler. After 20 ms any live timer of that interval
// would be due, so an empty main loop afterwards shows that no timer was started.
TEST(FormViewer, TimersNeverRun) {
    Shown s;
    ASSERT_TRUE(s.Load(kForm, true));
    test::Settle();
    // A timer of 1 ms would keep the main loop busy; nothing is due.
    g_usleep(20000);
    // The drain stops after 1000 iterations, so a timer that kept firing would end the loop and
    // leave work pending instead of hanging the test.
    int dispatched = 0;
    while (g_main_context_iteration(nullptr, FALSE) && dispatched < 1000) ++dispatched;
    g_usleep(20000);
    // The second sleep gives a timer time to come due again before pending is checked.
    EXPECT_FALSE(g_main_context_pending(nullptr));
}

// Every class in ViewerClasses and slClasses must have a widget builder. Then one component of
// each slClasses entry, except TMenuItem, TTabSheet and TPage, is placed at 1,2 with size 50 by
// 20.
TEST(FormViewer, EveryKnownClassBuilds) {
    RegisterKnownClasses();
    std::string text = "object F: TF\n  Height = 500\n  Width = 700\n";
    int n = 0;
    for (const ViewerClass& row : ViewerClasses()) EXPECT_TRUE(HasWidgetBuilder(row.name)) << row.name;
    for (const auto& cls : slClasses()) {
        EXPECT_TRUE(HasWidgetBuilder(cls)) << cls;
        if (cls == "TMenuItem" || cls == "TTabSheet" || cls == "TPage") continue;
        // Components are named C0, C1, … in slClasses order; the second loop rebuilds the same
        // names with the same counter and the same skip rule.
        text += "  object C" + std::to_string(n++) + ": " + cls + "\n    Left = 1\n    Top = 2\n"
                "    Width = 50\n    Height = 20\n    Caption = 'x'\n    Align = alNone\n    AutoSize = False\n  end\n";
    }
    text += "end\n";
    Shown s;
    ASSERT_TRUE(s.Load(text, true)) << (s.view.FMissing.empty() ? "" : s.view.FMissing[0]);
    n = 0;
    for (const auto& cls : slClasses()) {
        if (cls == "TMenuItem" || cls == "TTabSheet" || cls == "TPage") continue;
        // The counter also indexes FRoot->Children, which relies on the root's children being in
        // the order of the text.
        const LfmComponent* c = s.view.FRoot->Children[static_cast<size_t>(n)].get();
        Gtk::Widget* w = s.form->Find("C" + std::to_string(n++));
        // Non-visual classes have no widget and are skipped; for each other class ComponentOf must
        // map the widget back to its own component.
        if (!w) continue;  // non-visual
        EXPECT_EQ(s.form->ComponentOf(w), c) << cls;
        EXPECT_EQ(w->get_allocation().get_width(), 50) << cls;
        // A horizontal track bar with tick marks is at least 39 px high, a memo 36, a scroll bar
        // 16, as in the LCL.
        EXPECT_EQ(w->get_allocation().get_height(),
                  cls == "TTrackBar" ? 39 : cls == "TMemo" ? 36 : cls == "TScrollBar" ? 16 : 20) << cls;
    }
}

TEST(FormViewer, MenusImagesAndOutsideSizes) {
    // projtest::Png(7, 5, …) produces a picture whose width, 7, is checked after loading.
    const std::string png = projtest::Png(7, 5, 0xFF0000FF);
    std::string size(4, '\0');
    // The PNG's byte count is written as four little-endian bytes: byte i is (size >> 8*i) & 0xFF;
    // for a size of 300 that gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) size[static_cast<size_t>(i)] = static_cast<char>((png.size() >> (8 * i)) & 0xFF);
    // Picture.Data starts with a length byte, 23, which is the length of
    // "TPortableNetworkGraphic", then the class name, the four-byte size and the PNG bytes.
    const std::string data = std::string(1, 23) + "TPortableNetworkGraphic" + size + png;
    const std::string text = "object F: TF\n  Height = 200\n  Width = 300\n  Menu = MainMenu1\n"
                             "  object Image1: TImage\n    Left = 5\n    Top = 5\n    Width = 40\n"
                             "    Height = 40\n    Picture.Data = {\n      " + projtest::Hex(data) + "\n    }\n  end\n"
                             "  object Grid1: TStringGrid\n    Left = 50\n    Top = 5\n    Width = 99999\n"
                             "    Height = 50\n    ColCount = 2000000000\n    RowCount = 2000000000\n  end\n"
                             "  object MainMenu1: TMainMenu\n    object MenuItem1: TMenuItem\n"
                             "      Caption = '&Datei'\n      object MenuItem2: TMenuItem\n"
                             "        Caption = 'Ö&ffnen'\n        ShortCut = 16463\n      end\n"
                             "      object MenuItem3: TMenuItem\n        Caption = '-'\n      end\n"
                             "    end\n  end\n"
                             "  object PopupMenu1: TPopupMenu\n    object MenuItem4: TMenuItem\n"
                             "      Caption = 'Kopieren'\n    end\n  end\n"
                             "  object Edit1: TEdit\n    Left = 5\n    Top = 60\n    Width = 50\n"
                             "    Height = 20\n    PopupMenu = PopupMenu1\n  end\nend\n";
    Shown s;
    // Grid1's Width of 99999 and its counts of two billion rows and columns must still build; its
    // width comes out as kMaxCoord.
    ASSERT_TRUE(s.Load(text, true)) << (s.view.FMissing.empty() ? "" : s.view.FMissing[0]);
    auto* img = dynamic_cast<Gtk::Image*>(static_cast<Gtk::EventBox*>(s.form->Find("Image1"))->get_child());
    ASSERT_NE(img, nullptr);
    ASSERT_TRUE(img->get_pixbuf());
    EXPECT_EQ(img->get_pixbuf()->get_width(), 7);
    EXPECT_EQ(s.Rect("Grid1").w, kMaxCoord);

    auto* item = dynamic_cast<Gtk::MenuItem*>(s.form->Find("MenuItem1"));
    ASSERT_NE(item, nullptr);
    EXPECT_NE(dynamic_cast<Gtk::MenuBar*>(item->get_parent()), nullptr);
    EXPECT_TRUE(item->has_submenu());
    // The '&' of '&Datei' marks the mnemonic and is not part of the label's text.
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(item->get_child())->get_text(), "Datei");
    // The popup menu is kept and attached to nothing.
    Gtk::Menu* pm = s.form->Popup("PopupMenu1");
    ASSERT_NE(pm, nullptr);
    // A popup menu is built and kept by name even though it is attached to no widget, including
    // the edit that names it as its PopupMenu.
    EXPECT_EQ(pm->get_attach_widget(), nullptr);
}

// A frame keeps the width in its text, 220, without the 10 a form adds. So its right- and
// bottom-anchored button stays exactly at its text rectangle, inside the client area named after
// the frame.
TEST(FormViewer, FramesSizeToThemselves) {
    Shown s;
    ASSERT_TRUE(s.Load("object Frame1: TFrame1\n  Left = 0\n  Height = 120\n  Width = 220\n"
                       "  object Button1: TButton\n    Left = 140\n    Top = 90\n    Width = 75\n"
                       "    Height = 25\n    Anchors = [akRight, akBottom]\n  end\nend\n",
                       false));
    EXPECT_TRUE(s.view.FFrame);
    EXPECT_EQ(s.form->Width, 220);
    EXPECT_EQ(s.form->Root().get_accessible()->get_name(), "Frame1");
    EXPECT_EQ(s.Rect("Button1", "Frame1"), (LayoutRect{140, 90, 75, 25}));
}

// A main form as Lazarus writes it: both views load, anchored controls follow their sheet.
TEST(FormViewer, LazarusMainForm) {
    std::string text;
    ASSERT_TRUE(ReadFileBytes(std::string(QAVI_FIXTURES_DIR) + "/viewer/mainform.lfm", text));
    for (bool runTime : {false, true}) {
        Shown s;
        ASSERT_TRUE(s.Load(text, runTime)) << (s.view.FMissing.empty() ? "" : s.view.FMissing[0]);
        // Only TSQLQuery is unknown in the fixture; everything else in it has a builder.
        EXPECT_EQ(s.view.FMissing, std::vector<std::string>({"TSQLQuery"}));
        EXPECT_EQ(s.Rect("ToolBar1"), (LayoutRect{0, 0, 570, 26}));
        // The menu bar (27 px) is part of the form's Height (420 + 10), not added to it.
        EXPECT_EQ(s.form->Height, 430);
        EXPECT_EQ(s.Rect("StatusBar1"), (LayoutRect{0, 380, 570, 23}));
        EXPECT_EQ(s.Rect("lbNames"), (LayoutRect{0, 26, 185, 354}));
        EXPECT_EQ(s.Rect("Splitter1"), (LayoutRect{185, 26, 5, 354}));
        EXPECT_EQ(s.Rect("PageControl1"), (LayoutRect{190, 26, 380, 354}));
        const Gtk::Allocation sheet = s.form->ClientOf("tsPerson")->get_allocation();
        // dw and dh are how much tsPerson grew past 362 by 318, the sheet size the expected
        // numbers are based on. For example, a sheet of 372 by 328 puts the right- and
        // bottom-anchored btnSave at 285,296.
        const int dw = sheet.get_width() - 362, dh = sheet.get_height() - 318;
        EXPECT_EQ(s.Rect("btnSave", "tsPerson"), (LayoutRect{275 + dw, 286 + dh, 75, 25}));
        // Tied to the label's right side with 6 px between; as high as the font makes it.
        const LayoutRect label = s.Rect("Label1", "tsPerson");
        // edName starts 6 px past Label1's right edge and, anchored right, reaches 350 + dw; for a
        // label spanning 12 to 50 with dw = 10 that is x 56 and width 304.
        const int edX = label.x + label.w + 6;
        EXPECT_EQ(s.Rect("edName", "tsPerson"), (LayoutRect{edX, 12, 350 + dw - edX, 25}));
        EXPECT_EQ(s.Rect("memNotes", "tsPerson"), (LayoutRect{12, 208, 338 + dw, 70 + dh}));
        EXPECT_NE(dynamic_cast<Gtk::MenuItem*>(s.form->Find("miFile")), nullptr);
        EXPECT_EQ(s.form->Find("Timer1"), nullptr);
        EXPECT_EQ(s.form->Find("Du_TTimer_0") == nullptr, true);
        int markers = 0;
        for (const auto& [name, w] : s.form->byName_) markers += name.rfind("Du_", 0) == 0;
        // The design view shows five "Du_" markers for non-visual components, and the run-time
        // view shows none.
        EXPECT_EQ(markers, runTime ? 0 : 5);
        // When QAVI_VIEWER_SHOT is set, a snapshot of each view is saved to that path with
        // "-rt.png" or "-dt.png" appended.
        if (const char* shot = getenv("QAVI_VIEWER_SHOT")) {
            auto pix = Gdk::Pixbuf::create(Glib::RefPtr<Gdk::Drawable>(s.win.get_window()), 0, 0,
                                           s.form->Width, s.form->Height + 30);
            pix->save(std::string(shot) + (runTime ? "-rt.png" : "-dt.png"), "png");
        }
    }
}

TEST(FormViewer, DesignViewShowsHiddenAndDisabledControls) {
    const std::string text = "object F: TF\n  Height = 100\n  Width = 200\n"
                             "  object B: TButton\n    Left = 1\n    Top = 1\n    Width = 50\n    Height = 20\n"
                             "    Visible = False\n    Enabled = False\n  end\n"
                             "  object P: TPanel\n    Left = 60\n    Top = 1\n    Width = 50\n    Height = 20\n"
                             "    Color = $000000FF\n    Font.Height = -20\n    ParentColor = False\n"
                             "    object L: TLabel\n      Caption = 'Rot'\n    end\n  end\nend\n";
    for (bool runTime : {false, true}) {
        Shown s;
        ASSERT_TRUE(s.Load(text, runTime));
        auto* b = static_cast<Gtk::EventBox*>(s.form->Find("B"));
        // The design view keeps the hidden, disabled button visible and sensitive; the run-time
        // view hides and disables it.
        EXPECT_EQ(b->get_visible(), !runTime);
        EXPECT_EQ(b->get_child()->is_sensitive(), !runTime);
        const Gdk::Color bg = s.form->Find("P")->get_style()->get_bg(Gtk::STATE_NORMAL);
        // Color $000000FF has its low byte set, which is red, so the panel's background is full
        // red with no green.
        EXPECT_EQ(bg.get_red(), 0xFFFF);
        EXPECT_EQ(bg.get_green(), 0);
        // The label takes its parent's font.
        auto* l = static_cast<Gtk::EventBox*>(s.form->Find("L"))->get_child();
        // Font.Height -20 on the panel reaches its label as an absolute size of 20 pixels in Pango
        // units.
        EXPECT_EQ(l->get_style()->get_font().get_size(), 20 * Pango::SCALE);
        EXPECT_TRUE(l->get_style()->get_font().get_size_is_absolute());
    }
}

// Underlined and struck-out fonts reach the label, which had no attribute list of its own.
TEST(FormViewer, UnderlineAndStrikeOutFonts) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TF\n  Height = 100\n  Width = 200\n  object Label1: TLabel\n    Left = 4\n"
                       "    Top = 4\n    Caption = 'Unterstrichen'\n    Font.Style = [fsUnderline, fsStrikeOut]\n"
                       "    ParentFont = False\n  end\nend\n",
                       true));
    auto* label = dynamic_cast<Gtk::Label*>(static_cast<Gtk::EventBox*>(s.form->Find("Label1"))->get_child());
    ASSERT_NE(label, nullptr);
    // The check needs the label to have an attribute list once the font is applied.
    PangoAttrList* attrs = gtk_label_get_attributes(label->gobj());
    ASSERT_NE(attrs, nullptr);
    bool underline = false, strike = false;
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    // A do-while checks the first attribute range before advancing, so a list with a single range
    // is still inspected.
    do {
        if (pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE)) underline = true;
        if (pango_attr_iterator_get(it, PANGO_ATTR_STRIKETHROUGH)) strike = true;
    } while (pango_attr_iterator_next(it));
    // The iterator is freed here; the attribute list itself belongs to the label.
    pango_attr_iterator_destroy(it);
    EXPECT_TRUE(underline);
    EXPECT_TRUE(strike);
}

// A font with its colour reaches every widget that shows it, also on a form loaded again, and
// widgets of one font share one style.
TEST(FormViewer, FontsAndTheirColoursReachTheWidgets) {
    const std::string text = "object F: TF\n  Height = 100\n  Width = 200\n"
                             "  object L1: TLabel\n    Caption = 'Eins'\n    Font.Color = clRed\n"
                             "    Font.Height = -17\n    Font.Style = [fsBold]\n    ParentFont = False\n  end\n"
                             "  object L2: TLabel\n    Top = 30\n    Caption = 'Zwei'\n    Font.Color = clRed\n"
                             "    Font.Height = -17\n    Font.Style = [fsBold]\n    ParentFont = False\n  end\n"
                             "  object B: TButton\n    Top = 60\n    Caption = 'Drei'\n    Font.Height = -17\n"
                             "    Font.Style = [fsBold]\n    ParentFont = False\n  end\nend\n";
    // The text is loaded twice, each time into a fresh Shown, and the second load must give the
    // same styles as the first.
    for (int round = 0; round < 2; ++round) {
        Shown s;
        ASSERT_TRUE(s.Load(text, true));
        auto inner = [&](const char* n) { return static_cast<Gtk::EventBox*>(s.form->Find(n))->get_child(); };
        for (const char* n : {"L1", "L2"}) {
            const Glib::RefPtr<Gtk::Style> st = inner(n)->get_style();
            EXPECT_EQ(st->get_font().get_size(), 17 * Pango::SCALE) << n;
            EXPECT_EQ(st->get_font().get_weight(), Pango::WEIGHT_BOLD) << n;
            EXPECT_EQ(st->get_fg(Gtk::STATE_NORMAL).get_red(), 0xFFFF) << n;
            EXPECT_EQ(st->get_fg(Gtk::STATE_NORMAL).get_green(), 0) << n;
        }
        // L1 and L2 have identical fonts, so both must point at the same GtkStyle object.
        EXPECT_EQ(inner("L1")->get_style()->gobj(), inner("L2")->get_style()->gobj());
        // The button's caption has the font but keeps the theme's colour.
        auto* caption = static_cast<Gtk::Bin*>(inner("B"))->get_child();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->get_style()->get_font().get_size(), 17 * Pango::SCALE);
        const Gdk::Color fg = caption->get_style()->get_fg(Gtk::STATE_NORMAL);
        // B sets no Font.Color, so its caption must not have turned red.
        EXPECT_FALSE(fg.get_red() == 0xFFFF && fg.get_green() == 0);
    }
}

// Scroll bars of memos and tree views as their ScrollBars say; a tree view shows both unless
// it says otherwise.
TEST(FormViewer, ScrollBarsAsTheControlSaysThem) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TF\n  Height = 200\n  Width = 400\n"
                       "  object T1: TTreeView\n    Width = 90\n    Height = 90\n  end\n"
                       "  object T2: TTreeView\n    Left = 100\n    Width = 90\n    Height = 90\n"
                       "    ScrollBars = ssAutoBoth\n  end\n"
                       "  object T3: TTreeView\n    Left = 200\n    Width = 90\n    Height = 90\n"
                       "    ScrollBars = ssVertical\n  end\n"
                       "  object M1: TMemo\n    Left = 300\n    Width = 90\n    Height = 90\n  end\nend\n",
                       true));
    // Expected scroll bar policies, horizontal then vertical: without ScrollBars a tree view shows
    // both and a memo none; ssAutoBoth gives automatic, and ssVertical gives a vertical bar only.
    const struct {
        const char* name;
        Gtk::PolicyType h, v;
    } cases[] = {{"T1", Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS},
                 {"T2", Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC},
                 {"T3", Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS},
                 {"M1", Gtk::POLICY_NEVER, Gtk::POLICY_NEVER}};
    for (const auto& c : cases) {
        auto* sw = dynamic_cast<Gtk::ScrolledWindow*>(static_cast<Gtk::EventBox*>(s.form->Find(c.name))->get_child());
        ASSERT_NE(sw, nullptr) << c.name;
        Gtk::PolicyType h, v;
        sw->get_policy(h, v);
        EXPECT_EQ(h, c.h) << c.name;
        EXPECT_EQ(v, c.v) << c.name;
    }
}

// Panels and tool bars of the default colour are painted in the theme's light background, as
// the class library paints them; the face colour is the theme's; paint boxes and a page
// control's tab row paint nothing.
TEST(FormViewer, DefaultAndFaceColoursAsTheClassLibraryPaintsThem) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TF\n  Height = 200\n  Width = 500\n"
                       "  object P1: TPanel\n    Width = 90\n    Height = 90\n  end\n"
                       "  object P2: TPanel\n    Left = 100\n    Width = 90\n    Height = 90\n"
                       "    Color = clBtnFace\n    ParentColor = False\n  end\n"
                       "  object P3: TPanel\n    Left = 200\n    Width = 90\n    Height = 90\n"
                       "    ParentColor = True\n  end\n"
                       "  object T1: TTreeView\n    Left = 300\n    Width = 90\n    Height = 90\n"
                       "    Color = clBtnFace\n  end\n"
                       "  object B1: TPaintBox\n    Left = 400\n    Width = 90\n    Height = 90\n  end\n"
                       "  object ToolBar1: TToolBar\n    Top = 100\n    Height = 26\n    Width = 500\n  end\n"
                       "  object PC: TPageControl\n    Top = 130\n    Height = 60\n    Width = 200\n"
                       "    object TS: TTabSheet\n      Caption = 'Blatt'\n    end\n  end\nend\n",
                       true));
    auto bg = [&](const char* n) { return s.form->Find(n)->get_style()->get_bg(Gtk::STATE_NORMAL); };
    // "light" is read from P1's PRELIGHT background and "face" from the root's NORMAL background.
    const Gdk::Color light = s.form->Find("P1")->get_style()->get_bg(Gtk::STATE_PRELIGHT);
    const Gdk::Color face = s.form->Root().get_style()->get_bg(Gtk::STATE_NORMAL);
    // If the theme gives the two colours the same value, the comparisons below would prove
    // nothing, so the test stops here.
    ASSERT_FALSE(light == face);  // the theme tells them apart
    EXPECT_TRUE(bg("P1") == light);
    EXPECT_TRUE(bg("P2") == face);
    // P3 takes its parent's colour, and the form's default colour is painted light as well.
    EXPECT_TRUE(bg("P3") == light);  // the form's default colour
    EXPECT_TRUE(bg("ToolBar1") == light);
    auto* tree = static_cast<Gtk::Bin*>(static_cast<Gtk::EventBox*>(s.form->Find("T1"))->get_child())->get_child();
    // For a tree view clBtnFace is checked on the base colour, the one its rows are painted with,
    // and not on the background.
    EXPECT_TRUE(tree->get_style()->get_base(Gtk::STATE_NORMAL) == face);
    // The paint box's inner widget has no window of its own, so it paints nothing over the form.
    EXPECT_FALSE(static_cast<Gtk::EventBox*>(s.form->Find("B1"))->get_child()->get_has_window());
    // A page control's tab row shows what lies below it.
    EXPECT_FALSE(static_cast<Gtk::EventBox*>(s.form->Find("PC"))->get_visible_window());
}

// Menu items and tool buttons with an Action show its caption, hint and state.
TEST(FormViewer, CaptionsFromActions) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TF\n  Height = 100\n  Width = 300\n  Menu = MainMenu1\n"
                       "  object ToolBar1: TToolBar\n    ShowCaptions = True\n    object ToolButton1: TToolButton\n"
                       "      Left = 1\n      Top = 2\n      Action = ActOpen\n    end\n  end\n"
                       "  object MainMenu1: TMainMenu\n    object MenuItem1: TMenuItem\n      Caption = 'Datei'\n"
                       "      object MenuItem2: TMenuItem\n        Action = ActOpen\n      end\n    end\n  end\n"
                       "  object ActionList1: TActionList\n    object ActOpen: TAction\n      Caption = '&Öffnen'\n"
                       "      Hint = 'Eine Datei öffnen'\n      Checked = True\n      Enabled = False\n    end\n  end\nend\n",
                       true));
    // A checked action turns the menu item into a check item; its caption, without the '&', and
    // its state come from ActOpen.
    auto* item = dynamic_cast<Gtk::CheckMenuItem*>(s.form->Find("MenuItem2"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(item->get_child())->get_text(), "Öffnen");
    EXPECT_TRUE(item->get_active());
    EXPECT_FALSE(item->is_sensitive());
    Gtk::Widget* button = s.form->Find("ToolButton1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_tooltip_text(), "Eine Datei öffnen");
    // As wide as the action's caption with its frame.
    EXPECT_GT(s.Rect("ToolButton1", "ToolBar1").w, 40);
}

// A separator lies across its bar: upright in a row, flat in a column.
TEST(FormViewer, ToolBarSeparatorsLieAcrossTheirBar) {
    Shown s;
    ASSERT_TRUE(s.Load("object F: TF\n  Height = 200\n  Width = 300\n  object Row: TToolBar\n"
                       "    object RowSep: TToolButton\n      Style = tbsSeparator\n    end\n  end\n"
                       "  object Column: TToolBar\n    Align = alLeft\n    Width = 30\n"
                       "    object ColumnSep: TToolButton\n      Style = tbsDivider\n    end\n  end\nend\n",
                       true));
    auto inner = [&](const char* name) {
        auto* wrap = dynamic_cast<Gtk::Bin*>(s.form->Find(name));
        return wrap ? wrap->get_child() : nullptr;
    };
    // In a row bar the separator stands upright, a VSeparator; in the alLeft column bar it lies
    // flat, an HSeparator that is 5 px high.
    EXPECT_NE(dynamic_cast<Gtk::VSeparator*>(inner("RowSep")), nullptr);
    EXPECT_NE(dynamic_cast<Gtk::HSeparator*>(inner("ColumnSep")), nullptr);
    EXPECT_EQ(s.Rect("ColumnSep", "Column").h, 5);
}
