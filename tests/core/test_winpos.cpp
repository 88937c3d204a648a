/*
 * Tests the stored window position: a WinPos holds its left, top, right and bottom edges plus a
 * fifth number, written as five integers each followed by "^". Decoding accepts a missing final
 * "^" and extra fields, but rejects fewer than five fields, empty fields and non-integers.
 * ClampWinPos moves a position into a work area given as left, top, width and height, and
 * MakeWinPos turns a size into edges.
 */
#include <gtest/gtest.h>

#include <climits>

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

TEST(WinPos, ClampIntoTheWorkArea) {
    const WorkArea screen{0, 0, 1600, 1200};
    const WorkArea panel{0, 32, 1600, 1168};  // a panel at the top
    struct Case {
        const char* name;
        WinPos stored;
        WorkArea area;
        WinPos shown;
    };
    // The panel area spans rows 32 to 1200. A window off the right and bottom keeps its 1112x718
    // size and is moved so its right edge is 1600, giving left 488 and top 482; one larger than
    // the area is cut to it. A position without a positive width and height, or an empty area, is
    // left alone, and a width that overflows int counts as too large.
    const Case cases[] = {
        {"inside stays", {40, 30, 1152, 748, 1}, screen, {40, 30, 1152, 748, 1}},
        {"far off right and below", {40000, 40000, 41112, 40718, 1}, screen, {488, 482, 1600, 1200, 1}},
        {"off left and above", {-5000, -300, -3888, 418, 3}, screen, {0, 0, 1112, 718, 3}},
        {"partly off the right edge", {1000, 100, 2112, 818, 1}, screen, {488, 100, 1600, 818, 1}},
        {"larger than the screen", {-10, -10, 4000, 3000, 1}, screen, {0, 0, 1600, 1200, 1}},
        {"under a panel", {100, 0, 900, 600, 1}, panel, {100, 32, 900, 632, 1}},
        {"second monitor", {1000, 100, 1800, 700, 1}, {1600, 0, 1280, 1024}, {1600, 100, 2400, 700, 1}},
        {"largest numbers", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX, 1}, screen, {1590, 1190, 1600, 1200, 1}},
        {"no size: unchanged", {40000, 40000, 40000, 39000, 1}, screen, {40000, 40000, 40000, 39000, 1}},
        {"width past the int range", {INT_MIN, 0, INT_MAX, 10, 1}, screen, {0, 0, 1600, 10, 1}},
        {"no area: unchanged", {40000, 0, 40100, 100, 1}, {}, {40000, 0, 40100, 100, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampWinPos(c.stored, c.area), c.shown) << c.name;
}

TEST(WinPos, StoredEdgesSaturate) {
    // Right is left plus width and bottom is top plus height, saturating at the int limits instead
    // of wrapping.
    EXPECT_EQ(MakeWinPos(10, 20, 800, 600, 1), (WinPos{10, 20, 810, 620, 1}));
    EXPECT_EQ(MakeWinPos(INT_MAX - 5, INT_MIN, 100, -100, 3), (WinPos{INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN, 3}));
    EXPECT_EQ(EncodeWinPos(MakeWinPos(INT_MAX, 0, 1, 1, 1)), "2147483647^0^2147483647^1^1^");
}
