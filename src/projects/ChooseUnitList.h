// The list of unit quick-open: the project's units, or the matching units of the project tree.
#pragma once

#include <string>
#include <vector>

#include "projects/ProjectTree.h"

namespace qavi {

struct UnitListItem {
    std::string Text;  // unit name as written in the project
    int Node = -1;     // tree node while a filter is active
    bool operator==(const UnitListItem&) const = default;
};

// Items for a filter text; false when the text changes nothing (one character).
bool ChooseUnitItems(const std::string& filter, const std::vector<std::string>& projectFiles,
                     const ProjectTree& tree, std::vector<UnitListItem>& items);
// Image of an item: unit with form (a ".dfm" or ".lfm" of its name is listed) or without.
int ChooseUnitImage(const std::string& unit, const std::vector<std::string>& projectFiles);
// Selection after an arrow key in the filter field (down true, up false); -1 for none.
int MoveUnitSelection(int selected, int count, bool down);

}  // namespace qavi
