// Named window layouts: the window position under the layout's name and three panel sizes.
#pragma once

#include <string>

namespace qavi {

class IniFile;

extern const char* const LayoutNone;            // "Ohne"
extern const char* const LayoutNamesSection;    // "View"
extern const char* const LayoutManagerSection;  // "View-Manager": width of the left panel
extern const char* const LayoutProjectSection;  // "View-Project": width of the project panel
extern const char* const LayoutListBackSection; // "View-pnListBack": height of the structure tree

constexpr int LayoutCount = 4;  // items 1 to 4 of the layout combo; item 0 is "Ohne"

// The key of layout index i in section "View" ("View" + i).
std::string LayoutNameKey(int index);
// The default name of layout i (1 to 4): "Ansicht" + i.
std::string DefaultLayoutName(int index);

// A typed name becomes a key: no "=", "[", "]" or line break, not empty after trimming.
bool IsValidLayoutName(const std::string& name);
extern const char* const InvalidLayoutNameText;

struct LayoutSizes {
    int ProjektsWidth = 0;
    int ProjBackWidth = 0;
    int ListBackHeight = 0;
    bool operator==(const LayoutSizes&) const = default;
};

// The sizes stored under name; each missing value keeps the one of current.
LayoutSizes ReadLayoutSizes(const IniFile& ini, const std::string& name, const LayoutSizes& current);
void WriteLayoutSizes(IniFile& ini, const std::string& name, const LayoutSizes& sizes);

// Panel widths that fit a window of the given width: the left panel at least leftMin (its tab
// captions whole), the project panel at least projMin, and both together leaving the editor a
// third of the window; what is too much comes off the wider panel first.
// The editor between them also keeps at least centreMin (what its page needs); a hidden
// project panel takes no room and keeps its width.
LayoutSizes FitLayoutToWidth(LayoutSizes sizes, int windowWidth, int leftMin, int projMin, int centreMin = 0,
                             bool projShown = true);

}  // namespace qavi
