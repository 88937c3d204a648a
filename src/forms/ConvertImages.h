// The small pictures of the conversion windows, by the numbers of the main window's image list.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/widget.h>

namespace qavi {

// 84 dropped row, 85 taken row, 86 ignore, 87 replace a property, 88 replace an object,
// 89 insert a property; the menu pictures 9 and 91. Empty for other numbers.
Glib::RefPtr<Gdk::Pixbuf> ConvertImage(Gtk::Widget& w, int index);
// The stock id behind a number ("" for none).
const char* ConvertImageStock(int index);

}  // namespace qavi
