// libFuzzer target: the routine and structure scanners and the hit entries take any text.
// Entries stay within the text's lines, within 255 bytes and, for UTF-8 text, valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>

#include "editor/FindHits.h"
#include "editor/ProcScanner.h"

namespace {

// Each entry must name an existing line (0 to lineCount-1) and stay within the byte cap; UTF-8
// validity is required only when the whole input was valid UTF-8.
void CheckEntries(const std::vector<qavi::ProcEntry>& entries, size_t lineCount, bool utf8) {
    for (const auto& e : entries) {
        if (e.Line < 0 || static_cast<size_t>(e.Line) >= lineCount) std::abort();
        if (e.Text.size() > qavi::MaxEntryBytes + 1) std::abort();  // "#" + a cut line at most
        if (utf8 && !g_utf8_validate(e.Text.data(), static_cast<gssize>(e.Text.size()), nullptr)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Invalid input may give invalid entries, so this flag decides whether CheckEntries checks
    // UTF-8 at all.
    const bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
    std::vector<std::string> lines;
    size_t start = 0;
    // Splitting at '\n' keeps the empty piece after a trailing break and gives one empty line for
    // empty input, so lines is never empty; "a\n" gives {"a", ""}.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    for (bool isProgram : {false, true}) {
        const qavi::ProcLists r = qavi::ScanPascal(lines, isProgram);
        CheckEntries(r.Routines, lines.size(), utf8);
        CheckEntries(r.Structure, lines.size(), utf8);
        // ImplLine may be -1; otherwise it must index a line.
        if (r.ImplLine < -1 || r.ImplLine >= static_cast<int>(lines.size())) std::abort();
        const auto lowered = qavi::LoweredTexts(r.Routines);
        // substr(0, 4) takes the whole last line when it is shorter than four bytes.
        const std::string filter = lines.empty() ? "" : lines.back().substr(0, 4);
        for (int i : qavi::FilterEntries(lowered, filter))
            if (i < 0 || static_cast<size_t>(i) >= r.Routines.size()) std::abort();
        for (const auto& e : r.Routines) (void)qavi::RoutineShownText(e.Text);
    }
    CheckEntries(qavi::ScanSections(lines).Routines, lines.size(), utf8);
    CheckEntries(qavi::ScanBasic(lines).Routines, lines.size(), utf8);
    // Carets one and two past the last line put positions beyond the text.
    for (int caret : {0, 1, static_cast<int>(lines.size()), static_cast<int>(lines.size()) + 1}) {
        CheckEntries(qavi::NestedRoutines(lines, caret), lines.size(), false);
        (void)qavi::GotoProcPreselect(lines, caret, 2);
    }
    // The whole input is read as one hit entry, and its fields are rebuilt into an entry again.
    const qavi::HitEntry h = qavi::ParseHitEntry(text);
    (void)qavi::HitMarkup(text);
    (void)qavi::HitShownText(qavi::MakeHitEntry(h.File, h.Position, h.Line, h.Term, h.Text));
    return 0;
}
