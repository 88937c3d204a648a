/*
 * Turns a loaded component tree and the view's event list into plain popup and label data for
 * clicks, and prepares the loaded form. Name lookups go through FindIn, which searches a frame's
 * own components before the frame itself. Event popups come from FillEventsPopup, which picks the
 * TDFMView::FEvents entries containing "name:On"; menu markers reuse it to reach their handler
 * names. Right and left clicks first recognise markers by the "Du_" and "HL_Label" parts of their
 * names and redirect to the real component named in their Hint or Caption. PrepareLoadedForm reads
 * view.FLines and changes view.FPluginClasses and view.FMissing.
 */
#include "viewer/LoadedLookups.h"

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/LfmPasses.h"
#include "viewer/uLoadLFM.h"

namespace qavi {

namespace {

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string BeforeColon(const std::string& s) {
    const size_t p = s.find(':');
    return p == std::string::npos ? s : s.substr(0, p);
}

std::string AfterFirst(const std::string& s, char c) {
    const size_t p = s.find(c);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Depth-first and in child order, stopping at the first hit. A TFrame child is searched inside
// before its own name is compared, so a component inside the frame wins over the frame when both
// have the name. Every other child is compared first and then searched.
const LfmComponent* FindIn(const LfmComponent& owner, std::string_view name) {
    for (const auto& ch : owner.Children) {
        if (ch->ClassName == "TFrame")
            if (const LfmComponent* f = FindIn(*ch, name)) return f;
        if (ch->Name == name) return ch.get();
        if (ch->ClassName != "TFrame")
            if (const LfmComponent* f = FindIn(*ch, name)) return f;
    }
    return nullptr;
}

// Only direct children of class TMenuItem count, so a menu item's own sub-items stay out.
std::vector<const LfmComponent*> MenuItemsOf(const LfmComponent& c) {
    std::vector<const LfmComponent*> items;
    for (const auto& ch : c.Children)
        if (ch->ClassName == "TMenuItem") items.push_back(ch.get());
    return items;
}

void SetJumps(std::vector<PopupEntry>& items) {
    for (auto& e : items) e.Jump = true;
}

// The items of a menu marker's popup: the real menu's top level, sub-menus copied.
std::vector<PopupEntry> MenuMarkerItems(const TDFMView& view, const LfmComponent& menu, bool popupMenu) {
    std::vector<PopupEntry> out;
    // A separator stays "-". A popup menu's leaf shows caption "=" name and becomes a jump only
    // when the object has at least one event. An item with sub-items keeps its plain caption and
    // gets them through CopySubmenu.
    for (const LfmComponent* item : MenuItemsOf(menu)) {
        PopupEntry n;
        const std::string cap = item->StrProp("Caption");
        const bool hasSub = !MenuItemsOf(*item).empty();
        if (cap == "-") {
            n.Caption = "-";
        } else if (!hasSub && popupMenu) {
            n.Caption = cap + "=" + item->Name;
            const auto events = FillEventsPopup(view, item->Name, "TMenuItem");
            // Index 0 is the header and index 1 the separator, so a size above two means the item
            // has an event. The first event's text after its "=" replaces the name.
            if (events.size() > 2) {
                n.Caption = cap + "=" + Trim(AfterFirst(events[2].Caption, '='));
                n.Jump = true;
            }
        } else {
            // A main menu's leaf keeps its own click handler, which the loader emptied.
            n.Caption = cap;
        }
        if (hasSub) CopySubmenu(view, *item, n);
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace

const LfmComponent* FindLoadedComponent(const LfmComponent& root, std::string_view name) { return FindIn(root, name); }

std::vector<PopupEntry> FillEventsPopup(const TDFMView& view, const std::string& objectName,
                                        const std::string& className) {
    std::vector<PopupEntry> items;
    // The header and separator always come first, so callers can rely on the events starting at
    // index 2.
    items.push_back({objectName + " (" + className + ")", {}, false, {}});
    items.push_back({"-", {}, false, {}});
    const std::string key = objectName + ":On";
    for (const std::string& e : view.FEvents)
        if (Contains(e, key)) items.push_back({AfterFirst(e, ':'), e, false, {}});
    return items;
}

void CopySubmenu(const TDFMView& view, const LfmComponent& source, PopupEntry& target) {
    for (const LfmComponent* s : MenuItemsOf(source)) {
        const std::string cap = s->StrProp("Caption");
        if (cap == "-") continue;
        PopupEntry n;
        n.Caption = cap;
        if (MenuItemsOf(*s).empty()) {
            const auto header = FillEventsPopup(view, s->Name, "TMenuItem");
            // The header is "name (TMenuItem)", so the text before " (" is the item's name; with
            // "Open" named "MenuOpen" the leaf becomes "Open=MenuOpenClick".
            const std::string& h = header[0].Caption;
            n.Caption = cap + "=" + Trim(h.substr(0, h.find(" ("))) + "Click";
            n.Jump = true;
        } else {
            CopySubmenu(view, *s, n);
        }
        target.Sub.push_back(std::move(n));
    }
}

bool IsPlaceholder(const LfmComponent& c) {
    return c.ClassName == "TPanel" && StartsWith(c.StrProp("Caption"), "@");
}

std::string ShownClassOf(const LfmComponent& c) {
    return IsPlaceholder(c) ? c.StrProp("Caption").substr(1) : c.ClassName;
}

ClickPopup AnKlickEventPopup(const TDFMView& view, const LfmComponent& sender) {
    ClickPopup p;
    const std::string& name = sender.Name;
    const std::string hint = sender.StrProp("Hint");
    const LfmComponent* root = view.FRoot.get();
    // With no loaded form there is nothing to look up, and the popup stays hidden.
    if (!root) return p;
    // Image-list markers show no popup. This test must come before the general "Du_" branch, which
    // would otherwise catch them.
    if (Contains(name, "Du_TImageList_")) return p;
    const bool popupMenu = Contains(name, "Du_TPopupMenu_");
    if (popupMenu || Contains(name, "Du_TMainMenu_")) {
        // A marker's Hint starts with the real component's name before a colon. When no loaded
        // component has that name, the popup stays hidden.
        const LfmComponent* real = FindLoadedComponent(*root, Trim(BeforeColon(hint)));
        if (!real) return p;
        p.SetLabel = true;
        p.Label = real->Name + " (Klasse: " + real->ClassName + ")";
        p.Items = MenuMarkerItems(view, *real, popupMenu);
        p.Show = true;
        return p;
    }
    // Every other marker (timer, dialog) shows its real component's events, each item set to jump,
    // without changing the status label.
    if (Contains(name, "Du_")) {
        const LfmComponent* real = FindLoadedComponent(*root, BeforeColon(hint));
        if (!real) return p;
        p.Items = FillEventsPopup(view, real->Name, real->ClassName);
        SetJumps(p.Items);
        p.Show = true;
        return p;
    }
    // A marker's name label stands for the component named by its caption.
    if (StartsWith(name, "HL_Label") && sender.ClassName == "TPanel")
        if (const LfmComponent* real = FindLoadedComponent(*root, sender.StrProp("Caption")))
            return AnKlickEventPopup(view, *real);
    const std::string cls = ShownClassOf(sender);
    p.SetLabel = true;
    p.Label = name + " (" + cls + ")";
    p.Items = FillEventsPopup(view, name, cls);
    SetJumps(p.Items);
    p.Show = true;
    return p;
}

LeftClick ObjectLeftClick(const LfmComponent& sender) {
    LeftClick l;
    // For a marker the label is the whole Hint and the selected object is the trimmed name before
    // its colon.
    if (Contains(sender.Name, "Du_")) {
        l.Label = sender.StrProp("Hint");
        l.ObjectName = Trim(BeforeColon(l.Label));
    } else if (StartsWith(sender.Name, "HL_Label") && sender.ClassName == "TPanel") {
        l.ObjectName = sender.StrProp("Caption");
        l.Label = l.ObjectName;
    } else {
        l.Label = sender.Name + " (" + ShownClassOf(sender) + ")";
        l.ObjectName = sender.Name;
    }
    return l;
}

std::vector<std::string> CutObjectText(const std::vector<std::string>& lines, long long index) {
    if (index < 0 || index >= static_cast<long long>(lines.size())) return {};
    const size_t from = static_cast<size_t>(index);
    // The object's block ends at the next line whose IndentOf equals the header's, its "end". When
    // none follows, the cut runs to the last line.
    const int indent = IndentOf(lines[from]);
    size_t to = from + 1;
    while (to < lines.size() && IndentOf(lines[to]) != indent) ++to;
    // The cut includes that closing line. For an object at two blanks the lines "  object B:
    // TButton", "    Caption = 'x'" and "  end" are all taken.
    std::vector<std::string> cut(lines.begin() + static_cast<long>(from),
                                 lines.begin() + static_cast<long>(std::min(to + 1, lines.size())));
    if (!cut.empty() && Trim(cut.back()).empty()) cut.pop_back();
    // Two rounds of at most two blanks each, stopping once the first line no longer starts with
    // two blanks. The header then sits at column zero while the inner lines keep their relative
    // indentation.
    for (int k = 0; k < 2; ++k) {
        if (cut.empty() || !StartsWith(cut[0], "  ")) break;
        for (auto& l : cut) {
            size_t n = 0;
            while (n < 2 && n < l.size() && l[n] == ' ') ++n;
            l.erase(0, n);
        }
    }
    DropEventLines(cut);
    return cut;
}

void PrepareLoadedForm(TDFMView& view, const LfmComponent& root, bool) {
    std::vector<const LfmComponent*> placeholders;
    // Placeholders are gathered before any other work; ForEach takes a non-const callback, which
    // is why the const root is cast.
    const_cast<LfmComponent&>(root).ForEach([&](LfmComponent& c) {
        if (IsPlaceholder(c)) placeholders.push_back(&c);
    });
    for (const LfmComponent* p : placeholders) {
        // A placeholder's Tag holds the index of its object's header in view.FLines. A missing Tag
        // gives -1, and CutObjectText returns nothing for it.
        const std::vector<std::string> text = CutObjectText(view.FLines, p->IntProp("Tag", -1));
        if (FindFormPlugin(ShownClassOf(*p)) && !text.empty()) view.FPluginClasses.push_back(ShownClassOf(*p));
    }
    // Each class a plug-in took over is removed from FMissing, with every copy of it.
    for (const std::string& cls : view.FPluginClasses)
        view.FMissing.erase(std::remove(view.FMissing.begin(), view.FMissing.end(), cls), view.FMissing.end());
}

}  // namespace qavi
