// The folder page's listing: the sub-folders of a folder for the tree and its files for the
// list, filtered by masks such as "*.pas;*.dfm".
#pragma once

#include <string>
#include <vector>

namespace qavi {

// The masks of a mask text split at ";" (empty parts dropped). No mask, "*" or "*.*" shows
// every file.
std::vector<std::string> SplitFileMasks(const std::string& text);
// True when name matches one of the masks ("*" and "?" wildcards, letters without regard to
// case, so "*.pas" is the whole extension ".pas" and also ".PAS"); every name for no mask.
bool MatchesFileMasks(const std::string& name, const std::vector<std::string>& masks);

struct FolderListing {
    std::vector<std::string> Names;  // sorted by name
    bool Readable = true;            // false: the folder could not be read (no entries)
};
// The visible sub-folders of dir (names starting with "." are hidden); links to folders count.
FolderListing ListSubFolders(const std::string& dir);
// The visible regular files of dir that match the masks.
FolderListing ListFolderFiles(const std::string& dir, const std::vector<std::string>& masks);

}  // namespace qavi
