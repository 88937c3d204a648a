/*
 * Maps the main window's image numbers to GTK stock icons and renders them at menu size for a
 * widget.
 */
#include "forms/ConvertImages.h"

#include <gtkmm/stock.h>

namespace qavi {

const char* ConvertImageStock(int index) {
    switch (index) {
        case 9: return "gtk-copy";
        case 84: return "gtk-cancel";
        case 85: return "gtk-apply";
        case 86: return "gtk-remove";
        case 87: return "gtk-convert";
        case 88: return "gtk-refresh";
        case 89: return "gtk-add";
        case 91: return "gtk-find";
        default: return "";
    }
}

Glib::RefPtr<Gdk::Pixbuf> ConvertImage(Gtk::Widget& w, int index) {
    const char* stock = ConvertImageStock(index);
    // Unknown numbers give an empty pointer without asking the widget's theme.
    if (!*stock) return {};
    return w.render_icon(Gtk::StockID(stock), Gtk::ICON_SIZE_MENU);
}

}  // namespace qavi
