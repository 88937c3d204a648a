/*
 * Text helpers behind editor commands: the line range of the routine at the caret, two-blank
 * indenting, the code template list and the term a search starts with. Each function works only on
 * the strings it is given and changes no shared state.
 */
#include "editor/EditHelpers.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

namespace {

bool StartsBegin(const std::string& low) { return low.compare(0, 5, "begin") == 0; }

// 1-based position of "function", else of "procedure", in a lowered line; 0 for none.
size_t HeaderPos(const std::string& low) {
    size_t p = low.find("function");
    // "function" is taken even when "procedure" stands earlier on the same line.
    if (p == std::string::npos) p = low.find("procedure");
    return p == std::string::npos ? 0 : p + 1;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::optional<std::pair<int, int>> CopyRoutineRange(const std::vector<std::string>& lines, int caretY) {
    const int count = static_cast<int>(lines.size());
    if (count == 0) return std::nullopt;
    // The scan starts on the line below the caret line (kept inside the text).
    int header = -1;
    size_t p = 0;
    bool beginPassed = false;
    for (int i = std::clamp(caretY, 0, count - 1); i >= 0; --i) {
        const std::string low = AsciiLower(lines[static_cast<size_t>(i)]);
        // Once a column-1 "begin" has been passed on the way up, only a header in column 1 is
        // accepted, so the indented headers of nested routines above an enclosing body are
        // skipped.
        if (StartsBegin(low)) beginPassed = true;
        p = HeaderPos(low);
        if (p > 0 && (!beginPassed || p == 1)) {
            header = i;
            break;
        }
    }
    if (header < 0) return std::nullopt;
    const std::string indent(p - 1, ' ');
    const std::string keyFunction = indent + "function", keyProcedure = indent + "procedure";
    int last = count - 1;
    for (int j = header + 1; j < count; ++j) {
        const std::string low = AsciiLower(lines[static_cast<size_t>(j)]);
        // Example: take the lines "procedure A;", "  function B: Integer;", "  begin", "  end;",
        // "begin", "  B;", "end;" with caretY 3. They give header 1 with an indent of two blanks.
        // The column-1 "begin" at index 4 stops this scan, and "  end;" at index 3 makes the
        // result (1, 3).
        if (StartsWith(low, keyFunction) || StartsWith(low, keyProcedure) ||
            low.find("finalization") != std::string::npos || (StartsBegin(low) && p > 1) ||
            PosWholeWord("end.", low) > 0) {
            last = j - 1;
            break;
        }
    }
    // With no "end;" between the header and the stop line, last stays at the line before the stop
    // or at the text's last line.
    for (int k = last; k >= header; --k)
        if (PosWholeWord("end;", lines[static_cast<size_t>(k)]) > 0) {
            last = k;
            break;
        }
    return std::pair(header, std::max(last, header));
}

std::string IndentLine(std::string_view line) { return "  " + std::string(line); }

std::string UnindentLine(std::string_view line) {
    return std::string(StartsWith(line, "  ") ? line.substr(2) : line);
}

const std::vector<std::string>& CodeTemplateItems() {
    static const std::vector<std::string> items = {
        "{$IFDEF }", "{$IFNDEF }", "{$ENDIF}", "{$ELSE}", "{$DEFINE }", "{$UNDEFINE }",
        "{$ENDREGION}", "{$REGION }", "Function-Rumpf", "Procedure-Rumpf", "Unit-Rahmen"};
    return items;
}

std::string CodeTemplateText(std::string_view item) {
    if (item == "Unit-Rahmen")
        return "unit Unit1;\n\ninterface\n\nimplementation\n\nInitialization\n\nFinalization\n\nend.";
    if (item == "Procedure-Rumpf") return "Procedure ();\nVar\n\nbegin\n\nend;";
    if (item == "Function-Rumpf") return "Function (): ;\nVar\nbegin\nend;";
    if (item.find("{$") != std::string_view::npos) return std::string(item);
    return {};
}

std::optional<std::string> SearchTermOf(std::string_view text) {
    const size_t n = Utf8Length(text);
    // The length counts UTF-8 characters, not bytes, so a text of 80 or more characters starts no
    // search.
    if (n == 0 || n >= 80) return std::nullopt;
    const size_t br = text.find_first_of("\r\n");
    // "  foo\nbar" gives "foo"; a blank first line gives nullopt.
    std::string term = Trim(text.substr(0, br));
    if (term.empty()) return std::nullopt;
    return term;
}

}  // namespace qavi
