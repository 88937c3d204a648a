// Small file helpers: whole-file reads, safe writes and string lists.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// Raised by the writers; what() is a German text fit for a message box.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a whole regular file. False (and out empty) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out, std::string* error = nullptr);

// Writes through a temporary file in the same folder and renames it over the old file,
// keeping the old file's permissions; a symbolic link keeps pointing at the written file.
// The old file stays as it was when anything fails. Throws FileError.
void WriteFileAtomic(const std::string& path, std::string_view data);

// String-list rules: split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Each line followed by "\n" (the string list's SaveToFile).
std::string JoinLines(const std::vector<std::string>& lines);

// A list file of UTF-8 lines; missing or unreadable gives false and an empty list.
bool LoadStringList(const std::string& path, std::vector<std::string>& lines);
// Throws FileError.
void SaveStringList(const std::string& path, const std::vector<std::string>& lines);

// Makes bytes valid UTF-8 for display: invalid sequences become U+FFFD.
std::string MakeValidUtf8(std::string_view s);

}  // namespace qavi
