/*
 * Converts text between UTF-8 and byte encodings. Bytes are classified by a leading mark, an
 * encoding tag or UTF-8 validity, then decoded to UTF-8 with undecodable parts written as U+FFFD
 * and the first bad offset reported. Encoding goes back through the same names, writing "?" for
 * characters the target lacks and raising a lossy flag. UTF-8, UTF-16, UTF-32, code page 1252 and
 * Latin-1 are converted in code, the other names through iconv by way of a name table. Helpers for
 * line breaks, wildcard file sizes and copying files sit alongside.
 */
#include "common/TextEncoding.h"

#include "common/FileUtil.h"
#include "common/uCommon.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qavi {

namespace {

// Written to the output for each byte or code unit that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;

// Code page 1252, bytes 0x80..0x9F. glibc's CP1252 rejects the five bytes the code page
// leaves undefined (81 8D 8F 90 9D); we map them to the C1 controls of the same value so
// that any file decodes and saving it again in 1252 gives back the same bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodings converted through iconv: our name -> iconv's name.
struct IconvName {
    const char* ours;
    const char* theirs;
};
// Keys are in the form NormalizeEncodingName leaves (lowercase, no hyphens), so lookups need a
// normalized name: "ISO-8859-15" becomes "iso885915".
constexpr IconvName kIconvNames[] = {
    {"iso885915", "ISO-8859-15"}, {"iso88592", "ISO-8859-2"}, {"cp1250", "CP1250"},
    {"cp1251", "CP1251"},         {"cp1253", "CP1253"},       {"cp1254", "CP1254"},
    {"cp1255", "CP1255"},         {"cp1256", "CP1256"},       {"cp1257", "CP1257"},
    {"cp1258", "CP1258"},         {"cp437", "CP437"},         {"cp850", "CP850"},
    {"cp852", "CP852"},           {"cp866", "CP866"},         {"cp874", "CP874"},
    {"cp932", "CP932"},           {"cp936", "CP936"},         {"cp949", "CP949"},
    {"cp950", "CP950"},           {"koi8", "KOI8-R"},
};

// Linear search; nullptr means the name is not in the table, and the callers then throw or report
// it unknown.
const char* IconvNameOf(std::string_view enc) {
    for (const auto& n : kIconvNames)
        if (enc == n.ours) return n.theirs;
    return nullptr;
}

// Picks 1 to 4 bytes by range without checking for surrogates or values above 0x10FFFF; every
// caller here passes checked values or U+FFFD. Example: U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 =
// 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at s[i] (no overlongs, no surrogates, at most
// U+10FFFF), 0 when there is none. Sets cp.
size_t Utf8SeqAt(std::string_view s, size_t i, char32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // Reads s[i] unchecked: callers keep i < s.size().
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t len;
    char32_t min;
    // Leads 0xC0 and 0xC1 are left out because every two-byte sequence with them is overlong;
    // leads from 0xF5 up would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid as a whole.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Example: E0 80 80 builds 0, below min 0x800, and is rejected as overlong; ED A0 80 builds
    // 0xD800, a surrogate, and is rejected too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Stops at the first invalid sequence; empty text is valid.
bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SeqAt(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Walks the code points of UTF-8 text; an invalid byte counts as U+FFFD.
template <class F>
void ForEachCodePoint(std::string_view s, F&& f) {
    char32_t cp;
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SeqAt(s, i, cp);
        // The walk then resumes at the next byte, so a broken sequence gives up to as many
        // replacements as bytes it spans.
        if (n == 0) {
            cp = kReplacement;
            n = 1;
        }
        f(cp);
        i += n;
    }
}

// Notes the first bad offset only.
void NoteBad(size_t* firstBad, size_t at) {
    // firstBad may be null; npos means nothing noted yet, so callers reset it to npos before
    // decoding.
    if (firstBad && *firstBad == std::string::npos) *firstBad = at;
}

std::string DecodeUtf16(std::string_view b, bool bigEndian, size_t* firstBad) {
    std::string out;
    out.reserve(b.size());
    // Builds a 16-bit unit from bytes i and i+1 in the chosen byte order.
    auto unit = [&](size_t i) -> char16_t {
        auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        return static_cast<char16_t>(hi << 8 | lo);
    };
    size_t i = 0;
    for (; i + 1 < b.size(); i += 2) {
        char16_t u = unit(i);
        // A high surrogate is paired only when a whole second unit follows. Example: little-endian
        // bytes 3D D8 00 DE give 0xD83D and 0xDE00, combined as 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600, and i then skips both units.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
            char16_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate still here is unpaired, a low one or a high one without its partner; its
        // byte offset is noted.
        if (u >= 0xD800 && u <= 0xDFFF) {  // a lone surrogate
            NoteBad(firstBad, i);
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    // An odd byte count leaves one last byte, which becomes one replacement.
    if (i < b.size()) {  // a dangling odd byte
        NoteBad(firstBad, i);
        AppendUtf8(out, kReplacement);
    }
    return out;
}

std::string EncodeUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    ForEachCodePoint(text, [&](char32_t c) {
        // U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200. Invalid UTF-8
        // reaches here as U+FFFD and no lossy flag is raised for it.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    });
    return out;
}

std::string DecodeUtf32(std::string_view b, bool bigEndian, size_t* firstBad) {
    std::string out;
    out.reserve(b.size());
    size_t i = 0;
    // Each four-byte unit is assembled most significant byte first, reading the unit forwards for
    // big-endian and backwards for little-endian.
    for (; i + 3 < b.size(); i += 4) {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            auto byte = static_cast<unsigned char>(b[i + (bigEndian ? k : 3 - k)]);
            c = (c << 8) | byte;
        }
        // Values above U+10FFFF and surrogates are noted and replaced; 1 to 3 trailing bytes give
        // one replacement below.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            NoteBad(firstBad, i);
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    if (i < b.size()) {
        NoteBad(firstBad, i);
        AppendUtf8(out, kReplacement);
    }
    return out;
}

std::string EncodeUtf32(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 4);
    // Every code point, U+FFFD for invalid input included, becomes exactly four bytes.
    ForEachCodePoint(text, [&](char32_t c) {
        for (int k = 0; k < 4; ++k) {
            int shift = bigEndian ? 24 - 8 * k : 8 * k;
            out += static_cast<char>((c >> shift) & 0xFF);
        }
    });
    return out;
}

std::string DecodeCp1252(std::string_view b) {
    std::string out;
    // Bytes from 0x80 up grow to 2 or 3 bytes of UTF-8, hence the extra room.
    out.reserve(b.size() + b.size() / 4);
    for (unsigned char c : b)
        AppendUtf8(out, (c >= 0x80 && c <= 0x9F) ? char32_t(kCp1252High[c - 0x80]) : char32_t(c));
    return out;
}

int Cp1252Byte(char32_t c) {
    // Inverse of DecodeCp1252: ASCII and 0xA0..0xFF map to themselves, the rest are searched in
    // the table, and -1 means 1252 has no byte for it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == c) return 0x80 + k;
    return -1;
}

std::string EncodeCp1252(std::string_view text, bool* lossy) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
        int b = Cp1252Byte(c);
        // lossy is only ever set here, never cleared, so callers start it false.
        if (b < 0 || c == kReplacement) {
            if (lossy) *lossy = true;
            b = '?';
        }
        out += static_cast<char>(b);
    });
    return out;
}

std::string DecodeLatin1(std::string_view b) {
    std::string out;
    out.reserve(b.size() * 2);
    // Each byte is its own code point, so every input decodes.
    for (unsigned char c : b) AppendUtf8(out, c);
    return out;
}

std::string EncodeLatin1(std::string_view text, bool* lossy) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
        // Anything above U+00FF becomes "?" and raises lossy.
        if (c > 0xFF) {
            if (lossy) *lossy = true;
            c = '?';
        }
        out += static_cast<char>(c);
    });
    return out;
}

class Iconv {
public:
    // iconv_open reports failure as (iconv_t)-1, turned into an EncodingError naming both
    // encodings; the object owns cd_ and closes it once, hence copying is deleted.
    Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw EncodingError(std::string("Zeichenkodierung wird nicht unterstützt: ") + from +
                                " -> " + to);
    }
    ~Iconv() { ::iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much as possible; returns false at an invalid or incomplete sequence,
    // leaving in/inLeft at it.
    bool Run(const char*& in, size_t& inLeft, std::string& out) {
        // E2BIG only means the 4 KB buffer filled, so its contents are kept and the loop goes on;
        // output made before any error is appended too, since the append runs before the check.
        char buf[4096];
        while (inLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            char* src = const_cast<char*>(in);
            size_t r = ::iconv(cd_, &src, &inLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            in = src;
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

std::string DecodeIconv(std::string_view b, const char* from, size_t* firstBad) {
    // Throws EncodingError when iconv lacks this conversion.
    Iconv cv("UTF-8", from);
    std::string out;
    const char* in = b.data();
    size_t left = b.size();
    // Each failure notes its offset, writes one U+FFFD and skips one byte; an incomplete sequence
    // at the end is handled the same way, so the loop ends once left reaches 0.
    while (!cv.Run(in, left, out)) {
        NoteBad(firstBad, static_cast<size_t>(in - b.data()));
        AppendUtf8(out, kReplacement);
        ++in, --left;
    }
    return out;
}

std::string EncodeIconv(std::string_view text, const char* to, bool* lossy) {
    Iconv cv(to, "UTF-8");
    std::string out;
    // Walk character by character through the failures: an unmappable character becomes "?".
    const char* in = text.data();
    size_t left = text.size();
    // The skip is the length of the UTF-8 sequence at the failure, or one byte when none is valid
    // there, so an unmappable character gives a single "?".
    while (!cv.Run(in, left, out)) {
        if (lossy) *lossy = true;
        out += '?';
        char32_t cp;
        size_t n = Utf8SeqAt(std::string_view(in, left), 0, cp);
        if (n == 0) n = 1;
        in += n, left -= n;
    }
    return out;
}

std::string NormalizeLineEnds(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            // CR LF counts as one break and a lone CR as another, both written as LF: "a\r\nb\rc"
            // becomes "a\nb\nc\n".
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    // Non-empty text always ends with LF; empty text stays empty.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

std::string Encode(std::string_view text, std::string_view encoding, bool* lossy) {
    std::string enc = NormalizeEncodingName(encoding);
    // Valid UTF-8 is returned as it is; otherwise each invalid byte becomes U+FFFD and lossy is
    // set. No mark is added here; EncodeTextFile adds it.
    if (enc == kEncUtf8 || enc == kEncUtf8Bom) {
        if (IsValidUtf8(text)) return std::string(text);
        if (lossy) *lossy = true;
        std::string out;
        ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
        return out;
    }
    // The UCS-2 and UTF-16 names give the same bytes, surrogate pairs included; they differ only
    // in the mark EncodingMark returns.
    if (enc == kEncUcs2Le || enc == kEncUcs2Be || enc == kEncUtf16Le || enc == kEncUtf16Be)
        return EncodeUtf16(text, enc == kEncUcs2Be || enc == kEncUtf16Be);
    if (enc == kEncUtf32Le || enc == kEncUtf32Be) return EncodeUtf32(text, enc == kEncUtf32Be);
    if (enc == kEncCp1252) return EncodeCp1252(text, lossy);
    if (enc == "iso88591") return EncodeLatin1(text, lossy);
    if (const char* name = IconvNameOf(enc)) return EncodeIconv(text, name, lossy);
    // The test is on the normalized name, but the message shows the name as given.
    throw EncodingError("Unbekannte Zeichenkodierung: " + std::string(encoding));
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// "*" any run, "?" one byte; nothing else is special.
bool WildMatch(std::string_view pat, std::string_view s) {
    // starP and starI remember the last "*" and how far into s it has matched.
    size_t p = 0, i = 0, starP = std::string_view::npos, starI = 0;
    while (i < s.size()) {
        if (p < pat.size() && (pat[p] == '?' || pat[p] == s[i])) {
            ++p, ++i;
        } else if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starI = i;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    return p == pat.size();
}

int64_t RegularFileSize(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file gives that file's size; missing paths and
    // non-regular files give -1.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

// Drops every hyphen and lowercases ASCII letters only; "ansi" then names code page 1252, so
// "ANSI" and "an-si" both become kEncCp1252.
std::string NormalizeEncodingName(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '-') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (out == "ansi") out = kEncCp1252;
    return out;
}

bool IsKnownEncoding(std::string_view name) {
    std::string enc = NormalizeEncodingName(name);
    // The names converted in code without iconv; any other known name must be in the iconv table.
    static const char* const own[] = {kEncUtf8,    kEncUtf8Bom, kEncUcs2Le, kEncUcs2Be,  kEncUtf16Le,
                                      kEncUtf16Be, kEncUtf32Le, kEncUtf32Be, kEncCp1252, "iso88591"};
    for (const char* n : own)
        if (enc == n) return true;
    return IconvNameOf(enc) != nullptr;
}

std::string MarkedEncoding(std::string_view b) {
    auto starts = [&](std::string_view m) { return b.substr(0, m.size()) == m; };
    using namespace std::string_view_literals;
    if (starts("\xEF\xBB\xBF"sv)) return kEncUtf8Bom;
    // The UTF-32 little-endian mark begins with the two bytes of the UCS-2 little-endian one, so
    // it has to be tested first.
    if (starts("\xFF\xFE\x00\x00"sv)) return kEncUtf32Le;
    if (starts("\x00\x00\xFE\xFF"sv)) return kEncUtf32Be;
    if (starts("\xFF\xFE"sv)) return kEncUcs2Le;
    if (starts("\xFE\xFF"sv)) return kEncUcs2Be;
    constexpr std::string_view tag = "{%encoding ";
    // The tag counts only at the very start and in any case; blanks after it are skipped and the
    // name ends at a blank, tab or "}", so "{%Encoding CP-1250}" gives "cp1250".
    if (b.size() >= tag.size() && AsciiLower(b.substr(0, tag.size())) == tag) {
        size_t i = tag.size();
        while (i < b.size() && (b[i] == ' ' || b[i] == '\t')) ++i;
        size_t j = i;
        while (j < b.size() && b[j] != ' ' && b[j] != '\t' && b[j] != '}') ++j;
        std::string name = NormalizeEncodingName(b.substr(i, j - i));
        // A name we cannot convert falls through to the rules below, and so does one of the
        // forms that need a mark: a text that starts with this tag has none.
        if (IsKnownEncoding(name) && EncodingMark(name).empty() && name != kEncUtf16Le && name != kEncUtf16Be)
            return name;
    }
    return "";
}

std::string GuessEncoding(std::string_view b) {
    // Empty input gives "" rather than an encoding, which the loaders turn into empty text; after
    // a mark or tag, valid UTF-8 wins, and anything else is read as 1252, which decodes every
    // byte.
    if (b.empty()) return "";
    if (std::string marked = MarkedEncoding(b); !marked.empty()) return marked;
    if (IsValidUtf8(b)) return kEncUtf8;
    return kEncCp1252;
}

std::string ForcedEncoding(std::string_view mode, std::string_view b) {
    using namespace std::string_view_literals;
    auto starts = [&](std::string_view m) { return b.substr(0, m.size()) == m; };
    // The marked form is chosen only when the bytes really start with its mark, else the unmarked
    // one: "UTF-16L" on bytes without that mark gives kEncUtf16Le. Unknown modes give "".
    if (mode == "UTF-8") return starts("\xEF\xBB\xBF"sv) ? kEncUtf8Bom : kEncUtf8;
    if (mode == "UTF-16L") return starts("\xFF\xFE"sv) ? kEncUcs2Le : kEncUtf16Le;
    if (mode == "UTF-16B") return starts("\xFE\xFF"sv) ? kEncUcs2Be : kEncUtf16Be;
    if (mode == "ANSI") return kEncCp1252;
    return "";
}

std::string ConvertToUtf8(std::string_view b, std::string_view encoding, size_t* firstBad) {
    if (firstBad) *firstBad = std::string::npos;
    std::string enc = NormalizeEncodingName(encoding);
    if (enc == kEncUtf8 || enc == kEncUtf8Bom) {
        size_t skipped = 0;
        // The mark is removed only when present; skipped is added to each noted offset so that
        // offsets count from the first byte of b as passed in.
        if (enc == kEncUtf8Bom && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(skipped = 3);
        if (IsValidUtf8(b)) return std::string(b);
        std::string out;
        char32_t cp;
        for (size_t i = 0; i < b.size();) {
            size_t n = Utf8SeqAt(b, i, cp);
            if (n == 0) {
                NoteBad(firstBad, skipped + i);
                cp = kReplacement;
                n = 1;
            }
            AppendUtf8(out, cp);
            i += n;
        }
        return out;
    }
    if (enc == kEncUcs2Le || enc == kEncUcs2Be || enc == kEncUtf16Le || enc == kEncUtf16Be)
        return DecodeUtf16(b, enc == kEncUcs2Be || enc == kEncUtf16Be, firstBad);
    if (enc == kEncUtf32Le || enc == kEncUtf32Be) return DecodeUtf32(b, enc == kEncUtf32Be, firstBad);
    // 1252 and Latin-1 decoding never fails, so firstBad stays npos for them.
    if (enc == kEncCp1252) return DecodeCp1252(b);
    if (enc == "iso88591") return DecodeLatin1(b);
    if (const char* name = IconvNameOf(enc)) return DecodeIconv(b, name, firstBad);
    throw EncodingError("Unbekannte Zeichenkodierung: " + std::string(encoding));
}

std::string ConvertFromUtf8(std::string_view text, std::string_view encoding) {
    // The lossy report is dropped: "?" substitutions happen silently; CanEncode runs the same
    // conversion to ask for them.
    return Encode(text, encoding, nullptr);
}

std::string EncodingMark(std::string_view encoding) {
    std::string enc = NormalizeEncodingName(encoding);
    using namespace std::string_literals;
    // Plain UTF-8, the kEncUtf16 names and all single-byte and iconv encodings give an empty mark.
    // The UTF-32 marks need the string literals because they hold NUL bytes, which a plain char
    // pointer would cut off.
    if (enc == kEncUtf8Bom) return "\xEF\xBB\xBF";
    if (enc == kEncUcs2Le) return "\xFF\xFE";
    if (enc == kEncUcs2Be) return "\xFE\xFF";
    if (enc == kEncUtf32Le) return "\xFF\xFE\x00\x00"s;
    if (enc == kEncUtf32Be) return "\x00\x00\xFE\xFF"s;
    return "";
}

bool CanEncode(std::string_view text, std::string_view encoding) {
    bool lossy = false;
    // Encodes the whole text just for the flag; an unknown name throws EncodingError as Encode
    // does.
    Encode(text, encoding, &lossy);
    return !lossy;
}

void LoadFileAsUtf8(std::string& text, const std::string& fileName, std::string& encoding) {
    std::string bytes, why;
    if (!ReadFileBytes(fileName, bytes, &why))
        throw FileError("Die Datei " + fileName + " konnte nicht gelesen werden: " + why);
    encoding = GuessEncoding(bytes);
    // An empty file gives empty text and an empty encoding; line ends stay as in the file, unlike
    // LoadStreamAsUtf8.
    text = encoding.empty() ? std::string() : ConvertToUtf8(bytes, encoding);
}

LineBreak DetectLineBreak(std::string_view t) {
    size_t count[3] = {0, 0, 0};
    int first = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        int kind;
        if (t[i] == '\n') {
            kind = static_cast<int>(LineBreak::Lf);
        } else if (t[i] != '\r') {
            continue;
        } else if (i + 1 < t.size() && t[i + 1] == '\n') {
            kind = static_cast<int>(LineBreak::CrLf);
            ++i;
        } else {
            kind = static_cast<int>(LineBreak::Cr);
        }
        if (first < 0) first = kind;
        ++count[kind];
    }
    // Text without any break reports Lf.
    if (first < 0) return LineBreak::Lf;
    // count is indexed by the enum's value. The most frequent kind wins, and a tie with the first
    // kind seen keeps that kind: "a\nb\r\n" gives Lf.
    int best = first;
    for (int k = 0; k < 3; ++k)
        if (count[k] > count[best]) best = k;
    return static_cast<LineBreak>(best);
}

// Like NormalizeLineEnds but without adding a final LF, so text without CR comes back unchanged.
std::string LfText(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\r') {
            out += t[i];
        } else {
            out += '\n';
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        }
    }
    return out;
}

std::string WithLineBreaks(std::string_view lfText, LineBreak lineBreak) {
    // Expects text with LF breaks only; any CR in it is copied as it is.
    if (lineBreak == LineBreak::Lf) return std::string(lfText);
    std::string out;
    out.reserve(lfText.size() + lfText.size() / 16);
    for (char c : lfText) {
        if (c != '\n') {
            out += c;
        } else if (lineBreak == LineBreak::CrLf) {
            out += "\r\n";
        } else {
            out += '\r';
        }
    }
    return out;
}

void LoadStreamAsUtf8(std::string& text, std::string_view stream, std::string& encoding,
                      LineBreak* lineBreak, size_t* firstBad) {
    encoding = GuessEncoding(stream);
    if (firstBad) *firstBad = std::string::npos;
    std::string decoded = encoding.empty() ? std::string() : ConvertToUtf8(stream, encoding, firstBad);
    // The break kind is taken from the decoded text before NormalizeLineEnds turns every break
    // into LF, which is why decoding and normalizing are separate steps.
    if (lineBreak) *lineBreak = DetectLineBreak(decoded);
    text = encoding.empty() ? std::string() : NormalizeLineEnds(decoded);
}

std::string EncodeTextFile(std::string_view text, std::string_view encoding) {
    std::string bytes = ConvertFromUtf8(text, encoding);
    std::string enc = NormalizeEncodingName(encoding);
    // Empty text gets a mark only for UTF-8 with mark: an empty UCS-2 file stays zero bytes, while
    // an empty kEncUtf8Bom file holds its three mark bytes.
    if (!bytes.empty() || enc == kEncUtf8Bom) bytes.insert(0, EncodingMark(enc));
    return bytes;
}

void SaveTextWithEncoding(const std::string& fileName, std::string_view text,
                          std::string_view encoding) {
    // The bytes are built before the write, so an encoding error throws before the file is
    // touched.
    WriteFileAtomic(fileName, EncodeTextFile(text, encoding));
}

int TestFormStreamFormat(std::string_view s) {
    unsigned char b[4] = {0, 0, 0, 0};
    // Missing bytes stay zero, so an empty or very short stream can count as binary through the
    // all-zero test.
    for (size_t i = 0; i < 4 && i < s.size(); ++i) b[i] = static_cast<unsigned char>(s[i]);
    if (b[0] == 0xFF || std::memcmp(b, "TPF0", 4) == 0 || (b[0] | b[1] | b[2] | b[3]) == 0)
        return fsBinary;
    // Otherwise the first byte alone decides text: tab, 11, CR, space, or the letters o, O, i and
    // I.
    switch (b[0]) {
        case 9: case 11: case 13: case ' ': case 'o': case 'O': case 'i': case 'I':
            return fsText;
        default:
            break;
    }
    // Tested after the text cases; 0xEF is none of them, so they cannot collide.
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return fsTextUtf8Bom;
    return fsUnknown;
}

int64_t GetFileSize(const std::string& fileName) {
    std::string dir = ExtractFilePath(fileName), name = ExtractFileName(fileName);
    // A file really named with "*" or "?" is itself the one asked for.
    const int64_t exact = RegularFileSize(fileName);
    if (exact >= 0 || !HasWildcard(name)) return exact;
    // Only the name part may hold wildcards; dir is taken literally, and an empty one means the
    // current folder.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return -1;
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d))
        if (WildMatch(name, e->d_name)) hits.emplace_back(e->d_name);
    ::closedir(d);
    // Sorted bytewise so the result does not depend on readdir's order; the first match that is a
    // regular file gives the size, so ".", ".." and folders are passed over.
    std::sort(hits.begin(), hits.end());
    for (const auto& h : hits) {
        int64_t size = RegularFileSize(dir + h);
        if (size >= 0) return size;
    }
    return -1;
}

bool CopyFileStream(const std::string& source, const std::string& dest) {
    std::string bytes, why;
    // A source that cannot be read throws FileError, while a failed write returns false instead.
    if (!ReadFileBytes(source, bytes, &why))
        throw FileError("Die Datei " + source + " konnte nicht gelesen werden: " + why);
    try {
        WriteFileAtomic(dest, bytes);
    } catch (const FileError&) {
        return false;
    }
    return true;
}

}  // namespace qavi
