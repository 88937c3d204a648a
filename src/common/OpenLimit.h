// The largest file that is read whole to be edited or shown. A larger one is not read at all.
#pragma once

#include <cstdint>
#include <string>

namespace qavi {

// Chosen so that a source text of this size opens within about 3 s in below 1 GB of memory
// (bench/open_limit.cpp measures it), and a project file of 100,000 units still opens. The
// README names it.
inline constexpr std::int64_t kOpenLimitBytes = 5LL * 1024 * 1024;

// "Die Datei NAME ist SIZE groß; Qavi öffnet nur Dateien bis LIMIT." Both sizes as the status
// line writes them, or in bytes where the two would read alike.
std::string TooLargeText(const std::string& fileName, std::int64_t size, std::int64_t limit = kOpenLimitBytes);

// TooLargeText when the file (through links) is larger than limit, else "": also when it cannot
// be looked at, which its reader then tells. Reads no byte of it.
std::string TooLargeToOpen(const std::string& fileName, std::int64_t limit = kOpenLimitBytes);

}  // namespace qavi
