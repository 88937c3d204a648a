// Fold model and fold-state text of the editor control.
#include <gtest/gtest.h>

#include "platform/codeview/FoldModel.h"

using namespace qavi::codeview;

namespace {
using Intervals = std::vector<std::pair<int, int>>;

// unit: 0..30; routine A 2..10 with nested 4..8 and 5..7; routine B 12..20; C 22..29.
FoldModel Sample() {
    FoldModel m;
    m.SetRanges({{0, 30, 9}, {2, 10, 9}, {4, 8, 9}, {5, 7, 9}, {12, 20, 9}, {22, 29, 9}});
    return m;
}
}  // namespace

TEST(CodeViewFoldState, CodecRoundTripAndBrokenInput) {
    Intervals v{{3, 10}, {12, 40}};
    EXPECT_EQ(EncodeFoldState(v), "F1:3-10,12-40");
    EXPECT_EQ(DecodeFoldState("F1:3-10,12-40\n"), v);
    EXPECT_EQ(DecodeFoldState("F1:"), Intervals{});
    struct Case {
        const char* text;
        Intervals want;
    } cases[] = {
        {"F1:3-10,x-4,7-7,9-2,-1-5,12-40", v},  // broken or empty entries are skipped
        {"F2:3-10", {}},                         // unknown version
        {"3-10", {}},
        {"", {}},
        {"F1:3-10,,12-40,", v},
        {"F1:99999999999-3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeFoldState(c.text), c.want) << c.text;
}

TEST(CodeViewFolds, LevelsComeFromNesting) {
    FoldModel m = Sample();
    std::vector<int> levels;
    for (const auto& r : m.Ranges()) levels.push_back(r.level);
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 1, 1}));
}

TEST(CodeViewFolds, FoldAllKeepsNestedStateAndUnfoldShowsIt) {
    FoldModel m = Sample();
    m.SetFolded(2, true);  // 4..8 inside A
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{5, 8}}));
    m.FoldAll();
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{1, 30}}));
    m.SetFolded(0, false);  // open the unit again: the nested fold is still there
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{5, 8}}));
    m.UnfoldAll();
    EXPECT_TRUE(m.HiddenIntervals().empty());
}

TEST(CodeViewFolds, FoldLevel) {
    FoldModel m = Sample();
    m.FoldLevel(2);  // the unit stays open, routines fold
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{3, 10}, {13, 20}, {23, 29}}));
    m.FoldLevel(0);
    EXPECT_TRUE(m.HiddenIntervals().empty());
    m.FoldLevel(3);
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{5, 8}}));
}

TEST(CodeViewFolds, RevealOpensEveryRangeAroundALine) {
    FoldModel m = Sample();
    m.FoldLevel(1);  // everything folded
    EXPECT_TRUE(m.IsHidden(6));
    EXPECT_FALSE(m.IsHidden(0));
    EXPECT_TRUE(m.Reveal(6));
    EXPECT_FALSE(m.IsHidden(6));
    EXPECT_FALSE(m.Folded(0));
    EXPECT_FALSE(m.Folded(2));
    EXPECT_TRUE(m.Folded(4));  // B stays folded
    EXPECT_FALSE(m.Reveal(6));
    EXPECT_FALSE(m.Reveal(12));  // a range's first line is not hidden
}

TEST(CodeViewFolds, EditsShiftRangesAndNewRangesKeepFoldsByStart) {
    FoldModel m = Sample();
    m.SetFolded(4, true);              // B 12..20
    m.OnEdit({1, 1, 3});               // two lines inserted in line 1
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{15, 22}}));
    EXPECT_EQ(m.Ranges()[0].endLine, 32);
    m.OnEdit({15, 4, 1});              // lines 15..18 joined into one
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{15, 19}}));
    // Recomputed ranges: B still starts at 14 and stays folded, wherever it now ends.
    m.SetRanges({{0, 29, 0}, {14, 18, 0}, {21, 28, 0}});
    EXPECT_EQ(m.HiddenIntervals(), (Intervals{{15, 18}}));
    m.OnEdit({10, 9, 1});  // a block that swallows the range's start and end
    EXPECT_EQ(m.Ranges().size(), 2u);
}

TEST(CodeViewFolds, StateMatchesExactRangesOnly) {
    FoldModel m = Sample();
    m.SetFolded(1, true);
    m.SetFolded(5, true);
    std::string state = m.State();
    EXPECT_EQ(state, "F1:2-10,22-29");
    FoldModel other = Sample();
    other.SetState(state + ",12-19,40-50");  // 12-19 and 40-50 match no range
    EXPECT_EQ(other.HiddenIntervals(), (Intervals{{3, 10}, {23, 29}}));
    EXPECT_EQ(other.State(), state);
}
