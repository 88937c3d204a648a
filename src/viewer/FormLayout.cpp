#include "viewer/FormLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

#include "common/uCommon.h"
#include "viewer/FormPictures.h"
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

// The size a control has when the form text gives none, as the class library loads it: most
// controls are 1 x 1 and graphic ones 0 x 0; a few keep the size they are created with, or
// the height they size themselves to.
void DefaultSize(const LfmComponent& c, int64_t& w, int64_t& h) {
    static const struct {
        const char* cls;
        int w, h;
    } sizes[] = {
        {"TPanel", 1, 1},         {"TGroupBox", 1, 1},      {"TButton", 1, 1},
        {"TBitBtn", 1, 1},        {"TSpeedButton", 0, 0},   {"TEdit", 1, 25},
        {"TMemo", 36, 36},        {"TCheckBox", 21, 21},    {"TRadioButton", 21, 21},
        {"TListBox", 1, 1},       {"TComboBox", 1, 27},     {"TStringGrid", 200, 100},
        {"TDrawGrid", 200, 100},  {"TImage", 0, 0},         {"TShape", 0, 0},
        {"TBevel", 0, 0},         {"TPageControl", 1, 1},   {"TProgressBar", 1, 1},
        {"TTrackBar", 1, 39},     {"TScrollBar", 1, 16},    {"TSplitter", 5, 1},
        {"TToolBar", 1, 32},      {"TStatusBar", 1, 21},    {"TLabel", 1, 1},
        {"TScrollBox", 1, 1},     {"TTreeView", 121, 97},   {"TListView", 1, 1},
        {"TCheckListBox", 1, 1},  {"TPaintBox", 0, 0},      {"TRadioGroup", 1, 1},
        {"TCheckGroup", 1, 1},    {"TSpinEdit", 1, 25},     {"TFloatSpinEdit", 1, 25},
        {"TToggleBox", 1, 1},     {"TStaticText", 1, 1},    {"TColorBox", 1, 25},
        {"TMaskEdit", 1, 25},     {"TCoolBar", 1, 75},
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

namespace {

SideRef SideOf(std::string_view v) {
    if (SameTextNoCase(v, "asrBottom") || SameTextNoCase(v, "asrRight")) return SideRef::Bottom;
    if (SameTextNoCase(v, "asrCenter")) return SideRef::Center;
    return SideRef::Top;
}

// Classes the class library sizes to their content by default, on both axes or on the height.
bool AutoSizesByDefault(const std::string& k) {
    return k == "TLabel" || k == "TCheckBox" || k == "TRadioButton";
}
bool AutoSizesHeight(const std::string& k) {
    return k == "TEdit" || k == "TMaskEdit" || k == "TLabeledEdit" || k == "TSpinEdit" || k == "TFloatSpinEdit" ||
           k == "TComboBox" || k == "TColorBox" || k == "TFilterComboBox" || k == "TDateEdit" ||
           k == "TCalcEdit" || k == "TDirectoryEdit" || k == "TFileNameEdit";
}

}  // namespace

Placement PlacementOf(const LfmComponent& c) {
    Placement s;
    s.name = c.Name;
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
    } else if (s.align != AlignKind::None && s.align != AlignKind::Custom) {
        // Unwritten Anchors of an aligned control are those of its Align: all but the far side.
        s.akLeft = s.align != AlignKind::Right;
        s.akTop = s.align != AlignKind::Bottom;
        s.akRight = s.align != AlignKind::Left;
        s.akBottom = s.align != AlignKind::Top;
    }
    static const char* const sides[4] = {"AnchorSideLeft", "AnchorSideTop", "AnchorSideRight", "AnchorSideBottom"};
    for (int i = 0; i < 4; ++i) {
        const std::string base = sides[i];
        AnchorTie& t = s.tie[i];
        t.control = c.IdentProp(base + ".Control");
        if (t.control.empty()) continue;
        t.toParent = c.Parent && SameTextNoCase(c.Parent->Name, t.control);
        if (c.Parent && !t.toParent && (SameTextNoCase(t.control, "Owner") || !c.Parent->Parent)) {
            // The root is named in the text by its first name (or as "Owner"); the loader renamed it.
            bool sibling = false;
            for (const auto& o : c.Parent->Children)
                if (SameTextNoCase(o->Name, t.control)) sibling = true;
            t.toParent = !sibling && (SameTextNoCase(t.control, "Owner") || !c.Parent->Parent);
        }
        t.side = SideOf(c.IdentProp(base + ".Side"));
    }
    const int around = ClampSize(c.IntProp("BorderSpacing.Around", 0));
    s.spL = around + ClampSize(c.IntProp("BorderSpacing.Left", 0));
    s.spT = around + ClampSize(c.IntProp("BorderSpacing.Top", 0));
    s.spR = around + ClampSize(c.IntProp("BorderSpacing.Right", 0));
    s.spB = around + ClampSize(c.IntProp("BorderSpacing.Bottom", 0));
    // A splitter sits right at its neighbours: its own BorderSpacing does not count.
    if (c.ClassName == "TSplitter") s.spL = s.spT = s.spR = s.spB = 0;
    s.inner = static_cast<int>(std::clamp<int64_t>(c.IntProp("BorderSpacing.InnerBorder", 0), 0, 1000));
    s.minW = ClampSize(c.IntProp("Constraints.MinWidth", 0));
    s.maxW = ClampSize(c.IntProp("Constraints.MaxWidth", 0));
    s.minH = ClampSize(c.IntProp("Constraints.MinHeight", 0));
    s.maxH = ClampSize(c.IntProp("Constraints.MaxHeight", 0));
    s.visible = c.BoolProp("Visible", true);
    const std::string& k = c.ClassName;
    s.autoSize = c.BoolProp("AutoSize", AutoSizesByDefault(k)) && !AutoSizesHeight(k);
    s.autoH = !s.autoSize && AutoSizesHeight(k) && c.BoolProp("AutoSize", true);
    auto cellAlign = [&](const char* prop) {
        const std::string a = c.IdentProp(prop);
        return SameTextNoCase(a, "ccaLeftTop")       ? Placement::Cell::LeftTop
               : SameTextNoCase(a, "ccaCenter")      ? Placement::Cell::Center
               : SameTextNoCase(a, "ccaRightBottom") ? Placement::Cell::RightBottom
                                                     : Placement::Cell::Fill;
    };
    s.inCellH = cellAlign("BorderSpacing.CellAlignHorizontal");
    s.inCellV = cellAlign("BorderSpacing.CellAlignVertical");
    // What the GTK2 widgets ask for in a cell, whatever their Width and text.
    static const struct {
        const char* cls;
        int w, h;
    } asks[] = {
        {"TEdit", 83, 0},      {"TMaskEdit", 83, 0},  {"TSpinEdit", 52, 0}, {"TFloatSpinEdit", 52, 0},
        {"TComboBox", 104, 0}, {"TColorBox", 104, 0}, {"TMemo", 156, 36},   {"TListBox", 104, 83},
    };
    for (const auto& a : asks)
        if (k == a.cls) s.cellW = a.w, s.cellH = a.h;
    // What other GTK2 widgets ask for where their size is not held, whatever their size in the
    // text (lying down; standing when vertical).
    static const struct {
        const char* cls;
        int w, h;
    } prefs[] = {
        {"TListView", 260, 156}, {"TTreeView", 126, 101},   {"TStringGrid", 78, 52},  {"TDrawGrid", 78, 52},
        {"TImage", 94, 94},      {"TBevel", 52, 52},        {"TShape", 68, 68},       {"TPaintBox", 109, 109},
        {"TProgressBar", 104, 21}, {"TTrackBar", 104, 39},  {"TCheckListBox", 104, 83}, {"TScrollBar", 126, 16},
        {"TStatusBar", 78, 21},    {"TSplitter", 0, 0},
    };
    for (const auto& a : prefs) {
        if (k != a.cls) continue;
        const bool standing = SameTextNoCase(c.IdentProp("Orientation"), "trVertical") ||
                              SameTextNoCase(c.IdentProp("Orientation"), "pbVertical") ||
                              SameTextNoCase(c.IdentProp("Kind"), "sbVertical");
        s.prefW = standing ? a.h : a.w;
        s.prefH = standing ? a.w : a.h;
    }
    return s;
}

std::string WrapCaption(const LfmComponent& c, const std::string& caption, int w, const LayoutTextSize& text) {
    std::string out;
    size_t start = 0;
    while (start <= caption.size()) {
        size_t end = caption.find('\n', start);
        if (end == std::string::npos) end = caption.size();
        const std::string para = caption.substr(start, end - start);
        std::string line;
        size_t p = 0;
        for (int words = 0; p <= para.size() && words < 500; ++words) {
            size_t q = para.find(' ', p);
            if (q == std::string::npos) q = para.size();
            const std::string word = para.substr(p, q - p);
            const std::string longer = line.empty() ? word : line + " " + word;
            p = q + 1;
            if (text(c, longer).first <= w) {
                line = longer;
                continue;
            }
            if (!line.empty()) out += line + '\n';
            // On a line of its own, a word wider than w is broken between its characters.
            line.clear();
            for (size_t k = 0; k < word.size() && k < 4000;) {
                const size_t n = CharLen(word, k);
                const std::string more = line + word.substr(k, n);
                if (!line.empty() && text(c, more).first > w) {
                    out += line + '\n';
                    line = word.substr(k, n);
                } else {
                    line = more;
                }
                k += n;
            }
        }
        out += line;
        if (end < caption.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

namespace {

// The height of a caption broken into lines as WrapCaption breaks it.
int WrappedHeight(const LfmComponent& c, const std::string& caption, int w, const LayoutTextSize& text) {
    const std::string lines = WrapCaption(c, caption, w, text);
    return static_cast<int>(1 + std::count(lines.begin(), lines.end(), '\n')) * text(c, "Ag").second;
}

}  // namespace

Placement PlaceChild(const LfmComponent& c, const LayoutTextSize& text) {
    Placement p = PlacementOf(c);
    const std::string& k = c.ClassName;
    p.emptyPanel = k == "TPanel" && c.Children.empty();
    if (k == "TToolButton" && c.Parent && c.Parent->ClassName == "TToolBar") {
        p.toolButton = true;
        p.autoSize = p.autoH = false;
        const auto t = text(c, CaptionText(ActionCaption(c)));
        ToolButtonSize(c, t.first, p.natW, p.natH, t.second);
    } else if (k == "TButton" || k == "TBitBtn" || k == "TSpeedButton" || k == "TToggleBox") {
        // Sized to the caption when AutoSize, and always in a ChildSizing cell.
        const bool inCell = c.Parent && ChildSizingOf(*c.Parent).layout;
        if (p.autoSize || inCell) {
            const std::string cap = CaptionText(ButtonCaption(c));
            auto t = text(c, cap);
            if (cap.empty()) t.first = 0;
            int w = 0, h = 0;
            ButtonContentSize(c, t.first, t.second, w, h);
            if (inCell) p.cellW = w, p.cellH = h;
            if (p.autoSize) p.natW = w, p.natH = h, p.natGiven = true;
        }
    } else if (k == "TRadioGroup" || k == "TCheckGroup") {
        // The items as check or radio buttons (text + 23 x text + 4) in ChildSizing rows, in a
        // frame of 2 px with the caption's height at the top.
        const ChildSizing cs = ChildSizingOf(c);
        const auto items = c.StringsProp("Items.Strings");
        const int n = static_cast<int>(std::min<size_t>(items.size(), 1000));
        // No more columns than items.
        const int cols = std::max(1, std::min(n, static_cast<int>(std::clamp<int64_t>(c.IntProp("Columns", 1), 1, 100))));
        const int rows = std::max(1, (n + cols - 1) / cols);
        // Each column as wide as its widest item; the items fill the rows first unless the
        // ColumnLayout says columns.
        const bool byColumns = SameTextNoCase(c.IdentProp("ColumnLayout"), "clVerticalThenHorizontal");
        std::vector<int> colW(static_cast<size_t>(cols), 0);
        for (int i = 0; i < n; ++i) {
            const int col = byColumns ? i / rows : i % cols;
            int& cw = colW[static_cast<size_t>(std::min(col, cols - 1))];
            cw = std::max(cw, text(c, CaptionText(items[static_cast<size_t>(i)])).first + 23);
        }
        // The frame: the caption's height at the top (2 px without a caption), 2 px elsewhere.
        const int top = CaptionText(c.StrProp("Caption")).empty() ? 2 : text(c, "Ag").second;
        // The group's own LeftRightSpacing is 6 unless the text sets it, a check group's
        // TopBottomSpacing too; without items it needs no spacing.
        const int lr = c.Has("ChildSizing.LeftRightSpacing") ? cs.leftRight : 6;
        const int tb = c.Has("ChildSizing.TopBottomSpacing") || k == "TRadioGroup" ? cs.topBottom : 6;
        int w = 4 + (n ? 2 * lr + std::accumulate(colW.begin(), colW.end(), 0) + (cols - 1) * cs.horz : 0);
        const int itemH = std::max(21, text(c, "Ag").second + 4);
        const int h = top + 2 + (n ? 2 * tb + rows * itemH + (rows - 1) * cs.vert : 0);
        // At least as wide as the caption in its frame.
        if (const std::string cap = CaptionText(c.StrProp("Caption")); !cap.empty()) w = std::max(w, text(c, cap).first + 10);
        // Not AutoSize: what it asks for where its size is not held.
        if (p.autoSize) p.natW = w, p.natH = h, p.natGiven = true;
        else p.prefW = w + 2 * p.inner, p.prefH = h + 2 * p.inner;
    } else if (p.autoH && (k == "TColorBox" ||
                           (k == "TComboBox" && !c.BoolProp("LayoutNoItems", false) &&
                            !c.StringsProp("Items.Strings").empty() &&
                            (SameTextNoCase(c.IdentProp("Style"), "csDropDownList") ||
                             StartsWith(AsciiLower(c.IdentProp("Style")), "csownerdraw"))))) {
        // A list without an entry shows its rows: 4 px around the text (the widget asks for
        // 4 more while it has no rows).
        p.natW = p.cellW;
        p.natH = text(c, "Ag").second + 8;
        p.natGiven = true;
    } else if ((k == "TCheckBox" || k == "TRadioButton") && !p.autoSize && c.Parent && ChildSizingOf(*c.Parent).layout) {
        // In a ChildSizing cell a check or radio button asks for its caption and box, AutoSize or not.
        const auto t = text(c, CaptionText(c.StrProp("Caption")));
        p.cellW = t.first + 23;
        p.cellH = t.second + 4;
    } else if (k == "TTrackBar" && !SameTextNoCase(c.IdentProp("Orientation"), "trVertical") &&
               !SameTextNoCase(c.IdentProp("TickStyle"), "tsNone")) {
        // A horizontal track bar with its tick marks is at least 39 px high.
        p.minH = std::max(p.minH, 39);
    } else if (k == "TScrollBar") {
        // A scroll bar is 16 px thick whatever its size in the text (rule form thinscrollbars).
        if (SameTextNoCase(c.IdentProp("Kind"), "sbVertical")) p.minW = p.maxW = 16;
        else p.minH = p.maxH = 16;
    } else if (k == "TMemo") {
        // A memo is at least 36 x 36.
        p.minW = std::max(p.minW, 36);
        p.minH = std::max(p.minH, 36);
    } else if (k == "TEditButton" || (k == "TPanel" && SameTextNoCase(c.StrProp("Caption"), "@TEditButton")) ||
               k == "TFileNameEdit" || k == "TDirectoryEdit" || k == "TDateEdit" || k == "TCalcEdit") {
        // An edit with a button (or its placeholder) is as high as an edit: 4 px around the text.
        p.autoH = c.BoolProp("AutoSize", true);
        p.autoSize = p.emptyPanel = false;
        p.natW = 83;
        p.natH = text(c, "Ag").second + 8;
        p.natGiven = true;
    } else if (p.autoSize && k == "TLabel" && c.StrProp("Caption").empty()) {
        p.natW = p.natH = 1;
        p.natGiven = true;
    }
    if (p.natGiven) {
        p.natW += 2 * p.inner;
        p.natH += 2 * p.inner;
    }
    // What it asks for in a cell has its InnerBorder on each side too.
    if (p.cellW) p.cellW += 2 * p.inner;
    if (p.cellH) p.cellH += 2 * p.inner;
    if (LayoutRect band; c.Parent && c.Parent->ClassName == "TCoolBar" && CoolBandRect(c, band)) {
        // The band places its control; one that sizes itself keeps its size.
        p.design = band;
        p.align = AlignKind::None;
        p.akLeft = p.akTop = true;
        p.akRight = p.akBottom = false;
        for (AnchorTie& t : p.tie) t = {};
    }
    if (p.autoSize && k == "TLabel" && c.BoolProp("WordWrap", false) && !c.StrProp("Caption").empty()) {
        // Where its width is held, a wrapping label is as high as its lines there.
        const LfmComponent* comp = &c;
        const int inner = p.inner;
        p.heightAt = [comp, text, inner](int w) {
            return WrappedHeight(*comp, CaptionText(comp->StrProp("Caption")), w - 2 * inner, text) + 2 * inner;
        };
    }
    // Where its size is not held (aligned across, between two anchors) a control that does not
    // size itself still asks for its caption's size; an empty group box for its caption's.
    const bool loose = (p.align != AlignKind::None && p.align != AlignKind::Custom) || (p.akLeft && p.akRight) ||
                       (p.akTop && p.akBottom);
    if (loose && !p.autoSize && p.prefW < 0) {
        int w = -1, h = -1;
        if (k == "TButton" || k == "TBitBtn" || k == "TToggleBox" || k == "TSpeedButton") {
            const std::string cap = CaptionText(ButtonCaption(c));
            auto t = text(c, cap);
            if (cap.empty()) t.first = 0;
            ButtonContentSize(c, t.first, t.second, w, h);
        } else if (k == "TCheckBox" || k == "TRadioButton") {
            const auto t = text(c, CaptionText(c.StrProp("Caption")));
            w = t.first + 23;
            h = t.second + 4;
        } else if (k == "TLabel") {
            const auto t = text(c, CaptionText(c.StrProp("Caption")));
            w = t.first;
            h = t.second;
        } else if (k == "TGroupBox") {
            const std::string cap = CaptionText(c.StrProp("Caption"));
            const auto t = cap.empty() ? std::pair<int, int>(-6, 2) : text(c, cap);
            w = t.first + 10;
            h = t.second + 2;
        }
        if (w >= 0) p.prefW = w + 2 * p.inner, p.prefH = h + 2 * p.inner;
    }
    return p;
}

ChildSizing ChoiceItemSizing(const LfmComponent& g) {
    ChildSizing cs = ChildSizingOf(g);
    const int n = static_cast<int>(std::min<size_t>(g.StringsProp("Items.Strings").size(), 1000));
    const int cols = static_cast<int>(std::clamp<int64_t>(g.IntProp("Columns", 1), 1, 100));
    const bool byColumns = SameTextNoCase(g.IdentProp("ColumnLayout"), "clVerticalThenHorizontal");
    cs.layout = byColumns ? 2 : 1;
    cs.perLine = byColumns ? std::max(1, (n + cols - 1) / cols) : cols;
    if (!g.Has("ChildSizing.LeftRightSpacing")) cs.leftRight = 6;
    if (!g.Has("ChildSizing.TopBottomSpacing") && g.ClassName == "TCheckGroup") cs.topBottom = 6;
    if (!g.Has("ChildSizing.EnlargeHorizontal")) cs.enlargeH = 2;
    if (!g.Has("ChildSizing.EnlargeVertical")) cs.enlargeV = 2;
    if (!g.Has("ChildSizing.ShrinkHorizontal")) cs.shrinkH = 1;
    if (!g.Has("ChildSizing.ShrinkVertical")) cs.shrinkV = 1;
    return cs;
}

Placement ChoiceItemPlacement(int textW, int textH) {
    Placement p;
    p.design = {0, 0, textW + 23, std::max(21, textH + 4)};
    p.autoSize = p.natGiven = true;
    p.natW = textW + 23;
    p.natH = std::max(21, textH + 4);
    p.inCellH = Placement::Cell::LeftTop;
    p.inCellV = Placement::Cell::Center;
    return p;
}

ChildSizing ChildSizingOf(const LfmComponent& c) {
    ChildSizing cs;
    cs.leftRight = ClampSize(c.IntProp("ChildSizing.LeftRightSpacing", 0));
    cs.topBottom = ClampSize(c.IntProp("ChildSizing.TopBottomSpacing", 0));
    cs.horz = ClampSize(c.IntProp("ChildSizing.HorizontalSpacing", 0));
    cs.vert = ClampSize(c.IntProp("ChildSizing.VerticalSpacing", 0));
    const std::string l = c.IdentProp("ChildSizing.Layout");
    cs.layout = SameTextNoCase(l, "cclLeftToRightThenTopToBottom") ? 1 : SameTextNoCase(l, "cclTopToBottomThenLeftToRight") ? 2 : 0;
    cs.perLine = static_cast<int>(std::clamp<int64_t>(c.IntProp("ChildSizing.ControlsPerLine", 0), 0, 1000));
    auto resize = [&](const char* prop) {
        const std::string v = c.IdentProp(prop);
        return SameTextNoCase(v, "crsScaleChilds")               ? 1
               : SameTextNoCase(v, "crsHomogenousChildResize") ? 2
               : SameTextNoCase(v, "crsHomogenousSpaceResize") ? 3
                                                                 : 0;
    };
    cs.enlargeH = resize("ChildSizing.EnlargeHorizontal");
    cs.enlargeV = resize("ChildSizing.EnlargeVertical");
    cs.shrinkH = resize("ChildSizing.ShrinkHorizontal");
    cs.shrinkV = resize("ChildSizing.ShrinkVertical");
    // A radio or check group lays its items out in rows of its Columns by default.
    if ((c.ClassName == "TRadioGroup" || c.ClassName == "TCheckGroup") && !c.Has("ChildSizing.Layout")) {
        cs.layout = 1;
        if (!c.Has("ChildSizing.ControlsPerLine"))
            cs.perLine = static_cast<int>(std::clamp<int64_t>(c.IntProp("Columns", 1), 1, 100));
    }
    if (c.ClassName == "TToolBar") {
        cs.layout = 0;
        cs.toolBar = true;
        cs.indent = ClampSize(c.IntProp("Indent", 1));
        cs.buttonH = ClampSize(c.IntProp("ButtonHeight", 23));
        // An AutoSize bar whose width nothing holds takes one row as long as its controls.
        const Placement own = PlacementOf(c);
        const bool widthHeld = own.align == AlignKind::Top || own.align == AlignKind::Bottom ||
                               own.align == AlignKind::Client || (own.akLeft && own.akRight);
        cs.wrap = c.BoolProp("Wrapable", true) && (widthHeld || !c.BoolProp("AutoSize", false));
        cs.vertical = ToolBarVertical(c);
        cs.buttonW = ClampSize(c.IntProp("ButtonWidth", 24));
    }
    return cs;
}

bool ToolBarVertical(const LfmComponent& bar) {
    const Placement p = PlacementOf(bar);
    if (p.align == AlignKind::Left || p.align == AlignKind::Right) return true;
    return (p.align == AlignKind::None || p.align == AlignKind::Custom) && !bar.BoolProp("AutoSize", false) &&
           p.design.h > p.design.w;
}

namespace {

int Clamp(int v, int lo, int hi) {
    if (hi > 0) v = std::min(v, hi);
    return std::max(v, lo);
}

struct Solver {
    const std::vector<Placement>& ch;
    int designW, designH, nowW, nowH;
    Insets in;
    const ChildSizing& cs;
    int shiftX = 0, shiftY = 0;
    std::vector<LayoutRect> r;

    std::map<std::string, int> names;  // lower-case name -> index, made on the first tie

    int Find(const std::string& name) {
        if (names.empty()) {
            for (size_t i = 0; i < ch.size(); ++i)
                if (!ch[i].name.empty()) names.emplace(AsciiLower(ch[i].name), static_cast<int>(i));
        }
        const std::string key = AsciiLower(name);
        auto it = names.find(key);
        // A placeholder of an unknown class was renamed with a "2" at the end.
        if (it == names.end()) it = names.find(key + "2");
        return it == names.end() ? -1 : it->second;
    }
    // Placed by Left and Top alone.
    static bool Free(const Placement& s) {
        return s.tie[0].control.empty() && s.tie[1].control.empty() && s.tie[2].control.empty() &&
               s.tie[3].control.empty() && !s.akRight && !s.akBottom;
    }
    static int Sp(const Placement& p, int side) { return side == 0 ? p.spL : side == 1 ? p.spT : side == 2 ? p.spR : p.spB; }

    // Whether the tie of side `side` of child i comes back to i: through each tied control the
    // side that places it on that axis (its left or top when anchored there, else its right or
    // bottom), up to a control held by the parent or by nothing. Such a side is not tied.
    bool Circle(size_t i, int side) {
        const bool horiz = side == 0 || side == 2;
        const int lo = horiz ? 0 : 1, hi = horiz ? 2 : 3;
        size_t k = i;
        for (int steps = 0; steps < 64; ++steps) {
            const AnchorTie& t = ch[k].tie[side];
            if (t.control.empty() || t.toParent) return false;
            const int j = Find(t.control);
            if (j < 0) return false;
            if (static_cast<size_t>(j) == i) return true;
            const Placement& o = ch[static_cast<size_t>(j)];
            const bool oLo = horiz ? o.akLeft : o.akTop, oHi = horiz ? o.akRight : o.akBottom;
            if (oLo) side = lo;
            else if (oHi) side = hi;
            else return false;
            k = static_cast<size_t>(j);
        }
        return false;
    }

    // The position of side `side` (0 left, 1 top, 2 right, 3 bottom) of child i from its tie;
    // false when it has none that counts.
    bool TiePos(size_t i, int side, int size, int& pos) {
        const Placement& s = ch[i];
        if (Circle(i, side)) return false;
        const bool horiz = side == 0 || side == 2;
        const bool low = side < 2;  // left or top
        const AnchorTie* t = &s.tie[side];
        int seen = 0;
        while (!t->control.empty() && !t->toParent) {
            const int j = Find(t->control);
            if (j < 0 || j == static_cast<int>(i)) return false;
            if (ch[static_cast<size_t>(j)].visible) break;
            // A hidden control passes the tie on to its own.
            t = &ch[static_cast<size_t>(j)].tie[side];
            if (++seen > 64) return false;
        }
        if (t->control.empty()) return false;
        const int own = Sp(s, side);
        if (t->toParent) {
            const int a = horiz ? in.l : in.t;
            const int b = horiz ? nowW - in.r : nowH - in.b;
            const int edge = horiz ? cs.leftRight : cs.topBottom;
            if (t->side == SideRef::Center) {
                // Centred: half the room (rounded down) less half its size (rounded down).
                const int c = a + (b - a) / 2 - size / 2;
                pos = low ? c : c + size;
            } else if (t->side == SideRef::Top) {
                pos = low ? a + std::max(own, edge) : a - own;
            } else {
                pos = low ? b + own : b - std::max(own, edge);
            }
            return true;
        }
        const int j = Find(t->control);
        const Placement& o = ch[static_cast<size_t>(j)];
        const LayoutRect& q = r[static_cast<size_t>(j)];
        const int qa = horiz ? q.x : q.y, qs = horiz ? q.w : q.h;
        const int between = horiz ? cs.horz : cs.TiedVert();
        if (t->side == SideRef::Center) {
            const int c = qa + qs / 2 - size / 2;
            pos = low ? c : c + size;
        } else if (t->side == SideRef::Top) {
            pos = low ? qa + own : qa - std::max({own, Sp(o, side - 2), between});
        } else {
            pos = low ? qa + qs + std::max({own, Sp(o, side + 2), between}) : qa + qs - own;
        }
        return true;
    }

    void Anchored(size_t i) {
        const Placement& s = ch[i];
        LayoutRect q = r[i];
        for (int axis = 0; axis < 2; ++axis) {
            const bool horiz = axis == 0;
            const bool lo = horiz ? s.akLeft : s.akTop, hi = horiz ? s.akRight : s.akBottom;
            const int dpos = horiz ? s.design.x : s.design.y, dsize = horiz ? s.design.w : s.design.h;
            const int dnow = horiz ? nowW : nowH, ddes = horiz ? designW : designH;
            int size = horiz ? q.w : q.h;
            if (!horiz && s.heightAt && s.akLeft && s.akRight && !(s.akTop && s.akBottom))
                size = Clamp(s.heightAt(q.w), s.minH, s.maxH);
            int a = dpos, b = 0;
            bool haveA = lo, haveB = false;
            if (lo) {
                // Placed freely on this axis: moved by the AutoSize shift.
                // Down, one that hangs from a sibling below moves too.
                const AnchorTie& far = s.tie[horiz ? 2 : 3];
                const bool freeHere = s.tie[horiz ? 0 : 1].control.empty() &&
                                      ((far.control.empty() && !hi) || (!horiz && !far.control.empty() && !far.toParent));
                if (!TiePos(i, horiz ? 0 : 1, size, a)) a = dpos + (freeHere ? (horiz ? shiftX : shiftY) : 0);
            }
            if (hi) {
                haveB = true;
                if (!TiePos(i, horiz ? 2 : 3, size, b)) b = dnow - (ddes - dpos - dsize);
            }
            int pos;
            if (haveA && haveB) {
                pos = a;
                size = std::max(0, b - a);
            } else if (haveB) {
                pos = b - size;
            } else if (haveA) {
                pos = a;
            } else {
                // Held on neither side: its designed centre keeps its place in proportion to
                // the parent's size.
                const double c = dpos + dsize / 2;
                pos = ddes > 0 ? ClampCoord(static_cast<int64_t>(std::nearbyint(c * dnow / ddes))) - size / 2 : dpos;
            }
            if (horiz) q.x = pos, q.w = size;
            else q.y = pos, q.h = size;
        }
        q.w = Clamp(q.w, s.minW, s.maxW);
        q.h = Clamp(q.h, s.minH, s.maxH);
        r[i] = q;
    }

    // Sizes before the layout: designed, or the content size on the axes that are not held.
    void Sizes() {
        for (size_t i = 0; i < ch.size(); ++i) {
            const Placement& s = ch[i];
            LayoutRect q = s.design;
            const bool fillW = s.align == AlignKind::Top || s.align == AlignKind::Bottom || s.align == AlignKind::Client ||
                               (s.align == AlignKind::None && s.akLeft && s.akRight);
            const bool fillH = s.align == AlignKind::Left || s.align == AlignKind::Right || s.align == AlignKind::Client ||
                               (s.align == AlignKind::None && s.akTop && s.akBottom);
            if (s.toolButton) {
                r[i] = {q.x, q.y, s.natW, s.natH};
                continue;
            }
            if (s.autoSize && !fillW) q.w = s.natW;
            if ((s.autoSize || s.autoH) && !fillH) q.h = s.natH;
            // In a ChildSizing container an edit or combo box takes the width it asks for too,
            // in a cell or not.
            if (cs.layout && s.autoH && s.cellW && !fillW) q.w = s.cellW;
            q.w = Clamp(q.w, s.minW, s.maxW);
            q.h = Clamp(q.h, s.minH, s.maxH);
            r[i] = q;
        }
    }

    std::vector<size_t> Ordered(AlignKind k, bool byEnd) const {
        std::vector<size_t> idx;
        for (size_t i = 0; i < ch.size(); ++i)
            if (ch[i].align == k && ch[i].visible) idx.push_back(i);
        const bool vert = k == AlignKind::Top || k == AlignKind::Bottom;
        // From the edge by the designed side; of two at the same place the later one first.
        std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            const LayoutRect &p = ch[a].design, &q = ch[b].design;
            const int pa = vert ? (byEnd ? -(p.y + p.h) : p.y) : (byEnd ? -(p.x + p.w) : p.x);
            const int qa = vert ? (byEnd ? -(q.y + q.h) : q.y) : (byEnd ? -(q.x + q.w) : q.x);
            return pa != qa ? pa < qa : a > b;
        });
        return idx;
    }

    // The far side of an aligned control (bottom of alTop, left of alRight ...), when its
    // Anchors hold it and it is tied: where the tie puts it.
    bool FarTie(size_t i, int side, int& pos) {
        if (ch[i].tie[side].control.empty()) return false;
        tiedAligned = true;
        const bool horiz = side == 0 || side == 2;
        return TiePos(i, side, horiz ? r[i].w : r[i].h, pos);
    }
    bool tiedAligned = false;
    // The far side of an aligned control anchored there: at its tie, else at its designed
    // distance from the parent's edge on that side (top and left from the start, bottom and
    // right from the end).
    bool FarSide(size_t i, int side, int& pos) {
        if (FarTie(i, side, pos)) return true;
        if (!ch[i].tie[side].control.empty()) return false;
        const LayoutRect& d = ch[i].design;
        pos = side == 0 ? d.x : side == 1 ? d.y : side == 2 ? nowW - (designW - d.x - d.w) : nowH - (designH - d.y - d.h);
        return true;
    }

    void Aligned() {
        int L = in.l, T = in.t, R = nowW - in.r, B = nowH - in.b;
        // Spacing still owed at each edge of the remaining area.
        int bl = cs.leftRight, bt = cs.topBottom, br = cs.leftRight, bb = cs.topBottom;
        for (size_t i : Ordered(AlignKind::Top, false)) {
            const auto& s = ch[i];
            const int y = T + std::max(bt, s.spT);
            r[i] = {L + std::max(bl, s.spL), y, std::max(0, R - L - std::max(bl, s.spL) - std::max(br, s.spR)), r[i].h};
            r[i].w = Clamp(r[i].w, s.minW, s.maxW);
            if (s.heightAt) r[i].h = Clamp(s.heightAt(r[i].w), s.minH, s.maxH);
            if (int pos; s.akBottom && FarSide(i, 3, pos)) r[i].h = Clamp(std::max(0, pos - y), s.minH, s.maxH);
            T = std::min(B, y + r[i].h);
            bt = std::max(s.spB, cs.vert);
        }
        for (size_t i : Ordered(AlignKind::Bottom, true)) {
            const auto& s = ch[i];
            const int w = Clamp(std::max(0, R - L - std::max(bl, s.spL) - std::max(br, s.spR)), s.minW, s.maxW);
            if (s.heightAt) r[i].h = Clamp(s.heightAt(w), s.minH, s.maxH);
            const int y = B - std::max(bb, s.spB) - r[i].h;
            r[i] = {L + std::max(bl, s.spL), y, w, r[i].h};
            if (int pos; s.akTop && FarSide(i, 1, pos)) {
                r[i].h = Clamp(std::max(0, y + r[i].h - pos), s.minH, s.maxH);
                r[i].y = B - std::max(bb, s.spB) - r[i].h;
            }
            B = std::max(T, r[i].y);
            bb = std::max(s.spT, cs.vert);
        }
        for (size_t i : Ordered(AlignKind::Left, false)) {
            const auto& s = ch[i];
            const int x = L + std::max(bl, s.spL);
            r[i] = {x, T + std::max(bt, s.spT), r[i].w, std::max(0, B - T - std::max(bt, s.spT) - std::max(bb, s.spB))};
            r[i].h = Clamp(r[i].h, s.minH, s.maxH);
            if (int pos; s.akRight && FarSide(i, 2, pos)) r[i].w = Clamp(std::max(0, pos - x), s.minW, s.maxW);
            L = std::min(R, x + r[i].w);
            bl = std::max(s.spR, cs.horz);
        }
        for (size_t i : Ordered(AlignKind::Right, true)) {
            const auto& s = ch[i];
            const int x = R - std::max(br, s.spR) - r[i].w;
            r[i] = {x, T + std::max(bt, s.spT), r[i].w, std::max(0, B - T - std::max(bt, s.spT) - std::max(bb, s.spB))};
            r[i].h = Clamp(r[i].h, s.minH, s.maxH);
            if (int pos; s.akLeft && FarSide(i, 0, pos)) {
                r[i].w = Clamp(std::max(0, x + r[i].w - pos), s.minW, s.maxW);
                r[i].x = R - std::max(br, s.spR) - r[i].w;
            }
            R = std::max(L, r[i].x);
            br = std::max(s.spL, cs.horz);
        }
        for (size_t i = 0; i < ch.size(); ++i) {
            const auto& s = ch[i];
            if (s.align != AlignKind::Client) continue;
            const int x = L + std::max(bl, s.spL), y = T + std::max(bt, s.spT);
            r[i] = {x, y, Clamp(std::max(0, R - x - std::max(br, s.spR)), s.minW, s.maxW),
                    Clamp(std::max(0, B - y - std::max(bb, s.spB)), s.minH, s.maxH)};
        }
    }

    // Cells of sizes 'size' with 'gap' after each (the last one unused) brought to 'room' as
    // the Enlarge…/Shrink… mode says; 'lead' is what the spaces mode puts before the first.
    static void Fit(std::vector<int>& size, std::vector<int>& gap, int room, int enlarge, int shrink, int& lead) {
        lead = 0;
        const int64_t n = static_cast<int64_t>(size.size());
        int64_t sum = 0, cells = 0;
        for (size_t i = 0; i < size.size(); ++i) {
            sum += size[i] + (i + 1 < size.size() ? gap[i] : 0);
            cells += size[i];
        }
        const int64_t extra = room - sum;
        const int mode = extra > 0 ? enlarge : extra < 0 ? shrink : 0;
        if (!mode || n == 0) return;
        auto share = [](int64_t total, int64_t parts, int64_t i) {
            return total / parts + (i < total % parts ? 1 : 0);
        };
        if (mode == 1 && cells > 0) {
            // Each its part of the difference, the pixels left over to the first ones.
            int64_t given = 0;
            std::vector<int64_t> add(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) given += add[static_cast<size_t>(i)] = extra * size[static_cast<size_t>(i)] / cells;
            const int64_t step = extra > 0 ? 1 : -1;
            for (int64_t i = 0; given != extra; i = (i + 1) % n) add[static_cast<size_t>(i)] += step, given += step;
            for (int64_t i = 0; i < n; ++i)
                size[static_cast<size_t>(i)] = static_cast<int>(std::max<int64_t>(0, size[static_cast<size_t>(i)] + add[static_cast<size_t>(i)]));
        } else if (mode == 2 && extra > 0) {
            // The same step for each from the first on, the last ones get what is left.
            const int64_t step = (extra + n - 1) / n;
            int64_t left = extra;
            for (int64_t i = 0; i < n && left > 0; ++i) {
                const int64_t d = std::min(step, left);
                size[static_cast<size_t>(i)] = static_cast<int>(size[static_cast<size_t>(i)] + d);
                left -= d;
            }
        } else if (mode == 2) {
            // Taken from the first ones, each down to 1 px.
            int64_t owed = -extra;
            for (int64_t i = 0; i < n && owed > 0; ++i) {
                const int64_t d = std::min<int64_t>(owed, std::max(0, size[static_cast<size_t>(i)] - 1));
                size[static_cast<size_t>(i)] = static_cast<int>(size[static_cast<size_t>(i)] - d);
                owed -= d;
            }
        } else if (mode == 3 && extra > 0) {
            // The spaces before, between and after the cells.
            lead = static_cast<int>(share(extra, n + 1, 0));
            for (int64_t i = 0; i + 1 < n; ++i) gap[static_cast<size_t>(i)] += static_cast<int>(share(extra, n + 1, i + 1));
        }
    }

    // Rows (or columns) of ChildSizing.Layout: cells as wide as their widest control. Each
    // column keeps the widest BorderSpacing of its controls on each side (each row the highest),
    // and neighbours share the space between them: the larger of the two and the Horizontal/
    // VerticalSpacing; at the edges the larger of it and the LeftRight/TopBottomSpacing.
    void Table() {
        std::vector<size_t> idx;
        for (size_t i = 0; i < ch.size(); ++i) {
            const Placement& s = ch[i];
            // Only controls that are not anchored elsewhere take part.
            if (s.visible && s.align == AlignKind::None && s.akLeft && s.akTop && !s.akRight && !s.akBottom &&
                s.tie[0].control.empty() && s.tie[1].control.empty())
                idx.push_back(i);
        }
        if (idx.empty()) return;
        // No more cells in a line than there are controls; without ControlsPerLine one each, so
        // left to right gives a column, top to bottom a row.
        const int per = std::max(1, std::min(cs.perLine, static_cast<int>(idx.size())));
        const bool rowsFirst = cs.layout == 1;
        const int lines = (static_cast<int>(idx.size()) + per - 1) / per;
        const int cols = rowsFirst ? per : lines, rows = rowsFirst ? lines : per;
        const size_t nc = static_cast<size_t>(cols), nr = static_cast<size_t>(rows);
        std::vector<int> colW(nc, 0), rowH(nr, 0), colL(nc, 0), colR(nc, 0), rowT(nr, 0), rowB(nr, 0);
        auto cell = [&](size_t n, size_t& col, size_t& row) {
            const int k = static_cast<int>(n);
            col = static_cast<size_t>(rowsFirst ? k % per : k / per);
            row = static_cast<size_t>(rowsFirst ? k / per : k % per);
        };
        for (size_t n = 0; n < idx.size(); ++n) {
            size_t col, row;
            cell(n, col, row);
            const Placement& s = ch[idx[n]];
            LayoutRect& q = r[idx[n]];
            if (s.emptyPanel) {
                // A panel without controls asks for nothing there, at least 1 px.
                q.w = Clamp(1, s.minW, s.maxW);
                q.h = Clamp(1, s.minH, s.maxH);
            } else {
                if (s.cellW) q.w = Clamp(s.cellW, s.minW, s.maxW);
                if (s.cellH) q.h = Clamp(s.cellH, s.minH, s.maxH);
            }
            colW[col] = std::max(colW[col], q.w);
            rowH[row] = std::max(rowH[row], q.h);
            colL[col] = std::max(colL[col], s.spL);
            colR[col] = std::max(colR[col], s.spR);
            rowT[row] = std::max(rowT[row], s.spT);
            rowB[row] = std::max(rowB[row], s.spB);
        }
        std::vector<int> gapX(nc, 0), gapY(nr, 0);
        for (size_t c = 0; c + 1 < nc; ++c) gapX[c] = std::max({colR[c], colL[c + 1], cs.horz});
        for (size_t q = 0; q + 1 < nr; ++q) gapY[q] = std::max({rowB[q], rowT[q + 1], cs.vert});
        const int left = std::max(cs.leftRight, colL.front()), right = std::max(cs.leftRight, colR.back());
        const int top = std::max(cs.topBottom, rowT.front()), bottom = std::max(cs.topBottom, rowB.back());
        int leadX = 0, leadY = 0;
        Fit(colW, gapX, nowW - in.l - in.r - left - right, cs.enlargeH, cs.shrinkH, leadX);
        Fit(rowH, gapY, nowH - in.t - in.b - top - bottom, cs.enlargeV, cs.shrinkV, leadY);
        for (size_t n = 0; n < idx.size(); ++n) {
            size_t col, row;
            cell(n, col, row);
            int x = in.l + left + leadX, y = in.t + top + leadY;
            for (size_t c = 0; c < col; ++c) x += colW[c] + gapX[c];
            for (size_t q = 0; q < row; ++q) y += rowH[q] + gapY[q];
            // A control fills its cell, or keeps its size at the cell's start, centre or end:
            // no wider than the cell, but over its top and bottom when it is lower.
            const Placement& s = ch[idx[n]];
            auto place = [](Placement::Cell how, int start, int room, int own, int lo, int hi, int& pos, int& size) {
                size = how == Placement::Cell::Fill ? Clamp(room, lo, hi) : own;
                pos = start + (how == Placement::Cell::Center        ? (room - size) / 2
                               : how == Placement::Cell::RightBottom ? room - size
                                                                     : 0);
            };
            LayoutRect& q = r[idx[n]];
            place(s.inCellH, x, colW[col], std::min(q.w, colW[col]), s.minW, s.maxW, q.x, q.w);
            place(s.inCellV, y, rowH[row], q.h, s.minH, s.maxH, q.y, q.h);
        }
    }

    // Moves (x, y) on along the flow, down a column or right along a row, past the aligned
    // controls a w x h rectangle there would overlap; false when none is in its way.
    bool PastFixed(const std::vector<size_t>& fixed, bool down, int& x, int& y, int w, int h) const {
        bool moved = false;
        for (size_t j : fixed) {
            const LayoutRect& o = r[j];
            if (x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h) {
                if (down) y = o.y + o.h;
                else x = o.x + o.w;
                moved = true;
            }
        }
        return moved;
    }

    // A tool bar's rows: its controls from the left, around the aligned ones, which stay where
    // the text puts them. A control that does not size itself is as high as the buttons.
    void Flow() {
        std::vector<size_t> idx, fixed;
        for (size_t i = 0; i < ch.size(); ++i) {
            if (!ch[i].visible) continue;
            if (ch[i].align == AlignKind::None) idx.push_back(i);
            else if (fixed.size() < 64) fixed.push_back(i);
        }
        if (cs.vertical) {
            std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                const LayoutRect &p = ch[a].design, &q = ch[b].design;
                return p.x != q.x ? p.x < q.x : p.y < q.y;
            });
            int x = in.l + cs.indent, y = in.t, colW = cs.buttonW;
            for (size_t i : idx) {
                LayoutRect& q = r[i];
                const Placement& s = ch[i];
                if (!s.toolButton && !s.autoSize && !s.autoH) q.w = cs.buttonW;
                // Below the aligned controls in its way; a full column starts the next beside it,
                // as far as its widest button (Wrapable).
                for (size_t step = 0; step <= 2 * fixed.size() + 1; ++step) {
                    if (cs.wrap && y > in.t && y + q.h > nowH - in.b) {
                        x += colW;
                        y = in.t;
                        colW = cs.buttonW;
                    }
                    if (!PastFixed(fixed, true, x, y, q.w, q.h)) break;
                }
                q.x = x;
                q.y = y;
                y += q.h;
                if (s.toolButton) colW = std::max(colW, q.w);
            }
            return;
        }
        // The designed row: where the middle of the control falls, in the height it has here.
        auto row = [&](size_t i) {
            const Placement& s = ch[i];
            const int h = s.autoSize || s.autoH ? r[i].h : cs.buttonH;
            return std::max(0, s.design.y - in.t + h / 2) / std::max(1, cs.buttonH);
        };
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return row(a) != row(b) ? row(a) < row(b) : ch[a].design.x < ch[b].design.x;
        });
        const int x0 = in.l + cs.indent;
        int x = x0, y = in.t;
        for (size_t i : idx) {
            LayoutRect& q = r[i];
            const Placement& s = ch[i];
            if (!s.autoSize && !s.autoH) q.h = cs.buttonH;
            // Past the aligned controls in its way; a full row starts the next (Wrapable).
            for (size_t step = 0; step <= 2 * fixed.size() + 1; ++step) {
                if (cs.wrap && x > x0 && x + q.w > nowW - in.r) {
                    x = x0;
                    y += cs.buttonH;
                }
                if (!PastFixed(fixed, false, x, y, q.w, q.h)) break;
            }
            q.x = x;
            q.y = y;
            x += q.w;
        }
    }

    // The children with the controls they are tied to first (a hidden one's own ties too), so
    // that one round places a chain of ties; a circle is broken where it is found.
    std::vector<size_t> TieOrder() {
        std::vector<size_t> order;
        order.reserve(ch.size());
        std::vector<uint8_t> state(ch.size(), 0);  // 1 seen, 2 placed in the order
        std::vector<std::pair<size_t, int>> stack;  // a child and the next of its sides to follow
        for (size_t first = 0; first < ch.size(); ++first) {
            if (state[first]) continue;
            state[first] = 1;
            stack.push_back({first, 0});
            while (!stack.empty()) {
                const size_t i = stack.back().first;
                const int side = stack.back().second++;
                if (side < 4) {
                    const AnchorTie& t = ch[i].tie[side];
                    if (t.control.empty() || t.toParent) continue;
                    const int j = Find(t.control);
                    if (j >= 0 && !state[static_cast<size_t>(j)]) {
                        state[static_cast<size_t>(j)] = 1;
                        stack.push_back({static_cast<size_t>(j), 0});
                    }
                    continue;
                }
                state[i] = 2;
                order.push_back(i);
                stack.pop_back();
            }
        }
        return order;
    }

    void Run() {
        r.assign(ch.size(), {});
        Sizes();
        if (cs.toolBar) {
            Flow();
            return;
        }
        Aligned();
        if (cs.layout) Table();
        const std::vector<size_t> order = TieOrder();
        for (int round = 0; round < 8; ++round) {
            const auto before = r;
            // Aligned controls tied to others follow them.
            if (round > 0 && tiedAligned) Aligned();
            for (size_t i : order) {
                const Placement& s = ch[i];
                if (s.align != AlignKind::None && s.align != AlignKind::Custom) continue;
                if (cs.layout && s.akLeft && s.akTop && !s.akRight && !s.akBottom && s.tie[0].control.empty() &&
                    s.tie[1].control.empty())
                    continue;
                Anchored(i);
            }
            if (r == before) break;
        }
    }
};

}  // namespace

std::vector<LayoutRect> LayoutChildren(const std::vector<Placement>& placements, int designW, int designH,
                                       int nowW, int nowH, Insets in, const ChildSizing& cs, int shiftX,
                                       int shiftY) {
    Solver s{placements, designW, designH, nowW, nowH, in, cs, shiftX, shiftY, {}, {}};
    s.Run();
    return s.r;
}

namespace {

// What a control asks for on an axis its place does not hold: its content size, nothing for
// an empty panel or an edit's width, else its designed size; within its Constraints and, as
// every control, at least 1 px.
int PrefW(const Placement& s) {
    const int w = s.autoSize      ? s.natW
                  : s.emptyPanel  ? 0
                  : s.prefW >= 0  ? s.prefW
                  : s.cellW       ? s.cellW
                  : s.autoH       ? 0
                                  : s.design.w;
    return std::max(1, Clamp(w, s.minW, s.maxW));
}
int PrefH(const Placement& s) {
    const int h = s.autoSize || s.autoH ? s.natH
                  : s.emptyPanel        ? 0
                  : s.prefH >= 0        ? s.prefH
                  : s.cellH             ? s.cellH
                                        : s.design.h;
    return std::max(1, Clamp(h, s.minH, s.maxH));
}

// The room child i needs from its far side (bottom, or right across) to the container's: its
// spacing, or through its tie there the sibling's size and the room beyond it.
int Beyond(const std::vector<Placement>& ch, const std::map<std::string, size_t>& names,
           const std::vector<LayoutRect>& r, const ChildSizing& cs, size_t i, bool across, std::vector<int>& memo,
           int depth) {
    if (memo[i] >= 0) return memo[i];
    const Placement& s = ch[i];
    const int ownFar = across ? s.spR : s.spB;
    int room = std::max(ownFar, across ? cs.leftRight : cs.topBottom);
    const AnchorTie& t = s.tie[across ? 2 : 3];
    if ((across ? s.akRight : s.akBottom) && !t.control.empty() && !t.toParent && t.side != SideRef::Center &&
        depth < 64) {
        const std::string key = AsciiLower(t.control);
        auto it = names.find(key);
        if (it == names.end()) it = names.find(key + "2");
        if (it != names.end() && it->second != i && ch[it->second].visible) {
            const size_t j = it->second;
            const Placement& o = ch[j];
            const int os = across ? (o.akLeft && o.akRight && o.tie[2].control.empty() ? PrefW(o) : r[j].w)
                                  : (o.akTop && o.akBottom && o.tie[3].control.empty() ? PrefH(o) : r[j].h);
            const int gap = std::max({ownFar, across ? o.spL : o.spT, across ? cs.horz : cs.TiedVert()});
            room = t.side == SideRef::Top ? gap + os + Beyond(ch, names, r, cs, j, across, memo, depth + 1)
                                          : ownFar + Beyond(ch, names, r, cs, j, across, memo, depth + 1);
        }
    }
    memo[i] = room;
    return room;
}

}  // namespace

std::vector<Placement> AskedPlacements(std::vector<Placement> ch) {
    // Tied at its near side to a sibling's near side and held at its far side by the
    // container, a control follows them and asks for no room on that axis (rule form
    // siblingstretch).
    const auto follows = [](const Placement& s, int nearSide, bool nearAk, bool farAk, int farSide) {
        const AnchorTie& n = s.tie[nearSide];
        return nearAk && farAk && !n.control.empty() && !n.toParent && n.side == SideRef::Top &&
               (s.tie[farSide].control.empty() || s.tie[farSide].toParent);
    };
    for (Placement& s : ch) {
        if (s.align != AlignKind::None || s.toolButton) continue;
        if (follows(s, 0, s.akLeft, s.akRight, 2)) {
            s.design.w = s.natW = s.prefW = s.cellW = s.minW = 0;
            s.akRight = false;
            s.tie[2] = {};
        } else if (s.akLeft && s.akRight && (s.tie[2].control.empty() || s.tie[2].toParent)) {
            s.design.w = PrefW(s);
            s.akRight = false;
            s.tie[2] = {};
        }
        if (follows(s, 1, s.akTop, s.akBottom, 3)) {
            s.design.h = s.natH = s.prefH = s.cellH = s.minH = 0;
            s.akBottom = false;
            s.tie[3] = {};
        } else if (s.akTop && s.akBottom && (s.tie[3].control.empty() || s.tie[3].toParent)) {
            s.design.h = PrefH(s);
            s.akBottom = false;
            s.tie[3] = {};
        } else if (s.akTop && s.akBottom && s.tie[1].control.empty()) {
            // Free at the top and tied to a sibling below: it hangs from that sibling.
            s.design.h = PrefH(s);
            s.akTop = false;
        }
    }
    return ch;
}

namespace {

// Whether the place of child i across hangs on a centre tie: its own, or one of the siblings
// it is tied to across.
bool CentredAcross(const std::vector<Placement>& ch, const std::map<std::string, size_t>& names, size_t i,
                   std::vector<signed char>& memo, int depth) {
    if (memo[i] >= 0) return memo[i] != 0;
    if (depth > 64) return false;
    bool c = false;
    for (int side : {0, 2}) {
        const AnchorTie& t = ch[i].tie[side];
        if (t.control.empty()) continue;
        if (t.side == SideRef::Center) c = true;
        if (c || t.toParent) continue;
        const std::string key = AsciiLower(t.control);
        auto it = names.find(key);
        if (it == names.end()) it = names.find(key + "2");
        if (it != names.end() && it->second != i) c = CentredAcross(ch, names, it->second, memo, depth + 1);
    }
    memo[i] = c ? 1 : 0;
    return c;
}

}  // namespace

void ContentSize(const std::vector<Placement>& ch, const std::vector<LayoutRect>& r, const ChildSizing& cs, int& w,
                 int& h, int& dx, int& dy, Insets in, ContentAxes* axes) {
    int minX = kMaxCoord, minY = kMaxCoord, maxX = 0, maxY = 0;
    if (cs.toolBar) {
        // A tool bar: its rows from the indent on; without controls that are not aligned it
        // keeps its size (-1).
        dx = dy = 0;
        w = h = -1;
        for (size_t i = 0; i < ch.size() && i < r.size(); ++i) {
            const Placement& s = ch[i];
            if (!s.visible || s.align != AlignKind::None) continue;
            minX = std::min(minX, r[i].x);
            maxX = std::max(maxX, r[i].x + r[i].w);
            minY = std::min(minY, r[i].y);
            maxY = std::max(maxY, r[i].y + r[i].h);
        }
        if (minX < kMaxCoord) w = maxX - minX + cs.indent;
        if (minY < kMaxCoord) h = maxY - minY;
        return;
    }
    bool anyX = false, anyY = false;
    // Aligned children: the top and bottom ones stacked, the others side by side below them;
    // across the stack each asks for its preferred size.
    int stackW = 0;
    std::vector<size_t> tops, bottoms;
    std::vector<size_t> lefts, rights, clients;
    int sideH = 0, sideTop = 0, sideBottom = 0;
    bool anyStack = false, anySide = false;
    // Controls centred across, or tied to one that is, ask for no width (down they count);
    // those tied at the bottom to a sibling ask for the chain below them.
    bool centres = false, chains = false;
    for (const Placement& s : ch) {
        for (int side : {0, 2})
            if (!s.tie[side].control.empty() && s.tie[side].side == SideRef::Center) centres = true;
        if ((!s.tie[3].control.empty() && !s.tie[3].toParent) || (!s.tie[2].control.empty() && !s.tie[2].toParent))
            chains = true;
    }
    std::map<std::string, size_t> names;
    if (centres || chains)
        for (size_t j = 0; j < ch.size(); ++j)
            if (!ch[j].name.empty()) names.emplace(AsciiLower(ch[j].name), j);
    std::vector<signed char> memoX(centres ? ch.size() : 0, -1);
    std::vector<int> below(chains ? ch.size() : 0, -1), beyond(below);
    for (size_t i = 0; i < ch.size() && i < r.size(); ++i) {
        const Placement& s = ch[i];
        if (!s.visible) continue;
        switch (s.align) {
        case AlignKind::Top:
        case AlignKind::Bottom:
            anyStack = true;
            (s.align == AlignKind::Top ? tops : bottoms).push_back(i);
            stackW = std::max(stackW, std::max(cs.leftRight, s.spL) + PrefW(s) + std::max(cs.leftRight, s.spR));
            continue;
        case AlignKind::Left:
        case AlignKind::Right:
        case AlignKind::Client: {
            anySide = true;
            (s.align == AlignKind::Left ? lefts : s.align == AlignKind::Right ? rights : clients).push_back(i);
            sideH = std::max(sideH, PrefH(s));
            sideTop = std::max(sideTop, s.spT);
            sideBottom = std::max(sideBottom, s.spB);
            continue;
        }
        default: break;
        }
        const bool countX = !centres || !CentredAcross(ch, names, i, memoX, 0);
        // A control stretched between two anchors asks only for its own preferred size.
        const int sw = s.akLeft && s.akRight ? PrefW(s) : r[i].w;
        const int sh = s.akTop && s.akBottom ? PrefH(s) : r[i].h;
        // A control held only at the far side of the parent needs its spacing on both sides.
        const bool farX = s.akRight && (!s.akLeft || s.tie[0].control.empty()) &&
                          (s.tie[2].toParent || s.tie[2].control.empty()) && !s.akLeft;
        const bool farY = s.akBottom && !s.akTop && (s.tie[3].toParent || s.tie[3].control.empty());
        // The controls placed freely on an axis move by the room before them: across, before
        // the free ones; down, before all where the text puts them or, tied at the top to a
        // sibling (centred on it too), where the tie puts them; not before those that hang
        // from a sibling below them.
        const bool hangs = s.akBottom && !s.tie[3].control.empty() && !s.tie[3].toParent;
        const bool tiedTop = s.akTop && !s.tie[1].control.empty();
        if (tiedTop)
            minY = std::min(minY, (s.tie[1].toParent ? s.design.y : r[i].y) - in.t - std::max(s.spT, cs.topBottom));
        else if (s.akTop && !hangs)
            minY = std::min(minY, s.design.y - in.t - std::max(s.spT, cs.topBottom));
        // One that hangs from a sibling asks for its place above that sibling's chain: from
        // its tie at the top (or the top's spacing when free there) down to the bottom.
        // Held at the top by a sibling too, it has the height the two ties give it.
        if (hangs) {
            const int top = tiedTop ? r[i].y - in.t : std::max(s.spT, cs.topBottom);
            const bool held = tiedTop && !s.tie[1].toParent;
            maxY = std::max(maxY, top + (s.akTop && !held ? PrefH(s) : r[i].h) +
                                      Beyond(ch, names, r, cs, i, false, below, 0));
        }
        const bool freeX = s.tie[0].control.empty() && s.tie[2].control.empty() && !s.akRight;
        // Across, one tied at its right to a sibling asks for the chain to the right side.
        const bool hangsX = s.akRight && !s.tie[2].control.empty() && !s.tie[2].toParent;
        if (countX && hangsX) {
            anyX = true;
            const int left = s.akLeft && !s.tie[0].control.empty() ? r[i].x - in.l : std::max(s.spL, cs.leftRight);
            maxX = std::max(maxX, left + (s.akLeft ? PrefW(s) : r[i].w) + Beyond(ch, names, r, cs, i, true, beyond, 0));
            if (freeX) minX = std::min(minX, r[i].x - in.l - std::max(s.spL, cs.leftRight));
        } else if (countX) {
            anyX = true;
            if (farX) {
                maxX = std::max(maxX, std::max(s.spL, cs.leftRight) + r[i].w + std::max(s.spR, cs.leftRight));
            } else {
                maxX = std::max(maxX, r[i].x - in.l + sw + std::max(s.spR, cs.leftRight));
                if (freeX) minX = std::min(minX, r[i].x - in.l - std::max(s.spL, cs.leftRight));
            }
        }
        anyY = true;
        if (farY) maxY = std::max(maxY, std::max(s.spT, cs.topBottom) + r[i].h + std::max(s.spB, cs.topBottom));
        else if (!hangs) maxY = std::max(maxY, r[i].y - in.t + sh + std::max(s.spB, cs.topBottom));
    }
    w = h = dx = dy = 0;
    if (anyX) {
        w = std::max(0, maxX);
        if (minX < kMaxCoord) dx = -minX;
    }
    if (anyY) h = std::max(0, maxY);
    if (minY < kMaxCoord) dy = -minY;
    if (anyStack || anySide) {
        // The top controls are chained from the top edge, the bottom ones from the bottom edge;
        // only controls between them (left, right, client) join the two chains. Across, the
        // left and right ones likewise, joined by client ones.
        auto chain = [&](std::vector<size_t>& idx, bool across, bool fromEnd, int& owed) {
            std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
                const LayoutRect &p = ch[a].design, &q = ch[b].design;
                const int pa = across ? (fromEnd ? -(p.x + p.w) : p.x) : (fromEnd ? -(p.y + p.h) : p.y);
                const int qa = across ? (fromEnd ? -(q.x + q.w) : q.x) : (fromEnd ? -(q.y + q.h) : q.y);
                return pa != qa ? pa < qa : a > b;
            });
            int len = 0;
            owed = across ? cs.leftRight : cs.topBottom;
            for (size_t i : idx) {
                const Placement& c = ch[i];
                // Anchored on its far side too it is stretched there: it asks for its preferred size.
                const bool far = across ? (fromEnd ? c.akLeft : c.akRight) : (fromEnd ? c.akTop : c.akBottom);
                len += std::max(owed, across ? (fromEnd ? c.spR : c.spL) : (fromEnd ? c.spB : c.spT)) +
                       (far ? (across ? PrefW(c) : PrefH(c)) : (across ? r[i].w : r[i].h));
                owed = std::max(across ? (fromEnd ? c.spL : c.spR) : (fromEnd ? c.spT : c.spB), across ? cs.horz : cs.vert);
            }
            return len;
        };
        int owedT = 0, owedB = 0, owedL = 0, owedR = 0;
        const int top = chain(tops, false, false, owedT), bottom = chain(bottoms, false, true, owedB);
        const int H = anySide ? top + std::max(owedT, sideTop) + sideH + std::max(owedB, sideBottom) + bottom
                              : std::max(top + std::max(owedT, cs.topBottom), bottom + std::max(owedB, cs.topBottom));
        const int left = chain(lefts, true, false, owedL), right = chain(rights, true, true, owedR);
        int W = 0;
        if (!clients.empty()) {
            // Each client control fills the same room between them: the widest counts.
            int mid = 0;
            for (size_t i : clients)
                mid = std::max(mid, std::max(owedL, ch[i].spL) + PrefW(ch[i]) + std::max(ch[i].spR, owedR));
            W = left + mid + right;
        } else if (anySide) {
            W = std::max(left + std::max(owedL, cs.leftRight), right + std::max(owedR, cs.leftRight));
        }
        w = std::max({w, stackW, W});
        h = std::max(h, H);
    }
    if (axes) {
        axes->w = anyX || anyStack || anySide;
        axes->h = anyY || anyStack || anySide;
    }
}

namespace {

const LfmComponent* FindByName(const LfmComponent& c, std::string_view name) {
    if (SameTextNoCase(c.Name, name)) return &c;
    for (const auto& ch : c.Children)
        if (const LfmComponent* f = FindByName(*ch, name)) return f;
    return nullptr;
}

const LfmComponent* ActionOf(const LfmComponent& c) {
    const std::string a = c.IdentProp("Action");
    if (a.empty()) return nullptr;
    const LfmComponent* root = &c;
    while (root->Parent) root = root->Parent;
    const LfmComponent* f = FindByName(*root, a);
    return f == &c ? nullptr : f;
}

}  // namespace

std::string ActionProp(const LfmComponent& c, std::string_view prop) {
    if (const LfmValue* v = c.Prop(prop)) return v->kind == LfmValue::kString || v->kind == LfmValue::kIdent ? v->Str : std::to_string(v->AsInt(0));
    if (const LfmComponent* a = ActionOf(c)) {
        if (const LfmValue* v = a->Prop(prop))
            return v->kind == LfmValue::kString || v->kind == LfmValue::kIdent ? v->Str : std::to_string(v->AsInt(0));
    }
    return {};
}

std::string ActionCaption(const LfmComponent& c) { return ActionProp(c, "Caption"); }

void ToolButtonSize(const LfmComponent& b, int captionWidth, int& w, int& h, int captionHeight) {
    const LfmComponent* bar = b.Parent;
    // Without ButtonWidth/ButtonHeight in the text a button is 24 x 23; with them, that size.
    const int bw = ClampSize(bar ? bar->IntProp("ButtonWidth", 24) : 24);
    const int bh = ClampSize(bar ? bar->IntProp("ButtonHeight", 23) : 23);
    const std::string style = b.IdentProp("Style", "tbsButton");
    h = bh;
    // The picture: the width of the bar's image list (16 by default) when the button has an
    // ImageIndex, in range or not.
    int image = 0;
    if (const std::string list = bar ? bar->IdentProp("Images") : std::string(); !list.empty()) {
        const LfmComponent* root = bar;
        while (root->Parent) root = root->Parent;
        const std::string index = ActionProp(b, "ImageIndex");
        if (const LfmComponent* images = FindByName(*root, list); images && !index.empty() && index[0] != '-')
            image = static_cast<int>(std::clamp<int64_t>(images->IntProp("Width", 16), 0, 1024));
    }
    const int framed = image ? image + 4 : 0;
    if (bar && ToolBarVertical(*bar)) {
        // In a column: ButtonWidth wide, separators across; a caption below the picture.
        const bool captions = bar->BoolProp("ShowCaptions", false) &&
                              (b.BoolProp("ShowCaption", true) || !bar->BoolProp("List", false));
        w = std::max(bw, framed);
        if (SameTextNoCase(style, "tbsSeparator")) h = 8;
        else if (SameTextNoCase(style, "tbsDivider")) h = 5;
        else if (captions && captionWidth > 0) h = std::max(bh, captionHeight + 8);
        return;
    }
    if (SameTextNoCase(style, "tbsSeparator")) {
        w = 8;
        return;
    }
    if (SameTextNoCase(style, "tbsDivider")) {
        w = 5;
        return;
    }
    // The picture in a frame of 2 px; a caption with 4 px on each side, below the picture, or
    // beside it (List) with 5 px more. A button's ShowCaption off takes its caption's room only
    // in a List bar.
    const bool captions = bar && bar->BoolProp("ShowCaptions", false) &&
                          (b.BoolProp("ShowCaption", true) || !bar->BoolProp("List", false));
    int content = framed;
    if (captions && bar->BoolProp("List", false)) content = captionWidth + 8 + (image ? image + 5 : 0);
    else if (captions) content = std::max(content, captionWidth + 8);
    w = std::max(bw, content);
    // The arrow beside it: the bar's DropDownWidth.
    if (SameTextNoCase(style, "tbsDropDown") || SameTextNoCase(style, "tbsButtonDrop"))
        w += ClampSize(bar ? bar->IntProp("DropDownWidth", 13) : 13);
}

void KeepLayoutFacts(LfmComponent& root, const std::string& original) {
    root.ForEach([](LfmComponent& c) {
        if (c.ClassName == "TBitBtn" && !SameTextNoCase(c.IdentProp("Kind", "bkCustom"), "bkCustom")) {
            c.SetProp("LayoutGlyph", LfmValue::MakeIdent("True"));
            c.SetProp("LayoutKind", LfmValue::MakeIdent(c.IdentProp("Kind")));
        }
        // The loader gives an empty combo box a blank row; the LCL sizes it without rows.
        if (c.ClassName == "TComboBox" && c.StringsProp("Items.Strings").empty())
            c.SetProp("LayoutNoItems", LfmValue::MakeIdent("True"));
    });
    bool placeholders = false;
    root.ForEach([&](LfmComponent& c) {
        if (c.ClassName == "TPanel" && StartsWith(c.StrProp("Caption"), "@")) placeholders = true;
    });
    if (!placeholders && original.find("AnchorSide") == std::string::npos &&
        original.find(" ShowCaption = ") == std::string::npos)
        return;
    std::unique_ptr<LfmComponent> orig;
    try {
        orig = ParseLfm(original);
    } catch (const LfmError&) {
        return;
    }
    std::map<std::string, const LfmComponent*, bool (*)(const std::string&, const std::string&)> byName(
        [](const std::string& a, const std::string& b) { return AsciiLower(a) < AsciiLower(b); });
    orig->ForEach([&](LfmComponent& c) {
        if (!c.Name.empty()) byName.emplace(c.Name, &c);
    });
    root.ForEach([&](LfmComponent& c) {
        const auto it = byName.find(c.Name);
        if (c.Name.empty() || it == byName.end()) return;
        // A placeholder lays out as a panel with the lines of the unknown object.
        const bool placeholder = c.ClassName == "TPanel" && StartsWith(c.StrProp("Caption"), "@");
        // Its controls are gone: one that sized itself to them keeps the size the text gives it.
        const bool keepsSize = !it->second->Children.empty();
        for (const auto& p : it->second->Props) {
            const bool layout = StartsWith(p.Name, "AnchorSide") || (c.ClassName == "TToolButton" && p.Name == "ShowCaption") ||
                                (placeholder && (p.Name == "Anchors" || StartsWith(p.Name, "BorderSpacing.") ||
                                                 StartsWith(p.Name, "Constraints.") || (p.Name == "AutoSize" && !keepsSize)));
            if (!layout || c.Has(p.Name)) continue;
            c.Props.push_back(p);
        }
    });
}

void ButtonContentSize(const LfmComponent& b, int textW, int textH, int& w, int& h) {
    if (b.ClassName == "TSpeedButton") {
        // 2 px of frame around the caption and the glyph, Spacing between them; an empty one
        // is its frame.
        int gw = 0, gh = 0;
        if (const LfmValue* g = b.Prop("Glyph.Data"); g && g->kind == LfmValue::kBinary) {
            RgbaPicture p;
            if (DecodeBitmapData(g->Str, p)) {
                gw = p.Width / static_cast<int>(std::clamp<int64_t>(b.IntProp("NumGlyphs", 1), 1, 4));
                gh = p.Height;
            }
        }
        const int th = textW > 0 ? textH : 0;
        const int sp = textW > 0 && gw > 0 ? ClampSize(b.IntProp("Spacing", 4)) : 0;
        const std::string at = b.IdentProp("Layout", "blGlyphLeft");
        const bool across = SameTextNoCase(at, "blGlyphTop") || SameTextNoCase(at, "blGlyphBottom");
        w = 4 + (across ? std::max(gw, textW) : gw + sp + textW);
        h = 4 + (across ? gh + sp + th : std::max(gh, th));
        return;
    }
    w = textW + 10;
    h = textH + 10;
    if (b.ClassName != "TBitBtn") return;
    // A BitBtn's glyph: its Kind's stock image of 20 x 20, else Glyph.Data's picture (one of
    // NumGlyphs side by side); beside or above the caption with Spacing between them and the
    // Margin before it, in 5 px of frame. Without a caption the text takes no room.
    int gw = 0, gh = 0;
    if (b.BoolProp("LayoutGlyph", false)) {
        gw = gh = 20;
    } else if (const LfmValue* g = b.Prop("Glyph.Data"); g && g->kind == LfmValue::kBinary) {
        RgbaPicture p;
        if (DecodeBitmapData(g->Str, p)) {
            gw = p.Width / static_cast<int>(std::clamp<int64_t>(b.IntProp("NumGlyphs", 1), 1, 4));
            gh = p.Height;
        }
    }
    const int th = textW > 0 ? textH : 0;
    if (gw <= 0 || gh <= 0) {
        h = th + 10;
        return;
    }
    const int sp = textW > 0 ? ClampSize(b.IntProp("Spacing", 4)) : 0;
    const int margin = ClampSize(b.IntProp("Margin", -1));
    const std::string at = b.IdentProp("Layout", "blGlyphLeft");
    const bool across = SameTextNoCase(at, "blGlyphTop") || SameTextNoCase(at, "blGlyphBottom");
    w = 10 + (across ? std::max(gw, textW) : margin + gw + sp + textW);
    h = 10 + (across ? margin + gh + sp + th : std::max(gh, th));
}

std::string ButtonCaption(const LfmComponent& b) {
    if (b.Has("Caption")) return b.StrProp("Caption");
    // Without a caption of its own it shows its action's, a Kind the kind's.
    if (std::string a = ActionCaption(b); !a.empty() || b.ClassName != "TBitBtn") return a;
    static const struct {
        const char* kind;
        const char* caption;
    } kinds[] = {{"bkOK", "&OK"},       {"bkCancel", "Cancel"}, {"bkHelp", "&Help"},   {"bkYes", "&Yes"},
                 {"bkNo", "&No"},       {"bkClose", "&Close"},  {"bkAbort", "Abort"},  {"bkRetry", "&Retry"},
                 {"bkIgnore", "&Ignore"}, {"bkAll", "&All"},    {"bkNoToAll", "No to all"}, {"bkYesToAll", "Yes to &All"}};
    const std::string k = b.IdentProp("LayoutKind");
    for (const auto& e : kinds)
        if (SameTextNoCase(k, e.kind)) return e.caption;
    return {};
}

Insets ToolBarInsets(const LfmComponent& bar) {
    // Each edge 1 px for each of EdgeOuter and EdgeInner that is not esNone.
    const int edge = (SameTextNoCase(bar.IdentProp("EdgeOuter", "esRaised"), "esNone") ? 0 : 1) +
                     (SameTextNoCase(bar.IdentProp("EdgeInner", "esRaised"), "esNone") ? 0 : 1);
    Insets in;
    if (const LfmValue* e = bar.Prop("EdgeBorders"); e && e->kind == LfmValue::kSet) {
        in.t = SetHas(e, "ebTop") ? edge : 0;
        in.b = SetHas(e, "ebBottom") ? edge : 0;
        in.l = SetHas(e, "ebLeft") ? edge : 0;
        in.r = SetHas(e, "ebRight") ? edge : 0;
    } else {
        in.t = edge;
    }
    return in;
}

namespace {

struct CoolBand {
    const LfmComponent* control = nullptr;
    int x = 0, w = 0;  // the band's left and width
    size_t row = 0;
};

// The bands of a horizontal cool bar in their rows (Break starts one, a band is Width wide
// after the one before it) and the height of each row: MinHeight, or the highest control with
// 3 px above and below it. edges: 1 px on each side of EdgeBorders for each of EdgeOuter and
// EdgeInner that is not esNone.
void CoolBands(const LfmComponent& bar, std::vector<CoolBand>& out, std::vector<int>& rowH, Insets& edges) {
    const int edge = (SameTextNoCase(bar.IdentProp("EdgeOuter", "esRaised"), "esNone") ? 0 : 1) +
                     (SameTextNoCase(bar.IdentProp("EdgeInner", "esRaised"), "esNone") ? 0 : 1);
    const LfmValue* eb = bar.Prop("EdgeBorders");
    const bool all = !eb || eb->kind != LfmValue::kSet;
    edges = {all || SetHas(eb, "ebLeft") ? edge : 0, all || SetHas(eb, "ebTop") ? edge : 0,
             all || SetHas(eb, "ebRight") ? edge : 0, all || SetHas(eb, "ebBottom") ? edge : 0};
    const LfmValue* bands = bar.Prop("Bands");
    if (!bands || bands->kind != LfmValue::kCollection) return;
    int x = edges.l;
    for (const LfmItem& b : bands->CollItems) {
        CoolBand band;
        const LfmValue* mh = b.Prop("MinHeight");
        int bh = static_cast<int>(std::clamp<int64_t>(mh ? mh->AsInt(25) : 25, 0, kMaxCoord));
        if (const LfmValue* ctl = b.Prop("Control"); ctl && ctl->kind == LfmValue::kIdent) {
            for (const auto& c : bar.Children)
                if (SameTextNoCase(c->Name, ctl->Str)) band.control = c.get();
            if (band.control) bh = std::max<int>(bh, ClampSize(band.control->IntProp("Height", 0)) + 6);
        }
        const LfmValue* brk = b.Prop("Break");
        if (rowH.empty() || !brk || !SameTextNoCase(brk->Str, "False")) {
            rowH.push_back(0);
            x = edges.l;
        }
        const LfmValue* bw = b.Prop("Width");
        band.x = x;
        band.w = static_cast<int>(std::clamp<int64_t>(bw ? bw->AsInt(180) : 180, 0, kMaxCoord));
        band.row = rowH.size() - 1;
        x = ClampCoord(static_cast<int64_t>(x) + band.w);
        rowH.back() = std::max(rowH.back(), bh);
        out.push_back(band);
    }
}

}  // namespace

int CoolBarHeight(const LfmComponent& bar) {
    if (bar.BoolProp("Vertical", false)) return -1;
    std::vector<CoolBand> bands;
    std::vector<int> rowH;
    Insets edges;
    CoolBands(bar, bands, rowH, edges);
    // 2 px between the rows.
    int64_t h = edges.t + edges.b;
    for (size_t i = 0; i < rowH.size(); ++i) h += rowH[i] + (i ? 2 : 0);
    if (h > 0) return ClampSize(h);
    int w = 0, dh = 0;
    DesignClientSize(bar, w, dh);
    return dh;
}

bool CoolBandRect(const LfmComponent& control, LayoutRect& r) {
    const LfmComponent* bar = control.Parent;
    if (!bar || bar->ClassName != "TCoolBar" || bar->BoolProp("Vertical", false)) return false;
    std::vector<CoolBand> bands;
    std::vector<int> rowH;
    Insets edges;
    CoolBands(*bar, bands, rowH, edges);
    for (const CoolBand& b : bands) {
        if (b.control != &control) continue;
        // After the grabber, 22 px; 7 px to the band's end; in the middle of its row.
        int64_t y = edges.t;
        for (size_t i = 0; i < b.row; ++i) y += rowH[i] + 2;
        const int h = ClampSize(control.IntProp("Height", 0));
        r = {ClampCoord(static_cast<int64_t>(b.x) + 22), ClampCoord(y + (rowH[b.row] - h) / 2), std::max(0, b.w - 29), h};
        return true;
    }
    return false;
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
