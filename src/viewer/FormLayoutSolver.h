// What the layout files of this folder share (not part of FormLayout.h): small helpers and
// the Solver that lays out a container's children. Its passes are defined in the file of their
// rule family: FormLayout.cpp (sizes, the order of the passes), FormLayoutAlign.cpp,
// FormLayoutChildSizing.cpp, FormLayoutAnchors.cpp, FormLayoutBars.cpp (a tool bar's rows).
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/FormLayout.h"

namespace qavi {

struct LfmComponent;
struct LfmValue;

namespace layout {

// Whether a set value holds the name.
bool SetHas(const LfmValue* v, std::string_view name);
// Length of the UTF-8 character at s[i].
size_t CharLen(std::string_view s, size_t i);
// The component of that name in c and its children, c itself included.
const LfmComponent* FindByName(const LfmComponent& c, std::string_view name);

inline int Clamp(int v, int lo, int hi) {
    if (hi > 0) v = std::min(v, hi);
    return std::max(v, lo);
}

struct Solver {
    const std::vector<Placement>& ch;
    int designW, designH, nowW, nowH;
    Insets in;
    const ChildSizing& cs;
    int shiftX = 0, shiftY = 0;
    int baseW = -1, baseH = -1;
    std::vector<LayoutRect> r;
    std::map<std::string, int> names;  // lower-case name -> index, made on the first tie
    bool tiedAligned = false;

    // Placed by Left and Top alone.
    static bool Free(const Placement& s) {
        return s.tie[0].control.empty() && s.tie[1].control.empty() && s.tie[2].control.empty() &&
               s.tie[3].control.empty() && !s.akRight && !s.akBottom;
    }
    static int Sp(const Placement& p, int side) { return side == 0 ? p.spL : side == 1 ? p.spT : side == 2 ? p.spR : p.spB; }

    // FormLayout.cpp
    void Sizes();
    void Run();

    // FormLayoutAnchors.cpp
    int Find(const std::string& name);
    bool Circle(size_t i, int side);
    bool TiePos(size_t i, int side, int size, int& pos);
    void Anchored(size_t i);
    // Whether the AutoSize shift moves child i on that axis: free at its near side there.
    bool Shifted(size_t i, bool horiz) const;
    std::vector<size_t> TieOrder();

    // FormLayoutAlign.cpp
    std::vector<size_t> Ordered(AlignKind k, bool byEnd) const;
    bool FarTie(size_t i, int side, int& pos);
    bool FarSide(size_t i, int side, int& pos);
    void Aligned();

    // FormLayoutChildSizing.cpp
    static void Fit(std::vector<int>& size, std::vector<int>& gap, int room, int enlarge, int shrink, int edge,
                    int& lead);
    void Table();

    // FormLayoutBars.cpp
    bool PastFixed(const std::vector<size_t>& fixed, bool down, int& x, int& y, int w, int h) const;
    void Flow();
};

}  // namespace layout

}  // namespace qavi
