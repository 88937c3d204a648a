/*
 * Checks and builds edits of a form text in terms of object blocks, where a block runs from an
 * object line to the next line with the same number of leading blanks. CheckObjects confirms that
 * tree nodes still match their lines, stand on object lines and have whole blocks; the move and
 * delete commands run it first. These commands change no text: they return a CommandResult whose
 * LineEdit is applied with ApplyLineEdit, together with the caret line and the line to select once
 * the tree is rebuilt. The jump helpers search code lines for handlers, the implementation section
 * and XML nodes.
 */
#include "forms/FormCommands.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

namespace {

int Size(const std::vector<std::string>& lines) { return static_cast<int>(lines.size()); }

// Edit, CaretLine and SelectLine keep their defaults (an empty edit, -1, -1) unless the caller
// sets them.
CommandResult Result(CommandStatus status, std::string message = "") {
    CommandResult r;
    r.Status = status;
    r.Message = std::move(message);
    return r;
}

// Objects written inside the block below its first line.
bool BlockHoldsObjects(const std::vector<std::string>& lines, const LineRange& block) {
    // Starts below the block's own object line so that line does not count; the closing end line
    // is no object line.
    for (int i = block.First + 1; i <= block.Last(); ++i)
        if (IsObjectLine(lines[static_cast<size_t>(i)])) return true;
    return false;
}

// Only spaces and tabs count, and they are returned as written, so BlockEndsWithEnd can tell a tab
// from spaces.
std::string_view Indentation(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    return line.substr(0, n);
}

// The object a node's line belongs to: its nearest ancestor standing on an object line.
std::string OwnerText(const std::vector<std::string>& lines, const FormTree& tree, int n) {
    // Climbs the parents up to the first one standing on an object line; when there is none the
    // root's text is used.
    for (int p = tree[n].Parent; p >= 0; p = tree[p].Parent)
        if (IsObjectLine(lines[static_cast<size_t>(tree[p].Line)])) return tree[p].Text;
    return tree[0].Text;
}

}  // namespace

// Staleness is checked for every node before any other check, so one stale node gives Stale even
// when another node would be refused.
CommandResult CheckObjects(const std::vector<std::string>& lines, const FormTree& tree,
                           const std::vector<int>& nodes) {
    for (int n : nodes)
        if (!NodeIsCurrent(lines, tree, n)) return Result(CommandStatus::Stale, kMsgFormTextChanged);
    for (int n : nodes)
        if (!IsObjectLine(lines[static_cast<size_t>(tree[n].Line)]))
            return Result(CommandStatus::Refused, NotAnObjectMessage(tree[n].Text, OwnerText(lines, tree, n)));
    for (int n : nodes)
        if (!BlockEndsWithEnd(lines, ObjectBlock(lines, tree[n].Line)))
            return Result(CommandStatus::Refused, kMsgBlockWithoutEnd);
    return Result(CommandStatus::Nothing);
}

namespace {

std::vector<std::string> BlockLines(const std::vector<std::string>& lines, const LineRange& b) {
    // The range must lie inside lines; callers pass blocks of valid object lines.
    return {lines.begin() + b.First, lines.begin() + b.First + b.Count};
}

}  // namespace

LineRange ObjectBlock(const std::vector<std::string>& lines, int line) {
    // An out-of-range line gives an empty range, which AppendObjectBlock skips.
    if (line < 0 || line >= Size(lines)) return {line, 0};
    const int blanks = CountLeadingBlanks(lines[static_cast<size_t>(line)]);
    int last = Size(lines) - 1;
    for (int i = line + 1; i < Size(lines); ++i)
        if (CountLeadingBlanks(lines[static_cast<size_t>(i)]) == blanks) {
            last = i;
            break;
        }
    return {line, last - line + 1};
}

void AppendObjectBlock(const std::vector<std::string>& lines, int line,
                       std::vector<std::string>& target) {
    const LineRange b = ObjectBlock(lines, line);
    if (b.Count > 0) target.insert(target.end(), lines.begin() + b.First, lines.begin() + b.First + b.Count);
}

bool BlockEndsWithEnd(const std::vector<std::string>& lines, const LineRange& block) {
    // A whole block needs at least its object line and its end line.
    if (block.Count < 2 || block.First < 0 || block.Last() >= Size(lines)) return false;
    const std::string& first = lines[static_cast<size_t>(block.First)];
    const std::string& last = lines[static_cast<size_t>(block.Last())];
    // The end line must be exactly "end" after trimming, lower case, with indentation identical to
    // the object line's.
    return Trim(last) == "end" && Indentation(last) == Indentation(first);
}

bool IsObjectLine(std::string_view line) {
    // The prefixes include the trailing space, so a line starting "objects" or "inline_x" is no
    // object line.
    const std::string_view rest = line.substr(Indentation(line).size());
    return StartsWith(rest, "object ") || StartsWith(rest, "inherited ") || StartsWith(rest, "inline ");
}

std::string NotAnObjectMessage(const std::string& nodeText, const std::string& ownerText) {
    return "„" + nodeText + "“ ist kein Objekt, sondern eine Zeile von „" + ownerText +
           "“. Bitte dieses Objekt auswählen.";
}

bool NodeIsCurrent(const std::vector<std::string>& lines, const FormTree& tree, int n) {
    // The stored line text must still equal the line at the stored index, so editing that line or
    // shifting lines above it makes the node stale.
    if (n < 0 || n >= tree.Count()) return false;
    const FormNode& node = tree[n];
    return node.Line >= 0 && node.Line < Size(lines) && lines[static_cast<size_t>(node.Line)] == node.LineText;
}

std::vector<std::string> ApplyLineEdit(std::vector<std::string> lines, const LineEdit& e) {
    // Removal comes first, so InsertAt counts in the shortened text; neither index is
    // range-checked here.
    lines.erase(lines.begin() + e.DeleteAt, lines.begin() + e.DeleteAt + e.DeleteCount);
    lines.insert(lines.begin() + e.InsertAt, e.Insert.begin(), e.Insert.end());
    return lines;
}

CommandResult MoveObjectUp(const std::vector<std::string>& lines, const FormTree& tree, int n) {
    // Level 0 is the form root, which has no siblings to swap with.
    if (n < 0 || n >= tree.Count() || tree[n].Level == 0 || lines.empty()) return Result(CommandStatus::Nothing);
    if (CommandResult own = CheckObjects(lines, tree, {n}); own.Status != CommandStatus::Nothing) return own;
    const int p = tree.PrevSibling(n);
    if (p < 0) return Result(CommandStatus::Nothing);
    CommandResult check = CheckObjects(lines, tree, {p});
    if (check.Status != CommandStatus::Nothing) return check;
    const LineRange block = ObjectBlock(lines, tree[n].Line);
    const int target = tree[p].Line;
    // The previous sibling's block must end above this block; otherwise the two would overlap.
    // Example: previous block 5..9, this block 10..14 gives delete 5 lines at 10 and insert them
    // at 5; target keeps its index because the removed lines lie below it.
    if (ObjectBlock(lines, target).Last() >= block.First)
        return Result(CommandStatus::Refused, kMsgBlockWithoutEnd);
    CommandResult r = Result(CommandStatus::Done);
    r.Edit = {block.First, block.Count, target, BlockLines(lines, block)};
    r.CaretLine = r.SelectLine = target;
    return r;
}

CommandResult MoveObjectDown(const std::vector<std::string>& lines, const FormTree& tree, int n) {
    if (n < 0 || n >= tree.Count() || tree[n].Level == 0 || lines.empty()) return Result(CommandStatus::Nothing);
    if (CommandResult own = CheckObjects(lines, tree, {n}); own.Status != CommandStatus::Nothing) return own;
    const int next = tree.NextSibling(n);
    if (next < 0) return Result(CommandStatus::Nothing);
    CommandResult check = CheckObjects(lines, tree, {next});
    if (check.Status != CommandStatus::Nothing) return check;
    const LineRange block = ObjectBlock(lines, tree[n].Line);
    const LineRange after = ObjectBlock(lines, tree[next].Line);
    // Example: this block 10..14 and the next 15..19; after removing 5 lines the next block is at
    // 10..14, so insertAt = 15 + 5 - 5 = 15, just past it.
    if (block.Last() >= after.First) return Result(CommandStatus::Refused, kMsgBlockWithoutEnd);
    CommandResult r = Result(CommandStatus::Done);
    const int insertAt = after.First + after.Count - block.Count;
    r.Edit = {block.First, block.Count, insertAt, BlockLines(lines, block)};
    r.CaretLine = r.SelectLine = insertAt;
    return r;
}

CommandResult DeleteObject(const std::vector<std::string>& lines, const FormTree& tree, int n) {
    if (n < 0 || n >= tree.Count() || tree[n].Level == 0 || lines.empty()) return Result(CommandStatus::Nothing);
    CommandResult check = CheckObjects(lines, tree, {n});
    if (check.Status != CommandStatus::Nothing) return check;
    const LineRange block = ObjectBlock(lines, tree[n].Line);
    // Nodes below that stand on no object line (property lines holding "object ") are no objects.
    if (BlockHoldsObjects(lines, block)) return Result(CommandStatus::Refused, kMsgObjectHasChildren);
    CommandResult r = Result(CommandStatus::Done);
    // A delete only: nothing is inserted, and the caret goes to where the block began.
    r.Edit = {block.First, block.Count, block.First, {}};
    r.CaretLine = block.First;
    const int prev = tree.PrevSibling(n), next = tree.NextSibling(n);
    // The previous sibling lies above the block and keeps its line; the next sibling moves up by
    // the block's size when it lies below it. Without siblings SelectLine stays -1.
    if (prev >= 0)
        r.SelectLine = tree[prev].Line;
    else if (next >= 0)
        r.SelectLine = tree[next].Line > block.Last() ? tree[next].Line - block.Count : tree[next].Line;
    return r;
}

std::vector<std::string> SelectedObjectsText(const std::vector<std::string>& lines,
                                             const FormTree& tree, std::vector<int> selected,
                                             bool* stale) {
    if (stale) *stale = false;
    // Sorting and removing duplicates give each node once, in ascending node order.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::vector<std::string> out;
    for (int n : selected) {
        // One stale node empties the whole result, even when blocks were appended before it.
        if (!NodeIsCurrent(lines, tree, n)) {
            if (stale) *stale = true;
            return {};
        }
        AppendObjectBlock(lines, tree[n].Line, out);
    }
    return out;
}

int FindHandlerLine(const std::vector<std::string>& code, int implLine, std::string_view handler) {
    // Example: handler "Button1Click" gives ".button1click(", searched in each lower-cased line.
    const std::string needle = "." + AsciiLower(handler) + "(";
    for (int i = std::max(0, implLine + 1); i < Size(code); ++i)
        if (AsciiLower(code[static_cast<size_t>(i)]).find(needle) != std::string::npos) return i;
    return -1;
}

int FindImplementationLine(const std::vector<std::string>& code) {
    for (int i = 0; i < Size(code); ++i)
        if (AsciiLower(Trim(code[static_cast<size_t>(i)])) == "implementation") return i;
    return -1;
}

int FindXmlNodeLine(const std::vector<std::string>& code, std::string_view nodeText) {
    // Example: node text "Version = 2" gives "<Version>" and ">2<"; both must stand on the same
    // line.
    const std::string open = "<" + Trim(GetToken('=', nodeText, 1)) + ">";
    const std::string close = ">" + Trim(GetToken('=', nodeText, 2)) + "<";
    for (int i = 0; i < Size(code); ++i) {
        const std::string& l = code[static_cast<size_t>(i)];
        if (l.find(open) != std::string::npos && l.find(close) != std::string::npos) return i;
    }
    return -1;
}

}  // namespace qavi
