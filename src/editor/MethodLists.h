// The method database lists: routine headers, their hints and class declarations.
#pragma once

#include <string>
#include <vector>

namespace qavi {

struct MethodLists {
    std::string MethodsFile, MethodHintsFile, MethodClassFile;
    std::vector<std::string> MethodList;      // sorted without regard to case, no duplicates
    std::vector<std::string> MethodHintList;  // sorted without regard to case, no duplicates
    std::vector<std::string> MethodClassList; // as stored
};

MethodLists& Methods();

// Sets the file names below dataDir and loads what exists: the first two lists only when
// both of their files exist, the class list when its file exists.
void LoadMethodLists(const std::string& dataDir);

// Sorts without regard to case and drops entries equal to an earlier one under that order.
void SortUnique(std::vector<std::string>& items);

}  // namespace qavi
