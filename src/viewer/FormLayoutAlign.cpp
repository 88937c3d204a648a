// Align: top, bottom, left, right and client controls in that order, each sharing the area the
// ones before it leave, with BorderSpacing and the ChildSizing spacing between them; the far
// side of an aligned control held by its Anchors. Rule forms: alignorder, alignedkeep,
// alignedties, clients, singleborder, splitterspacing, menuform.

#include "viewer/FormLayout.h"

#include <algorithm>

#include "viewer/FormLayoutSolver.h"

namespace qavi {

using namespace layout;

std::vector<size_t> Solver::Ordered(AlignKind k, bool byEnd) const {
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
bool Solver::FarTie(size_t i, int side, int& pos) {
    if (ch[i].tie[side].control.empty()) return false;
    tiedAligned = true;
    const bool horiz = side == 0 || side == 2;
    return TiePos(i, side, horiz ? r[i].w : r[i].h, pos);
}

// The far side of an aligned control anchored there: at its tie, else at its designed
// distance from the parent's edge on that side (top and left from the start, bottom and
// right from the end).
bool Solver::FarSide(size_t i, int side, int& pos) {
    if (FarTie(i, side, pos)) return true;
    if (!ch[i].tie[side].control.empty()) return false;
    const LayoutRect& d = ch[i].design;
    pos = side == 0 ? d.x : side == 1 ? d.y : side == 2 ? nowW - (designW - d.x - d.w) : nowH - (designH - d.y - d.h);
    return true;
}

void Solver::Aligned() {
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

}  // namespace qavi
