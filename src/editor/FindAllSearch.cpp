#include "editor/FindAllSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <glib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

constexpr size_t npos = std::string_view::npos;

struct FoldTable {
    unsigned char t[256];
    FoldTable() {
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
};
const FoldTable kFold;

inline unsigned char FoldByte(char c) { return kFold.t[static_cast<unsigned char>(c)]; }

int Utf8Len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The character at i of UTF-8; n gets its length. A byte that does not start a whole, shortest
// sequence (a stray, cut, overlong or surrogate one) counts as itself, 1 byte long, so that a
// character and its fold keep their byte length.
char32_t DecodeAt(std::string_view s, size_t i, size_t& n) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    n = 1;
    if (b < 0x80) return b;
    const gunichar c = g_utf8_get_char_validated(s.data() + i, static_cast<gssize>(s.size() - i));
    if (c >= 0x110000) return b;  // (gunichar)-1 or -2: not a whole valid sequence
    n = static_cast<size_t>(g_utf8_skip[b]);
    return c;
}

// The character that ends right before i.
char32_t DecodeBefore(std::string_view s, size_t i) {
    size_t start = i - 1;
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t n = 0;
    const char32_t c = DecodeAt(s, start, n);
    return start + n == i ? c : static_cast<unsigned char>(s[i - 1]);
}

void AppendUtf8(std::string& out, char32_t c) {
    char buf[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
    out.append(buf, static_cast<size_t>(n));
}

// A byte-order mark or an "{%encoding" tag: the loader may then decode into anything.
bool IsTaggedOrMarked(std::string_view b) {
    const unsigned char b0 = b.empty() ? 0 : static_cast<unsigned char>(b[0]);
    if (b0 == 0xEF || b0 == 0xFF || b0 == 0xFE || b0 == 0x00) return true;
    constexpr std::string_view tag = "{%encoding";
    return b.size() >= tag.size() && AsciiLower(b.substr(0, tag.size())) == tag;
}

}  // namespace

bool IsSearchedFile(std::string_view fileName) {
    const std::string ext = AsciiLower(ExtractFileExt(fileName));
    return !ext.empty() && std::string_view(".pas.dpr.lpr.inc").find(ext) != npos;
}

std::vector<std::string> SearchedFiles(const std::vector<std::string>& entries,
                                       const std::function<std::string(const std::string&)>& expand) {
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        std::string name = expand ? expand(e) : e;
        if (IsSearchedFile(name)) out.push_back(std::move(name));
    }
    return out;
}

bool IsWordLetter(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    static const std::u32string accented = U"üäöÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ";
    return c >= 0xC0 && accented.find(c) != std::u32string::npos;
}

char32_t FoldChar(char32_t c) {
    if (c < 0x80) return kFold.t[c];
    const char32_t l = g_unichar_tolower(static_cast<gunichar>(c));
    return l < 0x80 || Utf8Len(l) != Utf8Len(c) ? c : l;
}

namespace {

// The byte tables of the comparison: ASCII lowering and none.
struct ByteTables {
    unsigned char lower[256], same[256];
    ByteTables() {
        for (int i = 0; i < 256; ++i) {
            lower[i] = kFold.t[i];
            same[i] = static_cast<unsigned char>(i);
        }
    }
};
const ByteTables kTables;

// Code page 1252 as the text loader decodes it, byte by byte.
struct Cp1252Tables {
    char32_t dec[256];
    unsigned char canon[256];  // the smallest byte that folds to the same character
    bool letter[256];          // IsWordLetter of the character
    Cp1252Tables() {
        for (int b = 0; b < 256; ++b) {
            const std::string u = ConvertToUtf8(std::string(1, static_cast<char>(b)), kEncCp1252);
            size_t n = 0;
            dec[b] = u.empty() ? static_cast<char32_t>(b) : DecodeAt(u, 0, n);
            letter[b] = IsWordLetter(dec[b]);
        }
        for (int b = 0; b < 256; ++b) {
            canon[b] = static_cast<unsigned char>(b);
            for (int c = 0; c < b; ++c)
                if (FoldChar(dec[c]) == FoldChar(dec[b])) {
                    canon[b] = static_cast<unsigned char>(c);
                    break;
                }
        }
    }
};
const Cp1252Tables& Cp1252() {
    static const Cp1252Tables t;
    return t;
}

// How common a byte is in Pascal source, 0 for the rare ones: anchors go on rare bytes.
int Commonness(unsigned char c) {
    static constexpr std::string_view common = " etainorslcdhupmgfb:;=()'.,ywvkx0123456789_\n\r";
    const size_t i = common.find(static_cast<char>(kFold.t[c]));
    return i == npos ? 0 : static_cast<int>(common.size() - i);
}

using ByteSet = std::vector<unsigned char>;

// Picks the two rarest positions whose byte sets hold at most two bytes; false when none.
bool PickAnchors(const std::vector<ByteSet>& sets, TermMatcher::Anchor& x, TermMatcher::Anchor& y) {
    int best = -1, second = -1, bestScore = -1, secondScore = -1;
    for (size_t k = 0; k < sets.size(); ++k) {
        const ByteSet& s = sets[k];
        if (s.empty() || s.size() > 2) continue;
        int score = 1000;  // the rarer the higher
        for (unsigned char c : s) score = std::min(score, 1000 - Commonness(c));
        if (score > bestScore) {
            second = best, secondScore = bestScore;
            best = static_cast<int>(k), bestScore = score;
        } else if (score > secondScore) {
            second = static_cast<int>(k), secondScore = score;
        }
    }
    if (best < 0) return false;
    if (second < 0) second = best;
    if (second < best) std::swap(best, second);
    auto make = [&](int k) {
        const ByteSet& s = sets[static_cast<size_t>(k)];
        return TermMatcher::Anchor{static_cast<size_t>(k), s.front(), s.back()};
    };
    x = make(best);
    y = make(second);
    return true;
}

// The bytes b with table[b] == v.
ByteSet BytesOf(const unsigned char* table, unsigned char v) {
    ByteSet s;
    for (int b = 0; b < 256; ++b)
        if (table[b] == v) s.push_back(static_cast<unsigned char>(b));
    return s;
}

// First start i >= from (i + m <= n) whose anchor bytes fit and that verify accepts.
template <class V>
size_t Scan(std::string_view text, size_t from, size_t m, TermMatcher::Anchor x, TermMatcher::Anchor y,
            const V& verify) {
    const size_t n = text.size();
    if (m == 0 || from > n || n - from < m) return npos;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t last = n - m;
    size_t i = from;
#ifdef __SSE2__
    const __m128i xa = _mm_set1_epi8(static_cast<char>(x.a)), xb = _mm_set1_epi8(static_cast<char>(x.b));
    const __m128i ya = _mm_set1_epi8(static_cast<char>(y.a)), yb = _mm_set1_epi8(static_cast<char>(y.b));
    for (; i + 15 <= last; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + x.k));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + y.k));
        const __m128i e = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(p, xa), _mm_cmpeq_epi8(p, xb)),
                                        _mm_or_si128(_mm_cmpeq_epi8(q, ya), _mm_cmpeq_epi8(q, yb)));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(e));
        while (bits) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(bits));
            if (verify(j)) return j;
            bits &= bits - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        const unsigned char p = t[i + x.k], q = t[i + y.k];
        if ((p == x.a || p == x.b) && (q == y.a || q == y.b) && verify(i)) return i;
    }
    return npos;
}

// The first CR or LF at or after from; text.size() when none.
size_t NextBreak(std::string_view text, size_t from) {
    const size_t n = text.size();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const unsigned bits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (bits) return i + static_cast<size_t>(__builtin_ctz(bits));
    }
#endif
    for (; i < n; ++i)
        if (t[i] == '\n' || t[i] == '\r') return i;
    return n;
}

// Moves from the end of one line (a break at `end`) to the line holding p > end: adds the
// line breaks in [end, p) (CR LF, LF or CR one each) to line; lineStart follows the last.
void AdvanceLines(std::string_view text, size_t end, size_t p, int& line, size_t& lineStart) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    size_t breaks = 0, lastBreak = end, i = end;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    // text[p] is no line break (it starts a hit), so t[i + 16] may be read while i + 16 <= p.
    for (; i + 16 <= p; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const unsigned l = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const unsigned c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        if (!(l | c)) continue;
        const unsigned next = (l >> 1) | (t[i + 16] == '\n' ? 0x8000u : 0u);
        breaks += static_cast<size_t>(__builtin_popcount(l) + __builtin_popcount(c & ~next));
        lastBreak = i + 31 - static_cast<size_t>(__builtin_clz(l | c));
    }
#endif
    for (; i < p; ++i) {
        if (t[i] == '\n') {
            ++breaks;
            lastBreak = i;
        } else if (t[i] == '\r') {
            if (i + 1 >= text.size() || t[i + 1] != '\n') ++breaks;
            lastBreak = i;
        }
    }
    line += static_cast<int>(breaks);
    lineStart = lastBreak + 1;
}

// Well-formed UTF-8 as the text loader takes it (NUL allowed; no overlongs, no surrogates,
// at most U+10FFFF); runs of ASCII are skipped sixteen bytes at a time.
bool ValidUtf8(std::string_view s) {
    const auto* t = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i))) == 0) i += 16;
#endif
        if (i >= n) break;
        const unsigned char c = t[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp, min;
        if (c >= 0xC2 && c <= 0xDF) len = 2, min = 0x80, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, min = 0x800, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, min = 0x10000, cp = c & 0x07;
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((t[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The characters (of c's UTF-8 length) that fold to c; looked up once per character.
std::vector<char32_t> FoldsTo(char32_t c) {
    static std::mutex lock;
    static std::map<char32_t, std::vector<char32_t>> known;
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it = known.find(c);
        if (it != known.end()) return it->second;
    }
    const int len = Utf8Len(c);
    const char32_t lo = len == 1 ? 0 : len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    const char32_t hi = len == 1 ? 0x7F : len == 2 ? 0x7FF : len == 3 ? 0xFFFF : 0x10FFFF;
    std::vector<char32_t> out;
    for (char32_t x = lo; x <= hi; ++x) {
        if (x >= 0xD800 && x <= 0xDFFF) continue;
        if (x == c || (g_unichar_tolower(static_cast<gunichar>(x)) == c && FoldChar(x) == c)) out.push_back(x);
    }
    std::lock_guard<std::mutex> g(lock);
    known.emplace(c, out);
    return out;
}

}  // namespace

TermMatcher::TermMatcher(std::string_view term, FindAllOptions options) : options_(options) {
    nothing_ = term.empty() || term.find_first_of("\r\n") != npos;
    for (char ch : term)
        if (static_cast<unsigned char>(ch) >= 0x80) ascii_ = false;
    if (options.MatchCase) {
        term_ = std::string(term);
    } else {
        term_.reserve(term.size());
        for (size_t i = 0; i < term.size();) {
            size_t n = 0;
            const char32_t c = DecodeAt(term, i, n);
            if (n == 1 && c >= 0x80) term_ += term[i];  // a stray byte stays
            else AppendUtf8(term_, FoldChar(c));
            i += n;
        }
    }
    if (nothing_ || term_.empty()) return;

    // UTF-8 text.
    byteTable_ = options.MatchCase || ascii_;
    if (byteTable_) {
        table_ = options.MatchCase ? kTables.same : kTables.lower;
        std::vector<ByteSet> sets;
        for (char c : term_) sets.push_back(BytesOf(table_, static_cast<unsigned char>(c)));
        anchored_ = PickAnchors(sets, a1_, a2_);
    } else {
        // The bytes each position of a hit may hold: those of every character folding to
        // the term's character there.
        std::vector<ByteSet> sets(term_.size());
        for (size_t i = 0; i < term_.size();) {
            size_t n = 0;
            const char32_t c = DecodeAt(term_, i, n);
            std::vector<char32_t> variants;
            if (n == 1 && c >= 0x80) variants = {};  // a stray byte: no character matches it
            else if (c < 0x80) variants = {c, c >= 'a' && c <= 'z' ? c - 32 : c};
            else variants = FoldsTo(c);
            for (char32_t v : variants) {
                std::string u;
                AppendUtf8(u, v);
                for (size_t k = 0; k < u.size() && k < n; ++k) {
                    ByteSet& s = sets[i + k];
                    const unsigned char b = static_cast<unsigned char>(u[k]);
                    if (std::find(s.begin(), s.end(), b) == s.end()) s.push_back(b);
                }
            }
            i += n;
        }
        for (ByteSet& s : sets)
            if (s.empty()) s.assign(3, 0);  // no use as an anchor
        anchored_ = PickAnchors(sets, a1_, a2_);
    }

    // Code page 1252: one byte per character of the term.
    const Cp1252Tables& cp = Cp1252();
    if (options.MatchCase) {
        table1252_ = kTables.same;
    } else {
        table1252_ = cp.canon;
    }
    for (size_t i = 0; i < term.size() && !no1252_;) {
        size_t n = 0;
        const char32_t c = DecodeAt(term, i, n);
        i += n;
        if (n == 1 && c >= 0x80) {
            no1252_ = true;  // a stray byte never is a decoded character
            break;
        }
        const char32_t want = options.MatchCase ? c : FoldChar(c);
        int found = -1;
        for (int b = 0; b < 256 && found < 0; ++b)
            if ((options.MatchCase ? cp.dec[b] : FoldChar(cp.dec[b])) == want) found = b;
        if (found < 0) no1252_ = true;
        else pat1252_ += static_cast<char>(table1252_[found]);
    }
    if (!no1252_) {
        std::vector<ByteSet> sets;
        for (char c : pat1252_) sets.push_back(BytesOf(table1252_, static_cast<unsigned char>(c)));
        anchored1252_ = PickAnchors(sets, b1_, b2_);
    }
}

bool TermMatcher::VerifyUtf8(std::string_view text, size_t i) const {
    const size_t m = term_.size();
    if (byteTable_) {
        const auto* t = reinterpret_cast<const unsigned char*>(text.data()) + i;
        for (size_t k = 0; k < m; ++k)
            if (table_[t[k]] != static_cast<unsigned char>(term_[k])) return false;
        return true;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) return false;
    size_t k = 0;
    while (k < m) {
        size_t tn = 0, pn = 0;
        const char32_t tc = DecodeAt(text, i + k, tn);
        const char32_t pc = DecodeAt(term_, k, pn);
        const char32_t tf = tn == 1 && tc >= 0x80 ? tc : FoldChar(tc);
        if (tn != pn || tf != pc) return false;
        k += tn;
    }
    return true;
}

bool TermMatcher::Verify1252(std::string_view text, size_t i) const {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data()) + i;
    for (size_t k = 0; k < pat1252_.size(); ++k)
        if (table1252_[t[k]] != static_cast<unsigned char>(pat1252_[k])) return false;
    return true;
}

size_t TermMatcher::FindCandidate(std::string_view text, size_t from) const {
    if (!anchored_) return FindFoldedSlow(text, from);
    return Scan(text, from, term_.size(), a1_, a2_, [&](size_t i) { return VerifyUtf8(text, i); });
}

size_t TermMatcher::FindFoldedSlow(std::string_view text, size_t from) const {
    // Folding keeps byte lengths, so a hit is term_.size() bytes at a character start.
    const size_t m = term_.size(), n = text.size();
    size_t i = from;
    while (i < n && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    for (; i + m <= n;) {
        if (VerifyUtf8(text, i)) return i;
        size_t len = 0;
        DecodeAt(text, i, len);
        i += len;
    }
    return npos;
}

bool TermMatcher::WordBounded(std::string_view text, size_t pos) const {
    if (pos > 0 && IsWordLetter(DecodeBefore(text, pos))) return false;
    const size_t after = pos + term_.size();
    if (after < text.size()) {
        size_t n = 0;
        if (IsWordLetter(DecodeAt(text, after, n))) return false;
    }
    return true;
}

bool TermMatcher::WordBounded1252(std::string_view text, size_t pos) const {
    const Cp1252Tables& cp = Cp1252();
    if (pos > 0 && cp.letter[static_cast<unsigned char>(text[pos - 1])]) return false;
    const size_t after = pos + pat1252_.size();
    return after >= text.size() || !cp.letter[static_cast<unsigned char>(text[after])];
}

size_t TermMatcher::FindAny(std::string_view text, size_t from) const {
    return nothing_ ? npos : FindCandidate(text, from);
}

size_t TermMatcher::Find(std::string_view text, size_t from) const {
    if (nothing_) return npos;
    if (!options_.WholeWords) return FindCandidate(text, from);
    if (!anchored_) {
        for (size_t p = FindFoldedSlow(text, from); p != npos; p = FindFoldedSlow(text, p + 1))
            if (WordBounded(text, p)) return p;
        return npos;
    }
    return Scan(text, from, term_.size(), a1_, a2_,
                [&](size_t i) { return VerifyUtf8(text, i) && WordBounded(text, i); });
}

size_t TermMatcher::Find1252(std::string_view bytes, size_t from) const {
    if (!Finds1252()) return npos;
    const bool words = options_.WholeWords;
    auto ok = [&](size_t i) { return Verify1252(bytes, i) && (!words || WordBounded1252(bytes, i)); };
    if (anchored1252_) return Scan(bytes, from, pat1252_.size(), b1_, b2_, ok);
    for (size_t i = from; i + pat1252_.size() <= bytes.size(); ++i)
        if (ok(i)) return i;
    return npos;
}

namespace {

// Collects the hit lines of text: find(from) gives the next hit at or after from; line(a, b)
// the shown text of the bytes [a, b); column(a, p) the hit's character column.
template <class Find, class Line, class Column>
void CollectHits(std::string_view text, FileResult& r, const Find& find, const Line& lineText,
                 const Column& column, int firstLine = 0) {
    int line = firstLine;
    size_t lineStart = 0;
    size_t end = NextBreak(text, 0);
    for (size_t p = find(0); p != npos; p = find(end)) {
        if (p > end) {
            AdvanceLines(text, end, p, line, lineStart);
            end = NextBreak(text, p);
        }
        r.Hits.push_back({line, lineText(lineStart, end), column(lineStart, p)});
        if (end >= text.size()) break;
    }
}

int Utf8Chars(std::string_view s) {
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

namespace {

// The bytes at the end of s that start a UTF-8 sequence the end cuts off (0 to 3).
size_t CutSequenceTail(std::string_view s) {
    const size_t n = s.size();
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char b = static_cast<unsigned char>(s[n - back]);
        if ((b & 0xC0) == 0x80) continue;
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return len > back ? back : 0;
    }
    return 0;
}

// The line breaks in text (CR LF, LF or CR one each).
size_t CountBreaks(std::string_view text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t breaks = 0, i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 < n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const unsigned l = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const unsigned c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        if (!(l | c)) continue;
        const unsigned next = (l >> 1) | (t[i + 16] == '\n' ? 0x8000u : 0u);
        breaks += static_cast<size_t>(__builtin_popcount(l) + __builtin_popcount(c & ~next));
    }
#endif
    for (; i < n; ++i)
        if (t[i] == '\n' || (t[i] == '\r' && (i + 1 >= n || t[i + 1] != '\n'))) ++breaks;
    return breaks;
}

enum class PieceText { Utf8, Cp1252 };

// The hit lines of a text that comes in pieces. Whole lines are searched as SearchBytes
// searches them and the start of a line that goes on waits for the next piece; a line longer
// than a piece is searched with an overlap that holds a hit and the characters around it,
// and its text is kept up to kMaxHitLineBytes.
class PieceLines {
public:
    PieceLines(PieceText kind, const TermMatcher& m, FileResult& r, std::string& buf, size_t piece, bool validate)
        : kind_(kind), m_(m), r_(r), buf_(buf), piece_(piece), validate_(validate) {}

    size_t Held() const { return len_; }
    // Room for n more bytes after those held.
    char* Room(size_t n) {
        if (buf_.size() < len_ + n) buf_.resize(len_ + n);
        return buf_.data() + len_;
    }
    void Grow(size_t n) { len_ += n; }
    void Append(std::string_view s) {
        std::memcpy(Room(s.size()), s.data(), s.size());
        len_ += s.size();
    }

    // Searches what is held; eof: the text ends with it. False when the text is checked and
    // is not UTF-8.
    bool Run(bool eof) {
        if (validate_) {
            const std::string_view t(buf_.data(), len_);
            const size_t end = eof ? t.size() : t.size() - CutSequenceTail(t);
            if (end > valid_ && !ValidUtf8(t.substr(valid_, end - valid_))) return false;
            valid_ = std::max(valid_, end);
        }
        for (;;) {
            const std::string_view t(buf_.data(), len_);
            size_t pos = 0;
            if (pendingCr_ && !t.empty()) {
                pendingCr_ = false;
                if (t[0] == '\n') pos = 1;
            }
            if (long_) {
                pos = LongLine(t, eof);
                if (pos == npos) return true;
            }
            if (!WholeLines(t, pos, eof)) return true;
        }
    }

private:
    size_t Find(std::string_view t, size_t from) const {
        return kind_ == PieceText::Utf8 ? m_.Find(t, from) : m_.Find1252(t, from);
    }
    size_t HitLength() const { return kind_ == PieceText::Utf8 ? m_.HitLength() : m_.HitLength1252(); }
    size_t Chars(std::string_view t) const {
        return kind_ == PieceText::Utf8 ? static_cast<size_t>(Utf8Chars(t)) : t.size();
    }
    // A hit line's text from its bytes, cut after kMaxHitLineBytes (cut: t is cut already).
    std::string Text(std::string_view t, bool cut = false) const {
        if (t.size() > kMaxHitLineBytes) {
            t = t.substr(0, kMaxHitLineBytes);
            cut = true;
        }
        if (kind_ == PieceText::Cp1252) return ConvertToUtf8(t, kEncCp1252);
        if (cut) t.remove_suffix(CutSequenceTail(t));
        return std::string(t);
    }

    // Drops the first k bytes held.
    void Drop(size_t k) {
        std::memmove(buf_.data(), buf_.data() + k, len_ - k);
        len_ -= k;
        valid_ = valid_ > k ? valid_ - k : 0;
        seen_ = seen_ > k ? seen_ - k : 0;
        from_ = from_ > k ? from_ - k : 0;
    }

    // The lines that end in t[pos, ...), searched at once; the line that goes on stays. True
    // when that line is longer than a piece and is now searched as one.
    bool WholeLines(std::string_view t, size_t pos, bool eof) {
        size_t cut = t.size();
        if (!eof) {
            // After the last line break; a CR at the very end may be the first half of a CR LF.
            size_t e = t.size();
            if (e > pos && t[e - 1] == '\r') --e;
            cut = pos;
            for (size_t i = e; i > pos; --i)
                if (t[i - 1] == '\n' || t[i - 1] == '\r') {
                    cut = i;
                    break;
                }
        }
        if (cut > pos) {
            const std::string_view lines = t.substr(pos, cut - pos);
            CollectHits(
                lines, r_, [&](size_t from) { return Find(lines, from); },
                [&](size_t a, size_t b) { return Text(lines.substr(a, b - a)); },
                [&](size_t a, size_t p) { return static_cast<int>(Chars(lines.substr(a, p - a))); }, line_);
            line_ += static_cast<int>(CountBreaks(lines));
        }
        if (eof) {
            len_ = 0;
            return false;
        }
        const size_t rest = t.size() - cut;
        Drop(cut);
        if (rest <= piece_) return false;
        long_ = true;
        head_.clear();
        headCut_ = hit_ = false;
        seen_ = chars_ = from_ = 0;
        return true;
    }

    // Goes on with a line that started at or before t's start. The position after its line
    // break when it ends in t, else npos (the overlap is kept).
    size_t LongLine(std::string_view t, bool eof) {
        const size_t br = NextBreak(t, seen_);
        const bool ends = br < t.size();
        if (br > seen_) {
            const size_t add = std::min(br - seen_, kMaxHitLineBytes - head_.size());
            head_.append(t.data() + seen_, add);
            headCut_ = headCut_ || add < br - seen_;
            seen_ = br;
        }
        if (!hit_) {
            // A hit's bytes and four on either side decide it: one nearer the end waits.
            const std::string_view line = t.substr(0, br);
            const size_t m = HitLength();
            const size_t p = Find(line, from_);
            if (p != npos && (ends || eof || p + m + 4 <= line.size())) {
                hit_ = true;
                column_ = static_cast<int>(chars_ + Chars(line.substr(0, p)));
            } else if (line.size() > m + 3) {
                from_ = std::max(from_, line.size() - m - 3);
            }
        }
        if (!ends && !eof) {
            size_t keep = hit_ ? t.size() : (from_ >= 4 ? from_ - 4 : 0);
            if (validate_) keep = std::min(keep, valid_);
            chars_ += Chars(t.substr(0, keep));
            Drop(keep);
            return npos;
        }
        if (hit_) r_.Hits.push_back({line_, Text(head_, headCut_), column_});
        long_ = false;
        head_.clear();
        head_.shrink_to_fit();
        if (!ends) return t.size();
        ++line_;
        size_t next = br + 1;
        if (t[br] == '\r') {
            if (next < t.size()) next += t[next] == '\n';
            else if (!eof) pendingCr_ = true;
        }
        return next;
    }

    PieceText kind_;
    const TermMatcher& m_;
    FileResult& r_;
    std::string& buf_;
    size_t piece_;
    bool validate_;
    size_t len_ = 0;
    size_t valid_ = 0;         // bytes at the front known to be UTF-8
    int line_ = 0;             // the line the bytes held start in
    bool pendingCr_ = false;   // the bytes held start after a CR: an LF first belongs to it
    // A line longer than a piece.
    bool long_ = false;
    std::string head_;         // its first bytes
    bool headCut_ = false;
    size_t seen_ = 0;          // bytes held that are in head_ (or beyond it)
    size_t chars_ = 0;         // its characters before the bytes held
    size_t from_ = 0;          // where the search for its first hit goes on
    bool hit_ = false;
    int column_ = 0;
};

// How many of the raw bytes decode the same now as with the bytes that follow.
size_t DecodableLength(std::string_view raw, const std::string& enc) {
    const size_t n = raw.size();
    const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
    if (enc == kEncUcs2Le || enc == kEncUcs2Be || enc == kEncUtf16Le || enc == kEncUtf16Be) {
        // Whole units, and a high surrogate waits for its partner.
        size_t k = n & ~size_t(1);
        const bool big = enc == kEncUcs2Be || enc == kEncUtf16Be;
        if (k >= 2) {
            const unsigned char hi = big ? b[k - 2] : b[k - 1];
            if (hi >= 0xD8 && hi <= 0xDB) k -= 2;
        }
        return k;
    }
    if (enc == kEncUtf32Le || enc == kEncUtf32Be) return n & ~size_t(3);
    if (enc == kEncUtf8 || enc == kEncUtf8Bom) return n - CutSequenceTail(raw);
    if (enc == "cp932" || enc == "cp936" || enc == "cp949" || enc == "cp950") {
        // A byte below 0x40 is neither a lead nor a trail byte: a character ends after it.
        for (size_t i = n; i > 0; --i)
            if (b[i - 1] < 0x40) return i;
        // Else the pairs from the start (raw starts at a character).
        const bool sjis = enc == "cp932";
        size_t i = 0;
        while (i < n) {
            const bool lead = sjis ? (b[i] >= 0x81 && b[i] <= 0x9F) || (b[i] >= 0xE0 && b[i] <= 0xFC)
                                   : b[i] >= 0x81 && b[i] <= 0xFE;
            if (!lead) ++i;
            else if (i + 1 < n) i += 2;
            else break;
        }
        return i;
    }
    return n;  // one byte per character
}

}  // namespace

void SearchPieces(const ReadAtFn& readAt, const TermMatcher& m, std::string& buffer, const PieceOptions& o,
                  FileResult& r) {
    if (m.FindsNothing()) return;
    const size_t piece = std::max<size_t>(o.PieceSize, 1);
    auto readFull = [&](char* dst, size_t n, uint64_t at) -> std::ptrdiff_t {
        size_t got = 0;
        while (got < n) {
            const std::ptrdiff_t k = readAt(dst + got, n - got, at + got);
            if (k < 0) return -1;
            if (k == 0) break;
            got += static_cast<size_t>(k);
        }
        return static_cast<std::ptrdiff_t>(got);
    };
    auto stopped = [&] { return o.Cancel && o.Cancel->load(std::memory_order_relaxed); };
    std::string raw, text;  // the bytes of a text that is decoded, and its UTF-8
    auto report = [&] {
        if (o.OnPiece) o.OnPiece(buffer.size() + raw.size() + text.size());
    };
    auto fail = [&] {
        r.Hits.clear();
        r.Failed = true;
    };

    if (buffer.size() < piece) buffer.resize(piece);
    const std::ptrdiff_t first = readFull(buffer.data(), piece, 0);
    if (first < 0) return fail();
    report();
    if (static_cast<size_t>(first) < piece) {  // all of it
        SearchBytes(std::string_view(buffer.data(), static_cast<size_t>(first)), m, r);
        return;
    }

    constexpr size_t kHead = 4096;
    std::string head(buffer.data(), std::min(piece, kHead));
    if (head.size() < kHead) {
        head.resize(kHead);
        const std::ptrdiff_t k = readFull(head.data(), kHead, 0);
        if (k < 0) return fail();
        head.resize(static_cast<size_t>(k));
    }
    const std::string enc = MarkedEncoding(head);
    uint64_t offset = static_cast<uint64_t>(first);

    if (enc.empty()) {
        // The bytes as they are: UTF-8 while they are, else code page 1252 from the start.
        for (PieceText kind : {PieceText::Utf8, PieceText::Cp1252}) {
            PieceLines lines(kind, m, r, buffer, piece, kind == PieceText::Utf8);
            bool eof = false;
            if (kind == PieceText::Utf8) {
                lines.Grow(static_cast<size_t>(first));
            } else {
                r.Hits.clear();
                offset = 0;
            }
            bool isUtf8 = true;
            for (;;) {
                if (lines.Held() > 0 || eof) isUtf8 = lines.Run(eof);
                if (!isUtf8 || eof) break;
                if (stopped()) {
                    r.Stopped = true;
                    return;
                }
                const std::ptrdiff_t k = readFull(lines.Room(piece), piece, offset);
                if (k < 0) return fail();
                offset += static_cast<uint64_t>(k);
                lines.Grow(static_cast<size_t>(k));
                if (k == 0) eof = true;
                else report();
            }
            if (isUtf8) return;
        }
        return;
    }

    // A mark or a tag: decoded piece by piece.
    PieceLines lines(PieceText::Utf8, m, r, text, piece, false);
    raw.assign(buffer.data(), static_cast<size_t>(first));
    size_t rawLen = raw.size();
    bool start = true, eof = false;
    for (;;) {
        const size_t n = eof ? rawLen : DecodableLength(std::string_view(raw.data(), rawLen), enc);
        if (n > 0) {
            try {
                // Only the text's start has the UTF-8 mark to drop.
                lines.Append(ConvertToUtf8(std::string_view(raw.data(), n), !start && enc == kEncUtf8Bom ? kEncUtf8 : enc));
            } catch (const std::exception&) {
                return fail();
            }
            start = false;
            std::memmove(raw.data(), raw.data() + n, rawLen - n);
            rawLen -= n;
        }
        lines.Run(eof);
        if (eof) return;
        if (stopped()) {
            r.Stopped = true;
            return;
        }
        if (raw.size() < rawLen + piece) raw.resize(rawLen + piece);
        const std::ptrdiff_t k = readFull(raw.data() + rawLen, piece, offset);
        if (k < 0) return fail();
        offset += static_cast<uint64_t>(k);
        rawLen += static_cast<size_t>(k);
        if (k == 0) eof = true;
        else report();
    }
}

FileResult SearchFile(const std::string& fileName, const TermMatcher& m, std::string& buffer,
                      const PieceOptions& options) {
    FileResult r;
    r.File = fileName;
    if (m.FindsNothing()) return r;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.Failed = true;
        return r;
    }
    SearchPieces(
        [fd](char* dst, size_t n, uint64_t at) -> std::ptrdiff_t {
            for (;;) {
                const ssize_t k = ::pread(fd, dst, n, static_cast<off_t>(at));
                if (k >= 0 || errno != EINTR) return k;
            }
        },
        m, buffer, options, r);
    ::close(fd);
    return r;
}
void SearchBytes(std::string_view bytes, const TermMatcher& m, FileResult& r) {
    if (bytes.empty() || m.FindsNothing()) return;
    auto utf8Column = [&](std::string_view t) {
        return [t](size_t a, size_t p) { return Utf8Chars(t.substr(a, p - a)); };
    };
    if (!IsTaggedOrMarked(bytes)) {
        // Without a mark or tag the bytes are UTF-8 or code page 1252, both ASCII-based: an
        // ASCII term not found in them is not in the decoded text either.
        if (m.AsciiTerm() && m.FindAny(bytes) == npos) return;
        if (ValidUtf8(bytes)) {
            CollectHits(
                bytes, r, [&](size_t from) { return m.Find(bytes, from); },
                [&](size_t a, size_t b) { return std::string(bytes.substr(a, b - a)); }, utf8Column(bytes));
        } else {
            // Code page 1252 searched as it is; only the hit lines are decoded.
            CollectHits(
                bytes, r, [&](size_t from) { return m.Find1252(bytes, from); },
                [&](size_t a, size_t b) { return ConvertToUtf8(bytes.substr(a, b - a), kEncCp1252); },
                [](size_t a, size_t p) { return static_cast<int>(p - a); });
        }
        return;
    }
    // The text loader's decoding.
    const std::string encoding = GuessEncoding(bytes);
    std::string decoded;
    std::string_view text = bytes;
    if (encoding.empty()) return;
    // UTF-8 named by a tag may hold broken sequences: decoded, as the loader does.
    if (encoding != kEncUtf8 || !ValidUtf8(bytes)) {
        try {
            decoded = ConvertToUtf8(bytes, encoding);
        } catch (const std::exception&) {
            r.Failed = true;
            return;
        }
        text = decoded;
    }
    CollectHits(
        text, r, [&](size_t from) { return m.Find(text, from); },
        [&](size_t a, size_t b) { return std::string(text.substr(a, b - a)); }, utf8Column(text));
    return;
}

std::string FileNodeText(const FileResult& r) { return r.File + " (" + std::to_string(r.Hits.size()) + ")"; }

std::string LineNodeText(const std::string& fileName, const LineHit& h) {
    return ExtractFileName(fileName) + "(" + std::to_string(h.Index) + "): " + h.Text;
}

int TotalHits(const std::vector<FileResult>& results) {
    size_t n = 0;
    for (const FileResult& r : results) n += r.Hits.size();
    return static_cast<int>(n);
}

std::string LoadErrorText(const std::vector<FileResult>& results) {
    std::string out;
    int shown = 0, more = 0;
    for (const FileResult& r : results) {
        if (!r.Failed) continue;
        if (shown == 20) {
            ++more;
            continue;
        }
        if (!out.empty()) out += "\n";
        out += "Fehler beim Laden der Datei " + r.File;
        ++shown;
    }
    if (more > 0) out += "\n... und " + std::to_string(more) + " weitere";
    return out;
}

unsigned SearchThreadCount() {
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(hw, 1u, 8u);
}

ProjectSearch::~ProjectSearch() {
    cancel_ = true;
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

bool ProjectSearch::Start(std::vector<std::string> files, const std::string& term, FindAllOptions options,
                          unsigned threads, std::function<void()> onDone) {
    if (running_) return false;
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    files_ = std::move(files);
    matcher_ = std::make_unique<TermMatcher>(term, options);
    results_.assign(files_.size(), FileResult{});
    next_ = 0;
    done_ = 0;
    cancel_ = false;
    running_ = true;
    onDone_ = std::move(onDone);
    const unsigned n = static_cast<unsigned>(std::min<size_t>(std::max(threads, 1u), files_.size()));
    if (n == 0 || matcher_->FindsNothing()) {
        done_ = files_.size();
        if (onDone_) onDone_();
        return true;
    }
    active_ = n;
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
    return true;
}

void ProjectSearch::Work() {
    std::string buffer;
    PieceOptions pieces;
    pieces.Cancel = &cancel_;
    for (;;) {
        const size_t i = next_.fetch_add(1);
        if (i >= files_.size() || cancel_) break;
        results_[i] = SearchFile(files_[i], *matcher_, buffer, pieces);
        done_.fetch_add(1);
    }
    // The last worker out reports the end.
    if (active_.fetch_sub(1) == 1 && onDone_) onDone_();
}

std::vector<FileResult> ProjectSearch::Finish() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    std::vector<FileResult> out;
    if (!running_) return out;
    running_ = false;
    if (cancel_) {
        results_.clear();
        return out;
    }
    for (FileResult& r : results_)
        if (!r.Hits.empty() || r.Failed) out.push_back(std::move(r));
    results_.clear();
    return out;
}

std::vector<FileResult> SearchFiles(const std::vector<std::string>& files, const std::string& term,
                                    FindAllOptions options, unsigned threads) {
    ProjectSearch s;
    s.Start(files, term, options, threads);
    return s.Finish();
}

}  // namespace qavi
