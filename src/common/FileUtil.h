// Small file helpers: whole-file reads, safe writes and string lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// FileError, ReadFileBytes, SplitLines and MakeValidUtf8.
#include "platform/base/FileBase.h"

namespace qavi {

// Writes through a temporary file in the same folder and renames it over the old file,
// keeping the old file's permissions; a symbolic link keeps pointing at the written file.
// The old file stays as it was when anything fails. Throws FileError.
void WriteFileAtomic(const std::string& path, std::string_view data);

// Each line followed by "\n" (the string list's SaveToFile).
std::string JoinLines(const std::vector<std::string>& lines);

// A list file of UTF-8 lines; missing or unreadable gives false and an empty list.
bool LoadStringList(const std::string& path, std::vector<std::string>& lines);
// Throws FileError.
void SaveStringList(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qavi
