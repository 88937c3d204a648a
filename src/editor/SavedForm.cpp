/*
 * Maps each FileEncoding to the encoder name that writes it and to the name a page shows when it
 * was read by its mark or by a forced decoder, all through one table. ReadForm and
 * ReadFormTextForm build a SavedForm after a load. AfterSave, AfterSaveAs and AfterFormTextSave
 * take a form by value and return it with the new stamp, the bad-byte flag cleared and, where
 * their rules say so, the encoding and naming of the encoder actually written. BytesToSave turns
 * editor text into the bytes a save writes, falling back to UTF-8 where a code page cannot hold
 * the text.
 */
#include "editor/SavedForm.h"

namespace qavi {

namespace {

// One table row: the enum value, the encoder name used to write it, and the name EncodingName
// gives under EncodingNaming::Mark. The Utf16 rows show their encoder name as is.
struct EncodingRow {
    FileEncoding encoding;
    const char* encoder;
    const char* markName;  // the name when read by its mark or forced decoder
};

// CodePage has no row, so RowOf gives null for it, and EncodingOfEncoder maps any name not listed
// here to CodePage. Utf8 and Utf8Bom share the shown name "utf-8", so the shown name does not tell
// them apart.
constexpr EncodingRow kEncodings[] = {
    {FileEncoding::Utf8, kEncUtf8, "utf-8"},
    {FileEncoding::Utf8Bom, kEncUtf8Bom, "utf-8"},
    {FileEncoding::Ucs2Le, kEncUcs2Le, "utf-16-little endian"},
    {FileEncoding::Ucs2Be, kEncUcs2Be, "utf-16-big endian"},
    {FileEncoding::Utf16Le, kEncUtf16Le, kEncUtf16Le},
    {FileEncoding::Utf16Be, kEncUtf16Be, kEncUtf16Be},
    {FileEncoding::Utf32Le, kEncUtf32Le, "utf-32-little endian"},
    {FileEncoding::Utf32Be, kEncUtf32Be, "utf-32-big endian"},
};

// Linear search over the table; it returns nullptr for any value without a row, which here is only
// CodePage.
const EncodingRow* RowOf(FileEncoding e) {
    for (const EncodingRow& r : kEncodings)
        if (r.encoding == e) return &r;
    return nullptr;
}

}  // namespace

bool HasMark(FileEncoding e) {
    return e == FileEncoding::Utf8Bom || e == FileEncoding::Ucs2Le || e == FileEncoding::Ucs2Be ||
           e == FileEncoding::Utf32Le || e == FileEncoding::Utf32Be;
}

std::string EncoderName(FileEncoding e, const std::string& codePage) {
    const EncodingRow* r = RowOf(e);
    // Without a row, which means CodePage, the page's own code page name is the encoder.
    return r ? r->encoder : codePage;
}

FileEncoding EncodingOfEncoder(std::string_view encoder) {
    for (const EncodingRow& r : kEncodings)
        if (encoder == r.encoder) return r.encoding;
    return FileEncoding::CodePage;
}

bool IsCodePage(std::string_view enc) {
    // rfind at position 0 is a prefix test, so any name starting with lower-case "utf" or "ucs" is
    // never a code page, even when the converter knows it. An empty name is never a code page.
    return !enc.empty() && enc.rfind("utf", 0) != 0 && enc.rfind("ucs", 0) != 0 && IsKnownEncoding(enc);
}

std::string SavedForm::EncodingName() const {
    // None gives no name. Encoder gives the encoder name, which for CodePage is the code page
    // itself. Mark falls through to markName, which is empty for CodePage.
    switch (naming) {
        case EncodingNaming::None: return "";
        case EncodingNaming::Encoder: return EncoderName(encoding, codePage);
        case EncodingNaming::Mark: break;
    }
    const EncodingRow* r = RowOf(encoding);
    return r ? r->markName : "";
}

SavedForm NewPageForm(bool unicode) {
    SavedForm f;
    // Other pages keep the defaults: CodePage in 1252 with no name.
    if (unicode) {
        f.encoding = FileEncoding::Utf8;
        f.naming = EncodingNaming::Mark;
    }
    return f;
}

bool ReadsAsMarked(std::string_view b, const std::string& forced) {
    // A forced decoder decides alone, even when the bytes carry a mark. Plain UTF-8 and the UTF-32
    // forms are not in this list, so forcing them does not count as marked.
    if (!forced.empty())
        return forced == kEncUtf8Bom || forced == kEncUcs2Le || forced == kEncUcs2Be || forced == kEncUtf16Le ||
               forced == kEncUtf16Be;
    // The UTF-16 little-endian test also matches UTF-32 little endian, which begins with the same
    // two bytes. The four-byte big-endian mark needs an explicit length because it starts with
    // zero bytes.
    return b.starts_with("\xEF\xBB\xBF") || b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF") ||
           b.starts_with(std::string_view("\x00\x00\xFE\xFF", 4));
}

bool DecodedWithMarkCharacter(const SavedForm& f) {
    // Only UCS-2 and UTF-32 read by their mark qualify. UTF-8 with mark and the unmarked UTF-16
    // forms are excluded.
    return f.naming == EncodingNaming::Mark &&
           (f.encoding == FileEncoding::Ucs2Le || f.encoding == FileEncoding::Ucs2Be ||
            f.encoding == FileEncoding::Utf32Le || f.encoding == FileEncoding::Utf32Be);
}

SavedForm ReadForm(const std::string& decoder, bool marked, const std::string& forcedMode, LineBreak lineBreak,
                   const FileStamp& stamp, bool badBytes) {
    SavedForm f;
    if (marked) {
        f.encoding = EncodingOfEncoder(decoder);
        f.naming = EncodingNaming::Mark;
    } else if (decoder == kEncUtf8 || decoder.empty()) {
        // An empty decoder (an empty file) counts as UTF-8 with no name.
        f.encoding = FileEncoding::Utf8;
    } else {
        f.encoding = FileEncoding::CodePage;
        // A decoder that is not a known code page writes in 1252 on save, while fileEncoding still
        // records the decoder it was read with.
        f.codePage = IsCodePage(decoder) ? decoder : kEncCp1252;
    }
    f.fileEncoding = decoder;
    f.forcedMode = forcedMode;
    f.lineBreak = lineBreak;
    f.stamp = stamp;
    f.badBytes = badBytes;
    return f;
}

SavedForm ReadFormTextForm(const std::string& decoder, LineBreak lineBreak, const FileStamp& stamp, bool badBytes) {
    SavedForm f;
    // A known name is written back in that same encoding and named by it. An unknown or empty name
    // leaves naming at None, so FormTextEncodingName shows fileEncoding instead.
    if (IsKnownEncoding(decoder)) {
        f.encoding = EncodingOfEncoder(decoder);
        if (f.encoding == FileEncoding::CodePage) f.codePage = decoder;
        f.naming = EncodingNaming::Encoder;
    } else {
        f.encoding = FileEncoding::Utf8;  // nothing read, or a name the converter does not know
    }
    f.fileEncoding = decoder;
    f.lineBreak = lineBreak;
    f.stamp = stamp;
    f.badBytes = badBytes;
    return f;
}

std::string FormTextEncodingName(const SavedForm& f) {
    return f.naming == EncodingNaming::None ? f.fileEncoding : f.EncodingName();
}

bool NeedsUtf8Question(std::string_view text, const std::string& encoder) {
    return IsCodePage(encoder) && !CanEncode(text, encoder);
}

std::string SaveAsEncoder(SaveAsSender sender, const std::string& chosen) {
    // Any sender other than Unicode writes 1252, whatever was chosen.
    if (sender != SaveAsSender::Unicode) return kEncCp1252;
    return chosen.empty() ? kEncUtf8Bom : chosen;
}

SavedForm AfterSave(SavedForm f, const std::string& planned, const std::string& written, const FileStamp& stamp) {
    f.stamp = stamp;
    f.badBytes = false;
    // Encoding changes only when the encoder changed. For example, planning a code page and
    // writing "utf8" gives Utf8 named Encoder, and the forced open mode no longer applies.
    if (written != planned) {  // written as UTF-8 instead of a code page
        f.encoding = EncodingOfEncoder(written);
        f.naming = EncodingNaming::Encoder;
        f.fileEncoding = written;
        f.forcedMode.clear();
    }
    return f;
}

SavedForm AfterSaveAs(SavedForm f, SaveAsSender sender, const std::string& planned, const std::string& written,
                      const FileStamp& stamp) {
    f.stamp = stamp;
    f.badBytes = false;
    f.encoding = EncodingOfEncoder(written);
    // codePage goes back to 1252 unless the written encoder is itself a code page.
    f.codePage = f.encoding == FileEncoding::CodePage ? written : std::string(kEncCp1252);
    f.naming = EncodingNaming::Encoder;
    // fileEncoding follows the written encoder for the Ansi and Unicode senders, and for Other
    // only when the question turned the encoder into UTF-8.
    if (sender != SaveAsSender::Other || written != planned) f.fileEncoding = written;
    f.forcedMode.clear();
    return f;
}

SavedForm AfterFormTextSave(SavedForm f, const std::string& written, const FileStamp& stamp) {
    f.stamp = stamp;
    f.badBytes = false;
    // Unlike AfterSave, encoding and naming always follow the written encoder.
    f.encoding = EncodingOfEncoder(written);
    if (f.encoding == FileEncoding::CodePage) f.codePage = written;
    f.naming = EncodingNaming::Encoder;
    f.fileEncoding = written;
    return f;
}

std::string BytesToSave(const SavedForm& f, std::string_view lfText) {
    std::string encoder = f.SaveEncoder();
    // Line breaks are applied before the code-page check, so the check sees the exact text
    // written. Unlike WriteInEncoding, the switch to UTF-8 happens without asking.
    const std::string text = WithLineBreaks(lfText, f.lineBreak);
    if (NeedsUtf8Question(text, encoder)) encoder = kEncUtf8;
    return EncodeTextFile(text, encoder);
}

}  // namespace qavi
