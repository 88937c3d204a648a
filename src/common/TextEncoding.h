// Text files in their encodings: guessing the encoding, converting to and from UTF-8,
// saving with the right byte-order mark, and a few file helpers around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qavi {

// An encoding name the converter does not know. what() is German.
struct EncodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Encoder names. The UTF-32 pair is only produced for files that came with a UTF-32 mark.
inline constexpr const char* kEncUtf8 = "utf8";
inline constexpr const char* kEncUtf8Bom = "utf8bom";
inline constexpr const char* kEncUcs2Le = "ucs2le";
inline constexpr const char* kEncUcs2Be = "ucs2be";
inline constexpr const char* kEncUtf32Le = "utf32le";
inline constexpr const char* kEncUtf32Be = "utf32be";
inline constexpr const char* kEncCp1252 = "cp1252";
// UTF-16 written without a mark: only for files forced to UTF-16 that had none.
inline constexpr const char* kEncUtf16Le = "utf16le";
inline constexpr const char* kEncUtf16Be = "utf16be";

// Lower-cased with hyphens removed ("ISO-8859-1" -> "iso88591"); "ansi" becomes "cp1252".
std::string NormalizeEncodingName(std::string_view name);
bool IsKnownEncoding(std::string_view name);

// Guess by the first matching rule: empty -> ""; marks EF BB BF "utf8bom", FF FE 00 00
// "utf32le", 00 00 FE FF "utf32be", FF FE "ucs2le", FE FF "ucs2be"; a leading
// "{%encoding NAME" gives NAME (normalised) when the converter knows it and it needs no
// mark (a tagged text has none: "utf8bom", "ucs2le" ... fall through); bytes that are
// well-formed UTF-8 (NUL allowed) "utf8"; anything else "cp1252".
std::string GuessEncoding(std::string_view bytes);
// The encoding the mark or the tag at the start of bytes names by those rules; "" when neither
// decides and the rest of the bytes would. The first few kilobytes decide it.
std::string MarkedEncoding(std::string_view head);
// The decoder an open mode forces, "" for the modes that guess ("DEFAULT", "PAS", "INI", ""):
// "UTF-8" utf8 (utf8bom when the bytes start with its mark), "UTF-16L" ucs2le (utf16le
// without the FF FE mark), "UTF-16B" ucs2be (utf16be without FE FF), "ANSI" cp1252.
std::string ForcedEncoding(std::string_view mode, std::string_view bytes);

// Bytes in `encoding` to UTF-8. "utf8bom" drops its mark; the UTF-16/32 decoders keep a
// leading mark as U+FEFF. Undecodable input becomes U+FFFD, so the result is valid UTF-8;
// firstBad, when given, receives the offset in bytes of the first undecodable byte (npos
// when there is none). Throws EncodingError for an unknown name.
std::string ConvertToUtf8(std::string_view bytes, std::string_view encoding,
                          size_t* firstBad = nullptr);
// UTF-8 to `encoding`, without mark. Characters the target cannot hold become "?".
std::string ConvertFromUtf8(std::string_view text, std::string_view encoding);
// The mark written before the text: "utf8bom", "ucs2le", "ucs2be", "utf32le", "utf32be".
std::string EncodingMark(std::string_view encoding);
// True when every character of text can be written in encoding.
bool CanEncode(std::string_view text, std::string_view encoding);

// Reads the whole file, guesses and converts. Throws FileError when it cannot be read.
void LoadFileAsUtf8(std::string& text, const std::string& fileName, std::string& encoding);
enum class LineBreak { Lf, CrLf, Cr };
// The line break most lines of text end with (a tie goes to the one found first); LF for a
// text without any.
LineBreak DetectLineBreak(std::string_view text);
// Text whose lines end with LF (as the editor gives it back) with each LF as lineBreak.
std::string WithLineBreaks(std::string_view lfText, LineBreak lineBreak);
// The text with every line break (CR LF, CR, LF) as LF: what the editor gives back.
std::string LfText(std::string_view text);

// The stream's bytes from its current position: guessed and converted like a file, then
// every line ended with LF (CR LF and CR become LF; a last line gets its LF). lineBreak
// receives the line break the stream used, firstBad the offset of its first undecodable byte.
void LoadStreamAsUtf8(std::string& text, std::string_view stream, std::string& encoding,
                      LineBreak* lineBreak = nullptr, size_t* firstBad = nullptr);
// Converts first, then writes mark + bytes through a temporary file renamed over the old
// one. An empty converted text gives an empty file ("utf8bom": the mark alone).
// Throws EncodingError (nothing touched) or FileError (the old file stays as it was).
void SaveTextWithEncoding(const std::string& fileName, std::string_view text,
                          std::string_view encoding);
// The bytes SaveTextWithEncoding writes. Throws EncodingError.
std::string EncodeTextFile(std::string_view text, std::string_view encoding);

enum FormStreamKind : int {
    fsUnknown = 0,
    fsBinary = 1,
    fsText = 2,
    fsTextUtf8Bom = 3,
};
// Looks at the first four bytes of the stream's rest (missing bytes count as 0).
int TestFormStreamFormat(std::string_view stream);

// Size of the regular file fileName; when there is none, of the first regular file matching
// it (the name part may hold "*" and "?"). -1 when none matches. Never throws.
int64_t GetFileSize(const std::string& fileName);

// Copies source into dest (created or replaced). Throws FileError when the source cannot be
// read; false when dest cannot be written.
bool CopyFileStream(const std::string& source, const std::string& dest);

}  // namespace qavi
