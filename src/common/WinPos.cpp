#include "common/WinPos.h"

#include "common/uCommon.h"

namespace qavi {

std::string EncodeWinPos(const WinPos& p) {
    std::string s;
    for (int v : {p.left, p.top, p.right, p.bottom, p.state}) s += std::to_string(v) + "^";
    return s;
}

std::optional<WinPos> DecodeWinPos(const std::string& value) {
    if (TokenCount('^', value) < 5) return std::nullopt;
    int v[5];
    for (int i = 0; i < 5; ++i)
        if (!TryStrToInt(GetToken('^', value, i + 1), v[i])) return std::nullopt;
    return WinPos{v[0], v[1], v[2], v[3], v[4]};
}

std::string WinPosSection() { return GetHostName() + ":" + "WinPos"; }

}  // namespace qavi
