/*
 * Widens header sections to fit their captions plus a margin, and stretches or shrinks the last
 * section to fill the grid.
 */
#include "forms/HeaderFit.h"

#include <algorithm>

namespace qavi {

std::vector<int> FitSectionWidths(std::vector<int> widths, const std::vector<int>& captionWidths, int available) {
    auto least = [&](size_t i) { return (i < captionWidths.size() ? captionWidths[i] : 0) + kHeaderCaptionMargin; };
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], least(i));
    if (widths.empty() || available <= 0) return widths;
    int others = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i) others += widths[i];
    // Example: available 300, other sections 200, last caption 40: the last section gets max(48,
    // 100) = 100.
    widths.back() = std::max(least(widths.size() - 1), available - others);
    return widths;
}

}  // namespace qavi
