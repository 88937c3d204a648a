// Windows on the display, as the X server sees them (also those of other processes).
#pragma once

#include <string>

namespace qavi::test {

// Mapped top-level windows with this title, larger than GTK's small helper windows (the test
// displays have no window manager).
int ShownWindows(const std::string& title);
// The screen rectangle of the first such window; false when there is none.
bool WindowRect(const std::string& title, int& x, int& y, int& width, int& height);

// Moves the pointer to a point of the screen and presses and lets go a mouse button there, as
// a user would (xdotool, through the X server's test extension). False when that failed.
bool XdoClick(int x, int y, int button);
// Presses and lets go a key (an X key name such as "Escape").
bool XdoKey(const std::string& key);

}  // namespace qavi::test
