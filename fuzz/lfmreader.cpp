// libFuzzer target: the form loader (rewriting passes, reader, checks) must fail cleanly on
// any input and never keep a root after a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "viewer/uLoadLFM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (bool runTime : {false, true}) {
        qavi::TDFMView view;
        const bool ok = qavi::LoadFormBytes(view, in, runTime);
        if (ok != (view.FRoot != nullptr)) std::abort();
    }
    try {
        qavi::ParseLfm(in);
    } catch (const qavi::LfmError&) {
    }
    return 0;
}
