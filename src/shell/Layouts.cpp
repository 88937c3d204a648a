/*
 * Names, checks, reads and writes the named window layouts kept in the INI file, and fits stored
 * panel widths to a window. Each layout's three sizes are stored with the layout's name as the
 * key, one size per section, so a name must be usable as an INI key.
 */
#include "shell/Layouts.h"

#include <algorithm>

#include "common/IniFile.h"
#include "common/uCommon.h"

namespace qavi {

const char* const LayoutNone = "Ohne";
const char* const LayoutNamesSection = "View";
const char* const LayoutManagerSection = "View-Manager";
const char* const LayoutProjectSection = "View-Project";
const char* const LayoutListBackSection = "View-pnListBack";
const char* const InvalidLayoutNameText =
    "Der Name einer Ansicht darf nicht leer sein und kein \"=\", \"[\", \"]\" und keinen "
    "Zeilenumbruch enthalten.";

std::string LayoutNameKey(int index) { return "View" + std::to_string(index); }
std::string DefaultLayoutName(int index) { return "Ansicht" + std::to_string(index); }

bool IsValidLayoutName(const std::string& name) {
    // The name is stored untrimmed: " x " passes, while "a=b" or blanks only fail.
    return !Trim(name).empty() && name.find_first_of("=[]\r\n") == std::string::npos;
}

LayoutSizes ReadLayoutSizes(const IniFile& ini, const std::string& name, const LayoutSizes& current) {
    return {ini.ReadInteger(LayoutManagerSection, name, current.ProjektsWidth),
            ini.ReadInteger(LayoutProjectSection, name, current.ProjBackWidth),
            ini.ReadInteger(LayoutListBackSection, name, current.ListBackHeight)};
}

LayoutSizes FitLayoutToWidth(LayoutSizes s, int windowWidth, int leftMin, int projMin, int centreMin,
                             bool projShown) {
    s.ProjektsWidth = std::max(s.ProjektsWidth, leftMin);
    s.ProjBackWidth = std::max(s.ProjBackWidth, projMin);
    // Both side panels together get at most two thirds of the window and leave centreMin to the
    // editor: width 1200 with centreMin 500 gives min(800, 700) = 700.
    const int room = std::min(windowWidth - windowWidth / 3, windowWidth - centreMin);
    if (!projShown) {
        // With the project panel hidden only the left panel is capped, never below leftMin, even
        // when room is smaller.
        s.ProjektsWidth = std::max(leftMin, std::min(s.ProjektsWidth, room));
        return s;
    }
    // Left 300, project 500, room 700 gives over 100. The project panel is wider, so it gives the
    // 100 first, down to projMin at most; then the left panel gives any rest.
    int over = s.ProjektsWidth + s.ProjBackWidth - room;
    auto take = [&over](int& width, int min) {
        // Takes no more than the panel has above its minimum and no more than is still over; a
        // negative over takes nothing.
        const int t = std::clamp(width - min, 0, std::max(over, 0));
        width -= t;
        over -= t;
    };
    if (s.ProjBackWidth > s.ProjektsWidth) {
        take(s.ProjBackWidth, projMin);
        take(s.ProjektsWidth, leftMin);
    } else {
        take(s.ProjektsWidth, leftMin);
        take(s.ProjBackWidth, projMin);
    }
    return s;
}

void WriteLayoutSizes(IniFile& ini, const std::string& name, const LayoutSizes& sizes) {
    ini.WriteInteger(LayoutManagerSection, name, sizes.ProjektsWidth);
    ini.WriteInteger(LayoutProjectSection, name, sizes.ProjBackWidth);
    ini.WriteInteger(LayoutListBackSection, name, sizes.ListBackHeight);
}

}  // namespace qavi
