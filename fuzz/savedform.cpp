// libFuzzer target: a file read as the editor reads it (every open mode) and written back by
// the save rules. What a Save writes reads back as the text it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"
#include "editor/SavedForm.h"

namespace {

const std::string kMarkChar = "\xEF\xBB\xBF";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qavi;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* mode : {"", "UTF-8", "UTF-16L", "UTF-16B", "ANSI"}) {
        const std::string forced = ForcedEncoding(mode, bytes);
        const bool marked = ReadsAsMarked(bytes, forced);
        const std::string enc = forced.empty() ? GuessEncoding(bytes) : forced;
        std::string text = enc.empty() ? "" : ConvertToUtf8(bytes, enc);
        const SavedForm f = ReadForm(enc, marked, forced.empty() ? "" : mode, DetectLineBreak(text), FileStamp{}, false);
        if (DecodedWithMarkCharacter(f) && text.rfind(kMarkChar, 0) == 0) text.erase(0, 3);
        const std::string lf = LfText(text);
        if (f.IsUnicode() != (f.encoding != FileEncoding::CodePage)) __builtin_trap();
        const std::string saved = BytesToSave(f, lf);
        // Read back in what was written: the encoder, or UTF-8 when the code page lacked a character.
        std::string encoder = f.SaveEncoder();
        if (NeedsUtf8Question(WithLineBreaks(lf, f.lineBreak), encoder)) encoder = kEncUtf8;
        std::string back = ConvertToUtf8(saved, encoder);
        // The mark is written before any text (an empty text gives an empty file).
        if (HasMark(EncodingOfEncoder(encoder)) && encoder != kEncUtf8Bom && !lf.empty()) {
            if (back.rfind(kMarkChar, 0) != 0) __builtin_trap();
            back.erase(0, 3);
        }
        if (LfText(back) != lf) __builtin_trap();
        // A Save As in each form writes what a later Save writes.
        for (const char* chosen : {kEncUtf8Bom, kEncUcs2Le, kEncUcs2Be, kEncUtf8}) {
            const std::string planned = SaveAsEncoder(SaveAsSender::Unicode, chosen);
            const SavedForm g = AfterSaveAs(f, SaveAsSender::Unicode, planned, planned, FileStamp{});
            if (g.SaveEncoder() != planned || !g.IsUnicode()) __builtin_trap();
            BytesToSave(g, lf);
        }
    }
    return 0;
}
