// libFuzzer target: a recovery index as any bytes. Every record read has a copy name that stays
// in its folder; what is read writes back and reads as itself; a cut or an extra byte never
// costs a record written before the damage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Recovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::vector<qavi::RecoveryIndexEntry> read = qavi::ParseRecoveryIndex(in);
    for (const qavi::RecoveryIndexEntry& e : read)
        if (e.Copy.empty() || e.Copy.find('/') != std::string::npos || e.Copy == "." || e.Copy == "..")
            std::abort();
    const std::string written = qavi::RecoveryIndexBytes(read);
    if (qavi::ParseRecoveryIndex(written) != read) std::abort();
    // The input's bytes as names of a record each, then damage after the first record.
    std::vector<qavi::RecoveryIndexEntry> names;
    const size_t half = size / 2;
    names.push_back({"c" + in.substr(0, half), in.substr(half), size % 2 == 0,
                     {static_cast<long>(size), size * 7}});
    for (auto& e : names)
        for (char& c : e.Copy)
            if (c == '/' || c == '\0') c = '_';
    names.push_back({"20261216-070509-x.pas", in, false, {}});
    const std::string bytes = qavi::RecoveryIndexBytes(names);
    if (qavi::ParseRecoveryIndex(bytes) != names) std::abort();
    const size_t firstEnd = bytes.find('\n', bytes.find('\n') + 1) + 1;
    for (const std::string& damaged :
         {bytes.substr(0, firstEnd + size % (bytes.size() - firstEnd + 1)), bytes.substr(0, firstEnd) + in}) {
        const std::vector<qavi::RecoveryIndexEntry> got = qavi::ParseRecoveryIndex(damaged);
        if (got.empty() || got[0] != names[0]) std::abort();
    }
    return 0;
}
