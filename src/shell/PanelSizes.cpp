/*
 * Fits stored column, pane and panel sizes into the pixels a window actually has. The single-size
 * functions clamp a stored value between a lower bound and the room left for the neighbour.
 * ShownPanelWidths and FitStatusWidths collect pointers to the widths they may shrink, with a
 * minimum for each, and pass the excess to GiveUpInProportion. That function shaves each width by
 * its share of the spare room above its minimum.
 */
#include "shell/PanelSizes.h"

#include <algorithm>
#include <numeric>

namespace qavi {

// The minimum is applied last, so it wins when the bounds cross: FitToBounds(5, 10, 8) gives 10.
int FitToBounds(int value, int min, int max) { return std::max(min, std::min(value, max)); }

int FitColumnWidth(int stored, int headerWidth, int gridWidth, int otherHeaderWidth) {
    // With gridWidth 300 and otherHeaderWidth 80, a stored 250 becomes 220. When gridWidth <= 1,
    // max is the stored value itself, so only headerWidth bounds it.
    const int max = gridWidth > 1 ? gridWidth - otherHeaderWidth : stored;
    return FitToBounds(stored, headerWidth, max);
}

int FitPaneSize(int stored, int paneMin, int total, int otherMin) {
    const int max = total > 1 ? total - otherMin : stored;
    return FitToBounds(stored, paneMin, max);
}

namespace {

// Takes over pixels off the widths, each in proportion to what it has above its minimum.
void GiveUpInProportion(std::vector<int*> widths, const std::vector<int>& mins, long long over) {
    // spare is the total room above the minimums; a width already at or below its minimum adds
    // nothing.
    long long spare = 0;
    for (size_t i = 0; i < widths.size(); ++i) spare += std::max(0, *widths[i] - mins[i]);
    if (over <= 0 || spare <= 0) return;
    // The cut is capped at spare, so no width goes below its minimum; any excess beyond that
    // stays.
    over = std::min(over, spare);
    long long taken = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Integer division rounds down. For 30 and 20 above minimum, spare 50 and over 7, the cuts
        // are 4 and 2, so taken is 6 and the loop below removes the last pixel.
        const long long t = std::max(0, *widths[i] - mins[i]) * over / spare;
        *widths[i] -= static_cast<int>(t);
        taken += t;
    }
    // What the rounding left goes off the widest above its minimum, a pixel each.
    while (taken < over) {
        size_t best = 0;
        for (size_t i = 1; i < widths.size(); ++i)
            if (*widths[i] - mins[i] > *widths[best] - mins[best]) best = i;
        // Stops once even the widest has nothing left above its minimum.
        if (*widths[best] <= mins[best]) break;
        --*widths[best];
        ++taken;
    }
}

}  // namespace

PanelWidths ShownPanelWidths(PanelWidths user, int room, int leftMin, int projectMin, bool leftShown,
                             bool projectShown) {
    PanelWidths shown = user;
    std::vector<int*> widths;
    std::vector<int> mins;
    long long used = 0;
    if (leftShown) {
        // A panel set narrower than its minimum is first raised to it, which can make used exceed
        // room.
        shown.left = std::max(shown.left, leftMin);
        widths.push_back(&shown.left);
        mins.push_back(leftMin);
        used += shown.left;
    }
    if (projectShown) {
        shown.project = std::max(shown.project, projectMin);
        widths.push_back(&shown.project);
        mins.push_back(projectMin);
        used += shown.project;
    }
    // When used - room is zero or negative, nothing changes. Hidden panels are not in widths, so
    // they keep the user's width.
    GiveUpInProportion(widths, mins, used - room);
    return shown;
}

std::vector<int> FitStatusWidths(std::vector<int> need, int width, int minEach, int giveFirst) {
    long long over = std::accumulate(need.begin(), need.end(), 0LL) - width;
    if (over <= 0) return need;
    if (giveFirst >= 0 && giveFirst < static_cast<int>(need.size())) {
        // The giveFirst panel gives up to all it has above minEach, but never more than over.
        const int t = static_cast<int>(std::min<long long>(over, std::max(0, need[giveFirst] - minEach)));
        need[giveFirst] -= t;
        over -= t;
    }
    std::vector<int*> widths;
    std::vector<int> mins;
    for (int& n : need) {
        widths.push_back(&n);
        // A panel already below minEach takes its own width as its minimum, so it neither shrinks
        // nor grows.
        mins.push_back(std::min(n, minEach));
    }
    GiveUpInProportion(widths, mins, over);
    return need;
}

}  // namespace qavi
