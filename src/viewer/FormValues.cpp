// Plain values of loaded components: colours, fonts, captions and their mnemonics, the bytes
// of a picture property, the names of a file filter.

#include "viewer/FormLayout.h"

#include <algorithm>
#include <cctype>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"

namespace qavi {

using namespace layout;

namespace {

// Appends c to out, as its markup entity when c is one of the five XML-special characters and
// unchanged otherwise.
void Escape(std::string& out, char c) {
    switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
}

}  // namespace

namespace layout {

// Length of the UTF-8 character at s[i].
size_t CharLen(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The count comes from the lead byte: 0xC0 and up starts 2 bytes, 0xE0 and up 3, 0xF0 and up
    // 4. ASCII and stray continuation bytes (0x80 to 0xBF) count as 1, and the min keeps a
    // character cut off at the end of s inside s.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - i);
}

}  // namespace layout

// Looks up the standard colour names in any letter case; the table holds them as 0xRRGGBB. An
// unknown name leaves rgb untouched and gives false.
bool ColorNameToRgb(std::string_view name, uint32_t& rgb) {
    static const struct {
        const char* n;
        uint32_t rgb;
    } names[] = {
        {"clBlack", 0x000000},   {"clMaroon", 0x800000}, {"clGreen", 0x008000},
        {"clOlive", 0x808000},   {"clNavy", 0x000080},   {"clPurple", 0x800080},
        {"clTeal", 0x008080},    {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
        {"clRed", 0xFF0000},     {"clLime", 0x00FF00},   {"clYellow", 0xFFFF00},
        {"clBlue", 0x0000FF},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
        {"clWhite", 0xFFFFFF},   {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0},
        {"clCream", 0xFFFBF0},   {"clMedGray", 0xA0A0A4}, {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x808080},  {"clInfoBk", 0xFFFFE1},
    };
    for (const auto& e : names) {
        if (SameTextNoCase(name, e.n)) {
            rgb = e.rgb;
            return true;
        }
    }
    return false;
}

bool ColorToRgb(const LfmValue& v, uint32_t& rgb) {
    if (v.kind == LfmValue::kIdent) return ColorNameToRgb(v.Str, rgb);
    if (v.kind != LfmValue::kInt) return false;
    const uint64_t u = static_cast<uint64_t>(v.Int) & 0xFFFFFFFFu;
    if (u >> 24) return false;  // system colours, clNone, clDefault
    // Swaps red and blue out of the stored 0x00BBGGRR layout, so 0x0000FF becomes 0xFF0000.
    rgb = static_cast<uint32_t>(((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF));
    return true;
}

FontChoice ResolveFont(const LfmComponent& c) {
    bool own = false;
    for (const auto& p : c.Props)
        if (p.Name.size() > 5 && SameTextNoCase(std::string_view(p.Name).substr(0, 5), "Font.")) own = true;
    const LfmValue* pf = c.Prop("ParentFont");
    // Without an explicit ParentFont, a component inherits its parent's font unless it has any
    // Font.* property of its own.
    const bool parentFont = pf ? c.BoolProp("ParentFont", true) : !own;
    // Inheriting walks up to the nearest ancestor that has its own font; a root that inherits gets
    // the default FontChoice.
    if (parentFont && c.Parent) return ResolveFont(*c.Parent);
    FontChoice f;
    if (parentFont) return f;
    f.Name = c.StrProp("Font.Name");
    const int64_t h = c.IntProp("Font.Height", 0);
    // A negative Font.Height is a pixel height too, so either sign becomes the magnitude, clamped
    // to 0..500. Font.Size is handled the same way, clamped to 0..400.
    f.PixelHeight = static_cast<int>(std::clamp<int64_t>(h < 0 ? -h : h, 0, 500));
    if (const LfmValue* s = c.Prop("Font.Size"))
        f.Points = static_cast<double>(std::clamp<int64_t>(s->AsInt(0) < 0 ? -s->AsInt(0) : s->AsInt(0), 0, 400));
    const LfmValue* st = c.Prop("Font.Style");
    f.Bold = SetHas(st, "fsBold");
    f.Italic = SetHas(st, "fsItalic");
    f.Underline = SetHas(st, "fsUnderline");
    f.StrikeOut = SetHas(st, "fsStrikeOut");
    if (const LfmValue* col = c.Prop("Font.Color")) f.HasColor = ColorToRgb(*col, f.Rgb);
    return f;
}

std::string CaptionMarkup(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // "&&" is a literal ampersand. Any other '&' underlines the whole UTF-8 character after
        // it, so "&File" becomes "<u>F</u>ile". A trailing '&' is escaped like any other
        // character.
        if (s[i] == '&' && i + 1 < s.size()) {
            if (s[i + 1] == '&') {
                out += "&amp;";
                i += 2;
                continue;
            }
            const size_t n = CharLen(s, i + 1);
            out += "<u>";
            for (size_t k = 0; k < n; ++k) Escape(out, s[i + 1 + k]);
            out += "</u>";
            i += 1 + n;
            continue;
        }
        Escape(out, s[i]);
        ++i;
    }
    return out;
}

std::string CaptionText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Drops the '&' of a mnemonic and keeps the character after it, so "&&" leaves one '&' and
        // a trailing '&' stays.
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Strips an optional leading class name: a length byte from 1 to 63, then an identifier that
// starts with 'T'. It then strips a 32-bit little-endian size when that size fits the rest. A size
// of 0, or one larger than the data, returns everything after the name.
std::string GraphicFileBytes(std::string_view d) {
    if (d.empty()) return {};
    size_t p = 0;
    const size_t n = static_cast<unsigned char>(d[0]);
    if (n > 0 && n < 64 && d.size() > n + 1 && d[1] == 'T') {
        bool ident = true;
        for (size_t i = 1; i <= n; ++i)
            if (!(std::isalnum(static_cast<unsigned char>(d[i])) || d[i] == '_')) ident = false;
        if (ident) p = n + 1;
    }
    if (d.size() >= p + 4) {
        const uint32_t size = static_cast<uint32_t>(static_cast<unsigned char>(d[p])) |
                              static_cast<uint32_t>(static_cast<unsigned char>(d[p + 1])) << 8 |
                              static_cast<uint32_t>(static_cast<unsigned char>(d[p + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<unsigned char>(d[p + 3])) << 24;
        if (size > 0 && size <= d.size() - p - 4) return std::string(d.substr(p + 4, size));
    }
    return std::string(d.substr(p));
}

// Every even '|'-separated field is a display name, so "Text|*.txt|All|*.*" gives "Text" and
// "All", up to max names. An empty filter or a trailing '|' yields an empty last name.
std::vector<std::string> FilterNames(std::string_view filter, size_t max) {
    std::vector<std::string> names;
    int k = 0;
    for (size_t p = 0; p <= filter.size() && names.size() < max; ++k) {
        const size_t q = std::min(filter.find('|', p), filter.size());
        if (k % 2 == 0) names.emplace_back(filter.substr(p, q - p));
        p = q + 1;
    }
    return names;
}

}  // namespace qavi
