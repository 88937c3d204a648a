#include "forms/ClassImages.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <array>
#include <cstdint>

#include "forms/FormTree.h"

namespace qavi {

namespace {

enum class Look { Window, Plain, Raised, Field, Round };

struct Picture {
    const char* Letters;
    uint32_t Fill;  // 0xRRGGBB
    Look Shape;
};

// One per index of the class table; index 25 has no class and stays a plain box.
const std::array<Picture, kClassImageCount> kPictures = {{
    {"F", 0x3465A4, Look::Window},   // 0 form
    {"o", 0x888A85, Look::Plain},    // 1 any other object
    {"Im", 0x4E9A06, Look::Plain},   // 2 image
    {"Bt", 0xBABDB6, Look::Raised},  // 3 button
    {"ab", 0xFFFFFF, Look::Field},   // 4 edit
    {"cb", 0xDCEBFA, Look::Field},   // 5 combo box
    {"Pn", 0xE9D8A6, Look::Raised},  // 6 panel
    {"A", 0xFCE94F, Look::Plain},    // 7 label
    {"Sh", 0xAD7FA8, Look::Round},   // 8 shape
    {"BB", 0xC4A000, Look::Raised},  // 9 bitmap button
    {"Me", 0xF4F4F4, Look::Field},   // 10 memo
    {"Gr", 0x06989A, Look::Plain},   // 11 string grid
    {"Ti", 0xF57900, Look::Round},   // 12 timer
    {"LB", 0xD7F0C8, Look::Field},   // 13 list box
    {"ck", 0x8AE234, Look::Plain},   // 14 check box
    {"PM", 0x75507B, Look::Plain},   // 15 popup menu
    {"MM", 0x5C3566, Look::Window},  // 16 main menu
    {"MI", 0xB18DB0, Look::Plain},   // 17 menu item
    {"TV", 0x204A87, Look::Field},   // 18 tree view
    {"Bv", 0x9E9E9E, Look::Raised},  // 19 bevel
    {"LV", 0x729FCF, Look::Field},   // 20 list view
    {"SB", 0xD3D7CF, Look::Raised},  // 21 speed button
    {"GB", 0xC17D11, Look::Plain},   // 22 group box
    {"rb", 0x73D216, Look::Round},   // 23 radio button
    {"Sp", 0x555753, Look::Plain},   // 24 splitter
    {"", 0xEEEEEC, Look::Plain},     // 25
    {"NB", 0x8F5902, Look::Window},  // 26 notebook
    {"TB", 0xEF2929, Look::Plain},   // 27 track bar
    {"PB", 0x4E9A06, Look::Field},   // 28 progress bar
    {"OD", 0xFCAF3E, Look::Window},  // 29 open dialog
    {"SD", 0xCE5C00, Look::Window},  // 30 save dialog
    {"OP", 0xE9B96E, Look::Window},  // 31 open picture dialog
    {"SP", 0xA0522D, Look::Window},  // 32 save picture dialog
    {"CD", 0xCC0000, Look::Window},  // 33 colour dialog
    {"Pg", 0x3465A4, Look::Plain},   // 34 page, page control
    {"AL", 0x2E3436, Look::Plain},   // 35 action list
    {"AE", 0x4F6F8F, Look::Round},   // 36 application events
    {"St", 0x7F8C8D, Look::Field},   // 37 status bar
    {"Pa", 0xF0E68C, Look::Plain},   // 38 paint box
    {"CB", 0xFF6EC7, Look::Field},   // 39 colour box
    {"An", 0x00A0B0, Look::Round},   // 40 animations
    {"Gl", 0xFFD700, Look::Round},   // 41 glow effect
    {"Li", 0xFFFFA0, Look::Round},   // 42 light
}};

void SetColor(const Cairo::RefPtr<Cairo::Context>& cr, uint32_t rgb) {
    cr->set_source_rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

bool Dark(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r * 299 + g * 587 + b * 114 < 140000;
}

Glib::RefPtr<Gdk::Pixbuf> Draw(const Picture& p) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 16, 16);
    auto cr = Cairo::Context::create(surface);
    switch (p.Shape) {
        case Look::Round:
            cr->arc(8, 8, 7, 0, 6.2832);
            break;
        default:
            cr->rectangle(0.5, 0.5, 15, 15);
            break;
    }
    SetColor(cr, p.Fill);
    cr->fill_preserve();
    SetColor(cr, 0x2E3436);
    cr->set_line_width(1);
    cr->stroke();
    if (p.Shape == Look::Window) {  // a title bar
        cr->rectangle(1, 1, 14, 3);
        SetColor(cr, 0x2E3436);
        cr->fill();
    } else if (p.Shape == Look::Raised) {  // light upper and left edge
        cr->move_to(1.5, 14.5);
        cr->line_to(1.5, 1.5);
        cr->line_to(14.5, 1.5);
        cr->set_source_rgb(1, 1, 1);
        cr->stroke();
    }
    if (*p.Letters) {
        cr->select_font_face("Sans", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_BOLD);
        cr->set_font_size(p.Letters[1] ? 7.5 : 10);
        Cairo::TextExtents ext;
        cr->get_text_extents(p.Letters, ext);
        const double top = p.Shape == Look::Window ? 2 : 0;
        cr->move_to(8 - ext.width / 2 - ext.x_bearing, 8 + top / 2 - ext.height / 2 - ext.y_bearing);
        SetColor(cr, Dark(p.Fill) ? 0xFFFFFF : 0x000000);
        cr->show_text(p.Letters);
    }
    surface->flush();

    // Cairo keeps premultiplied BGRA words; a pixbuf wants plain RGBA bytes.
    auto pix = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
    const unsigned char* src = surface->get_data();
    guint8* dst = pix->get_pixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t w = *reinterpret_cast<const uint32_t*>(src + y * surface->get_stride() + 4 * x);
            const unsigned a = w >> 24;
            guint8* d = dst + y * pix->get_rowstride() + 4 * x;
            auto un = [a](unsigned c) { return static_cast<guint8>(a ? (c * 255 + a / 2) / a : 0); };
            d[0] = un((w >> 16) & 0xFF);
            d[1] = un((w >> 8) & 0xFF);
            d[2] = un(w & 0xFF);
            d[3] = static_cast<guint8>(a);
        }
    return pix;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> ClassImage(int index) {
    static std::array<Glib::RefPtr<Gdk::Pixbuf>, kClassImageCount> cache;
    if (index < 0 || index >= kClassImageCount) index = 1;
    auto& pic = cache[static_cast<size_t>(index)];
    if (!pic) pic = Draw(kPictures[static_cast<size_t>(index)]);
    return pic;
}

}  // namespace qavi
