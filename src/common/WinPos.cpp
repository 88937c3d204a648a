/*
 * Builds, fits, stores and reads back the WinPos record. Sums and differences are worked out in 64
 * bits and saturated to int, so extreme coordinates never wrap. EncodeWinPos and DecodeWinPos are
 * a pair: the encoder ends every field with "^", and the decoder reads the first five tokens back
 * as whole numbers.
 */
#include "common/WinPos.h"

#include "common/uCommon.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qavi {

namespace {
// Clamps to the int range: x = INT_MAX - 10 with width 100 gives INT_MAX, not a negative right
// edge.
int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
}  // namespace

WinPos MakeWinPos(int x, int y, int width, int height, int state) {
    return {x, y, Saturate(int64_t{x} + width), Saturate(int64_t{y} + height), state};
}

WinPos ClampWinPos(const WinPos& p, const WorkArea& area) {
    const int64_t w = int64_t{p.right} - p.left, h = int64_t{p.bottom} - p.top;
    if (w <= 0 || h <= 0 || area.width <= 0 || area.height <= 0) return p;
    const int64_t cw = std::min<int64_t>(w, area.width), ch = std::min<int64_t>(h, area.height);
    // With area {0,0,1920,1080} and a window from left 1800 with width 400, cw is 400 and x is
    // capped at 1520, giving 1520..1920. A window 2500 wide gets cw 1920 and x 0.
    const int64_t x = std::clamp<int64_t>(p.left, area.x, int64_t{area.x} + area.width - cw);
    const int64_t y = std::clamp<int64_t>(p.top, area.y, int64_t{area.y} + area.height - ch);
    return {Saturate(x), Saturate(y), Saturate(x + cw), Saturate(y + ch), p.state};
}

std::string EncodeWinPos(const WinPos& p) {
    std::string s;
    // Every field, the last included, is followed by "^": {0,0,800,600,1} gives "0^0^800^600^1^".
    for (int v : {p.left, p.top, p.right, p.bottom, p.state}) s += std::to_string(v) + "^";
    return s;
}

std::optional<WinPos> DecodeWinPos(const std::string& value) {
    // Fields after the fifth are ignored. Tokens 1 to 5 are read, and any non-integer rejects the
    // whole value.
    if (TokenCount('^', value) < 5) return std::nullopt;
    int v[5];
    for (int i = 0; i < 5; ++i)
        if (!TryStrToInt(GetToken('^', value, i + 1), v[i])) return std::nullopt;
    return WinPos{v[0], v[1], v[2], v[3], v[4]};
}

std::string WinPosSection() { return GetHostName() + ":" + "WinPos"; }

}  // namespace qavi
