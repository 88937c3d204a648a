// Editing helpers of the editor window: the routine around the caret, two-blank indenting,
// the code templates and the text a search starts with. Pure C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qavi {

// The lines (0-based, both included) of the routine around caretY (1-based): from its header
// to its last "end;" line. A nested routine (indented header) ends before the enclosing
// routine's "begin". Nullopt when no header lies above the caret.
std::optional<std::pair<int, int>> CopyRoutineRange(const std::vector<std::string>& lines, int caretY);

// Lines with two blanks put in front.
std::string IndentLine(std::string_view line);
// Two leading blanks taken away; any other line stays as it is.
std::string UnindentLine(std::string_view line);

// The items of the template combo lbCode, in the order they are added.
const std::vector<std::string>& CodeTemplateItems();
// What choosing an item inserts ("" for an unknown item).
std::string CodeTemplateText(std::string_view item);

// The term a search starts with, from the selection (or the word at the caret): only a text
// of 1 to 79 characters starts one; its first line, trimmed, is the term.
std::optional<std::string> SearchTermOf(std::string_view text);

}  // namespace qavi
