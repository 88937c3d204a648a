#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/TreeOrder.h"

using namespace qavi;

namespace {

// Fills a store that, like GTK's tree store, finds a row's path by walking the siblings before
// it: each item goes in first among its siblings, in the given order. Returns the siblings
// walked over in all and the children of every item (last: the roots) in order.
struct Filled {
    size_t walked = 0;
    std::vector<std::vector<int>> children;
};

Filled Fill(const std::vector<int>& parents, const std::vector<int>& order) {
    const size_t n = parents.size();
    // Children in the order they went in: the first among the siblings is the last one here.
    std::vector<std::vector<int>> in(n + 1);
    std::vector<size_t> slot(n);
    auto parentSlot = [&](int i) {
        const int p = parents[static_cast<size_t>(i)];
        return p < 0 ? n : static_cast<size_t>(p);
    };
    Filled f;
    for (int i : order) {
        std::vector<int>& s = in[parentSlot(i)];
        slot[static_cast<size_t>(i)] = s.size();
        s.push_back(i);
        // The path of the new row: the place of the row and of each ancestor among its siblings.
        for (int a = i; a >= 0; a = parents[static_cast<size_t>(a)])
            f.walked += in[parentSlot(a)].size() - 1 - slot[static_cast<size_t>(a)];
    }
    for (const auto& k : in) f.children.emplace_back(k.rbegin(), k.rend());
    return f;
}

// What the children lists must be: items of one parent in index order.
std::vector<std::vector<int>> Expected(const std::vector<int>& parents) {
    std::vector<std::vector<int>> kids(parents.size() + 1);
    for (size_t i = 0; i < parents.size(); ++i)
        kids[parents[i] < 0 ? parents.size() : static_cast<size_t>(parents[i])].push_back(static_cast<int>(i));
    return kids;
}

}  // namespace

TEST(TreeOrder, EveryRowGoesInFirstAmongItsSiblings) {
    const int kWide = 100000;
    std::vector<int> wide = {-1};  // one root with 100,000 children, each with a child
    for (int i = 0; i < kWide; ++i) {
        wide.push_back(0);
        wide.push_back(static_cast<int>(wide.size()) - 1);
    }
    std::vector<int> deep = {-1};  // a chain 3,000 deep
    for (int i = 1; i < 3000; ++i) deep.push_back(i - 1);
    std::vector<int> roots(50000, -1);
    const struct {
        const char* what;
        std::vector<int> parents;
    } cases[] = {
        {"empty", {}},
        {"one root", {-1}},
        {"mixed", {-1, 0, 1, 1, 0, -1, 5, 6, 5, -1}},
        {"wide", wide},
        {"deep", deep},
        {"roots", roots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> order = FrontInsertionOrder(c.parents);
        ASSERT_EQ(order.size(), c.parents.size());
        const Filled f = Fill(c.parents, order);
        EXPECT_EQ(f.walked, 0u);
        EXPECT_EQ(f.children, Expected(c.parents));
    }
}

TEST(TreeOrder, ParentsOfLevels) {
    const struct {
        std::vector<int> levels, parents;
    } cases[] = {
        {{}, {}},
        {{0, 1, 2, 2, 1, 0, 1}, {-1, 0, 1, 1, 0, -1, 5}},
        // A jump by more than one level hangs below the nearest lower item; a first item of
        // level 1 has no parent.
        {{1, 0, 3, 3, 1}, {-1, -1, 1, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParentsOfLevels(c.levels), c.parents);
}
