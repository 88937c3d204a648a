// An AutoSize container: what its children ask for when it sizes itself to them (stretched
// controls their preferred size, chains of ties to the far side, controls centred across
// nothing), its content size and the shift of its freely placed children. Rule forms:
// autosizecentred, autosizeform, autosizeframe, autosizeshift, insetshift, farbutton,
// farstretched, hangingchain, heldbetween, siblingstretch, stretched, xchain, xchain2,
// sidechains, stackchains, scrollask, splitterasks, pagecontent, emptyasks, tiedheldbelow,
// autosizechains, wrapasks, shiftheld, designmarkers, autosizepages, pageautosize,
// autosizeclientpages.

#include "viewer/FormLayout.h"

#include <algorithm>
#include <map>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"

namespace qavi {

using namespace layout;

namespace {

// What a control asks for on an axis its place does not hold: its content size, nothing for
// an empty panel or an edit's width, else its designed size; within its Constraints and, as
// every control, at least 1 px.
int PrefW(const Placement& s) {
    const int w = s.autoSize      ? (s.wrapW >= 0 ? s.wrapW : s.natW)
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
        // A wrapping label held across by its Align asks for its lines at its designed width.
        if ((s.align == AlignKind::Top || s.align == AlignKind::Bottom) && s.wrapW >= 0) {
            s.heightAt = {};
            s.natH = s.wrapH;
        }
        if (s.align != AlignKind::None || s.toolButton) continue;
        // Its bottom held by the container (its tie there names the container, Anchors or not).
        const bool heldBelow = s.tie[3].toParent || (s.akBottom && s.tie[3].control.empty());
        s.gapAcross = heldBelow && s.akTop && !s.tie[1].control.empty() && !s.tie[1].toParent;
        if (follows(s, 0, s.akLeft, s.akRight, 2)) {
            s.design.w = s.natW = s.prefW = s.cellW = s.minW = 0;
            s.akRight = false;
            s.tie[2] = {};
        } else if (s.akLeft && s.akRight && (s.tie[2].control.empty() || s.tie[2].toParent)) {
            s.spanH = s.tie[0].control.empty();
            s.design.w = PrefW(s);
            if (s.wrapW >= 0) s.natW = s.wrapW, s.natH = s.wrapH;
            s.akRight = false;
            s.tie[2] = {};
        }
        if (follows(s, 1, s.akTop, s.akBottom, 3)) {
            s.design.h = s.natH = s.prefH = s.cellH = s.minH = 0;
            s.akBottom = false;
            s.tie[3] = {};
        } else if (s.akTop && s.akBottom && (s.tie[3].control.empty() || s.tie[3].toParent)) {
            s.spanV = s.tie[1].control.empty();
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

// Whether the top of child i hangs through its ties at the top on an aligned sibling: such a
// control stays where the aligned one puts it when an AutoSize container moves its content.
bool TopOnAligned(const std::vector<Placement>& ch, const std::map<std::string, size_t>& names, size_t i, int depth) {
    const AnchorTie& t = ch[i].tie[1];
    if (!ch[i].akTop || t.control.empty() || t.toParent || depth > 64) return false;
    auto it = names.find(AsciiLower(t.control));
    if (it == names.end()) it = names.find(AsciiLower(t.control) + "2");
    if (it == names.end() || it->second == i) return false;
    const Placement& o = ch[it->second];
    return o.align != AlignKind::None || TopOnAligned(ch, names, it->second, depth + 1);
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
        if ((!s.tie[3].control.empty() && !s.tie[3].toParent) || (!s.tie[2].control.empty() && !s.tie[2].toParent) ||
            (!s.tie[1].control.empty() && !s.tie[1].toParent))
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
        if (!s.visible || s.marker) continue;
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
        // So does one free at the top whose bottom names a control its Anchors do not hold
        // (rule form bottomtienoanchor).
        const bool farY = (s.akBottom && !s.akTop && (s.tie[3].toParent || s.tie[3].control.empty())) ||
                          (!s.akBottom && s.tie[1].control.empty() && !s.tie[3].control.empty());
        // The controls placed freely on an axis move by the room before them: across, before
        // the free ones; down, before all where the text puts them or, tied at the top to a
        // sibling (centred on it too) by a chain that does not reach the container, where the
        // tie puts them; not before those that hang from a sibling below them.
        const bool hangs = s.akBottom && !s.tie[3].control.empty() && !s.tie[3].toParent;
        const bool tiedTop = s.akTop && !s.tie[1].control.empty();
        // One naming a control at its bottom that its Anchors do not hold, or tied at the top
        // through such ones, takes no part in where the shift is measured (rule form
        // bottomtieshift).
        bool namesBottom = false;
        for (size_t at = i, step = 0; step <= ch.size(); ++step) {
            if (!ch[at].akBottom && !ch[at].tie[3].control.empty()) {
                namesBottom = true;
                break;
            }
            if (ch[at].tie[1].control.empty() || ch[at].tie[1].toParent) break;
            const auto it = names.find(AsciiLower(ch[at].tie[1].control));
            if (it == names.end() || it->second == at) break;
            at = it->second;
        }
        // Tied (through others) to an aligned one it does not move (rule form shiftonaligned).
        if (namesBottom) {
        } else if (tiedTop && !TopOnAligned(ch, names, i, 0)) {
            // Tied to a sibling: where the tie puts it, unless the chain of ties at the top
            // reaches the container; then where the text puts it, as the parent's own ones.
            bool reaches = s.tie[1].toParent;
            size_t at = i;
            for (size_t step = 0; !reaches && step < ch.size(); ++step) {
                const auto it = names.find(AsciiLower(ch[at].tie[1].control));
                if (it == names.end()) break;
                at = it->second;
                if (ch[at].tie[1].control.empty()) break;
                reaches = ch[at].tie[1].toParent;
            }
            minY = std::min(minY, (reaches ? s.design.y : r[i].y) - in.t - std::max(s.spT, cs.topBottom));
        } else if (!tiedTop && s.akTop && !hangs && !s.spanV) {
            minY = std::min(minY, s.design.y - in.t - std::max(s.spT, cs.topBottom));
        }
        // One that hangs from a sibling asks for its place above that sibling's chain: from
        // its tie at the top (or the top's spacing when free there) down to the bottom.
        // Held at the top by a sibling too, it has the height the two ties give it.
        if (hangs) {
            const int top = tiedTop ? r[i].y - in.t : std::max(s.spT, cs.topBottom);
            const bool held = tiedTop && !s.tie[1].toParent;
            maxY = std::max(maxY, top + (s.akTop && !held ? PrefH(s) : r[i].h) +
                                      Beyond(ch, names, r, cs, i, false, below, 0));
        }
        const bool freeX = s.akLeft && s.tie[0].control.empty() && s.tie[2].control.empty() && !s.akRight;
        // Across, one tied at its right to a sibling asks for the chain to the right side.
        const bool hangsX = s.akRight && !s.tie[2].control.empty() && !s.tie[2].toParent;
        if (countX && hangsX) {
            anyX = true;
            const int left = s.akLeft && !s.tie[0].control.empty() ? r[i].x - in.l : std::max(s.spL, cs.leftRight);
            maxX = std::max(maxX, left + (s.akLeft ? PrefW(s) : r[i].w) + Beyond(ch, names, r, cs, i, true, beyond, 0));
            if (freeX) minX = std::min(minX, r[i].x - in.l - std::max(s.spL, cs.leftRight));
        } else if (countX) {
            anyX = true;
            if (farX || s.spanH) {
                maxX = std::max(maxX, std::max(s.spL, cs.leftRight) + r[i].w + std::max(s.spR, cs.leftRight));
            } else {
                maxX = std::max(maxX, r[i].x - in.l + sw + std::max(s.spR, cs.leftRight));
                if (freeX) minX = std::min(minX, r[i].x - in.l - std::max(s.spL, cs.leftRight));
            }
        } else if (const AnchorTie& t = s.tie[0]; t.side == SideRef::Center && !t.toParent && !t.control.empty()) {
            // Centred on a sibling it asks for the room from that sibling's left to its own right
            // edge, the sibling at the width it asks for (rule form centredonsibling).
            if (const auto it = names.find(AsciiLower(t.control)); it != names.end() && it->second != i) {
                const size_t j = it->second;
                const Placement& o = ch[j];
                const int ow = o.akLeft && o.akRight ? PrefW(o) : r[j].w;
                anyX = true;
                maxX = std::max(maxX, r[j].x - in.l + ow / 2 + (r[i].w - r[i].w / 2) + std::max(s.spR, cs.leftRight));
            }
        }
        anyY = true;
        if (farY || s.spanV) maxY = std::max(maxY, std::max(s.spT, cs.topBottom) + r[i].h + std::max(s.spB, cs.topBottom));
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

}  // namespace qavi
