#include "platform/base/TreeOrder.h"

#include <cstddef>

namespace qavi {

std::vector<int> FrontInsertionOrder(const std::vector<int>& parents) {
    const int n = static_cast<int>(parents.size());
    // The last child of each item (and of the roots) and the sibling before each item.
    std::vector<int> lastChild(static_cast<size_t>(n), -1), before(static_cast<size_t>(n), -1);
    int lastRoot = -1;
    for (int i = 0; i < n; ++i) {
        const int p = parents[static_cast<size_t>(i)];
        int& last = p >= 0 && p < i ? lastChild[static_cast<size_t>(p)] : lastRoot;
        before[static_cast<size_t>(i)] = last;
        last = i;
    }
    // Depth first from the last root: an item, then its children from the last, then the
    // sibling before it.
    std::vector<int> order, stack;
    order.reserve(static_cast<size_t>(n));
    if (lastRoot >= 0) stack.push_back(lastRoot);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        if (before[static_cast<size_t>(i)] >= 0) stack.push_back(before[static_cast<size_t>(i)]);
        if (lastChild[static_cast<size_t>(i)] >= 0) stack.push_back(lastChild[static_cast<size_t>(i)]);
    }
    return order;
}

std::vector<int> ParentsOfLevels(const std::vector<int>& levels) {
    std::vector<int> parents(levels.size(), -1);
    std::vector<int> open;  // the items on the way from a root to the one before
    for (size_t i = 0; i < levels.size(); ++i) {
        while (!open.empty() && levels[static_cast<size_t>(open.back())] >= levels[i]) open.pop_back();
        parents[i] = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(i));
    }
    return parents;
}

}  // namespace qavi
