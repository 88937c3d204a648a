/*
 * Lays out bar controls in three passes. It first collects non-pinned items into groups and notes
 * the widest pinned item. It then packs whole groups into rows greedily by their minimum widths,
 * and the first row loses room to the pinned width. Within each row the spare width goes to
 * growing items, first in proportion to what each lacks of its natural width, then evenly. Pinned
 * items go last, right-aligned in row 0.
 */
#include "shell/BarFlow.h"

#include <algorithm>

namespace qavi {

namespace {

// Because pinned items are skipped, the range [first, last) can contain a pinned item.
struct Group {
    size_t first = 0, last = 0;  // items [first, last)
    int min = 0;                 // widths at minimum, with the spacing inside the group
};

}  // namespace

FlowResult FlowLayout(const std::vector<FlowItem>& items, int width, int spacing) {
    FlowResult out;
    out.places.resize(items.size());
    int pinnedWidth = 0;
    std::vector<Group> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        const FlowItem& it = items[i];
        if (it.pinned) {
            // Only the widest pinned item reduces the first row.
            pinnedWidth = std::max(pinnedWidth, it.min);
            continue;
        }
        // Starting at -spacing makes min the widths plus inner gaps: items 40 and 60 with spacing
        // 4 give -4+44+64 = 104. The first item always opens a group, even with newGroup false.
        if (groups.empty() || it.newGroup) groups.push_back({i, i, -spacing});
        groups.back().last = i + 1;
        groups.back().min += spacing + it.min;
    }
    // The first row gives up the pinned width plus one gap, but only when that width is above
    // zero.
    auto capacity = [&](int row) { return row == 0 && pinnedWidth > 0 ? width - pinnedWidth - spacing : width; };

    // Rows of groups at their minimum widths.
    std::vector<std::vector<size_t>> rows(1);
    int used = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const int row = static_cast<int>(rows.size()) - 1;
        const int need = rows.back().empty() ? groups[g].min : used + spacing + groups[g].min;
        // A group moves on only from a non-empty row, so a group wider than the row still gets a
        // row of its own.
        if (!rows.back().empty() && need > capacity(row)) {
            rows.emplace_back();
            used = groups[g].min;
        } else {
            used = need;
        }
        rows.back().push_back(g);
    }
    // An empty item list still reports one row.
    out.rows = static_cast<int>(rows.size());

    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<size_t> members;
        for (size_t g : rows[r])
            for (size_t i = groups[g].first; i < groups[g].last; ++i)
                if (!items[i].pinned) members.push_back(i);
        int total = 0, boxes = 0, wantMore = 0;
        for (size_t i : members) {
            total += items[i].min;
            if (items[i].grow) {
                ++boxes;
                wantMore += std::max(0, items[i].natural - items[i].min);
            }
        }
        if (!members.empty()) total += spacing * static_cast<int>(members.size() - 1);
        // An overfull row has no spare room, and its items keep their minimum widths.
        int spare = std::max(0, capacity(static_cast<int>(r)) - total);
        // The boxes first grow towards their natural width, in proportion; what is left after
        // that is shared out evenly.
        std::vector<int> widths;
        for (size_t i : members) widths.push_back(items[i].min);
        if (boxes > 0 && spare > 0) {
            const int toNatural = std::min(spare, wantMore);
            int given = 0;
            for (size_t k = 0; k < members.size(); ++k) {
                const FlowItem& it = items[members[k]];
                if (!it.grow || wantMore == 0) continue;
                // The product is computed in long long and rounds down. With spare 30 and two
                // boxes lacking 10 and 30 (wantMore 40), they get 7 and 22; the leftover 1 is
                // shared below.
                const int more = static_cast<int>(static_cast<long long>(toNatural) *
                                                  std::max(0, it.natural - it.min) / wantMore);
                widths[k] += more;
                given += more;
            }
            int rest = spare - given;
            int left = boxes;
            for (size_t k = 0; k < members.size() && rest > 0; ++k) {
                if (!items[members[k]].grow) continue;
                // Dividing by the boxes still left gives the last box the whole remainder: 1 is
                // split as 0 and then 1.
                const int more = rest / left--;
                widths[k] += more;
                rest -= more;
            }
        }
        int x = 0;
        // Every row starts at x 0, including the first row.
        for (size_t k = 0; k < members.size(); ++k) {
            out.places[members[k]] = {static_cast<int>(r), x, widths[k]};
            x += widths[k] + spacing;
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].pinned) out.places[i] = {0, std::max(0, width - items[i].min), items[i].min};
    return out;
}

}  // namespace qavi
