// The live viewer's texts and plain decisions: its start text, the messages it leaves for the
// editor, the registration lines of missing classes, the state of the missing-classes strip,
// and scaling a loaded form from its sizes as read.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct LfmComponent;

// "File=<form file>,RunTimeView=True,ID=<id>", as a whole in double quotes. The file name is
// taken up to ",RunTimeView=" (names with commas work); quotes around the values are dropped.
struct ViewerStartText {
    std::string File, RunTimeView, ID;
};
ViewerStartText ReadViewerStart(std::string_view text);

// What a popup item's click sends: the trimmed text after the caption's first "=" (the whole
// caption when it has none): a handler to show, or "name (class)" for an object in the form text.
std::string ViewerJumpText(const std::string& caption);

// The lines "  RegisterClass (C); slClasses.add ('C');" for each missing class, each with a
// line break; "Fehler: " entries and names that are no Pascal identifiers are left out.
std::string MissingClassesClipboardText(const std::vector<std::string>& missing);
bool IsPascalIdentifier(std::string_view s);

// The strip at the bottom of the viewer after a load.
struct MissingStrip {
    bool ListVisible = false;
    int Height = 81;  // 16 (the header alone) when nothing is missing
    std::string Header;
    std::vector<std::string> Items;
    bool operator==(const MissingStrip&) const = default;
};
inline constexpr int kMissingStripHeight = 81;
inline constexpr int kMissingHeaderHeight = 16;
MissingStrip MissingStripFor(bool loaded, const std::vector<std::string>& missing);

// The scale choices of the viewer, in percent.
const std::vector<int>& ViewerScales();
// a * mul / div rounded to the nearest integer (halves away from zero).
long long MulDiv(long long a, long long mul, long long div);
// A copy of a loaded component tree.
std::unique_ptr<LfmComponent> CloneLfm(const LfmComponent& c);
// Scales positions, sizes, spacings and fonts of every component below root, and root's own
// sizes, by mul/div. Components showing the default font get defaultFontPx scaled as their
// pixel height (0: the default font is left alone).
void ScaleLfm(LfmComponent& root, int mul, int div, int defaultFontPx);

}  // namespace qavi
