/*
 * Finds literal occurrences of a pattern line by line. Each public search builds a Matcher that
 * folds the pattern once unless case must match; each scan then folds a copy of the line into a
 * reused buffer, and since folding keeps byte lengths, offsets found there are offsets in the real
 * line. Whole-word checks read the unfolded line. FindNext stops at the first hit, FindAll and
 * FindInLine collect every non-overlapping hit.
 */
#include "platform/codeview/SearchEngine.h"

#include <algorithm>

namespace qavi::codeview {

namespace {

// Folds ASCII and Latin-1 capitals to small letters in place; UTF-8 lengths stay the same.
void FoldCase(std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            s[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            unsigned char n = static_cast<unsigned char>(s[i + 1]);
            // After lead byte 0xC3, continuation bytes 0x80 to 0x9E are the Latin-1 capitals;
            // adding 0x20 gives the small letter with the same length. 0x97 is the multiplication
            // sign, not a letter.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) s[i + 1] = static_cast<char>(n + 0x20);
            // Skips the continuation byte so it is never read as a lead byte.
            ++i;
        }
    }
}

struct Matcher {
    std::string pattern;
    SearchOptions options;
    // Mutable so the const Scan can reuse one buffer across lines; one Matcher therefore must not
    // scan two lines at once.
    mutable std::string folded;

    Matcher(std::string_view p, SearchOptions o) : pattern(p), options(o) {
        if (!(options & ssoMatchCase)) FoldCase(pattern);
    }

    bool IsWordBoundary(std::string_view line, size_t pos, size_t len) const {
        if (pos > 0 && IsWordByte(static_cast<unsigned char>(line[pos - 1]))) return false;
        size_t end = pos + len;
        if (end < line.size() && IsWordByte(static_cast<unsigned char>(line[end]))) return false;
        return true;
    }

    void Scan(std::string_view line, int lineIndex, size_t from, std::vector<SearchHit>* all,
              std::optional<SearchHit>* first) const {
        // Leaves early for an empty pattern, a start past the line end, or too few bytes left for
        // a hit.
        if (pattern.empty() || from > line.size() || line.size() - from < pattern.size()) return;
        std::string_view hay = line;
        if (!(options & ssoMatchCase)) {
            folded.assign(line);
            FoldCase(folded);
            hay = folded;
        }
        size_t pos = from;
        while ((pos = hay.find(pattern, pos)) != std::string_view::npos) {
            if ((options & ssoWholeWord) && !IsWordBoundary(line, pos, pattern.size())) {
                // A rejected hit moves on by one byte so an overlapping later one is still found.
                // Example: "ab" in "xab ab" is rejected at 1 (x before it) and accepted at 4.
                ++pos;
                continue;
            }
            SearchHit hit{lineIndex, static_cast<int>(pos), static_cast<int>(pattern.size())};
            if (first) {
                *first = hit;
                return;
            }
            all->push_back(hit);
            // Skipping the whole hit keeps hits apart: "aa" in "aaaa" hits at 0 and 2, not 1.
            pos += pattern.size();
        }
    }
};

}  // namespace

bool IsWordByte(unsigned char c) {
    // Every byte from 0x80 up counts, so any multibyte UTF-8 character belongs to a word.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c >= 0x80;
}

std::string WordAt(std::string_view line, int col, int* start) {
    if (start) *start = col;
    // col equal to the line size is allowed, so a caret at the line end finds the word before it.
    if (col < 0 || static_cast<size_t>(col) > line.size()) return {};
    size_t c = static_cast<size_t>(col);
    auto word = [&](size_t i) { return i < line.size() && IsWordByte(static_cast<unsigned char>(line[i])); };
    if (!word(c)) {
        // Off a word byte, the word ending just before col is taken. Example: "foo bar" at col 3
        // gives "foo" with start 0.
        if (c == 0 || !word(c - 1)) return {};
        --c;
    }
    size_t b = c, e = c;
    while (b > 0 && word(b - 1)) --b;
    while (word(e)) ++e;
    if (start) *start = static_cast<int>(b);
    return std::string(line.substr(b, e - b));
}

void FindInLine(std::string_view line, int lineIndex, int from, std::string_view pattern,
                SearchOptions options, std::vector<SearchHit>& out) {
    Matcher m(pattern, options);
    // A negative from is treated as 0.
    m.Scan(line, lineIndex, static_cast<size_t>(std::max(0, from)), &out, nullptr);
}

std::optional<SearchHit> FindNext(const std::vector<std::string>& lines, TextPos from,
                                  std::string_view pattern, SearchOptions options) {
    Matcher m(pattern, options);
    std::optional<SearchHit> hit;
    if (m.pattern.empty()) return hit;
    for (int i = std::max(0, from.line); i < static_cast<int>(lines.size()); ++i) {
        // Only the first searched line starts at from.col; later lines start at 0.
        size_t start = i == from.line ? static_cast<size_t>(std::max(0, from.col)) : 0;
        m.Scan(lines[i], i, start, nullptr, &hit);
        if (hit) break;
    }
    return hit;
}

std::vector<SearchHit> FindAll(const std::vector<std::string>& lines, TextPos from,
                               std::string_view pattern, SearchOptions options) {
    Matcher m(pattern, options);
    std::vector<SearchHit> hits;
    if (m.pattern.empty()) return hits;
    for (int i = std::max(0, from.line); i < static_cast<int>(lines.size()); ++i) {
        size_t start = i == from.line ? static_cast<size_t>(std::max(0, from.col)) : 0;
        m.Scan(lines[i], i, start, &hits, nullptr);
    }
    return hits;
}

}  // namespace qavi::codeview
