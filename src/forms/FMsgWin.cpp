/*
 * Keeps a single hidden top-level window whose title carries the latest viewer command. The window
 * is made on first use and realized at once, so it has an X window without ever being shown.
 * InstallViewerMessageWindow routes every viewer command into SetCommand.
 */
#include "forms/FMsgWin.h"

#include <gdk/gdkx.h>

#include "forms/ViewerCommands.h"

namespace qavi {

TF_GETEDITORCOMMAND::TF_GETEDITORCOMMAND() {
    set_default_size(320, 240);
    move(598, 277);
    set_skip_taskbar_hint(true);
    set_skip_pager_hint(true);
    // Realizing creates the GdkWindow and its X window without mapping it, so XWindow can return a
    // real id.
    realize();
}

void TF_GETEDITORCOMMAND::SetCommand(const std::string& text) {
    command_ = text;
    // Commands are valid UTF-8 (their fields are), and character 5 stays in _NET_WM_NAME.
    set_title(Glib::ustring(text).validate() ? text : std::string("?"));
    // Flushing pushes the new title to the X server now rather than on the next main loop pass.
    gdk_flush();
}

unsigned long TF_GETEDITORCOMMAND::XWindow() const {
    Glib::RefPtr<const Gdk::Window> w = get_window();
    // Yields 0 while no GdkWindow exists.
    return w ? GDK_WINDOW_XID(const_cast<GdkWindow*>(w->gobj())) : 0;
}

TF_GETEDITORCOMMAND& F_GETEDITORCOMMAND() {
    static TF_GETEDITORCOMMAND* window = new TF_GETEDITORCOMMAND();  // lives until the end
    return *window;
}

void InstallViewerMessageWindow() {
    SetViewerCommandSink([](const std::string& text) { F_GETEDITORCOMMAND().SetCommand(text); });
}

}  // namespace qavi
