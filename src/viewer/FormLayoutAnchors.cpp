// Anchors and AnchorSide ties: a side at its tie (a sibling's side or centre, the parent's
// edge with its ChildSizing spacing), hidden controls passing their ties on, circles of ties
// broken, the order in which one round places a chain of ties, and a control held on neither
// side keeping its centre in proportion, and where the AutoSize shift moves a control. Rule
// forms: anchors, anchorcircle, tiechain, unanchored, centrerounding, centredform, onepixel,
// hiddenbars, hiddenunknown, scrollbars, shiftheld, shiftheldinner, heldunshifted,
// shiftheldwhole.

#include "viewer/FormLayout.h"

#include <algorithm>
#include <cmath>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"

namespace qavi {

using namespace layout;

int Solver::Find(const std::string& name) {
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

// Whether the tie of side `side` of child i comes back to i: through each tied control the
// side that places it on that axis (its left or top when anchored there, else its right or
// bottom), up to a control held by the parent or by nothing. Such a side is not tied.
bool Solver::Circle(size_t i, int side) {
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
bool Solver::TiePos(size_t i, int side, int size, int& pos) {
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
    const int between = horiz || s.gapAcross ? cs.horz : cs.TiedVert();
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

bool Solver::Shifted(size_t i, bool horiz) const {
    const Placement& s = ch[i];
    if (s.marker || !(horiz ? shiftX : shiftY) || !(horiz ? s.akLeft : s.akTop) || !s.tie[horiz ? 0 : 1].control.empty())
        return false;
    // Held at the far side too, by its Anchors or a tie to the container; a tie there that its
    // Anchors do not hold does not count (rule form bottomtienoanchor); down, one that hangs
    // from a sibling below moves too.
    const AnchorTie& far = s.tie[horiz ? 2 : 3];
    return !(horiz ? s.akRight : s.akBottom) || !horiz || far.control.empty() || far.toParent;
}

void Solver::Anchored(size_t i) {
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
        const bool keepFarSide = horiz ? cs.keepFarX : cs.keepFarY;
        const int shift = horiz ? shiftX : shiftY;
        if (lo) {
            // Placed freely on this axis: moved by the AutoSize shift.
            if (!TiePos(i, horiz ? 0 : 1, size, a)) a = dpos + (Shifted(i, horiz) ? shift : 0);
        }
        if (hi) {
            haveB = true;
            if (!TiePos(i, horiz ? 2 : 3, size, b)) {
                // Not moved by the shift, it keeps its designed distance from the far side
                // (rule form heldunshifted). Moved (on either axis), it is anchored anew: from
                // a form's size before it sized itself (shiftheld, autosizeformanchors); in a
                // container held by its parent it keeps its far side (autosizeheld), no further
                // from that side than when the container took what it asked (shiftheldwhole), in
                // any other its size (shiftheldinner).
                const int base = horiz ? baseW : baseH;
                if (!Shifted(i, true) && !Shifted(i, false)) b = dnow - (ddes - dpos - dsize);
                else if (base >= 0) b = dnow - (base - dpos - dsize);
                else if (keepFarSide) {
                    b = dpos + dsize;
                    const int asked = horiz ? cs.askedW : cs.askedH;
                    if (asked >= 0) b = std::min(b, dnow - (asked - (dpos + dsize + shift)));
                }
                else b = dpos + (lo && Shifted(i, horiz) ? shift : 0) + dsize;
            }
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

// The children with the controls they are tied to first (a hidden one's own ties too), so
// that one round places a chain of ties; a circle is broken where it is found.
std::vector<size_t> Solver::TieOrder() {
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

}  // namespace qavi
