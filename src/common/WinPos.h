// The stored form of a window position: "left^top^right^bottom^state^" in the section
// "<host>:WinPos" of the INI file.
#pragma once

#include <optional>
#include <string>

namespace qavi {

struct WinPos {
    int left = 0, top = 0, right = 0, bottom = 0;
    int state = 1;  // 3 maximised, else 1
    bool operator==(const WinPos&) const = default;
};

// From a window's position and size; right and bottom saturate instead of wrapping.
WinPos MakeWinPos(int x, int y, int width, int height, int state);

// The usable part of the screen (without panels).
struct WorkArea {
    int x = 0, y = 0, width = 0, height = 0;
};
// The position moved, and shrunk where it is larger, so that the whole window lies in area.
// A position without a positive size, or an empty area, comes back unchanged.
WinPos ClampWinPos(const WinPos& p, const WorkArea& area);

std::string EncodeWinPos(const WinPos& p);
// Empty when nothing usable is stored: an empty value, fewer than five fields or a field that
// is not a whole number.
std::optional<WinPos> DecodeWinPos(const std::string& value);
std::string WinPosSection();  // GetHostName() + ":WinPos"

}  // namespace qavi
