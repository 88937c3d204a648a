// What a control asks of its content, by the Measure of its class's row in ViewerClasses.cpp
// (AutoSize and where its size is not held): buttons and their glyphs, radio and check groups,
// lists with rows, edits with a button, track bars, scroll bars, memos, wrapping labels, group
// box captions; the captions buttons and menu items take from their Kind or Action. Rule forms:
// alignedspeed, bitbtnglyphs, buttonedits, editbutton, ownerdrawcombo, groupcaptions,
// groupfont, radiocolumns, emptyasks, wordwrap, wrapaligned, smallmemo, thinscrollbars,
// trackbar, actionbuttons, speedbuttons, statictext, imageempty; in cells: cellwrap,
// cellcolumn, celltrackbar, cellgroups, cellheld.

#include "viewer/FormLayout.h"

#include <algorithm>
#include <numeric>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/FormPictures.h"
#include "viewer/LfmPasses.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerClasses.h"

namespace qavi {

using namespace layout;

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

// The width of the widest of the lines.
int WidestLine(const LfmComponent& c, const std::string& lines, const LayoutTextSize& text) {
    int w = 0;
    for (size_t a = 0; a <= lines.size();) {
        const size_t e = std::min(lines.find('\n', a), lines.size());
        w = std::max(w, text(c, lines.substr(a, e - a)).first);
        a = e + 1;
    }
    return w;
}

// The height of a caption broken into lines as WrapCaption breaks it.
int WrappedHeight(const LfmComponent& c, const std::string& caption, int w, const LayoutTextSize& text) {
    const std::string lines = WrapCaption(c, caption, w, text);
    return static_cast<int>(1 + std::count(lines.begin(), lines.end(), '\n')) * text(c, "Ag").second;
}

}  // namespace

Placement PlaceChild(const LfmComponent& c, const LayoutTextSize& text) {
    Placement p = PlacementOf(c);
    const std::string& k = c.ClassName;
    // How the class's content is measured: its row of ViewerClasses.
    const ViewerClass* row = FindViewerClass(k);
    const Measure m = row ? row->measure : Measure::None;
    const bool inCell = c.Parent && ChildSizingOf(*c.Parent).layout;
    p.emptyPanel = m == Measure::Panel && c.Children.empty();
    p.marker = k == "TPanel" && c.Parent && !c.Parent->Parent && IsMarkerName(c.Name);
    if (m == Measure::ToolButton && c.Parent && c.Parent->ClassName == "TToolBar") {
        p.toolButton = true;
        p.autoSize = p.autoH = false;
        const auto t = text(c, CaptionText(ActionCaption(c)));
        ToolButtonSize(c, t.first, p.natW, p.natH, t.second);
    } else if (m == Measure::Button) {
        // Sized to the caption when AutoSize, and always in a ChildSizing cell.
        if (p.autoSize || inCell) {
            const std::string cap = CaptionText(ButtonCaption(c));
            auto t = text(c, cap);
            if (cap.empty()) t.first = 0;
            int w = 0, h = 0;
            ButtonContentSize(c, t.first, t.second, w, h);
            if (inCell) p.cellW = w, p.cellH = h;
            if (p.autoSize) p.natW = w, p.natH = h, p.natGiven = true;
        }
    } else if (m == Measure::ChoiceGroup) {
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
    } else if (p.autoH && (m == Measure::ListRows ||
                           (m == Measure::ComboBox && !c.BoolProp("LayoutNoItems", false) &&
                            !c.StringsProp("Items.Strings").empty() &&
                            (SameTextNoCase(c.IdentProp("Style"), "csDropDownList") ||
                             StartsWith(AsciiLower(c.IdentProp("Style")), "csownerdraw"))))) {
        // A list without an entry shows its rows: 4 px around the text (the widget asks for
        // 4 more while it has no rows).
        p.natW = p.cellW;
        p.natH = text(c, "Ag").second + 8;
        p.natGiven = true;
    } else if (m == Measure::CheckBox && !p.autoSize && inCell) {
        // In a ChildSizing cell a check or radio button asks for its caption and box, AutoSize or not.
        const auto t = text(c, CaptionText(c.StrProp("Caption")));
        p.cellW = t.first + 23;
        p.cellH = t.second + 4;
    } else if (m == Measure::TrackBar) {
        // A horizontal track bar with its tick marks is at least 39 px high. In a ChildSizing
        // cell it asks for 104 x 39 lying (20 high without tick marks), 37 x 26 standing.
        const bool standing = SameTextNoCase(c.IdentProp("Orientation"), "trVertical");
        const bool ticks = !SameTextNoCase(c.IdentProp("TickStyle"), "tsNone");
        if (!standing && ticks) p.minH = std::max(p.minH, 39);
        if (inCell) {
            p.cellW = standing ? 37 : 104;
            p.cellH = standing ? 26 : ticks ? 39 : 20;
        }
    } else if (m == Measure::ScrollBar) {
        // A scroll bar is 16 px thick whatever its size in the text (rule form thinscrollbars).
        if (SameTextNoCase(c.IdentProp("Kind"), "sbVertical")) p.minW = p.maxW = 16;
        else p.minH = p.maxH = 16;
    } else if (m == Measure::Memo) {
        // A memo is at least 36 x 36.
        p.minW = std::max(p.minW, 36);
        p.minH = std::max(p.minH, 36);
    } else if (m == Measure::ButtonEdit || k == "TEditButton") {
        // An edit with a button is as high as an edit: 4 px around the text.
        p.autoH = c.BoolProp("AutoSize", true);
        p.autoSize = p.emptyPanel = false;
        p.natW = 83;
        p.natH = text(c, "Ag").second + 8;
        p.natGiven = true;
    } else if (p.autoSize && m == Measure::Label && c.StrProp("Caption").empty()) {
        p.natW = p.natH = 1;
        p.natGiven = true;
    } else if (p.autoSize && m == Measure::StaticText) {
        // Its caption with 2 px around it whatever its border; an empty one one line high.
        const std::string cap = CaptionText(c.StrProp("Caption"));
        const auto t = text(c, cap.empty() ? std::string("Ag") : cap);
        p.natW = (cap.empty() ? 0 : t.first) + 4;
        p.natH = t.second + 4;
        p.natGiven = true;
    }
    if (p.natGiven) {
        p.natW += 2 * p.inner;
        p.natH += 2 * p.inner;
    }
    if (p.autoSize && (m == Measure::Nothing || (m == Measure::Picture && !c.Has("Picture.Data")) ||
                       (row && row->widget == WidgetKind::Pages && c.Children.empty()))) {
        // Its content asks for nothing (a page control without pages too): AutoSize keeps the
        // size it has.
        p.natW = p.design.w;
        p.natH = p.design.h;
        p.natGiven = true;
    }
    const bool wraps = m == Measure::Label && c.BoolProp("WordWrap", false) && p.design.w > 0;
    if (inCell && (m == Measure::Label || m == Measure::StaticText) && (!p.autoSize || wraps)) {
        // In a ChildSizing cell a label asks for its caption, AutoSize or not (1 x 1 when
        // empty; an AutoSize one's is its widget's), with WordWrap its lines broken at its
        // width in the text, as wide as the widest; a static text for its caption in 2 px.
        const std::string cap = CaptionText(c.StrProp("Caption"));
        if (m == Measure::StaticText) {
            const auto t = text(c, cap.empty() ? std::string("Ag") : cap);
            p.cellW = (cap.empty() ? 0 : t.first) + 4;
            p.cellH = t.second + 4;
        } else if (cap.empty()) {
            p.cellW = p.cellH = 1;
        } else {
            const int at = wraps ? Clamp(p.design.w, p.minW, p.maxW) - 2 * p.inner : kMaxCoord;
            p.cellW = WidestLine(c, WrapCaption(c, cap, at, text), text);
            p.cellH = WrappedHeight(c, cap, at, text);
        }
    }
    // An edit or combo box asks there for its height, AutoSize or not.
    if (inCell && row && row->sizes == SelfSize::Height && !p.autoH && !p.cellH) p.cellNatH = true;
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
    if (p.autoSize && m == Measure::Label && c.BoolProp("WordWrap", false) && !c.StrProp("Caption").empty()) {
        // Where its width is held, a wrapping label is as high as its lines there.
        const LfmComponent* comp = &c;
        const int inner = p.inner;
        p.heightAt = [comp, text, inner](int w) {
            return WrappedHeight(*comp, CaptionText(comp->StrProp("Caption")), w - 2 * inner, text) + 2 * inner;
        };
        p.widthAt = [comp, text, inner](int w) {
            const std::string cap = CaptionText(comp->StrProp("Caption"));
            return WidestLine(*comp, WrapCaption(*comp, cap, w - 2 * inner, text), text) + 2 * inner;
        };
        // Asked for its size there, its lines broken at its width in the text: as wide as the
        // widest (rule form wrapasks).
        // Where nothing holds its width it is as wide as its longest line, unbroken.
        const std::string cap = CaptionText(c.StrProp("Caption"));
        auto widest = [&](const std::string& lines) { return WidestLine(c, lines, text); };
        if (!p.natGiven) {
            p.natW = widest(cap) + 2 * inner;
            p.natH = WrappedHeight(c, cap, kMaxCoord, text) + 2 * inner;
            p.natGiven = true;
        }
        if (p.design.w > 0) {
            const int at = Clamp(p.design.w, p.minW, p.maxW) - 2 * inner;
            p.wrapW = widest(WrapCaption(c, cap, at, text)) + 2 * inner;
            p.wrapH = WrappedHeight(c, cap, at, text) + 2 * inner;
        }
    }
    // Where its size is not held (aligned across, between two anchors) a control that does not
    // size itself still asks for its caption's size; an empty group box for its caption's.
    const bool loose = (p.align != AlignKind::None && p.align != AlignKind::Custom) || (p.akLeft && p.akRight) ||
                       (p.akTop && p.akBottom);
    if (loose && !p.autoSize && p.prefW < 0) {
        int w = -1, h = -1;
        if (m == Measure::Button) {
            const std::string cap = CaptionText(ButtonCaption(c));
            auto t = text(c, cap);
            if (cap.empty()) t.first = 0;
            ButtonContentSize(c, t.first, t.second, w, h);
        } else if (m == Measure::CheckBox) {
            const auto t = text(c, CaptionText(c.StrProp("Caption")));
            w = t.first + 23;
            h = t.second + 4;
        } else if (m == Measure::Label) {
            const auto t = text(c, CaptionText(c.StrProp("Caption")));
            w = t.first;
            h = t.second;
        } else if (m == Measure::GroupBox) {
            const std::string cap = CaptionText(c.StrProp("Caption"));
            const auto t = cap.empty() ? std::pair<int, int>(-6, 2) : text(c, cap);
            w = t.first + 10;
            h = t.second + 2;
        }
        if (w >= 0) p.prefW = w + 2 * p.inner, p.prefH = h + 2 * p.inner;
    }
    return p;
}

namespace layout {

const LfmComponent* FindByName(const LfmComponent& c, std::string_view name) {
    if (SameTextNoCase(c.Name, name)) return &c;
    for (const auto& ch : c.Children)
        if (const LfmComponent* f = FindByName(*ch, name)) return f;
    return nullptr;
}

}  // namespace layout

namespace {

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

void ButtonContentSize(const LfmComponent& b, int textW, int textH, int& w, int& h) {
    if (b.ClassName == "TSpeedButton") {
        // Margin (2 px when it is -1) of frame around the caption and the glyph, Spacing between
        // them; an empty one is its frame (rule form speedmargins).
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
        const int64_t margin = b.IntProp("Margin", -1);
        const int frame = margin < 0 ? 4 : 2 * ClampSize(std::min<int64_t>(margin, 1000));
        w = frame + (across ? std::max(gw, textW) : gw + sp + textW);
        h = frame + (across ? gh + sp + th : std::max(gh, th));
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

}  // namespace qavi
