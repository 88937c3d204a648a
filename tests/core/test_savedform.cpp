// The save rules of a page's saved form, without a window: what a file reads as, and what
// Save and Save As then write.
#include <gtest/gtest.h>

#include "common/TextEncoding.h"
#include "editor/SavedForm.h"

using namespace qavi;
using namespace std::string_literals;

namespace {

// The three-byte UTF-8 byte order mark. The cases put it in front of their bytes to build marked
// input, and Read strips it from decoded text.
const std::string kBom8 = "\xEF\xBB\xBF";

// A text file read as the editor reads it (open mode as in the recent files): its form and
// its text with LF line ends.
struct ReadFile {
    SavedForm form;
    std::string text;
};
// An empty mode lets the encoding be guessed. ForcedEncoding runs first because both the mark
// check and the choice between a forced and a guessed encoding depend on its result; an empty
// result means guessing.
ReadFile Read(const std::string& bytes, const std::string& mode = "") {
    const std::string forced = ForcedEncoding(mode, bytes);
    const bool marked = ReadsAsMarked(bytes, forced);
    const std::string enc = forced.empty() ? GuessEncoding(bytes) : forced;
    // If no encoding was found, the text stays empty and the converter is never called without a
    // name.
    std::string text = enc.empty() ? "" : ConvertToUtf8(bytes, enc);
    // The line break is detected before LfText turns every end into LF, so the form keeps CR LF or
    // CR while r.text holds only LF.
    const LineBreak lb = DetectLineBreak(text);
    // The mode goes into the form only when it forced a decoder. The guessing mode "PAS" therefore
    // ends with an empty forcedMode, as its case expects. The default stamp keeps later stamp
    // checks down to what AfterSave sets.
    ReadFile r{ReadForm(enc, marked, forced.empty() ? "" : mode, lb, FileStamp{}, false), {}};
    // This is a starts-with test. A mark that was decoded as a character is cut off here, so it
    // never reaches the text; the loop below checks that for every case.
    if (DecodedWithMarkCharacter(r.form) && text.rfind(kBom8, 0) == 0) text.erase(0, 3);
    r.text = LfText(text);
    return r;
}

}  // namespace

// Each row reads its bytes under its mode and checks the form against the expected values. The
// unchanged text must then be written back byte for byte. Rows such as "tag of a marked form" show
// that a ucs2le tag without a mark still reads as plain UTF-8, while an iso88591 tag is honoured.
TEST(SavedForm, EveryEncodingMarkLineBreakAndForcedDecoderIsSavedAsItWasRead) {
    struct Case {
        const char* what;
        std::string bytes, mode;
        FileEncoding encoding;
        const char* name;  // FEncodingName
        const char* saveEncoder;
        bool unicode;
        LineBreak lineBreak;
        // This is empty in every row except those whose mode forced a decoder.
        const char* forcedMode;
    } cases[] = {
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e\n", "", FileEncoding::Utf8, "", "utf8", true, LineBreak::Lf, ""},
        {"UTF-8 mark", kBom8 + "\xE2\x82\xAC\n", "", FileEncoding::Utf8Bom, "utf-8", "utf8bom", true, LineBreak::Lf, ""},
        {"UTF-16 LE mark", "\xFF\xFE" "A\x00\xE4\x00\n\x00"s, "", FileEncoding::Ucs2Le, "utf-16-little endian",
         "ucs2le", true, LineBreak::Lf, ""},
        {"UTF-16 BE mark", "\xFE\xFF\x00" "A\x00\xE4\x00\n"s, "", FileEncoding::Ucs2Be, "utf-16-big endian", "ucs2be",
         true, LineBreak::Lf, ""},
        {"UTF-32 LE mark", "\xFF\xFE\x00\x00" "A\x00\x00\x00\n\x00\x00\x00"s, "", FileEncoding::Utf32Le,
         "utf-32-little endian", "utf32le", true, LineBreak::Lf, ""},
        {"UTF-32 BE mark", "\x00\x00\xFE\xFF\x00\x00\x00" "A\x00\x00\x00\n"s, "", FileEncoding::Utf32Be,
         "utf-32-big endian", "utf32be", true, LineBreak::Lf, ""},
        {"code page 1252", "\x80 \xE4\xF6\xFC\n", "", FileEncoding::CodePage, "", "cp1252", false, LineBreak::Lf, ""},
        {"tagged code page", "{%encoding iso88591}\n\xE4\n", "", FileEncoding::CodePage, "", "iso88591", false,
         LineBreak::Lf, ""},
        {"tag of a marked form", "{%encoding ucs2le}\n\xC3\xA4\n", "", FileEncoding::Utf8, "", "utf8", true,
         LineBreak::Lf, ""},
        {"CR LF", "one\r\ntwo\r\n", "", FileEncoding::Utf8, "", "utf8", true, LineBreak::CrLf, ""},
        {"CR", "one\rtwo\r", "", FileEncoding::Utf8, "", "utf8", true, LineBreak::Cr, ""},
        {"CR LF in 1252", "\xE4\r\n\xF6\r\n", "", FileEncoding::CodePage, "", "cp1252", false, LineBreak::CrLf, ""},
        {"CR LF in UTF-16", "\xFF\xFE" "a\x00\r\x00\n\x00"s, "", FileEncoding::Ucs2Le, "utf-16-little endian",
         "ucs2le", true, LineBreak::CrLf, ""},
        {"no final break", "one\ntwo", "", FileEncoding::Utf8, "", "utf8", true, LineBreak::Lf, ""},
        {"empty", "", "", FileEncoding::Utf8, "", "utf8", true, LineBreak::Lf, ""},
        {"guessing mode", "\xE4\n", "PAS", FileEncoding::CodePage, "", "cp1252", false, LineBreak::Lf, ""},
        {"forced UTF-8", "\xC3\xA4\n", "UTF-8", FileEncoding::Utf8, "", "utf8", true, LineBreak::Lf, "UTF-8"},
        {"forced UTF-8 with mark", kBom8 + "\xC3\xA4\n", "UTF-8", FileEncoding::Utf8Bom, "utf-8", "utf8bom", true,
         LineBreak::Lf, "UTF-8"},
        {"forced UTF-16 LE", "A\x00\n\x00"s, "UTF-16L", FileEncoding::Utf16Le, "utf16le", "utf16le", true,
         LineBreak::Lf, "UTF-16L"},
        {"forced UTF-16 LE with mark", "\xFF\xFE" "A\x00\n\x00"s, "UTF-16L", FileEncoding::Ucs2Le,
         "utf-16-little endian", "ucs2le", true, LineBreak::Lf, "UTF-16L"},
        {"forced UTF-16 BE", "\x00" "A\x00\n"s, "UTF-16B", FileEncoding::Utf16Be, "utf16be", "utf16be", true,
         LineBreak::Lf, "UTF-16B"},
        {"forced UTF-16 BE with mark", "\xFE\xFF\x00" "A\x00\n"s, "UTF-16B", FileEncoding::Ucs2Be,
         "utf-16-big endian", "ucs2be", true, LineBreak::Lf, "UTF-16B"},
        {"forced ANSI on UTF-8", "\xC3\xA4\n", "ANSI", FileEncoding::CodePage, "", "cp1252", false, LineBreak::Lf,
         "ANSI"},
        {"forced ANSI on a UTF-8 mark", kBom8 + "x\n", "ANSI", FileEncoding::CodePage, "", "cp1252", false,
         LineBreak::Lf, "ANSI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFile r = Read(c.bytes, c.mode);
        EXPECT_EQ(r.form.encoding, c.encoding);
        EXPECT_EQ(r.form.EncodingName(), c.name);
        EXPECT_EQ(r.form.IsUnicode(), c.unicode);
        EXPECT_EQ(r.form.SaveEncoder(), c.saveEncoder);
        EXPECT_EQ(r.form.lineBreak, c.lineBreak);
        EXPECT_EQ(r.form.forcedMode, c.forcedMode);
        // This is true only for Utf8Bom or a UTF-16/32 mark at the start. The "\xFF\xFE" test also
        // covers the UTF-32 LE mark. In "forced ANSI on a UTF-8 mark" the bytes start with kBom8,
        // but the form is CodePage, so there is no mark. The s suffix keeps the leading NULs in
        // the literal.
        EXPECT_EQ(HasMark(r.form.encoding), r.form.encoding == FileEncoding::Utf8Bom ||
                                                c.bytes.rfind("\xFF\xFE", 0) == 0 || c.bytes.rfind("\xFE\xFF", 0) == 0 ||
                                                c.bytes.rfind("\x00\x00\xFE\xFF"s, 0) == 0);
        EXPECT_NE(r.text.rfind(kBom8, 0), 0u) << "a mark is no character of the text";
        // The read text, with its line breaks put back, must fit the save encoder, so saving an
        // unedited file never asks about UTF-8.
        EXPECT_FALSE(NeedsUtf8Question(WithLineBreaks(r.text, r.form.lineBreak), r.form.SaveEncoder()));
        // The mark, the CR LF or CR ends and a missing final break all come back. Empty input
        // gives empty bytes.
        EXPECT_EQ(BytesToSave(r.form, r.text), c.bytes) << "an unchanged text is written back as it was read";
        // A Save that wrote as planned changes nothing but the stamp; a Unicode form without
        // a name is named "utf-8" first.
        SavedForm named = r.form;
        named.NameForSave();
        // The "UTF-8" row goes from "" to "utf-8". "forced UTF-16 LE" keeps "utf16le", and code
        // page forms keep "".
        EXPECT_EQ(named.EncodingName(), c.unicode && !*c.name ? "utf-8" : c.name);
        EXPECT_EQ(named.SaveEncoder(), c.saveEncoder);
        FileStamp now;
        now.exists = true;
        // A size of 7 makes this stamp differ from the default one, so the check below proves that
        // AfterSave stored it.
        now.size = 7;
        // This is set so that the check below shows AfterSave clears it.
        named.badBytes = true;
        // The planned and the written encoder are the same here, which is a Save that went as
        // planned.
        SavedForm saved = AfterSave(named, c.saveEncoder, c.saveEncoder, now);
        EXPECT_EQ(saved.stamp, now);
        EXPECT_FALSE(saved.badBytes);
        // Putting back the two changed fields and comparing the whole struct proves that no other
        // field moved.
        saved.stamp = named.stamp;
        saved.badBytes = true;
        EXPECT_EQ(saved, named);
    }
}

// Every row starts from the same file: forced UTF-16 LE, with a mark and CR LF. Each row then
// checks the form after Save As and the bytes that a later Save writes.
TEST(SavedForm, SaveAsWritesItsSendersEncodingAndLaterSavesKeepIt) {
    struct Case {
        const char* what;
        SaveAsSender sender;
        std::string chosen, written;  // written: "" as planned
        const char* encoder;          // what the Save As writes
        const char* name;
        bool unicode;
        const char* fileEncoding;  // of the form read as UTF-16 LE with mark before
        std::string bytes;         // of "ä" + CR LF, by the Save As and by every later Save
    } cases[] = {
        {"Unicode UTF-8", SaveAsSender::Unicode, "utf8bom", "", "utf8bom", "utf8bom", true, "utf8bom",
         kBom8 + "\xC3\xA4\r\n"},
        {"Unicode none chosen", SaveAsSender::Unicode, "", "", "utf8bom", "utf8bom", true, "utf8bom",
         kBom8 + "\xC3\xA4\r\n"},
        {"Unicode LE", SaveAsSender::Unicode, "ucs2le", "", "ucs2le", "ucs2le", true, "ucs2le",
         "\xFF\xFE\xE4\x00\r\x00\n\x00"s},
        {"Unicode BE", SaveAsSender::Unicode, "ucs2be", "", "ucs2be", "ucs2be", true, "ucs2be",
         "\xFE\xFF\x00\xE4\x00\r\x00\n"s},
        {"new Unicode page", SaveAsSender::Unicode, "utf8", "", "utf8", "utf8", true, "utf8", "\xC3\xA4\r\n"},
        {"ANSI", SaveAsSender::Ansi, "ucs2le", "", "cp1252", "cp1252", false, "cp1252", "\xE4\r\n"},
        {"plain", SaveAsSender::Other, "ucs2le", "", "cp1252", "cp1252", false, "ucs2le", "\xE4\r\n"},
        {"plain, UTF-8 chosen for a character", SaveAsSender::Other, "", "utf8", "cp1252", "utf8", true, "utf8",
         "\xC3\xA4\r\n"},
        {"ANSI, UTF-8 chosen for a character", SaveAsSender::Ansi, "", "utf8", "cp1252", "utf8", true, "utf8",
         "\xC3\xA4\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFile r = Read("\xFF\xFE" "a\x00\r\x00\n\x00"s, "UTF-16L");
        r.form.badBytes = true;
        // A Unicode sender with nothing chosen plans utf8bom. Ansi and Other senders always plan
        // cp1252, whatever was chosen.
        const std::string planned = SaveAsEncoder(c.sender, c.chosen);
        EXPECT_EQ(planned, c.encoder);
        // An empty written value stands for a write that went as planned. "utf8" is what gets
        // written when a character forced UTF-8 instead.
        const std::string written = c.written.empty() ? planned : c.written;
        FileStamp now;
        now.exists = true;
        const SavedForm f = AfterSaveAs(r.form, c.sender, planned, written, now);
        EXPECT_EQ(f.EncodingName(), c.name);
        EXPECT_EQ(f.IsUnicode(), c.unicode);
        // In the "plain" row the read ucs2le stays here while the name becomes cp1252. Writing
        // UTF-8 sets utf8.
        EXPECT_EQ(f.fileEncoding, c.fileEncoding);
        EXPECT_EQ(f.forcedMode, "") << "the forced decoder is not used again";
        EXPECT_EQ(f.lineBreak, LineBreak::CrLf);
        EXPECT_EQ(f.stamp, now);
        EXPECT_FALSE(f.badBytes);
        // A later Save follows what was really written, not what was planned.
        EXPECT_EQ(f.SaveEncoder(), written) << "a later Save";
        // The form's CR LF is applied. For cp1252, "ä\n" becomes E4 0D 0A.
        EXPECT_EQ(BytesToSave(f, "\xC3\xA4\n"), c.bytes);
    }
}

// Only code page encoders ask. The arrow U+2192 is missing from 1252, and the euro sign is in 1252
// but not in ISO 8859-1. The Unicode encoders never ask.
TEST(SavedForm, CharactersACodePageLacksTurnTheSaveIntoUtf8) {
    struct Case {
        std::string text, encoder;
        bool asks;
    } cases[] = {
        {"\xE2\x86\x92\n", "cp1252", true},   {"\xE2\x82\xAC \xC3\xA4\n", "cp1252", false},
        {"\xE2\x82\xAC\n", "iso88591", true}, {"\xE2\x86\x92\n", "utf8", false},
        {"\xE2\x86\x92\n", "ucs2le", false},  {"\xE2\x86\x92\n", "utf16be", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        EXPECT_EQ(NeedsUtf8Question(c.text, c.encoder), c.asks);
    }

    // The form is cp1252 with CR LF, forced by ANSI.
    ReadFile r = Read("\xE4\r\n", "ANSI");
    // The line end is still CR LF, which the form gives even though it writes UTF-8.
    EXPECT_EQ(BytesToSave(r.form, "\xE2\x86\x92 \xC3\xA4\n"), "\xE2\x86\x92 \xC3\xA4\r\n")
        << "the copy written without asking is UTF-8";
    // The user chose UTF-8: later Saves write UTF-8, without mark, and the forced ANSI is gone.
    const SavedForm f = AfterSave(r.form, "cp1252", "utf8", FileStamp{});
    EXPECT_TRUE(f.IsUnicode());
    EXPECT_EQ(f.EncodingName(), "utf8");
    EXPECT_EQ(f.fileEncoding, "utf8");
    EXPECT_EQ(f.forcedMode, "");
    // There is no mark, and the line end stays CR LF.
    EXPECT_EQ(BytesToSave(f, "\xC3\xA4\n"), "\xC3\xA4\r\n");
    // "No": the code page stays, the character becomes "?".
    EXPECT_EQ(EncodeTextFile("\xE2\x86\x92 \xC3\xA4\n", r.form.SaveEncoder()), "? \xE4\n");
}

// A Unicode page is named "utf-8" and writes UTF-8 without a mark. An ANSI page has no name and
// writes code page bytes, so ä becomes E4.
TEST(SavedForm, NewPagesAndFormTexts) {
    const SavedForm unicode = NewPageForm(true), ansi = NewPageForm(false);
    EXPECT_EQ(unicode.EncodingName(), "utf-8");
    EXPECT_EQ(unicode.SaveEncoder(), "utf8");
    EXPECT_EQ(BytesToSave(unicode, "\xC3\xA4\n"), "\xC3\xA4\n");
    EXPECT_FALSE(ansi.IsUnicode());
    EXPECT_EQ(ansi.EncodingName(), "");
    EXPECT_EQ(BytesToSave(ansi, "\xC3\xA4\n"), "\xE4\n");
    EXPECT_EQ(SaveAsEncoder(SaveAsSender::Unicode, "utf8"), "utf8");

    // A form text keeps the encoding it was read in; a name the converter does not know (or
    // none, for an empty form) writes UTF-8.
    struct Case {
        const char* decoder;
        const char* name;
        const char* saveEncoder;
    } cases[] = {
        {"cp1252", "cp1252", "cp1252"}, {"iso88591", "iso88591", "iso88591"}, {"utf8", "utf8", "utf8"},
        {"utf8bom", "utf8bom", "utf8bom"}, {"ucs2le", "ucs2le", "ucs2le"},     {"ucs2be", "ucs2be", "ucs2be"},
        {"", "", "utf8"},                  {"klingon", "klingon", "utf8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decoder);
        // Form texts use their own reader. The decoder name is the one the text was read in, and
        // the line break comes from the caller.
        const SavedForm f = ReadFormTextForm(c.decoder, LineBreak::CrLf, FileStamp{}, false);
        EXPECT_EQ(FormTextEncodingName(f), c.name);
        EXPECT_EQ(f.SaveEncoder(), c.saveEncoder);
        EXPECT_EQ(f.lineBreak, LineBreak::CrLf);
        // After a save the name is the encoder that was used. That is how "" and "klingon" both
        // end up as "utf8".
        const SavedForm after = AfterFormTextSave(f, c.saveEncoder, FileStamp{});
        EXPECT_EQ(FormTextEncodingName(after), c.saveEncoder);
        EXPECT_EQ(after.SaveEncoder(), c.saveEncoder);
    }
    // The same renaming happens when a cp1252 form text is saved as utf8.
    const SavedForm f = ReadFormTextForm("cp1252", LineBreak::Lf, FileStamp{}, false);
    EXPECT_EQ(FormTextEncodingName(AfterFormTextSave(f, "utf8", FileStamp{})), "utf8")
        << "UTF-8 chosen for a character 1252 lacks";
}
