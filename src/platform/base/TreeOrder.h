// The order in which to fill a tree store that finds a row's path by walking the siblings
// before it (as GTK's tree store does on every insertion).
#pragma once

#include <vector>

namespace qavi {

// parents[i] is the parent of item i (an item before it) or -1 for a root; items of one parent
// are siblings in the order of their indices. Inserting the items in the returned order, each
// as the first child of its parent, gives that tree, and every item then goes in while it and
// each of its ancestors are first among their siblings: no insertion walks any siblings.
std::vector<int> FrontInsertionOrder(const std::vector<int>& parents);

// The parents of items given in tree order by level: the nearest item before with a lower
// level, -1 for none.
std::vector<int> ParentsOfLevels(const std::vector<int>& levels);

}  // namespace qavi
