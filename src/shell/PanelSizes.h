// Sizes of the main window's panels: stored sizes fitted into what the window can show, side
// panels that give up room in proportion when the window is narrow, and status panels that
// share a bar narrower than their texts. Nothing here knows a widget; the window asks and applies.
#pragma once

#include <vector>

namespace qavi {

// value within [min, max]; min wins when the two cross.
int FitToBounds(int value, int min, int max);

// A grid's first column: at least as wide as its header, and leaving the second column at least
// its header's width of the grid (a grid not laid out yet, gridWidth <= 1, sets no upper bound).
int FitColumnWidth(int stored, int headerWidth, int gridWidth, int otherHeaderWidth);

// The first pane of a split of total pixels (handle excluded): at least paneMin, leaving the
// other pane at least otherMin (a split not laid out yet, total <= 1, sets no upper bound).
int FitPaneSize(int stored, int paneMin, int total, int otherMin);

struct PanelWidths {
    int left = 0;     // the left panel
    int project = 0;  // the project panel
    bool operator==(const PanelWidths&) const = default;
};

// The widths shown for the widths the user set, in room pixels (the window less what the
// editor between them needs): the user's widths when they fit; else each panel gives up room
// in proportion to what it has above its minimum, never below it. A hidden panel (shown false)
// takes no room and keeps its width.
PanelWidths ShownPanelWidths(PanelWidths user, int room, int leftMin, int projectMin, bool leftShown = true,
                             bool projectShown = true);

// Status panel widths for a bar of the given width: as needed when they fit; else the panel
// giveFirst (-1 for none) gives up its room first, then every panel in proportion to what it
// has above minEach.
std::vector<int> FitStatusWidths(std::vector<int> need, int width, int minEach, int giveFirst = -1);

}  // namespace qavi
