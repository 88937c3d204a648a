/*
 * Draws small square icons in code: a 16x16 pixbuf in a frame colour with a 12x12 centre in the
 * main colour. Each pair of icons is built once in function statics and shared by every caller.
 * DelphiIcon chooses by the flags in DelphiConfigured, which this file only exposes and never
 * fills.
 */
#include "projects/IdeIcons.h"

namespace qavi {

namespace {

Glib::RefPtr<Gdk::Pixbuf> Square(uint32_t rgb, uint32_t frame) {
    auto pb = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 16, 16);
    // Pixbuf::fill takes RGBA, so the 24-bit colour is shifted up one byte and full alpha 0xFF is
    // added.
    pb->fill((frame << 8) | 0xFF);
    auto inner = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 12, 12);
    inner->fill((rgb << 8) | 0xFF);
    // Copying at offset 2,2 leaves a 2-pixel frame on every side, since 2 + 12 + 2 = 16.
    inner->copy_area(0, 0, 12, 12, pb, 2, 2);
    return pb;
}

}  // namespace

std::vector<bool>& DelphiConfigured() {
    static std::vector<bool> v;
    return v;
}

Glib::RefPtr<Gdk::Pixbuf> LazarusIcon(int index) {
    static auto old = Square(0x8FB8E0, 0x30506F), cur = Square(0x2060C0, 0x102040);
    return index == 0 ? old : cur;
}

Glib::RefPtr<Gdk::Pixbuf> DelphiIcon(int index) {
    static auto configured = Square(0xD03020, 0x601010), missing = Square(0xC0C0C0, 0x707070);
    const auto& v = DelphiConfigured();
    // A negative index, or one past the flags, shows the missing icon.
    return index >= 0 && static_cast<size_t>(index) < v.size() && v[static_cast<size_t>(index)] ? configured
                                                                                                : missing;
}

}  // namespace qavi
