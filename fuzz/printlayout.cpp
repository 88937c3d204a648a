// libFuzzer target: the page layout takes any text, the placement of a sheet any margins. Its lines are valid UTF-8, none wider than
// the wrap width by more than the one character a blank-less run keeps, and together they give back
// the text's characters without the line breaks; pages start every LinesPerPage lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <glib.h>

#include "editor/PrintLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the paper and a character width, so that narrow wraps are tried too.
    const bool a5 = data[0] & 1;
    const double width = 1 + (data[0] >> 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The sheet's place in a work rectangle: margins from the first bytes; the page lands inside
    // the paper and within its margins, or at true size.
    if (size >= 5) {
        const double w = a5 ? 148 : 210, h = a5 ? 210 : 297;
        auto margin = [&](size_t i) { return static_cast<double>(static_cast<int8_t>(data[i])) * 1.5; };
        const double top = margin(1), bottom = margin(2), left = margin(3), right = margin(4);
        const qavi::SheetPlacement p = qavi::PlaceSheetInWorkRect(w, h, top, bottom, left, right);
        const bool trueSize = p == qavi::SheetPlacement{};
        if (!trueSize) {
            if (p.ScaleX <= 0 || p.ScaleX > 1 || p.ScaleY <= 0 || p.ScaleY > 1) std::abort();
            if (p.X != left || p.Y != top) std::abort();
            if (p.X + w * p.ScaleX > w - right + 1e-9 || p.Y + h * p.ScaleY > h - bottom + 1e-9) std::abort();
        } else if (top > 0 && bottom >= 0 && left >= 0 && right >= 0 && top + bottom < h && left + right < w) {
            std::abort();  // a real rectangle was ignored
        }
    }
    const qavi::PageMetrics m = qavi::ComputePageMetrics(a5 ? 148 : 210, a5 ? 210 : 297, !a5);
    qavi::FixedPitchMeasure measure(width);
    const qavi::PrintLayout l = qavi::LayoutText(text, m, measure);
    if (l.Lines.empty() || l.PageStarts.empty()) std::abort();
    for (size_t p = 0; p < l.PageStarts.size(); ++p)
        if (l.PageStarts[p] != p * static_cast<size_t>(m.LinesPerPage)) std::abort();
    if (l.PageStarts.back() >= l.Lines.size() && l.Lines.size() > 1) std::abort();
    std::string joined;
    for (const std::string& line : l.Lines) {
        if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) std::abort();
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
        const double w = static_cast<double>(g_utf8_strlen(line.data(), static_cast<gssize>(line.size()))) * width;
        // At most the one character that did not fit sticks out (a run without a blank).
        if (w + 120 > m.WrapWidth + width) std::abort();
        joined += line;
    }
    // Without tabs, the lines are the printable text less its line breaks.
    if (text.find('\t') == std::string::npos) {
        std::string expected;
        for (char c : qavi::PrintableText(text))
            if (c != '\r' && c != '\n') expected += c;
        if (joined != expected) std::abort();
    }
    return 0;
}
