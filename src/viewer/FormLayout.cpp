// The layout of a container's children: the sizes before the layout, then the passes in
// the class library's order (Align, ChildSizing cells, anchors and ties, a tool bar's rows).
// The passes live in the FormLayout*.cpp files of their rule family; FormLayoutSolver.h holds
// what they share. Rule forms: tests/fixtures/lcl-layout-rules/ (each file names its own).

#include "viewer/FormLayout.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"

namespace qavi {

using namespace layout;

namespace layout {

bool SetHas(const LfmValue* v, std::string_view name) {
    if (!v || v->kind != LfmValue::kSet) return false;
    for (const auto& n : v->Names)
        if (SameTextNoCase(n, name)) return true;
    return false;
}

}  // namespace layout

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxCoord, kMaxCoord)); }

int ClampSize(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kMaxCoord)); }

// Sizes before the layout: designed, or the content size on the axes that are not held.
void Solver::Sizes() {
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

void Solver::Run() {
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

std::vector<LayoutRect> LayoutChildren(const std::vector<Placement>& placements, int designW, int designH,
                                       int nowW, int nowH, Insets in, const ChildSizing& cs, int shiftX,
                                       int shiftY, int baseW, int baseH) {
    Solver s{placements, designW, designH, nowW, nowH, in, cs, shiftX, shiftY, baseW, baseH, {}, {}};
    s.Run();
    return s.r;
}

}  // namespace qavi
