// Plain Xlib and GDK's C header only: Xlib's macros clash with the C++ wrappers.
#include "XWindows.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include <vector>

namespace qavi::test {

// Only direct children of the root window are looked at, so this counts top-level windows of any
// process on the display. A title lookup succeeds only for viewable windows larger than 20×20
// pixels.
int ShownWindows(const std::string& title) {
    Display* dpy = gdk_x11_get_default_xdisplay();
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        // XFetchName returns non-zero only when the window has a name. The name is then freed with
        // XFree whether or not it matched.
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 20 && a.height > 20 && XFetchName(dpy, kids[i], &name) &&
            name) {
            if (title == name) ++count;
            XFree(name);
        }
    }
    // kids is freed with XFree, and only when XQueryTree returned a list.
    if (kids) XFree(kids);
    return count;
}

bool WindowRect(const std::string& title, int& x, int& y, int& width, int& height) {
    Display* dpy = gdk_x11_get_default_xdisplay();
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    bool found = false;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return false;
    // XQueryTree lists children from bottom to top of the stacking order, so the first match is
    // the lowest such window. The loop stops there.
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 20 && a.height > 20 &&
            XFetchName(dpy, kids[i], &name) && name) {
            if (title == name) {
                x = a.x;
                y = a.y;
                width = a.width;
                height = a.height;
                found = true;
            }
            XFree(name);
        }
    }
    if (kids) XFree(kids);
    return found;
}

namespace {

// args is taken by value so "xdotool" can be put in front. Its data() pointers serve as the
// mutable argv that g_spawn_sync needs, and they stay valid because args is not changed after this
// point.
bool Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    // G_SPAWN_SEARCH_PATH finds xdotool through PATH. The result is false when it cannot be
    // started or when it exits with a non-zero status.
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                      &status, nullptr))
        return false;
    return g_spawn_check_exit_status(status, nullptr);
}

}  // namespace

bool XdoClick(int x, int y, int button) {
    // A single xdotool run moves the pointer and then clicks, so no other event gets between the
    // move and the click.
    return Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

// The key is passed to xdotool unchanged, as one argument.
bool XdoKey(const std::string& key) { return Xdo({"key", key}); }

}  // namespace qavi::test
