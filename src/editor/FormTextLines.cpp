/*
 * Line lookups for a form's text. CollectObjectLines builds the case-insensitively sorted object
 * list with each entry's 0-based source line, so a jump still works after sorting. FindObjectEntry
 * finds an object in that list by the name ObjectNameInText takes out. FindHandlerEntry finds a
 * handler's routine below the implementation line.
 */
#include "editor/FormTextLines.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

std::vector<ProcEntry> CollectObjectLines(const std::vector<std::string>& lines) {
    std::vector<ProcEntry> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string lower = AsciiLower(lines[i]);
        // "object " counts anywhere in the line, while "inherited" and "inline" count only as the
        // first word.
        const std::string first = GetToken(' ', Trim(lower), 1);
        if (lower.find("object ") != std::string::npos || first == "inherited" || first == "inline")
            out.push_back({Trim(lines[i]), static_cast<int>(i)});
    }
    // stable_sort keeps entries whose texts differ only in case in their line order.
    std::stable_sort(out.begin(), out.end(), [](const ProcEntry& a, const ProcEntry& b) {
        return AsciiLower(a.Text) < AsciiLower(b.Text);
    });
    return out;
}

std::string ObjectNameInText(std::string_view text) {
    const std::string head = Trim(GetToken(':', text, 1));
    // "object Form1: TForm1" gives "Form1"; a head without blank or tab is returned whole.
    const size_t blank = head.find_last_of(" \t");
    return blank == std::string::npos ? head : head.substr(blank + 1);
}

int FindObjectEntry(const std::vector<ProcEntry>& objects, std::string_view name) {
    const std::string wanted = Trim(name);
    if (wanted.empty()) return -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string first = AsciiLower(GetToken(' ', objects[i].Text, 1));
        // The first word is checked again, so an entry whose "object " stands later in its text is
        // skipped.
        if ((first == "object" || first == "inherited" || first == "inline") &&
            SameTextNoCase(ObjectNameInText(objects[i].Text), wanted))
            return static_cast<int>(i);
    }
    return -1;
}

int FindHandlerEntry(const std::vector<ProcEntry>& routines, int implLine, std::string_view handler) {
    if (handler.empty()) return -1;
    // Handler "Button1Click" matches "procedure TForm1.Button1Click(Sender: TObject);" on a line
    // strictly greater than implLine.
    const std::string needle = "." + std::string(handler);
    for (size_t i = 0; i < routines.size(); ++i)
        if (routines[i].Line > implLine && routines[i].Text.find(needle) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

}  // namespace qavi
