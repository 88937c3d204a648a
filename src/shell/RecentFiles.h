// Rules of the recent-files list: which entries count as missing, their icons, the name
// filter, the selection after a removal, the open modes of the popup and the stored list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qavi {

// A name with two backslashes is a network name: never shown as missing, never dropped.
bool IsNetworkName(const std::string& name);
// A missing entry: no network name and no existing file.
bool IsMissingRecentFile(const std::string& name);
// The images of the list by the lower-cased extension of the name: ".dfm" 56, ".fmx" 67,
// ".lfm" 66; else an extension containing ".dpr" 60, ".dpk" 66, ".lpr" 65; any other 39.
int RecentFileImage(const std::string& name);
// The row of an entry as Pango markup: the name without folder, red when the entry is the
// selected one and its file is missing.
std::string RecentFileMarkup(const std::string& name, bool selected);
// The text of the path panel: " " + the folder with its trailing "/".
std::string RecentPathInfo(const std::string& name);

// The filter: empty text switches it off; one byte changes nothing; from two bytes on the
// entries whose name without folder contains the text, compared in lower case, with their
// indexes in the list.
enum class FilterAction { Off, Keep, Show };
FilterAction RecentFilterAction(const std::string& text);
std::vector<std::pair<std::string, int64_t>> FilterRecentFiles(const std::vector<std::string>& items,
                                                               const std::string& text);

// The entry selected after entry `removed` went and `countAfter` remain: the same index, or
// 0 when it is now beyond the last; none when the list is empty.
int SelectionAfterRemove(int removed, int countAfter);
// The indexes of the missing entries, last first (the order they are removed in).
std::vector<int> MissingRecentEntries(const std::vector<std::string>& items);
// Moves entry i to the top.
void MoveRecentToTop(std::vector<std::string>& items, int i);

// The open mode of a popup tag: 0 "UTF-8", 1 "UTF-16L", 2 "UTF-16B", 3 "ANSI", 4 "DEFAULT",
// 10 "PAS", 11 "INI"; none for any other tag.
std::optional<std::string> RecentOpenMode(int tag);

// The lines of "Lastfiles.dat": absolute names (network names as they are); empty names and
// names with a line break are left out.
std::vector<std::string> RecentFilesToStore(const std::vector<std::string>& items);

}  // namespace qavi
