/*
 * Builds the item list of the unit quick-open and moves its selection. Without a filter,
 * ChooseUnitItems lists each project file containing ".pas" with no node. With a filter, it lists
 * the tree nodes below the top level whose text holds the filter in any case, that are named in
 * the project and contain ".pas", each keeping its node index.
 */
#include "projects/ChooseUnitList.h"

#include "common/uCommon.h"
#include "projects/ManagerRules.h"

namespace qavi {

namespace {
bool Holds(const std::vector<std::string>& list, const std::string& name) {
    for (const auto& s : list)
        if (SameTextNoCase(s, name)) return true;
    return false;
}
bool IsPas(const std::string& name) { return AsciiLower(name).find(".pas") != std::string::npos; }
}  // namespace

bool ChooseUnitItems(const std::string& filter, const std::vector<std::string>& projectFiles,
                     const ProjectTree& tree, std::vector<UnitListItem>& items) {
    switch (FilterStateFor(filter)) {
        case FilterState::Unchanged: return false;
        case FilterState::ShowTree:
            items.clear();
            for (const auto& f : projectFiles)
                if (IsPas(f)) items.push_back({f, -1});
            return true;
        case FilterState::ShowList: break;
    }
    items.clear();
    const std::string needle = AsciiLower(filter);
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const TreeNode& n = tree.Nodes[i];
        // Level 0 nodes are skipped, and i is kept so the caller can reach the matching tree node.
        if (n.Level < 1 || AsciiLower(n.Text).find(needle) == std::string::npos) continue;
        if (!Holds(projectFiles, n.Text) || !IsPas(n.Text)) continue;
        items.push_back({n.Text, static_cast<int>(i)});
    }
    return true;
}

int ChooseUnitImage(const std::string& unit, const std::vector<std::string>& projectFiles) {
    for (const char* ext : {".dfm", ".lfm"})
        if (Holds(projectFiles, ProjectChangeExt(unit, ext))) return imgUnitWithForm;
    return imgUnit;
}

// Clamps at both ends: with count 5, 4 stays 4 going down and 0 stays 0 going up, while -1 going
// down becomes 0.
int MoveUnitSelection(int selected, int count, bool down) {
    if (count <= 0) return selected;
    if (down) return selected < count - 1 ? selected + 1 : selected;
    return selected > 0 ? selected - 1 : selected;
}

}  // namespace qavi
