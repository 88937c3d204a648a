#include "viewer/FormLayout.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "common/uCommon.h"
#include "viewer/LfmReader.h"

namespace qavi {

namespace {

bool SetHas(const LfmValue* v, std::string_view name) {
    if (!v || v->kind != LfmValue::kSet) return false;
    for (const auto& n : v->Names)
        if (SameTextNoCase(n, name)) return true;
    return false;
}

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

// Length of the UTF-8 character at s[i].
size_t CharLen(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - i);
}

// The size a control has when the form text gives none, as the class library creates it.
void DefaultSize(const LfmComponent& c, int64_t& w, int64_t& h) {
    static const struct {
        const char* cls;
        int w, h;
    } sizes[] = {
        {"TPanel", 170, 50},      {"TGroupBox", 185, 105},  {"TButton", 75, 25},
        {"TBitBtn", 75, 30},      {"TSpeedButton", 23, 22}, {"TEdit", 80, 23},
        {"TMemo", 150, 90},       {"TCheckBox", 90, 19},    {"TRadioButton", 90, 19},
        {"TListBox", 100, 80},    {"TComboBox", 100, 23},   {"TStringGrid", 200, 100},
        {"TDrawGrid", 200, 100},  {"TImage", 90, 90},       {"TShape", 65, 65},
        {"TBevel", 50, 50},       {"TPageControl", 200, 200}, {"TProgressBar", 100, 20},
        {"TTrackBar", 100, 25},   {"TScrollBar", 121, 17},  {"TSplitter", 5, 100},
        {"TToolBar", 100, 26},    {"TStatusBar", 100, 23},  {"TLabel", 65, 17},
        {"TScrollBox", 150, 150}, {"TTreeView", 121, 97},   {"TListView", 250, 150},
    };
    w = h = 0;
    if (c.ClassName == "TToolButton") {
        w = c.Parent ? c.Parent->IntProp("ButtonWidth", 23) : 23;
        h = c.Parent ? c.Parent->IntProp("ButtonHeight", 22) : 22;
        return;
    }
    for (const auto& e : sizes) {
        if (c.ClassName == e.cls) {
            w = e.w;
            h = e.h;
            return;
        }
    }
}

}  // namespace

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxCoord, kMaxCoord)); }
int ClampSize(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kMaxCoord)); }

AlignKind AlignOf(std::string_view a) {
    if (SameTextNoCase(a, "alTop")) return AlignKind::Top;
    if (SameTextNoCase(a, "alBottom")) return AlignKind::Bottom;
    if (SameTextNoCase(a, "alLeft")) return AlignKind::Left;
    if (SameTextNoCase(a, "alRight")) return AlignKind::Right;
    if (SameTextNoCase(a, "alClient")) return AlignKind::Client;
    if (SameTextNoCase(a, "alCustom")) return AlignKind::Custom;
    return AlignKind::None;
}

Placement PlacementOf(const LfmComponent& c) {
    Placement s;
    int64_t dw = 0, dh = 0;
    DefaultSize(c, dw, dh);
    s.design = {ClampCoord(c.IntProp("Left", 0)), ClampCoord(c.IntProp("Top", 0)),
                ClampSize(c.IntProp("Width", dw)), ClampSize(c.IntProp("Height", dh))};
    std::string align = c.IdentProp("Align");
    if (align.empty()) {
        const std::string& k = c.ClassName;
        if (k == "TToolBar" || k == "TCoolBar" || k == "THeaderControl") align = "alTop";
        else if (k == "TStatusBar") align = "alBottom";
        else if (k == "TSplitter") align = "alLeft";
    }
    s.align = AlignOf(align);
    if (const LfmValue* a = c.Prop("Anchors"); a && a->kind == LfmValue::kSet) {
        s.akLeft = SetHas(a, "akLeft");
        s.akTop = SetHas(a, "akTop");
        s.akRight = SetHas(a, "akRight");
        s.akBottom = SetHas(a, "akBottom");
    }
    const int around = ClampSize(c.IntProp("BorderSpacing.Around", 0));
    s.spL = around + ClampSize(c.IntProp("BorderSpacing.Left", 0));
    s.spT = around + ClampSize(c.IntProp("BorderSpacing.Top", 0));
    s.spR = around + ClampSize(c.IntProp("BorderSpacing.Right", 0));
    s.spB = around + ClampSize(c.IntProp("BorderSpacing.Bottom", 0));
    s.visible = c.BoolProp("Visible", true);
    const std::string& k = c.ClassName;
    s.autoSize = (k == "TLabel" || k == "TCheckBox" || k == "TRadioButton") && c.BoolProp("AutoSize", true) &&
                 !(k == "TLabel" && c.BoolProp("WordWrap", false));
    return s;
}

std::vector<LayoutRect> LayoutChildren(const std::vector<Placement>& placements, int designW, int designH,
                                       int nowW, int nowH, Insets in) {
    std::vector<Placement> ch = placements;
    for (auto& s : ch) {
        if (!s.autoSize || s.align != AlignKind::None) continue;
        if (s.akRight && !s.akLeft) s.design.x += s.design.w - s.natW;
        if (s.akBottom && !s.akTop) s.design.y += s.design.h - s.natH;
        s.design.w = s.natW;
        s.design.h = s.natH;
    }
    std::vector<LayoutRect> r(ch.size());
    LayoutRect rem{in.l, in.t, std::max(0, nowW - in.l - in.r), std::max(0, nowH - in.t - in.b)};
    auto ordered = [&](AlignKind k, auto less) {
        std::vector<size_t> idx;
        for (size_t i = 0; i < ch.size(); ++i)
            if (ch[i].align == k && ch[i].visible) idx.push_back(i);
        std::stable_sort(idx.begin(), idx.end(), less);
        return idx;
    };
    for (size_t i : ordered(AlignKind::Top, [&](size_t a, size_t b) { return ch[a].design.y < ch[b].design.y; })) {
        const auto& s = ch[i];
        r[i] = {rem.x + s.spL, rem.y + s.spT, std::max(0, rem.w - s.spL - s.spR), s.design.h};
        const int used = std::min(rem.h, s.design.h + s.spT + s.spB);
        rem.y += used;
        rem.h -= used;
    }
    for (size_t i : ordered(AlignKind::Bottom, [&](size_t a, size_t b) {
             return ch[a].design.y + ch[a].design.h > ch[b].design.y + ch[b].design.h;
         })) {
        const auto& s = ch[i];
        r[i] = {rem.x + s.spL, rem.y + rem.h - s.spB - s.design.h, std::max(0, rem.w - s.spL - s.spR),
                s.design.h};
        rem.h -= std::min(rem.h, s.design.h + s.spT + s.spB);
    }
    for (size_t i : ordered(AlignKind::Left, [&](size_t a, size_t b) { return ch[a].design.x < ch[b].design.x; })) {
        const auto& s = ch[i];
        r[i] = {rem.x + s.spL, rem.y + s.spT, s.design.w, std::max(0, rem.h - s.spT - s.spB)};
        const int used = std::min(rem.w, s.design.w + s.spL + s.spR);
        rem.x += used;
        rem.w -= used;
    }
    for (size_t i : ordered(AlignKind::Right, [&](size_t a, size_t b) {
             return ch[a].design.x + ch[a].design.w > ch[b].design.x + ch[b].design.w;
         })) {
        const auto& s = ch[i];
        r[i] = {rem.x + rem.w - s.spR - s.design.w, rem.y + s.spT, s.design.w,
                std::max(0, rem.h - s.spT - s.spB)};
        rem.w -= std::min(rem.w, s.design.w + s.spL + s.spR);
    }
    for (size_t i = 0; i < ch.size(); ++i) {
        const auto& s = ch[i];
        if (s.align == AlignKind::Client) {
            r[i] = {rem.x + s.spL, rem.y + s.spT, std::max(0, rem.w - s.spL - s.spR),
                    std::max(0, rem.h - s.spT - s.spB)};
        } else if (s.align == AlignKind::None || s.align == AlignKind::Custom) {
            const int dw = nowW - designW, dh = nowH - designH;
            LayoutRect q = s.design;
            if (s.akRight && s.akLeft) q.w = std::max(0, q.w + dw);
            else if (s.akRight) q.x += dw;
            else if (!s.akLeft) q.x += dw / 2;
            if (s.akBottom && s.akTop) q.h = std::max(0, q.h + dh);
            else if (s.akBottom) q.y += dh;
            else if (!s.akTop) q.y += dh / 2;
            r[i] = q;
        }
    }
    return r;
}

Insets PanelInsets(const LfmComponent& c) {
    int n = ClampSize(c.IntProp("BorderWidth", 0));
    const int bevel = ClampSize(c.IntProp("BevelWidth", 1));
    const std::string outer = c.IdentProp("BevelOuter", "bvRaised");
    const std::string inner = c.IdentProp("BevelInner", "bvNone");
    if (!SameTextNoCase(outer, "bvNone")) n += bevel;
    if (!SameTextNoCase(inner, "bvNone")) n += bevel;
    return {n, n, n, n};
}

void DesignClientSize(const LfmComponent& c, int& w, int& h) {
    w = ClampSize(c.IntProp("ClientWidth", c.IntProp("Width", 0)));
    h = ClampSize(c.IntProp("ClientHeight", c.IntProp("Height", 0)));
}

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
    rgb = static_cast<uint32_t>(((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF));
    return true;
}

FontChoice ResolveFont(const LfmComponent& c) {
    bool own = false;
    for (const auto& p : c.Props)
        if (p.Name.size() > 5 && SameTextNoCase(std::string_view(p.Name).substr(0, 5), "Font.")) own = true;
    const LfmValue* pf = c.Prop("ParentFont");
    const bool parentFont = pf ? c.BoolProp("ParentFont", true) : !own;
    if (parentFont && c.Parent) return ResolveFont(*c.Parent);
    FontChoice f;
    if (parentFont) return f;
    f.Name = c.StrProp("Font.Name");
    const int64_t h = c.IntProp("Font.Height", 0);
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
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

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
