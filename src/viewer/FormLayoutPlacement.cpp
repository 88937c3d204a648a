// What the text and the class give a control before any layout: its designed rectangle (the
// class's default size when the text gives none), Align (with the classes aligned by default),
// Anchors and AnchorSide ties, BorderSpacing, Constraints, whether it sizes itself, and the
// sizes the GTK2 widgets ask for in a cell or where their size is not held. Also a panel's
// insets and a container's designed client size. Rule forms: defaultsizes, alignedasks.

#include "viewer/FormLayout.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"

namespace qavi {

using namespace layout;

namespace {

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

}  // namespace qavi
