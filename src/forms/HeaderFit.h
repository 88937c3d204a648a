// Widths of the header sections over a grid: every caption whole, the last section reaching
// the right end of the grid.
#pragma once

#include <vector>

namespace qavi {

// The header draws a caption 4 pixels from its section's left edge; with as much room on the
// right the caption is whole.
inline constexpr int kHeaderCaptionMargin = 8;

// widths: the sections as they are; captionWidths: each caption's width in pixels; available:
// the width of the grid's visible cells (0 or less: not known yet). Each section gets at least
// its caption's width + kHeaderCaptionMargin; the last one takes what the others leave of
// available, but never less than its caption needs.
std::vector<int> FitSectionWidths(std::vector<int> widths, const std::vector<int>& captionWidths, int available);

}  // namespace qavi
