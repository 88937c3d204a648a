// libFuzzer target: the binary form reader must fail cleanly on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/streaming/BinaryForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    try {
        qavi::BinaryFormToText(in);
    } catch (const qavi::StreamFormatError&) {
    }
    // Also without the resource header, so the fuzzer reaches the stream quickly.
    try {
        qavi::BinaryStreamToText(in);
    } catch (const qavi::StreamFormatError&) {
    }
    return 0;
}
