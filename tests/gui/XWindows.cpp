// Plain Xlib and GDK's C header only: Xlib's macros clash with the C++ wrappers.
#include "XWindows.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace qavi::test {

int ShownWindows(const std::string& title) {
    Display* dpy = gdk_x11_get_default_xdisplay();
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 20 && a.height > 20 && XFetchName(dpy, kids[i], &name) &&
            name) {
            if (title == name) ++count;
            XFree(name);
        }
    }
    if (kids) XFree(kids);
    return count;
}

}  // namespace qavi::test
