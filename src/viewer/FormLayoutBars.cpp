// Tool bars and cool bars: a tool bar's rows (or column) of controls around its aligned ones,
// its buttons' sizes and its edges; a cool bar's bands and the place of their controls. Rule
// forms: toolbar, toolbaraligned, toolbaredges, toolbarorder, toolbarrows, toolimages,
// verticalbar, columnwrap, barwidth, buttondrop, dropwidth, showcaption, coolbands, coolbars.

#include "viewer/FormLayout.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"

namespace qavi {

using namespace layout;

bool ToolBarVertical(const LfmComponent& bar) {
    const Placement p = PlacementOf(bar);
    if (p.align == AlignKind::Left || p.align == AlignKind::Right) return true;
    return (p.align == AlignKind::None || p.align == AlignKind::Custom) && !bar.BoolProp("AutoSize", false) &&
           p.design.h > p.design.w;
}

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

// Moves (x, y) on along the flow, down a column or right along a row, past the aligned
// controls a w x h rectangle there would overlap; false when none is in its way.
bool Solver::PastFixed(const std::vector<size_t>& fixed, bool down, int& x, int& y, int w, int h) const {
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
void Solver::Flow() {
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

}  // namespace qavi
