// Line rewriting of a form text before it is read: each pass works on lines that remember
// their index in the text as it was read, so an object's original text can be found again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qavi {

struct LfmLine {
    std::string Text;
    int Orig = -1;  // 0-based index before rewriting; -1 for a line a pass wrote
};
using LfmLines = std::vector<LfmLine>;

// Lines with Orig = their index.
LfmLines MakeLfmLines(const std::vector<std::string>& texts);
std::vector<std::string> LfmTexts(const LfmLines& lines);

// Number of blanks at the start (an all-blank line counts all of its characters).
int IndentOf(std::string_view line);
// "object", "inherited" or "inline" when that is the line's first word (any case), else "".
// The first line of a text is the root and never an object line.
std::string_view ObjectKeyword(std::string_view line);
bool IsObjectLine(const LfmLines& lines, size_t index);
// The text between the keyword and the first ":", trimmed ("" without ":").
std::string ObjectNameOf(std::string_view line);
// The text after the first ":", trimmed, cut before "[" ("" without ":").
std::string ObjectClassOf(std::string_view line);

// One entry per event assignment: object name + ":" + the trimmed line.
std::vector<std::string> CollectEvents(const LfmLines& lines);

void DropDisabledLines(LfmLines& lines);
void DropRootVisibleTrue(LfmLines& lines);
void FixActionManagerStyle(LfmLines& lines);
void DropMdiFormStyle(LfmLines& lines);
void DropEventLines(LfmLines& lines);
void DropEventLines(std::vector<std::string>& lines);
void FilterRootProperties(LfmLines& lines);
void DropClassProperty(LfmLines& lines, std::string_view classText, std::string_view propText);
// The nine class/property pairs, in the order they are applied.
const std::vector<std::pair<std::string, std::string>>& ClassPropertyPairs();

// The root properties that survive FilterRootProperties, as one text.
extern const char* const kRootPropertyAllowList;

// The object-line pass. Unknown classes (known() false) become placeholder panels: each class
// goes to missing (once) and, with its object line's original index, to unknown.
struct ObjectPassOut {
    std::vector<std::string> Missing;
    std::vector<std::pair<std::string, int>> Unknown;
};
void ObjectLinePass(LfmLines& lines, bool designView,
                    const std::function<bool(std::string_view)>& known, ObjectPassOut& out);

// Deletes every line that assigns the identifier name ("= Name" as a whole word).
void DropReferencesTo(LfmLines& lines, std::string_view name);
// The first line from `from` on whose lower-case text holds the lower-case key; the search
// stops at the next object line, which is never taken. "" when none.
std::string FindPropertyLine(const LfmLines& lines, std::string_view key, size_t from);

// Width in pixels of a text in the host's font (for the label panels under markers).
using TextWidthFn = std::function<int(const std::string&)>;
// The design view's marker panels for popup and main menus, application properties, timers,
// image lists and file dialogs.
void AddMarkerPanels(LfmLines& lines, const TextWidthFn& textWidth);
// Whether an object of the root with this name is one of those panels (or its name label).
bool IsMarkerName(std::string_view name);

struct MarkerRow {
    const char* ClassName;
    const char* Abbrev;
    const char* Colour;
};
const std::vector<MarkerRow>& MarkerTable();

// Every pass in its order for the design view (runTime false) or the run-time view.
void RewriteFormLines(LfmLines& lines, bool runTime,
                      const std::function<bool(std::string_view)>& known, ObjectPassOut& out,
                      const TextWidthFn& textWidth);

}  // namespace qavi
