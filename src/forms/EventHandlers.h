// Event assignments of a form text ("OnClick = Button1Click") and the source statements that
// assign the same handlers at run time ("Button1.OnClick := Button1Click;"). Pure C++.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qavi {

inline constexpr const char* kMsgHandlersRootNode =
    "Der Mutter-Knoten (=Form) kann nicht konvertiert werden.\r\rBitte wählen Sie in der "
    "Strukturliste einen oder mehrere Einträge unter dem Form-Objekt aus.";
inline constexpr const char* kMsgHandlersDone =
    "Die Eventhandler wurden aus der Form entfernt und als Source-Code-Anweisungen in die "
    "Zwischenablage kopiert.\r\rFügen Sie diesen z.B. in das FormCreate-Event ein und speichern "
    "anschließend sowohl Form als auch Source-Code-Datei";

// P > 0 and P < Q: Q is the position of " = ", P that of the first of " On", " BeforeExecute",
// " Dialog.On" found (1-based, 0 when absent).
bool IsEventLine(std::string_view line);

// Appends the event entries of Lines to Target: the name of the object line above, ".", the
// trimmed event line ("Button1.OnClick = Button1Click"). Object lines are those beginning with
// "object", "inherited" or "inline" after their indentation.
void ExtractEventHandlers(const std::vector<std::string>& Lines, std::vector<std::string>& Target);
// Deletes every event line of Lines.
void RemoveEventHandlerLines(std::vector<std::string>& Lines);

// The statement of an entry: entry + ";" with every "=" made ":=".
std::string HandlerStatement(const std::string& entry);

// The event entries of some object blocks of a form text, each with the index of its line.
struct EventAssignments {
    std::vector<std::string> Entries;
    std::vector<int> Lines;  // 0-based form-text line of each entry
};
struct BlockRange {
    int First = 0, Count = 0;
};
// Blocks in their order; a line in two blocks (an object and its child both chosen) counts once.
EventAssignments CollectEventAssignments(const std::vector<std::string>& formLines,
                                         const std::vector<BlockRange>& blocks);
// The form text without the lines of the checked entries (checked: one flag per entry).
std::vector<std::string> WithoutCheckedAssignments(const std::vector<std::string>& formLines,
                                                   const EventAssignments& a, const std::vector<bool>& checked);

}  // namespace qavi
