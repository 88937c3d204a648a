// The search in project files done the plain way, as a yardstick for the fast one: the whole
// file decoded as the text loader does, split into lines, and every character start of each
// line compared character by character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"
#include "editor/FindAllSearch.h"

namespace findallref {

inline char32_t At(std::string_view s, size_t i, size_t& n) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    n = static_cast<size_t>(len);
    if (len == 1) return b;
    char32_t c = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

inline std::u32string Chars(std::string_view s) {
    std::u32string out;
    for (size_t i = 0, n = 0; i < s.size(); i += n) out += At(s, i, n);
    return out;
}

// The hit lines of a file's bytes.
inline std::vector<qavi::LineHit> Hits(std::string_view bytes, std::string_view term, qavi::FindAllOptions o) {
    std::vector<qavi::LineHit> out;
    if (term.empty() || term.find_first_of("\r\n") != std::string_view::npos) return out;
    const std::string enc = qavi::GuessEncoding(bytes);
    if (enc.empty()) return out;
    const std::string text = qavi::ConvertToUtf8(bytes, enc);
    std::u32string pat = Chars(term);
    if (!o.MatchCase)
        for (char32_t& c : pat) c = qavi::FoldChar(c);
    size_t start = 0;
    for (int index = 0;; ++index) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::u32string line = Chars(std::string_view(text).substr(start, end - start));
        for (size_t i = 0; i + pat.size() <= line.size(); ++i) {
            bool same = true;
            for (size_t k = 0; k < pat.size() && same; ++k)
                same = (o.MatchCase ? line[i + k] : qavi::FoldChar(line[i + k])) == pat[k];
            if (!same) continue;
            if (o.WholeWords && ((i > 0 && qavi::IsWordLetter(line[i - 1])) ||
                                 (i + pat.size() < line.size() && qavi::IsWordLetter(line[i + pat.size()]))))
                continue;
            out.push_back({index, text.substr(start, end - start), static_cast<int>(i)});
            break;
        }
        if (end >= text.size()) break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}

}  // namespace findallref
