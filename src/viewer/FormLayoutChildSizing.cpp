// ChildSizing: its values (a radio or check group's defaults too), the rows and columns of
// ChildSizing.Layout, and how Enlarge…/Shrink… bring the cells to the client area. Rule forms:
// childsizing, cells, cellbuttons, cellcolumn, cellconstraints, cellemptypanels, cellgroups,
// cellheld, cellinner, cellmodes, cellnarrow, cellnested, cellradios, cellresize,
// cellrowheights, cellshare, cellshrink, cellspaces, cellspacing, cellsunlimited,
// cellwrapchecks, fewitems, groupedits, tiedbelowcells.

#include "viewer/FormLayout.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerClasses.h"

namespace qavi {

using namespace layout;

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
    const ViewerClass* row = FindViewerClass(c.ClassName);
    if (row && row->measure == Measure::ChoiceGroup && !c.Has("ChildSizing.Layout")) {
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

// Cells of sizes 'size' with 'gap' after each (the last one unused) brought to 'room' as
// the Enlarge…/Shrink… mode says; 'lead' is what the spaces mode adds to the 'edge' spacing
// before the first.
void Solver::Fit(std::vector<int>& size, std::vector<int>& gap, int room, int enlarge, int shrink, int edge,
                 int& lead) {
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
        // The spaces before, between and after the cells, the same step for each from the
        // first on, the last ones get what is left. Before the first cell the LCL puts the
        // space between the first two instead of the edge's spacing (with one cell, the edge's).
        const int64_t step = (extra + n) / (n + 1);
        int64_t left = extra;
        auto take = [&] {
            const int64_t d = std::min(step, left);
            left -= d;
            return static_cast<int>(d);
        };
        lead = take() + (n > 1 ? gap[0] - edge : 0);
        for (int64_t i = 0; i + 1 < n; ++i) gap[static_cast<size_t>(i)] += take();
    }
}

// Rows (or columns) of ChildSizing.Layout: cells as wide as their widest control. Each
// column keeps the widest BorderSpacing of its controls on each side (each row the highest),
// and neighbours share the space between them: the larger of the two and the Horizontal/
// VerticalSpacing; at the edges the larger of it and the LeftRight/TopBottomSpacing.
void Solver::Table() {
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
            else if (s.cellNatH) q.h = Clamp(s.natH, s.minH, s.maxH);
        }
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
    // A wrapping label asks for its lines broken at the width it has, and takes its cell's
    // width when it fills it: the columns are made again until their widths stay.
    std::vector<int> wrapAt(idx.size(), -1);
    for (size_t n = 0; n < idx.size(); ++n)
        if (ch[idx[n]].widthAt && !ch[idx[n]].emptyPanel) wrapAt[n] = Clamp(ch[idx[n]].design.w, ch[idx[n]].minW, ch[idx[n]].maxW);
    const bool wraps = std::any_of(wrapAt.begin(), wrapAt.end(), [](int w) { return w >= 0; });
    std::vector<int> asked;
    for (int round = 0; round < 8; ++round) {
        asked.assign(nc, 0);
        for (size_t n = 0; n < idx.size(); ++n) {
            size_t col, row;
            cell(n, col, row);
            const Placement& s = ch[idx[n]];
            LayoutRect& q = r[idx[n]];
            if (wrapAt[n] >= 0) {
                q.w = Clamp(s.widthAt(std::max(1, wrapAt[n])), s.minW, s.maxW);
                q.h = Clamp(s.heightAt(std::max(1, wrapAt[n])), s.minH, s.maxH);
            }
            asked[col] = std::max(asked[col], q.w);
        }
        colW = asked;
        Fit(colW, gapX, nowW - in.l - in.r - left - right, cs.enlargeH, cs.shrinkH, left, leadX);
        bool same = true;
        for (size_t n = 0; n < idx.size(); ++n) {
            if (wrapAt[n] < 0) continue;
            size_t col, row;
            cell(n, col, row);
            const Placement& s = ch[idx[n]];
            const int w = s.inCellH == Placement::Cell::Fill ? Clamp(colW[col], s.minW, s.maxW) : r[idx[n]].w;
            if (w != wrapAt[n]) same = false;
            wrapAt[n] = w;
        }
        if (!wraps || same) break;
    }
    for (size_t n = 0; n < idx.size(); ++n) {
        size_t col, row;
        cell(n, col, row);
        rowH[row] = std::max(rowH[row], r[idx[n]].h);
    }
    Fit(rowH, gapY, nowH - in.t - in.b - top - bottom, cs.enlargeV, cs.shrinkV, top, leadY);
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

}  // namespace qavi
