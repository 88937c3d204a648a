// What the text and the class give a control before any layout: its designed rectangle (the
// class's default size when the text gives none), Align (with the classes aligned by default),
// Anchors and AnchorSide ties, BorderSpacing, Constraints, whether it sizes itself, and the
// sizes the GTK2 widgets ask for in a cell or where their size is not held; the class facts
// come from its row in ViewerClasses.cpp. Also a panel's insets and a container's designed
// client size. Rule forms: defaultsizes, alignedasks, anchorlost.

#include "viewer/FormLayout.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerClasses.h"

namespace qavi {

using namespace layout;

namespace {

// The size a control has when the form text gives none, as the class library loads it (its
// row of ViewerClasses; a tool button the size of its bar's buttons).
void DefaultSize(const LfmComponent& c, const ViewerClass* row, int64_t& w, int64_t& h) {
    w = h = 0;
    if (c.ClassName == "TToolButton") {
        w = c.Parent ? c.Parent->IntProp("ButtonWidth", 23) : 23;
        h = c.Parent ? c.Parent->IntProp("ButtonHeight", 22) : 22;
        return;
    }
    if (row) {
        w = row->size.w;
        h = row->size.h;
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

}  // namespace

Placement PlacementOf(const LfmComponent& c) {
    Placement s;
    s.name = c.Name;
    const ViewerClass* row = FindViewerClass(c.ClassName);
    int64_t dw = 0, dh = 0;
    DefaultSize(c, row, dw, dh);
    s.design = {ClampCoord(c.IntProp("Left", 0)), ClampCoord(c.IntProp("Top", 0)),
                ClampSize(c.IntProp("Width", dw)), ClampSize(c.IntProp("Height", dh))};
    const std::string align = c.IdentProp("Align");
    s.align = align.empty() && row ? row->align : AlignOf(align);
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
        // The form is "Owner" to its controls; a name of no control ties to nothing.
        t.toParent = c.Parent && (c.Parent->Parent ? SameTextNoCase(c.Parent->Name, t.control)
                                                   : SameTextNoCase(t.control, "Owner"));
        if (t.toParent && !c.Parent->Parent)
            for (const auto& o : c.Parent->Children)
                if (SameTextNoCase(o->Name, t.control)) t.toParent = false;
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
    const SelfSize sizes = row ? row->sizes : SelfSize::No;
    s.autoSize = c.BoolProp("AutoSize", sizes == SelfSize::Both) && sizes != SelfSize::Height;
    s.autoH = !s.autoSize && sizes == SelfSize::Height && c.BoolProp("AutoSize", true);
    auto cellAlign = [&](const char* prop) {
        const std::string a = c.IdentProp(prop);
        return SameTextNoCase(a, "ccaLeftTop")       ? Placement::Cell::LeftTop
               : SameTextNoCase(a, "ccaCenter")      ? Placement::Cell::Center
               : SameTextNoCase(a, "ccaRightBottom") ? Placement::Cell::RightBottom
                                                     : Placement::Cell::Fill;
    };
    s.inCellH = cellAlign("BorderSpacing.CellAlignHorizontal");
    s.inCellV = cellAlign("BorderSpacing.CellAlignVertical");
    // What its GTK2 widget asks for in a cell, and where its size is not held (lying down;
    // standing when vertical).
    if (row) {
        s.cellW = row->cell.w;
        s.cellH = row->cell.h;
    }
    if (row && (row->asks.w >= 0 || row->asks.h >= 0)) {
        const bool standing = SameTextNoCase(c.IdentProp("Orientation"), "trVertical") ||
                              SameTextNoCase(c.IdentProp("Orientation"), "pbVertical") ||
                              SameTextNoCase(c.IdentProp("Kind"), "sbVertical");
        s.prefW = standing ? row->asks.h : row->asks.w;
        s.prefH = standing ? row->asks.w : row->asks.h;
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
