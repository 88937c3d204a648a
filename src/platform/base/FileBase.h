// The file helpers the platform layer needs: whole-file reads, line splitting, valid UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// Raised by the readers and writers; what() is a German text fit for a message box.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reason of a failed file operation (an errno value), in German for the common cases.
std::string ErrorText(int err);

// Reads a whole regular file. False (and out empty) when it cannot be read, or when it is or
// grows larger than maxBytes while read ("Datei zu groß"; the read stops there).
bool ReadFileBytes(const std::string& path, std::string& out, std::string* error = nullptr,
                   std::uint64_t maxBytes = UINT64_MAX);

// String-list rules: split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Makes bytes valid UTF-8 for display: invalid sequences become U+FFFD.
std::string MakeValidUtf8(std::string_view s);

}  // namespace qavi
