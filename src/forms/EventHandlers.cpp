/*
 * Finds the event assignment lines of a form text and builds entries such as "Button1.OnClick =
 * Button1Click", using the name from the nearest object line above. The lines can be deleted
 * outright, or collected for chosen blocks. CollectEventAssignments stores each entry's line index
 * at the same position as the entry. WithoutCheckedAssignments uses those indexes to drop only the
 * lines whose entries were checked. HandlerStatement turns an entry into an assignment statement.
 */
#include "forms/EventHandlers.h"

#include <algorithm>
#include <set>

#include "common/uCommon.h"
#include "forms/FormCommands.h"

namespace qavi {

namespace {

// A 1-based position, 0 when absent, so "found" and "before" can both be tested with plain integer
// comparisons.
int Pos(std::string_view needle, std::string_view s) {
    const size_t p = s.find(needle);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// The name an object line gives: Trim(second blank field of Trim(first ":" field)).
std::string ObjectName(std::string_view line) {
    // E.g. "  object Button1: TButton": the first ":" field trims to "object Button1", and its
    // second blank field is "Button1".
    return Trim(GetToken(' ', Trim(GetToken(':', line, 1)), 2));
}

}  // namespace

bool IsEventLine(std::string_view line) {
    const int q = Pos(" = ", line);
    int p = 0;
    // Only the first marker found counts. E.g. "  OnClick = Button1Click": " On" is at 2 and " = "
    // at 10, so it is an event. In "  Caption = 'Go On'", " On" lies after " = ", so it is not.
    for (const char* start : {" On", " BeforeExecute", " Dialog.On"})
        if ((p = Pos(start, line)) > 0) break;
    return p > 0 && p < q;
}

void ExtractEventHandlers(const std::vector<std::string>& Lines, std::vector<std::string>& Target) {
    std::string obj;
    for (const std::string& line : Lines) {
        // obj holds the last object line's name; an event line before any object line gets an
        // entry starting with ".", which Trim leaves.
        if (IsObjectLine(line))
            obj = ObjectName(line);
        else if (IsEventLine(line))
            Target.push_back(Trim(obj + "." + Trim(line)));
    }
}

void RemoveEventHandlerLines(std::vector<std::string>& Lines) {
    // Walks backward so that erasing a line does not shift the lines still to be visited.
    for (size_t i = Lines.size(); i-- > 0;)
        if (IsEventLine(Lines[i])) Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string HandlerStatement(const std::string& entry) { return ReplaceAll(entry + ";", "=", ":="); }

EventAssignments CollectEventAssignments(const std::vector<std::string>& formLines,
                                         const std::vector<BlockRange>& blocks) {
    EventAssignments out;
    std::set<int> seen;
    const int count = static_cast<int>(formLines.size());
    for (const BlockRange& b : blocks) {
        std::string obj;
        // Block bounds are clamped to the form text, so a block starting before 0 or running past
        // the end reads only existing lines.
        for (int i = std::max(b.First, 0); i < std::min(b.First + b.Count, count); ++i) {
            const std::string& line = formLines[static_cast<size_t>(i)];
            if (IsObjectLine(line)) {
                obj = ObjectName(line);
            } else if (IsEventLine(line) && seen.insert(i).second) {
                out.Entries.push_back(Trim(obj + "." + Trim(line)));
                out.Lines.push_back(i);
            }
        }
    }
    return out;
}

std::vector<std::string> WithoutCheckedAssignments(const std::vector<std::string>& formLines,
                                                   const EventAssignments& a, const std::vector<bool>& checked) {
    std::set<int> gone;
    // Entries with no flag in checked count as unchecked and keep their lines.
    for (size_t k = 0; k < a.Lines.size(); ++k)
        if (k < checked.size() && checked[k]) gone.insert(a.Lines[k]);
    std::vector<std::string> out;
    out.reserve(formLines.size());
    for (size_t i = 0; i < formLines.size(); ++i)
        if (!gone.count(static_cast<int>(i))) out.push_back(formLines[i]);
    return out;
}

}  // namespace qavi
