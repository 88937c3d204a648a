// libFuzzer target: the live viewer's messages, start strings and the event-assignment reader
// take any text. A message is acted on only with its own id; keys stay within 255 bytes and
// valid UTF-8 stays valid; assignments name lines of their blocks, and removing the checked
// ones leaves every other line in its order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>

#include "common/uCommon.h"
#include "editor/FormTextLines.h"
#include "forms/EventHandlers.h"
#include "forms/ViewerLink.h"

namespace {

bool Utf8(const std::string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = Utf8(text);

    // Messages: the first line is the window's id, the rest the message.
    const size_t nl = text.find('\n');
    const std::string id = nl == std::string::npos ? text : text.substr(0, nl);
    const std::string message = nl == std::string::npos ? "" : text.substr(nl + 1);
    const qavi::LCLViewerRequest r = qavi::ParseLCLViewerMessage(message, id);
    if (r.Key.size() > 255 || (utf8 && !Utf8(r.Key))) std::abort();
    if (r.Action != qavi::LCLViewerRequest::None && (r.Key.empty() || r.Name.empty())) std::abort();
    const qavi::LCLViewerRequest own = qavi::ParseLCLViewerMessage(id + ":" + message, id);
    if (own.Key.size() > 255) std::abort();
    // Another window's id is never acted on.
    if (qavi::ParseLCLViewerMessage(id + "x:" + message, id).Action != qavi::LCLViewerRequest::None &&
        id.find_first_of(":\"") == std::string::npos && qavi::Trim(id) == id)
        std::abort();
    const qavi::ViewerStartFields f = qavi::ParseViewerStartString(text);
    (void)qavi::ViewerStartString(f.File, f.ID);

    // Event assignments over the text's lines, with blocks taken from its bytes.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    std::vector<qavi::BlockRange> blocks;
    for (size_t i = 0; i + 1 < size && blocks.size() < 4; i += 2)
        blocks.push_back({static_cast<int8_t>(data[i]), data[i + 1]});
    const qavi::EventAssignments a = qavi::CollectEventAssignments(lines, blocks);
    if (a.Entries.size() != a.Lines.size()) std::abort();
    std::vector<bool> checked;
    for (size_t k = 0; k < a.Lines.size(); ++k) {
        if (a.Lines[k] < 0 || static_cast<size_t>(a.Lines[k]) >= lines.size()) std::abort();
        if (!qavi::IsEventLine(lines[static_cast<size_t>(a.Lines[k])])) std::abort();
        checked.push_back(k % 2 == 0);
        (void)qavi::HandlerStatement(a.Entries[k]);
    }
    const std::vector<std::string> rest = qavi::WithoutCheckedAssignments(lines, a, checked);
    size_t gone = 0;
    for (size_t k = 0; k < checked.size(); ++k) gone += checked[k];
    if (rest.size() + gone != lines.size()) std::abort();
    std::vector<std::string> entries;
    qavi::ExtractEventHandlers(lines, entries);
    std::vector<std::string> copy = lines;
    qavi::RemoveEventHandlerLines(copy);
    for (const std::string& l : copy)
        if (qavi::IsEventLine(l)) std::abort();

    // The object list of the "Form-Text" page.
    const std::vector<qavi::ProcEntry> objects = qavi::CollectObjectLines(lines);
    for (const qavi::ProcEntry& e : objects)
        if (e.Line < 0 || static_cast<size_t>(e.Line) >= lines.size()) std::abort();
    const int hit = qavi::FindObjectEntry(objects, r.Name);
    if (hit < -1 || hit >= static_cast<int>(objects.size())) std::abort();
    return 0;
}
