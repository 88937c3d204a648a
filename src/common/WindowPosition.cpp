/*
 * Saves and restores a Gtk window's bounds and state through the WinPos record. Saving reads the
 * position and size, builds a WinPos, encodes it and writes it to the INI section for this host.
 * Loading decodes the stored value and finds the monitor under its centre. It then narrows that
 * monitor to the desktop work area announced on the root window, clamps the record into it, and
 * moves, resizes and sets the state.
 */
#include "common/WindowPosition.h"

#include <cstdint>

#include "common/IniFile.h"
#include "common/WinPos.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

void PutWindowPosition(IniFile& ini, Gtk::Window& form, const std::string& key) {
    int x = 0, y = 0, w = 0, h = 0;
    form.get_position(x, y);
    form.get_size(w, h);
    // Only 3 (maximised) or 1 is written, so an iconified window is stored as 1.
    WinPos p = MakeWinPos(x, y, w, h, IsMaximized(form) ? 3 : 1);
    ini.WriteString(WinPosSection(), key, EncodeWinPos(p));
}

void SaveWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key) {
    try {
        IniFile ini(AppFolders().IniFileName);
        PutWindowPosition(ini, form, key);
        // Any std::exception from opening, writing or UpdateFile is turned into the message
        // instead of being thrown to the caller.
        ini.UpdateFile();
    } catch (const std::exception&) {
        ShowMessage("Nach " + fileName + " konnte nicht geschrieben werden!" + "\r\r" +
                    "Möglicherweise bestehen keine Schreibrechte des Anwenders.");
    }
}

namespace {

// The work area of the monitor nearest to the point x, y.
WorkArea ScreenWorkArea(Gtk::Window& form, int x, int y) {
    Glib::RefPtr<Gdk::Screen> screen = form.get_screen();
    if (!screen) return {};
    Gdk::Rectangle m;
    // The monitor's full geometry is the fallback when no work area is announced or usable.
    screen->get_monitor_geometry(screen->get_monitor_at_point(x, y), m);
    WorkArea area{m.get_x(), m.get_y(), m.get_width(), m.get_height()};
    // The desktop's work area (without panels), where a window manager announces one.
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // _NET_WORKAREA holds x, y, width and height per desktop. Only the first four values are
    // requested.
    if (gdk_property_get(screen->get_root_window()->gobj(), gdk_atom_intern_static_string("_NET_WORKAREA"),
                         gdk_atom_intern_static_string("CARDINAL"), 0, 4 * sizeof(long), FALSE, &type, &format,
                         &length, &data) &&
        data) {
        // Reading v[0..3] is done only when all four 32-bit items arrived.
        if (format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
            const long* v = reinterpret_cast<const long*>(data);  // 32-bit items arrive as longs
            Gdk::Rectangle wa(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                              static_cast<int>(v[3]));
            bool overlaps = false;
            // The work area may span several monitors, so it is cut to this monitor. If it misses
            // this monitor entirely, the monitor geometry stays.
            Gdk::Rectangle both = m.intersect(wa, overlaps);
            if (overlaps && both.get_width() > 0 && both.get_height() > 0)
                area = {both.get_x(), both.get_y(), both.get_width(), both.get_height()};
        }
        // Frees the buffer gdk_property_get allocated, after its values have been copied.
        g_free(data);
    }
    return area;
}

}  // namespace

bool LoadWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key,
                        bool restoreState) {
    // A missing file, key or malformed value all decode to empty, so the window is left untouched.
    std::optional<WinPos> p = DecodeWinPos(IniFile(fileName).ReadString(WinPosSection(), key, ""));
    if (!p) return false;
    // On the monitor nearest to the stored centre, wholly inside its work area.
    const int cx = static_cast<int>((int64_t{p->left} + p->right) / 2);
    const int cy = static_cast<int>((int64_t{p->top} + p->bottom) / 2);
    p = ClampWinPos(*p, ScreenWorkArea(form, cx, cy));
    const int64_t w = int64_t{p->right} - p->left, h = int64_t{p->bottom} - p->top;
    // ClampWinPos returns sizeless positions unchanged. They are not applied, yet the call still
    // returns true and the state below still applies.
    if (w > 0 && h > 0) {
        form.move(p->left, p->top);
        form.resize(static_cast<int>(w), static_cast<int>(h));
    }
    // Besides the written 1 and 3, a stored 2 iconifies. Zero, negative or other values leave the
    // state alone.
    if (restoreState && p->state > 0) {
        if (p->state == 3)
            form.maximize();
        else if (p->state == 2)
            form.iconify();
        else if (p->state == 1)
            form.unmaximize();
    }
    return true;
}

}  // namespace qavi
