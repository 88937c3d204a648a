// Pictures in the loaded form's widgets: tool buttons, menu items and page tabs from the form's
// image list, button glyphs and image pictures; broken data leaves the control blank.
#include <gtest/gtest.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/imagemenuitem.h>
#include <gtkmm/notebook.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "viewer/FormBuilder.h"
#include "viewer/uLoadLFM.h"
#include "../core/test_project_util.h"

using namespace qavi;

namespace {

const std::string kDir = QAVI_FIXTURES_DIR "/pictures/";

// The object blocks of a fixture form (everything between its first and last line).
std::string Body(const std::string& file) {
    const std::string t = projtest::ReadText(kDir + file);
    const size_t from = t.find('\n') + 1;
    return t.substr(from, t.rfind("end") - from);
}

// The first image below a widget.
Gtk::Image* ImageIn(Gtk::Widget* w) {
    if (!w) return nullptr;
    if (auto* i = dynamic_cast<Gtk::Image*>(w)) return i;
    if (auto* c = dynamic_cast<Gtk::Container*>(w))
        for (Gtk::Widget* ch : c->get_children())
            if (Gtk::Image* i = ImageIn(ch)) return i;
    return nullptr;
}

uint32_t PixelAt(const Glib::RefPtr<Gdk::Pixbuf>& pb, int x, int y) {
    const guint8* p = pb->get_pixels() + y * pb->get_rowstride() + x * pb->get_n_channels();
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

TEST(FormPicturesShown, ImageListsGlyphsAndPictures) {
    const std::string text = "object F: TF\n  Height = 300\n  Width = 400\n  Menu = MainMenu1\n" + Body("lhelpcore-lz.lfm") +
                             Body("lazarus.lfm") + Body("made.lfm") +
                             "  object ToolBar1: TToolBar\n    Height = 26\n    Images = ImageList1\n"
                             "    object TB1: TToolButton\n      ImageIndex = 2\n    end\n"
                             "    object TB2: TToolButton\n      ImageIndex = 9\n    end\n  end\n"
                             "  object Pages: TPageControl\n    Top = 40\n    Width = 200\n    Height = 100\n"
                             "    Images = ImageList1\n"
                             "    object Tab1: TTabSheet\n      Caption = 'Eins'\n      ImageIndex = 1\n    end\n"
                             "    object Tab2: TTabSheet\n      Caption = 'Zwei'\n    end\n  end\n"
                             "  object MainMenu1: TMainMenu\n    Images = ImageList1\n"
                             "    object MDatei: TMenuItem\n      Caption = 'Datei'\n"
                             "      object MOpen: TMenuItem\n        Caption = 'Öffnen'\n        ImageIndex = 3\n      end\n"
                             "      object MPlain: TMenuItem\n        Caption = 'Schließen'\n      end\n    end\n  end\n"
                             "  object Broken: TBitBtn\n    Caption = 'Kaputt'\n"
                             "    Glyph.Data = {\n      36040000424D3604000000000000360000002800}\n  end\n"
                             "  object BrokenImage: TImage\n    Picture.Data = {\n      07544269746D617000}\n  end\n"
                             "end\n";
    test::MessageRecorder messages;
    TDFMView view;
    ASSERT_TRUE(LoadFormBytes(view, text, true)) << (view.FMissing.empty() ? "" : view.FMissing[0]);
    auto form = BuildLoadedForm(view);
    ASSERT_TRUE(form);
    Gtk::Window win;
    win.add(form->Root());
    win.show();
    test::Settle();

    // Image list pictures: the tool button's, none for an index past the list.
    Gtk::Image* tb1 = ImageIn(form->Find("TB1"));
    ASSERT_NE(tb1, nullptr);
    ASSERT_TRUE(tb1->get_pixbuf());
    EXPECT_EQ(tb1->get_pixbuf()->get_width(), 16);
    EXPECT_EQ(ImageIn(form->Find("TB2")), nullptr);
    // The tab with ImageIndex 1 shows it, the other one only its caption.
    auto* nb = dynamic_cast<Gtk::Notebook*>(static_cast<Gtk::EventBox*>(form->Find("Pages"))->get_child());
    ASSERT_NE(nb, nullptr);
    ASSERT_EQ(nb->get_n_pages(), 2);
    Gtk::Image* tab = ImageIn(nb->get_tab_label(*nb->get_nth_page(0)));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->get_pixbuf()->get_height(), 16);
    EXPECT_EQ(ImageIn(nb->get_tab_label(*nb->get_nth_page(1))), nullptr);
    // Menu items: an image item for the one with an index.
    auto* open = dynamic_cast<Gtk::ImageMenuItem*>(form->Find("MOpen"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(ImageIn(open->get_image()), nullptr);
    EXPECT_EQ(dynamic_cast<Gtk::ImageMenuItem*>(form->Find("MPlain")), nullptr);

    // A 32-bit glyph with its own alpha: clear corners, the arrow's green.
    Gtk::Image* up = ImageIn(form->Find("MoveUpBitBtn"));
    ASSERT_NE(up, nullptr);
    const auto upPix = up->get_pixbuf();
    EXPECT_EQ(upPix->get_width(), 16);
    EXPECT_EQ(PixelAt(upPix, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(PixelAt(upPix, 7, 2), 0x328317FFu);
    // A 24-bit glyph: its bottom-left colour is clear.
    const auto g24 = ImageIn(form->Find("G_b24"))->get_pixbuf();
    EXPECT_EQ(PixelAt(g24, 0, 1) & 0xFF, 0u);
    EXPECT_EQ(PixelAt(g24, 0, 0), 0xFF0000FFu);
    // A picture keeps every pixel; an icon picture shows its largest image.
    const auto p24 = dynamic_cast<Gtk::Image*>(static_cast<Gtk::EventBox*>(form->Find("P_b24"))->get_child())->get_pixbuf();
    ASSERT_TRUE(p24);
    EXPECT_EQ(PixelAt(p24, 0, 1), 0xFF00FFFFu);
    const auto ico = dynamic_cast<Gtk::Image*>(static_cast<Gtk::EventBox*>(form->Find("P_three"))->get_child())->get_pixbuf();
    ASSERT_TRUE(ico);
    EXPECT_EQ(ico->get_width(), 40);
    const auto about = dynamic_cast<Gtk::Image*>(static_cast<Gtk::EventBox*>(form->Find("imgOpenSource"))->get_child())->get_pixbuf();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->get_width(), 103);

    // Data that does not decode: the button shows its caption only, the image nothing, no message.
    EXPECT_EQ(ImageIn(form->Find("Broken")), nullptr);
    auto* bi = dynamic_cast<Gtk::Image*>(static_cast<Gtk::EventBox*>(form->Find("BrokenImage"))->get_child());
    ASSERT_NE(bi, nullptr);
    EXPECT_FALSE(bi->get_pixbuf());
    EXPECT_TRUE(messages.shown.empty());
}

// Where the glyph sits: above a tool button's caption (beside it in a List bar), after a
// button's caption for blGlyphRight.
TEST(FormPicturesShown, GlyphBesideOrAboveTheCaption) {
    const std::string text = "object F: TF\n  Height = 200\n  Width = 300\n" + Body("lhelpcore-lz.lfm") +
                             "  object Bar: TToolBar\n    Height = 40\n    ShowCaptions = True\n    Images = ImageList1\n"
                             "    object Up: TToolButton\n      Caption = 'Oben'\n      ImageIndex = 0\n    end\n  end\n"
                             "  object ListBar: TToolBar\n    Top = 50\n    Height = 30\n    ShowCaptions = True\n"
                             "    List = True\n    Images = ImageList1\n"
                             "    object Beside: TToolButton\n      Caption = 'Daneben'\n      ImageIndex = 0\n    end\n  end\n"
                             "  object Right: TBitBtn\n    Top = 100\n    Width = 100\n    Caption = 'Rechts'\n"
                             "    Layout = blGlyphRight\n    Images = ImageList1\n    ImageIndex = 1\n  end\n"
                             "end\n";
    TDFMView view;
    ASSERT_TRUE(LoadFormBytes(view, text, true));
    auto form = BuildLoadedForm(view);
    ASSERT_TRUE(form);
    // The box inside the button: its children in order.
    auto kids = [&](const char* name) {
        Gtk::Image* img = ImageIn(form->Find(name));
        EXPECT_NE(img, nullptr) << name;
        auto* box = img ? dynamic_cast<Gtk::Box*>(img->get_parent()) : nullptr;
        std::vector<Gtk::Widget*> children;
        if (box) children = box->get_children();
        return std::make_pair(box, children);
    };
    auto [up, upKids] = kids("Up");
    EXPECT_NE(dynamic_cast<Gtk::VBox*>(up), nullptr);
    ASSERT_EQ(upKids.size(), 2u);
    EXPECT_NE(dynamic_cast<Gtk::Image*>(upKids[0]), nullptr);
    auto [beside, besideKids] = kids("Beside");
    EXPECT_NE(dynamic_cast<Gtk::HBox*>(beside), nullptr);
    auto [right, rightKids] = kids("Right");
    EXPECT_NE(dynamic_cast<Gtk::HBox*>(right), nullptr);
    ASSERT_EQ(rightKids.size(), 2u);
    EXPECT_NE(dynamic_cast<Gtk::Image*>(rightKids[1]), nullptr);
}
