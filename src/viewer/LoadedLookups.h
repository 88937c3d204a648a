// What happens after a form was loaded, as plain data: finding loaded components by name, the
// walk over placeholder panels, and the popups of event handlers that a right click opens
// (with those of the menu, timer, dialog and image-list markers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qavi {

class TDFMView;
struct LfmComponent;

// One item of a handler popup. A click on an item with Jump sends the text after its first
// "=" (the whole caption when it has none).
struct PopupEntry {
    std::string Caption;  // "-": a separator line
    std::string Hint;
    bool Jump = false;
    std::vector<PopupEntry> Sub;
    bool operator==(const PopupEntry&) const = default;
};

// The component of that name (exact case) anywhere below root; a frame's own components are
// searched before the frame itself. nullptr when none.
const LfmComponent* FindLoadedComponent(const LfmComponent& root, std::string_view name);

// The object's events in text order (every event entry containing name + ":On"), after a
// header "name (class)" and a separator.
std::vector<PopupEntry> FillEventsPopup(const TDFMView& view, const std::string& objectName,
                                        const std::string& className);

// Copies the sub-items of a menu item into target: separators are left out, each leaf shows
// caption + "=" + its name + "Click" and jumps.
void CopySubmenu(const TDFMView& view, const LfmComponent& source, PopupEntry& target);

// What a right click on a loaded object shows.
struct ClickPopup {
    bool Show = false;
    bool SetLabel = false;
    std::string Label;  // the viewer's status label, when SetLabel
    std::vector<PopupEntry> Items;
};
ClickPopup AnKlickEventPopup(const TDFMView& view, const LfmComponent& sender);

// What a left click on a loaded object shows and names: the status label and the name of the
// object the editor is to select (for a marker or its name label: the component it stands for).
struct LeftClick {
    std::string Label;
    std::string ObjectName;
};
LeftClick ObjectLeftClick(const LfmComponent& sender);

// The class a loaded object shows: its own, or for a placeholder panel the class it replaces.
std::string ShownClassOf(const LfmComponent& c);
bool IsPlaceholder(const LfmComponent& c);

// The walk after loading: the original text of each placeholder panel is cut out for a form
// plug-in (none exist, so it is dropped); the classes that plug-ins took over leave FMissing.
// Placeholders keep the name of their object, so clicks and event lists still find it.
void PrepareLoadedForm(TDFMView& view, const LfmComponent& root, bool runTime);
// The text of the object whose line is lines[index]: through the next line of the same
// indentation, a trailing blank line dropped, up to four leading blanks removed, without
// event lines. Empty for an index outside the lines.
std::vector<std::string> CutObjectText(const std::vector<std::string>& lines, long long index);

}  // namespace qavi
