/*
 * Small text and number helpers of the viewer: reading the start text, the jump text of a popup
 * caption, the clipboard text and strip of missing classes, the scale steps, a rounding MulDiv,
 * and copying and scaling a component tree. ScaleLfm walks the tree from the root and hands each
 * component to ScaleProps. ScaleProps multiplies its position, size and spacing integers by
 * mul/div through MulDiv, then gives components that show the default font a scaled Font.Height.
 * CloneLfm makes a deep copy whose Parent links point into the copy.
 */
#include "viewer/ViewerTexts.h"

#include <algorithm>
#include <cstdint>

#include "common/uCommon.h"
#include "viewer/LfmReader.h"

namespace qavi {

namespace {

std::string Unquote(std::string s) {
    // Surrounding blanks go first, then every leading and trailing double quote, so '""a""'
    // becomes 'a'.
    s = Trim(s);
    while (!s.empty() && s.front() == '"') s.erase(0, 1);
    while (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

// The value after key + "=" up to the first of the given ends (or the end of the text).
std::string ValueOf(std::string_view text, std::string_view key, std::initializer_list<std::string_view> ends) {
    const size_t k = text.find(key);
    if (k == std::string_view::npos) return {};
    const size_t from = k + key.size();
    size_t to = text.size();
    // Ends are tried in the listed order; the first one present after the key ends the value, even
    // if another listed end comes sooner.
    for (std::string_view e : ends) {
        const size_t p = text.find(e, from);
        if (p != std::string_view::npos) {
            to = p;
            break;
        }
    }
    return Unquote(std::string(text.substr(from, to - from)));
}

// Integer properties that hold positions, sizes or spacings, scaled with the form.
bool IsScaledProperty(std::string_view name) {
    // Names are compared without case. Font.Size is not listed because ScaleProps handles it
    // separately.
    static const char* const kNames[] = {
        "Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight",
        "BorderSpacing.Left", "BorderSpacing.Top", "BorderSpacing.Right", "BorderSpacing.Bottom",
        "BorderSpacing.Around", "BorderSpacing.InnerBorder",
        "ChildSizing.LeftRightSpacing", "ChildSizing.TopBottomSpacing",
        "ChildSizing.HorizontalSpacing", "ChildSizing.VerticalSpacing",
        "Constraints.MinWidth", "Constraints.MinHeight", "Constraints.MaxWidth", "Constraints.MaxHeight",
        "DefaultColWidth", "DefaultRowHeight", "ButtonWidth", "ButtonHeight", "ItemHeight",
        "TabWidth", "TabHeight", "Indent", "Font.Height",
    };
    for (const char* n : kNames)
        if (SameTextNoCase(name, n)) return true;
    return false;
}

bool HasOwnFont(const LfmComponent& c) {
    for (const auto& p : c.Props)
        if (p.Name.size() > 5 && SameTextNoCase(std::string_view(p.Name).substr(0, 5), "Font.")) return true;
    return false;
}

void ScaleProps(LfmComponent& c, int mul, int div, int defaultFontPx, bool root) {
    bool fontSized = false;
    for (auto& p : c.Props) {
        if (p.Value.kind != LfmValue::kInt) continue;
        if (SameTextNoCase(p.Name, "Font.Size")) {
            // A size of 0 means none set and stays 0. Any other size keeps its sign and never
            // rounds to 0: at 100 to 150, 9 becomes 14.
            if (p.Value.Int != 0) {
                const long long s = MulDiv(p.Value.Int, mul, div);
                p.Value.Int = s == 0 ? (p.Value.Int < 0 ? -1 : 1) : s;
                fontSized = true;
            }
        } else if (IsScaledProperty(p.Name)) {
            const bool font = SameTextNoCase(p.Name, "Font.Height");
            // As with Font.Size, only a set height is scaled, and a result of 0 becomes -1 or 1.
            // Positions and sizes may become 0.
            if (font && p.Value.Int == 0) continue;
            const long long v = MulDiv(p.Value.Int, mul, div);
            p.Value.Int = font && v == 0 ? (p.Value.Int < 0 ? -1 : 1) : v;
            fontSized |= font;
        }
    }
    // A component that shows the default font itself gets it scaled; others take their
    // parent's, which is scaled already.
    if (fontSized || defaultFontPx <= 0) return;
    const bool own = HasOwnFont(c);
    const LfmValue* pf = c.Prop("ParentFont");
    // Without ParentFont, a component with any Font.* property counts as having its own font, and
    // one without follows its parent.
    const bool parentFont = pf ? c.BoolProp("ParentFont", true) : !own;
    if (root || !parentFont) {
        // At least 1 px. Default 13 px at 100 to 150 gives 20, stored as Font.Height -20.
        const long long px = std::max<long long>(1, MulDiv(defaultFontPx, mul, div));
        c.SetProp("Font.Height", LfmValue::MakeInt(-px));
    }
}

// Children get root=false, so only those not following their parent receive the default font.
void ScaleTree(LfmComponent& c, int mul, int div, int defaultFontPx) {
    for (auto& ch : c.Children) {
        ScaleProps(*ch, mul, div, defaultFontPx, false);
        ScaleTree(*ch, mul, div, defaultFontPx);
    }
}

}  // namespace

ViewerStartText ReadViewerStart(std::string_view text) {
    ViewerStartText s;
    // With text "File=a.lfm,RunTimeView=1,ID=7", File is "a.lfm", RunTimeView "1" and ID "7". A
    // missing key gives an empty string.
    s.File = ValueOf(text, "File=", {",RunTimeView=", ",ID="});
    s.RunTimeView = ValueOf(text, ",RunTimeView=", {","});
    s.ID = ValueOf(text, ",ID=", {","});
    return s;
}

std::string ViewerJumpText(const std::string& caption) {
    const size_t eq = caption.find('=');
    // With no "=" the whole caption is used; "Open=MenuOpenClick" gives "MenuOpenClick".
    return Trim(eq == std::string::npos ? caption : caption.substr(eq + 1));
}

bool IsPascalIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Only ASCII letters and underscores anywhere and digits after the first character, so
        // "1abc" and "Ä" fail.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

std::string MissingClassesClipboardText(const std::vector<std::string>& missing) {
    std::string out;
    for (const std::string& c : missing) {
        // Error lines and names that are not identifiers are skipped, so each output line is a
        // valid registration.
        if (StartsWith(c, "Fehler: ") || !IsPascalIdentifier(c)) continue;
        out += "  RegisterClass (" + c + "); slClasses.add ('" + c + "');\n";
    }
    return out;
}

MissingStrip MissingStripFor(bool loaded, const std::vector<std::string>& missing) {
    MissingStrip s;
    // After a load with nothing missing, only the header is shown, at its own height, and the list
    // stays hidden.
    if (loaded && missing.empty()) {
        s.Height = kMissingHeaderHeight;
        s.Header = "Klasse:";
        return s;
    }
    s.ListVisible = true;
    s.Height = kMissingStripHeight;
    // A failed load lists its error first: the heading says so.
    s.Header = loaded ? " Unbekannte Klassen" : " Fehler beim Laden des Formulars";
    s.Items = missing;
    return s;
}

const std::vector<int>& ViewerScales() {
    static const std::vector<int> scales = {25, 50, 75, 100, 125, 150, 200};
    return scales;
}

// The product is formed in 128 bits, so a * mul cannot overflow. Halves round away from zero: (7,
// 3, 2) gives 11 and (-7, 3, 2) gives -11. A div of 0 returns a unchanged.
long long MulDiv(long long a, long long mul, long long div) {
    if (div == 0) return a;
    const __int128 p = static_cast<__int128>(a) * mul;
    const __int128 d = div < 0 ? -static_cast<__int128>(div) : div;
    // A negative divisor is folded into the numerator's sign so that d stays positive for the
    // rounding.
    const __int128 n = div < 0 ? -p : p;
    const __int128 q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    const __int128 lim = INT64_MAX;
    // Results beyond 64 bits are clamped to plus or minus INT64_MAX.
    return static_cast<long long>(std::clamp<__int128>(q, -lim, lim));
}

std::unique_ptr<LfmComponent> CloneLfm(const LfmComponent& c) {
    auto out = std::make_unique<LfmComponent>();
    out->Keyword = c.Keyword;
    out->Name = c.Name;
    out->ClassName = c.ClassName;
    out->Line = c.Line;
    out->Props = c.Props;
    out->Children.reserve(c.Children.size());
    for (const auto& ch : c.Children) {
        out->Children.push_back(CloneLfm(*ch));
        // Each copied child points to its new parent; the copied root's Parent stays nullptr.
        out->Children.back()->Parent = out.get();
    }
    return out;
}

void ScaleLfm(LfmComponent& root, int mul, int div, int defaultFontPx) {
    // Equal factors change nothing, and a zero divisor is refused, so the tree stays as it was.
    if (mul == div || div == 0) return;
    // The root is passed as root and so always gets the scaled default font when it sets no font
    // size itself.
    ScaleProps(root, mul, div, defaultFontPx, true);
    ScaleTree(root, mul, div, defaultFontPx);
}

}  // namespace qavi
