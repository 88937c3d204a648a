// Plain Xlib and GDK's C header only: Xlib's macros clash with the C++ wrappers.
#include "platform/widgets/XWindows.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qavi {

namespace {

std::string Property(Display* dpy, Window w, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, w, property, 0, 65536, False, type, &actual, &format, &count, &rest, &data) ==
            Success &&
        data) {
        if (actual == type && format == 8) out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return out;
}

std::string TitleOf(Display* dpy, Window w) {
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    std::string t = Property(dpy, w, netName, utf8);
    if (t.empty()) t = Property(dpy, w, XA_WM_NAME, XA_STRING);
    return t;
}

// Depth 0 is the root's children; a frame holds its client one or two levels further down.
Window Find(Display* dpy, Window parent, const std::string& title, int depth) {
    Window root = 0, up = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &kids, &n)) return 0;
    Window hit = 0;
    for (unsigned i = 0; i < n && !hit; ++i)
        if (TitleOf(dpy, kids[i]) == title) hit = kids[i];
    for (unsigned i = 0; i < n && !hit && depth < 2; ++i) hit = Find(dpy, kids[i], title, depth + 1);
    if (kids) XFree(kids);
    return hit;
}

}  // namespace

unsigned long FindWindowByTitle(const char* /*className*/, const std::string& title) {
    if (title.empty()) return 0;
    Display* dpy = gdk_x11_get_default_xdisplay();
    if (!dpy) return 0;
    // Windows of other programs may go away during the walk.
    gdk_error_trap_push();
    const Window w = Find(dpy, DefaultRootWindow(dpy), title, 0);
    gdk_flush();
    gdk_error_trap_pop();
    return w;
}

std::string WindowTitle(unsigned long window) {
    Display* dpy = gdk_x11_get_default_xdisplay();
    if (!dpy || !window) return {};
    gdk_error_trap_push();
    std::string t = TitleOf(dpy, window);
    gdk_flush();
    gdk_error_trap_pop();
    return t;
}

}  // namespace qavi
