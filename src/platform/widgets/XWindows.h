// Windows of other programs on the X display, found by their titles.
#pragma once

#include <string>

namespace qavi {

// The X window id of the first window on the display (a top-level window, or a client window
// below a window manager's frame) whose title is title: its _NET_WM_NAME (UTF-8), else its
// WM_NAME. 0 when there is none. className is not used (no window classes are compared).
unsigned long FindWindowByTitle(const char* className, const std::string& title);
// The title of an X window as _NET_WM_NAME gives it (else WM_NAME); "" when it has none.
std::string WindowTitle(unsigned long window);

}  // namespace qavi
