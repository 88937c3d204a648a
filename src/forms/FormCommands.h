// Object blocks of a form text and the structure commands on them (copy, move up, move down,
// delete), as functions over the lines of the text and the tree built from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/FormTree.h"

namespace qavi {

inline constexpr const char* kMsgObjectHasChildren =
    "Objekte mit Unterobjekten können nicht gelöschten werden.";
inline constexpr const char* kMsgFormTextChanged =
    "Der Formular-Text wurde inzwischen geändert. Die Objektliste wurde neu aufgebaut; "
    "bitte das Objekt erneut auswählen.";
inline constexpr const char* kMsgBlockWithoutEnd =
    "Der Text des Objekts endet nicht mit seiner end-Zeile. Es wird nichts verschoben oder "
    "gelöscht.";
// For a node whose line is no object line: the line and the object it belongs to.
std::string NotAnObjectMessage(const std::string& nodeText, const std::string& ownerText);

// The object block of line `line`: from it to the first following line with the same number
// of leading blanks, both included; to the end of the text when none follows.
struct LineRange {
    int First = 0;
    int Count = 0;
    int Last() const { return First + Count - 1; }
};
LineRange ObjectBlock(const std::vector<std::string>& lines, int line);
// Appends the lines of the object block of `line` to target (nothing for a line out of range).
void AppendObjectBlock(const std::vector<std::string>& lines, int line,
                       std::vector<std::string>& target);
// Whether the block is whole: its last line is "end" with the same indentation as its first.
bool BlockEndsWithEnd(const std::vector<std::string>& lines, const LineRange& block);
// Whether the line begins an object: "object ", "inherited " or "inline " after the indentation.
bool IsObjectLine(std::string_view line);

// Whether node n of tree still stands on its line in lines.
bool NodeIsCurrent(const std::vector<std::string>& lines, const FormTree& tree, int n);

// One change of the form text: DeleteCount lines removed at DeleteAt, then Insert put before
// line InsertAt (an index into the text after the removal).
struct LineEdit {
    int DeleteAt = 0;
    int DeleteCount = 0;
    int InsertAt = 0;
    std::vector<std::string> Insert;
};
std::vector<std::string> ApplyLineEdit(std::vector<std::string> lines, const LineEdit& edit);

enum class CommandStatus {
    Nothing,  // nothing to do (form node, no sibling, no text): no message
    Done,     // Edit holds the change
    Refused,  // Message says why; nothing changed
    Stale,    // the text changed since the tree was built: rebuild it and show Message
};

struct CommandResult {
    CommandStatus Status = CommandStatus::Nothing;
    std::string Message;
    LineEdit Edit;
    int CaretLine = -1;   // 0-based form-text line for the caret afterwards, -1: leave it
    int SelectLine = -1;  // line of the node to select in the rebuilt tree, -1: none
};

// The checks made before an object's lines are cut, moved or handed to a command that edits
// them: each node still stands on its line (else Stale), on an object line, and its block is
// whole (else Refused). Nothing when all is well.
CommandResult CheckObjects(const std::vector<std::string>& lines, const FormTree& tree,
                           const std::vector<int>& nodes);

// Moves the object block of node n before the block of its previous sibling.
CommandResult MoveObjectUp(const std::vector<std::string>& lines, const FormTree& tree, int n);
// Moves the object block of node n after the block of its next sibling.
CommandResult MoveObjectDown(const std::vector<std::string>& lines, const FormTree& tree, int n);
// Removes the object block of node n; refused for an object with objects inside.
CommandResult DeleteObject(const std::vector<std::string>& lines, const FormTree& tree, int n);

// The blocks of the selected nodes, in tree order (a node and its child: both blocks).
// Stale is set when a selected node no longer stands on its line; nothing is returned then.
std::vector<std::string> SelectedObjectsText(const std::vector<std::string>& lines,
                                             const FormTree& tree, std::vector<int> selected,
                                             bool* stale = nullptr);

// ---- jumps ----

// The first code line below implLine (0-based; -1 searches all) whose A-to-Z lower-cased text
// contains "." + handler + "(". -1 when none.
int FindHandlerLine(const std::vector<std::string>& code, int implLine, std::string_view handler);
// The first line of the text whose trimmed lower-cased text is "implementation"; -1 when none.
int FindImplementationLine(const std::vector<std::string>& code);
// For project files shown as a tree: the first line holding "<" + name + ">" and
// ">" + value + "<", where name and value are the "="-fields of nodeText. -1 when none.
int FindXmlNodeLine(const std::vector<std::string>& code, std::string_view nodeText);

}  // namespace qavi
