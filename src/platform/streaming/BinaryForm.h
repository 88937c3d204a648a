// Binary form files (a resource header, then the "TPF0" component stream) read into
// their text form, as the Delphi form-text layout writes it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// A damaged or unsupported binary form; what() says in German what is wrong (the callers name
// the file).
struct StreamFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kEmptyFormFile = "Die Formulardatei ist leer.";
inline constexpr const char* kNoResourceHeader =
    "Die Datei ist weder ein Formulartext noch ein binäres Formular (der Ressourcenkopf fehlt).";
inline constexpr const char* kNoFormSignature = "Ungültige binäre Formulardatei: die Kennung TPF0 fehlt.";

// The text form of a whole binary form file. Lines end with LF. Throws StreamFormatError;
// nothing is returned for a damaged file.
std::string BinaryFormToText(std::string_view fileBytes);
// The same for a bare component stream (from its "TPF0" signature on).
std::string BinaryStreamToText(std::string_view stream);

// Replaces lines with the text form of the binary form file fileName. On any failure lines
// stay as they were: StreamFormatError for damage, FileError when the file cannot be read; both
// name the file.
void LoadBinaryFormAsText(const std::string& fileName, std::vector<std::string>& lines);

}  // namespace qavi
