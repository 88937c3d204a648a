// Sizes of the main window's panels: stored sizes within their bounds, side panels and status
// panels that give up room when the window is narrow.
#include <gtest/gtest.h>

#include <numeric>

#include "shell/PanelSizes.h"

using namespace qavi;

TEST(StoredSizes, AGridColumnIsAtLeastItsHeaderAndLeavesTheOtherColumnItsHeader) {
    struct Case {
        int stored, header, grid, otherHeader, expected;
    };
    const Case cases[] = {
        {100, 80, 240, 45, 100},  // as stored
        {-3, 80, 240, 45, 80},    // negative: the header's width
        {0, 80, 240, 45, 80},
        {1, 80, 240, 45, 80},
        {5000, 80, 240, 45, 195},  // the value column keeps its header's width
        {195, 80, 240, 45, 195},
        {5000, 80, 0, 45, 5000},   // a grid not laid out yet sets no upper bound
        {-3, 80, 0, 45, 80},
        {150, 80, 100, 45, 80},    // a grid too narrow for both headers: the first one whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitColumnWidth(c.stored, c.header, c.grid, c.otherHeader), c.expected)
            << c.stored << " in a grid of " << c.grid;
}

TEST(StoredSizes, APaneIsAtLeastItsMinimumAndLeavesTheOtherPaneItsMinimum) {
    struct Case {
        int stored, min, total, otherMin, expected;
    };
    const Case cases[] = {
        {166, 60, 560, 120, 166},
        {5000, 60, 560, 120, 440},  // the properties panel keeps its height
        {700, 60, 560, 120, 440},
        {440, 60, 560, 120, 440},
        {0, 60, 560, 120, 60},
        {-20, 60, 560, 120, 60},
        {5000, 60, 0, 120, 5000},  // not laid out yet
        {100, 60, 150, 120, 60},   // too small for both: the first pane keeps its minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPaneSize(c.stored, c.min, c.total, c.otherMin), c.expected) << c.stored << " of " << c.total;
}

TEST(PanelWidths, SidePanelsGiveUpRoomInProportionAndNeverBelowTheirMinimum) {
    struct Case {
        const char* what;
        PanelWidths user;
        int room, leftMin, projMin;
        bool leftShown, projShown;
        PanelWidths expected;
    };
    const Case cases[] = {
        {"room for both", {249, 272}, 600, 200, 220, true, true, {249, 272}},
        {"exactly room", {249, 272}, 521, 200, 220, true, true, {249, 272}},
        // 41 too much; 49 and 52 above the minimums: 19 and 21 off, the last pixel off the wider.
        {"a little narrow", {249, 272}, 480, 200, 220, true, true, {230, 250}},
        {"both at their minimums", {249, 272}, 420, 200, 220, true, true, {200, 220}},
        {"narrower than the minimums", {249, 272}, 300, 200, 220, true, true, {200, 220}},
        {"one at its minimum gives nothing", {200, 400}, 500, 200, 220, true, true, {200, 300}},
        {"a width below the minimum is raised", {100, 272}, 600, 200, 220, true, true, {200, 272}},
        {"project panel hidden", {300, 272}, 250, 200, 220, true, false, {250, 272}},
        {"left panel hidden", {300, 400}, 300, 200, 220, false, true, {300, 300}},
        {"nothing shown", {300, 400}, 10, 200, 220, false, false, {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PanelWidths shown = ShownPanelWidths(c.user, c.room, c.leftMin, c.projMin, c.leftShown, c.projShown);
        EXPECT_EQ(shown.left, c.expected.left);
        EXPECT_EQ(shown.project, c.expected.project);
    }
    // The user's widths come back whole when the room does.
    const PanelWidths user{249, 272};
    EXPECT_EQ(ShownPanelWidths(ShownPanelWidths(user, 420, 200, 220), 700, 200, 220), (PanelWidths{200, 220}));
    EXPECT_EQ(ShownPanelWidths(user, 700, 200, 220), user);
}

TEST(PanelWidths, StatusPanelsShareANarrowBar) {
    const std::vector<int> need = {230, 220, 100, 130, 170, 50};  // 900
    struct Case {
        const char* what;
        int width, giveFirst;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"room", 1100, 4, need},
        {"exactly room", 900, -1, need},
        {"the empty panel gives first", 800, 4, {230, 220, 100, 130, 70, 50}},
        {"then all in proportion", 600, 4, {176, 171, 81, 104, 24, 44}},
        {"no panel given first", 760, -1, {190, 184, 86, 111, 143, 46}},
        {"each keeps its minimum", 100, 4, {24, 24, 24, 24, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> got = FitStatusWidths(need, c.width, 24, c.giveFirst);
        EXPECT_EQ(got, c.expected);
        if (c.width >= 6 * 24) EXPECT_LE(std::accumulate(got.begin(), got.end(), 0), c.width);
    }
}
