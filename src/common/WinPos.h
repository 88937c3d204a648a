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

std::string EncodeWinPos(const WinPos& p);
// Empty when nothing usable is stored: an empty value, fewer than five fields or a field that
// is not a whole number.
std::optional<WinPos> DecodeWinPos(const std::string& value);
std::string WinPosSection();  // GetHostName() + ":WinPos"

}  // namespace qavi
