// The entries of the go-to-routine dialog: routine headers and section lines of a text, the
// filter and the line numbers drawn before them. Pure C++.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/ProcScanner.h"

namespace qavi {

// Every entry of the lines, sorted without regard to case (duplicates kept, stable): a
// trimmed routine header as written, or "#" + a trimmed section line. A line may give
// several entries.
std::vector<ProcEntry> GotoProcEntries(const std::vector<std::string>& lines);

// The entries' texts lowered as the filter compares them (Unicode lower case).
std::vector<std::string> GotoProcLowered(const std::vector<ProcEntry>& entries);
// Indices of the entries whose lowered text holds the lowered filter; all for an empty one.
std::vector<int> FilterGotoProc(const std::vector<std::string>& lowered, std::string_view filter);

// "[" + the line index padded with "0" to the number of digits of lineCount + "]".
std::string GotoProcNumber(int lineIndex, int lineCount);

}  // namespace qavi
