// The class image list of the structure tree: 43 pictures of 16 x 16 pixels.
#pragma once

#include <gdkmm/pixbuf.h>

namespace qavi {

// Picture index of the class image list (0 to 42; others give picture 1).
Glib::RefPtr<Gdk::Pixbuf> ClassImage(int index);

}  // namespace qavi
