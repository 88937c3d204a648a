// The form a page's file is written in: its encoding, byte-order mark, line break, the decoder
// an open mode forced, bad bytes and the file's stamp; and the rules of what Save and Save As
// write. No widgets here: the window asks its questions and applies these rules.
#pragma once

#include <string>
#include <string_view>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"

namespace qavi {

// What a save writes. Utf8Bom, Ucs2*, Utf32* start with a byte-order mark; Utf16* are UTF-16
// without one (files forced to UTF-16 that had none); CodePage is an 8-bit code page.
enum class FileEncoding { Utf8, Utf8Bom, Ucs2Le, Ucs2Be, Utf16Le, Utf16Be, Utf32Le, Utf32Be, CodePage };

// How the page names its encoding (the status bar's "Unicode <name>").
enum class EncodingNaming {
    None,     // no name: read without mark, or a new page
    Mark,     // its mark or forced decoder: "utf-8", "utf-16-little endian", "utf16le" ...
    Encoder,  // the encoder of its last Save As (or of the UTF-8 a code page turned into)
};

// Which Save As entry started a Save As: the main window's SpeichernunterANSI1,
// SpeichernunterUnicode1, or anything else.
enum class SaveAsSender { Other, Ansi, Unicode };

bool HasMark(FileEncoding e);
// The encoder name ("utf8", "ucs2le" ...); codePage for CodePage.
std::string EncoderName(FileEncoding e, const std::string& codePage = kEncCp1252);
// The encoding of an encoder name; CodePage for any other name.
FileEncoding EncodingOfEncoder(std::string_view encoder);
// A code page (not one of the Unicode forms) that the converter knows.
bool IsCodePage(std::string_view encoder);

struct SavedForm {
    FileEncoding encoding = FileEncoding::CodePage;
    std::string codePage = kEncCp1252;  // the code page of CodePage
    EncodingNaming naming = EncodingNaming::None;
    // Encoder name of the loader ("" for an empty file), or of the last Save As. Shown only:
    // what a save writes is `encoding`.
    std::string fileEncoding;
    std::string forcedMode;  // open mode that forced the decoder ("UTF-16L" ...), "" guessed
    LineBreak lineBreak = LineBreak::Lf;  // as read; new files LF
    FileStamp stamp;         // the file as it was when read or last saved
    bool badBytes = false;   // bytes that could not be decoded were shown as U+FFFD

    bool IsUnicode() const { return encoding != FileEncoding::CodePage; }
    // "utf-8", "utf-16-big endian", "utf16le", "ucs2be", "cp1252" or "" (see EncodingNaming).
    std::string EncodingName() const;
    // The encoder a Save writes with (before the question for characters a code page lacks).
    std::string SaveEncoder() const { return EncoderName(encoding, codePage); }
    // A Unicode page without a name is named "utf-8" once a save looks at it.
    void NameForSave() {
        if (IsUnicode() && naming == EncodingNaming::None) naming = EncodingNaming::Mark;
    }
    bool operator==(const SavedForm&) const = default;
};

// Whether a file read as bytes counts as marked: it starts with a byte-order mark (UTF-8,
// UTF-16, UTF-32), or forcedDecoder (the decoder an open mode forced, "" none) is a Unicode
// form other than UTF-8 without mark.
bool ReadsAsMarked(std::string_view bytes, const std::string& forcedDecoder);
// Whether the text decoded for f begins with the mark as a character (U+FEFF), which the
// editor does not show: UTF-16 and UTF-32 read by their mark.
bool DecodedWithMarkCharacter(const SavedForm& f);

// A new page: Unicode pages are written as UTF-8 without mark, the others in code page 1252.
SavedForm NewPageForm(bool unicode);

// The form of a file just read. decoder: the encoder name it was read with ("" for an empty
// file); marked: it started with a byte-order mark, or an open mode forced a Unicode decoder
// (forcedMode that mode). A file without mark counts as Unicode when it is valid UTF-8, else
// as the code page it was read in (1252 for a decoder that is none).
SavedForm ReadForm(const std::string& decoder, bool marked, const std::string& forcedMode,
                   LineBreak lineBreak, const FileStamp& stamp, bool badBytes);
// The form text of a form file: always named by its encoder; written in it when the converter
// knows it, else in UTF-8.
SavedForm ReadFormTextForm(const std::string& decoder, LineBreak lineBreak, const FileStamp& stamp,
                           bool badBytes);
// The name of a form text's encoding ("" for none).
std::string FormTextEncodingName(const SavedForm& f);

// Whether a Save of text in encoder must first ask to write UTF-8 instead: a code page that
// cannot hold every character.
bool NeedsUtf8Question(std::string_view text, const std::string& encoder);

// The encoder a Save As writes with: the chosen Unicode form (UTF-8 with mark when none was
// chosen) for SpeichernunterUnicode1, code page 1252 for the others.
std::string SaveAsEncoder(SaveAsSender sender, const std::string& chosen);

// The form after a Save: planned the encoder it meant to write, written the one it wrote
// (UTF-8 when the user chose it for characters the code page lacks), stamp the file now.
SavedForm AfterSave(SavedForm f, const std::string& planned, const std::string& written,
                    const FileStamp& stamp);
// The form after a Save As, the same for its sender.
SavedForm AfterSaveAs(SavedForm f, SaveAsSender sender, const std::string& planned,
                      const std::string& written, const FileStamp& stamp);
// The form text after its save.
SavedForm AfterFormTextSave(SavedForm f, const std::string& written, const FileStamp& stamp);

// The bytes a Save writes for text (lines ended with LF, as the editor gives it back) without
// asking: a code page that cannot hold every character gives UTF-8. Throws EncodingError.
std::string BytesToSave(const SavedForm& f, std::string_view lfText);

}  // namespace qavi
