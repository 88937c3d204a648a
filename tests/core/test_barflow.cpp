// Rows of a bar's controls: boxes give way first, then groups move to the next row.
#include <gtest/gtest.h>

#include "shell/BarFlow.h"

using namespace qavi;

namespace {

// A find bar: box + two buttons, three checks, "( + )" with the replace group, the close button.
std::vector<FlowItem> FindBar() {
    return {
        {120, 250, true, true},  {24, 0, false, false}, {24, 0, false, false},   // box, start, go on
        {45, 0, false, true},    {45, 0, false, true},  {90, 0, false, true},    // GW, GK, Trefferliste
        {35, 0, false, true},    {80, 0, false, false}, {120, 250, true, false}, // ( + ), Ersetzen:, box
        {70, 0, false, false},   {40, 0, false, false},                          // Ersetzen, Alle
        {24, 0, false, true, true},                                              // x
    };
}

int Right(const FlowPlace& p) { return p.x + p.width; }

}  // namespace

TEST(BarFlow, BoxesGiveWayFirstThenGroupsMoveToTheNextRow) {
    struct Case {
        int width;
        int rows;
        int findBox, replBox;  // widths of the two boxes
        int replRow;           // row of the replace group
    };
    // All at minimum: 120+24+24+45+45+90+35+80+120+70+40 = 693, with 10 gaps of 4 = 733, + 4 + 24 = 761.
    const Case cases[] = {
        {1400, 1, 250 + 189, 250 + 190, 0},  // room to spare: past natural, shared evenly
        {1021, 1, 250, 250, 0},              // exactly natural
        {891, 1, 185, 185, 0},               // between: the boxes share what there is
        {761, 1, 120, 120, 0},               // both at their minimum
        {760, 2, 120 + 364, 120 + 399, 1},   // one pixel less: the replace group goes down
        {400, 2, 124, 159, 1},               // narrow: the first row needs 368 + 4 + 24
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        const std::vector<FlowItem> items = FindBar();
        const FlowResult r = FlowLayout(items, k.width, 4);
        ASSERT_EQ(r.places.size(), items.size());
        EXPECT_EQ(r.rows, k.rows);
        EXPECT_EQ(r.places[0].width, k.findBox);
        EXPECT_EQ(r.places[8].width, k.replBox);
        EXPECT_EQ(r.places[6].row, k.replRow);
        // The replace group stays together; the close button sits at the right end of row 0.
        for (int i : {7, 8, 9, 10}) EXPECT_EQ(r.places[i].row, k.replRow);
        EXPECT_EQ(r.places[11].row, 0);
        EXPECT_EQ(Right(r.places[11]), k.width);
        // Nothing overlaps and nothing runs past the row (or into the close button).
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            if (items[i].pinned) continue;
            const int limit = r.places[i].row == 0 ? r.places[11].x - 4 : k.width;
            EXPECT_LE(Right(r.places[i]), limit) << i;
            if (i + 1 < 11 && r.places[i + 1].row == r.places[i].row) {
                EXPECT_EQ(r.places[i + 1].x, Right(r.places[i]) + 4) << i;
            }
        }
    }
}

TEST(BarFlow, AGroupWiderThanTheRowKeepsItsWidthsOnARowOfItsOwn) {
    const std::vector<FlowItem> items = {{100, 0, false, true}, {300, 0, false, true}, {50, 0, false, true}};
    const FlowResult r = FlowLayout(items, 200, 4);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(r.places[1].row, 1);
    EXPECT_EQ(r.places[1].width, 300);
    EXPECT_EQ(r.places[2].row, 2);
    EXPECT_EQ(r.places[2].x, 0);
    EXPECT_EQ(FlowLayout({}, 100, 4).rows, 1);
}
