// Windows on the display, as the X server sees them (also those of other processes).
#pragma once

#include <string>

namespace qavi::test {

// Mapped top-level windows with this title, larger than GTK's small helper windows (the test
// displays have no window manager).
int ShownWindows(const std::string& title);

}  // namespace qavi::test
