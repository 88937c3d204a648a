// Binary form files (a resource header, then the "TPF0" component stream) read into
// their text form, as the Delphi form-text layout writes it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// A damaged or unsupported binary form. what() is "Invalid stream format" for a missing
// resource header or signature, else a German description of the damage.
struct StreamFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidStreamFormat = "Invalid stream format";

// The text form of a whole binary form file. Lines end with LF. Throws StreamFormatError;
// nothing is returned for a damaged file.
std::string BinaryFormToText(std::string_view fileBytes);
// The same for a bare component stream (from its "TPF0" signature on).
std::string BinaryStreamToText(std::string_view stream);

// Replaces lines with the text form of the binary form file fileName. On any failure lines
// stay as they were: StreamFormatError for damage, FileError when the file cannot be read.
void LoadBinaryFormAsText(const std::string& fileName, std::vector<std::string>& lines);

}  // namespace qavi
