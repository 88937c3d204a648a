#include <gtest/gtest.h>

#include "common/WinPos.h"

using namespace qavi;

TEST(WinPos, Codec) {
    EXPECT_EQ(EncodeWinPos({120, 80, 920, 680, 1}), "120^80^920^680^1^");
    EXPECT_EQ(EncodeWinPos({-5, 0, 1107, 718, 3}), "-5^0^1107^718^3^");
    struct Case { const char* stored; bool valid; WinPos pos; };
    const Case cases[] = {
        {"120^80^920^680^1^", true, {120, 80, 920, 680, 1}},
        {"10^20^30^40^1", true, {10, 20, 30, 40, 1}},  // without the final "^"
        {"1^2^3^4^3^extra^", true, {1, 2, 3, 4, 3}},
        {"", false, {}},
        {"abc", false, {}},
        {"1^2^3^4^", false, {}},
        {"1^2^x^4^1^", false, {}},
        {"1^2^^4^1^", false, {}},
        {"1.5^2^3^4^1^", false, {}},
    };
    for (const auto& c : cases) {
        auto p = DecodeWinPos(c.stored);
        EXPECT_EQ(p.has_value(), c.valid) << c.stored;
        if (p && c.valid) {
            EXPECT_EQ(*p, c.pos) << c.stored;
        }
    }
}
