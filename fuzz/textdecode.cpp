// libFuzzer target: every decoding path of the text loader. The result is always valid UTF-8,
// and code page 1252 gives back the bytes it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"

namespace {
bool ValidUtf8(const std::string& s) { return qavi::ConvertToUtf8(s, qavi::kEncUtf8) == s; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The guessed path, as files and streams are loaded.
    std::string text, enc;
    qavi::LoadStreamAsUtf8(text, in, enc);
    if (!ValidUtf8(text)) __builtin_trap();
    const std::string guessed = qavi::GuessEncoding(in);
    if (!guessed.empty()) {
        const std::string t = qavi::ConvertToUtf8(in, guessed);
        if (!ValidUtf8(t)) __builtin_trap();
        qavi::ConvertFromUtf8(t, guessed);
    }
    // Each decoder on the same bytes.
    static const char* const encodings[] = {qavi::kEncUtf8,    qavi::kEncUtf8Bom, qavi::kEncUcs2Le,
                                            qavi::kEncUcs2Be,  qavi::kEncUtf32Le, qavi::kEncUtf32Be,
                                            qavi::kEncCp1252,  "iso88591",        "koi8r",
                                            "shiftjis"};
    for (const char* e : encodings) {
        if (!qavi::IsKnownEncoding(e)) continue;
        const std::string t = qavi::ConvertToUtf8(in, e);
        if (!ValidUtf8(t)) __builtin_trap();
        const std::string back = qavi::ConvertFromUtf8(t, e);
        qavi::CanEncode(t, e);
        if (std::string_view(e) == qavi::kEncCp1252 && back != in) __builtin_trap();
    }
    // The decoders the open modes force.
    for (const char* mode : {"UTF-8", "UTF-16L", "UTF-16B", "ANSI"}) {
        const std::string e = qavi::ForcedEncoding(mode, in);
        size_t bad = std::string::npos;
        const std::string t = qavi::ConvertToUtf8(in, e, &bad);
        if (!ValidUtf8(t)) __builtin_trap();
        // Without bad bytes, UTF-16 without mark encodes back to the bytes it was read from.
        if ((e == qavi::kEncUtf16Le || e == qavi::kEncUtf16Be) && bad == std::string::npos &&
            qavi::ConvertFromUtf8(t, e) != in)
            __builtin_trap();
    }
    // Encoders on arbitrary (possibly invalid) UTF-8.
    for (const char* e : encodings)
        if (qavi::IsKnownEncoding(e)) qavi::ConvertFromUtf8(in, e);
    qavi::TestFormStreamFormat(in);
    return 0;
}
