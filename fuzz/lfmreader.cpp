// libFuzzer target: the form loader (rewriting passes, reader, checks) must fail cleanly on
// any input and never keep a root after a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "viewer/LfmReader.h"
#include "viewer/uLoadLFM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (bool runTime : {false, true}) {
        qavi::TDFMView view;
        const bool ok = qavi::LoadFormBytes(view, in, runTime);
        if (ok != (view.FRoot != nullptr)) std::abort();
    }
    try {
        auto root = qavi::ParseLfm(in);
        int before = 1;
        root->ForEach([&](qavi::LfmComponent&) { ++before; });
        const int gone = qavi::LimitComponents(*root, 4, 2);
        int after = 1;
        root->ForEach([&](qavi::LfmComponent&) { ++after; });
        if (after > 4 || before - gone != after) std::abort();
    } catch (const qavi::LfmError&) {
    }
    return 0;
}
