// Keyword lookup for the line lexers: an open-addressing table over ASCII-lower-cased words,
// probed without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qavi::codeview {

// ASCII lower case of every byte (other bytes unchanged).
struct LowerAsciiTable {
    unsigned char t[256];
    constexpr LowerAsciiTable() : t() {
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
    unsigned char operator[](unsigned char c) const { return t[c]; }
};
inline constexpr LowerAsciiTable kLowerAscii;

class KeywordTable {
public:
    struct Entry {
        std::string_view word;  // lower case
        uint8_t id;             // != 0
    };
    explicit KeywordTable(std::initializer_list<Entry> entries);

    // Id of the word (ASCII case ignored), 0 when it is none of the table.
    uint8_t find(const char* p, size_t n) const noexcept {
        if (n == 0 || n > kMaxLen) return 0;
        char low[kMaxLen];
        uint32_t h = static_cast<uint32_t>(n);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = kLowerAscii[static_cast<unsigned char>(p[i])];
            low[i] = static_cast<char>(c);
            h = h * 31u + c;
        }
        for (uint32_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.len == 0) return 0;
            if (s.len == n && std::string_view(s.text, n) == std::string_view(low, n)) return s.id;
        }
    }
    uint8_t find(std::string_view w) const noexcept { return find(w.data(), w.size()); }

private:
    static constexpr size_t kMaxLen = 15;
    struct Slot {
        char text[kMaxLen] = {};
        uint8_t len = 0;
        uint8_t id = 0;
    };
    std::vector<Slot> slots_;
    uint32_t mask_ = 0;
};

}  // namespace qavi::codeview
