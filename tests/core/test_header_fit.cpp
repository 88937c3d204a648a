#include <gtest/gtest.h>

#include "forms/HeaderFit.h"

using namespace qavi;

TEST(HeaderFit, CaptionsWholeAndTheLastTakesTheRest) {
    struct Case {
        std::vector<int> widths, captions;
        int available;
        std::vector<int> fit;
    };
    const Case cases[] = {
        {{60, 50, 70}, {40, 60, 20}, 0, {60, 68, 70}},        // not allocated yet: captions only
        {{60, 50, 70}, {40, 60, 20}, 300, {60, 68, 172}},     // the last reaches the right end
        {{60, 50, 70}, {40, 60, 20}, 100, {60, 68, 28}},      // no room: the last keeps its caption
        {{60, 50, 70}, {40, 30, 90}, 150, {60, 50, 98}},
        {{10}, {30}, 200, {200}},
        {{}, {}, 200, {}},
        {{60, 50}, {}, 200, {60, 140}},                       // captions not measured: margins only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(FitSectionWidths(c.widths, c.captions, c.available), c.fit);
    }
}
