/*
 * Reads and writes the print settings, and does the page arithmetic and text layout for printing
 * and its preview. PlainPaperGeometry and ComputeSheet convert between sheet pixels and
 * millimetres, FitFrame fits the paper into a preview area, and ComputePageMetrics gives the page
 * frame in 0.1 mm. TextLayouter cleans the text with PrintableText, and Step wraps it line by line
 * through WrapLine, possibly over several calls. On finishing, Step splits the lines into pages of
 * LinesPerPage, and PrintLayout answers each page's line range and footer.
 */
#include "editor/PrintLayout.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "common/IniFile.h"

namespace qavi {

const char* const PrintSection = "Drucken";
std::string PrintPaperSize = "DIN A4";
std::string PrintOrientation = "Hoch";
// FooterText reads this global, not the FileName field of PrintSettings.
bool PrintFileName = true;

PrintSettings ReadPrintSettings(const IniFile& ini) {
    PrintSettings s;
    s.ActivePrinter = ini.ReadString(PrintSection, "ActivePrinter", "");
    s.PaperSize = ini.ReadString(PrintSection, "PaperSize", "DIN A4");
    // Only the two sizes offered are accepted; anything else, such as "DIN A3", falls back to the
    // default.
    if (s.PaperSize != "DIN A4" && s.PaperSize != "DIN A5") s.PaperSize = "DIN A4";
    s.Orientation = ini.ReadString(PrintSection, "Orientation", "Hoch");
    if (s.Orientation != "Hoch" && s.Orientation != "Quer") s.Orientation = "Hoch";
    s.FileName = ini.ReadBool(PrintSection, "Dateiname", true);
    return s;
}

void WritePrintSettings(IniFile& ini, const PrintSettings& s) {
    ini.WriteString(PrintSection, "ActivePrinter", s.ActivePrinter);
    ini.WriteString(PrintSection, "PaperSize", s.PaperSize);
    ini.WriteString(PrintSection, "Orientation", s.Orientation);
    ini.WriteBool(PrintSection, "Dateiname", s.FileName);
}

SheetPlacement PlaceSheetInWorkRect(double paperWidth, double paperHeight, double top, double bottom, double left,
                                    double right) {
    SheetPlacement p;
    const double w = paperWidth - left - right, h = paperHeight - top - bottom;
    const bool margins = top > 0 || bottom > 0 || left > 0 || right > 0;
    // The default placement is returned when no margin is positive, any margin is negative, the
    // paper is empty, or the work rectangle is empty or not finite. A NaN margin makes w NaN.
    if (!margins || top < 0 || bottom < 0 || left < 0 || right < 0 || paperWidth <= 0 || paperHeight <= 0 || w <= 0 ||
        h <= 0 || !std::isfinite(w) || !std::isfinite(h))
        return p;
    p.X = left;
    p.Y = top;
    // Example: 210 × 297 mm with left 5, right 5, top 4, bottom 6 gives X 5, Y 4, ScaleX 200/210 ≈
    // 0.952 and ScaleY 287/297 ≈ 0.966.
    p.ScaleX = w / paperWidth;
    p.ScaleY = h / paperHeight;
    return p;
}

PrinterGeometry PlainPaperGeometry(const std::string& paperSize, const std::string& orientation) {
    PrinterGeometry g;
    int w = 2100, h = 2970;
    if (paperSize == "DIN A5") w = 1480, h = 2100;
    if (orientation == "Quer") std::swap(w, h);
    g.PaperWidthPx = g.PrintableWidthPx = w;
    g.PaperHeightPx = g.PrintableHeightPx = h;
    return g;
}

namespace {

// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

SheetGeometry ComputeSheet(const PrinterGeometry& g) {
    SheetGeometry s;
    // A resolution of zero or below counts as 254 dpi. At 254 dpi one pixel is 0.1 mm, so 2100 px
    // give 210 mm.
    s.MmPerPixelX = 25.4f / static_cast<float>(g.DpiX > 0 ? g.DpiX : 254);
    s.MmPerPixelY = 25.4f / static_cast<float>(g.DpiY > 0 ? g.DpiY : 254);
    const double fx = s.MmPerPixelX, fy = s.MmPerPixelY;
    s.PaperWidthMm = RoundEven(g.PaperWidthPx * fx);
    s.PaperHeightMm = RoundEven(g.PaperHeightPx * fy);
    s.MarginLeftMm = RoundEven(g.WorkLeftPx * fx);
    s.MarginTopMm = RoundEven(g.WorkTopPx * fy);
    s.PrintableWidthMm = RoundEven(g.PrintableWidthPx * fx);
    s.PrintableHeightMm = RoundEven(g.PrintableHeightPx * fy);
    return s;
}

std::string UnprintableHint(const SheetGeometry& s) {
    const int right = s.PaperWidthMm - (s.PrintableWidthMm + s.MarginLeftMm);
    const int bottom = s.PaperHeightMm - (s.PrintableHeightMm + s.MarginTopMm);
    return "Nicht bedruckbar: links: " + std::to_string(s.MarginLeftMm) + " mm, " + "rechts: " +
           std::to_string(right) + " mm, " + "oben: " + std::to_string(s.MarginTopMm) + " mm, " +
           "unten: " + std::to_string(bottom) + " mm.";
}

FrameRect FitFrame(int cw, int ch, int paperWidthMm, int paperHeightMm, bool zoomed) {
    FrameRect f;
    if (paperWidthMm <= 0 || paperHeightMm <= 0) return f;
    const double p = static_cast<double>(paperWidthMm) / paperHeightMm;
    // A client area without height counts as infinitely wide.
    const bool wide = ch - 8 <= 0 || static_cast<double>(cw - 10) / (ch - 8) >= p;
    // "Wide" means the client area, less 10 px across and 8 down, is at least as wide for its
    // height as the paper. Zoom applies only to a wide area, at 5 px per millimetre from left 20.
    if (wide && zoomed) {
        f.Width = paperWidthMm * 5;
        f.Height = paperHeightMm * 5;
        f.Left = 20;
    } else if (wide) {
        f.Height = std::max(0, ch - 16);
        // Example: A4 in 800 × 600 is wide, so height is 584 and width is RoundEven(584 · 210/297)
        // = 413. Left is RoundEven(400 − 206.5) = 194, because 193.5 rounds to even.
        f.Width = RoundEven(f.Height * p);
        f.Left = RoundEven(cw / 2.0 - f.Width / 2.0);
    } else {
        f.Width = std::max(0, cw - 20);
        f.Height = RoundEven(f.Width / p);
        // A narrow area fills the width less 20 and is centred vertically, shifted down by 8.
        f.Top = RoundEven(ch / 2.0 + 8 - f.Height / 2.0);
    }
    return f;
}

PageMetrics ComputePageMetrics(int paperWidthMm, int paperHeightMm, bool a4) {
    constexpr int leftMargin = 10, topMargin = 10, bottomMargin = 10;  // mm
    PageMetrics m;
    // All values are in 0.1 mm. A4 gives sheet 2100 × 2970, Right 1900, TextHeight 2770 − 160 =
    // 2610, WrapWidth 1880, LinesPerPage ceil(2610/40) = 66 and FooterY 2870.
    m.SheetWidth = paperWidthMm * 10;
    m.SheetHeight = paperHeightMm * 10;
    m.X = leftMargin * 10;
    m.Top = topMargin * 10;
    m.Pitch = a4 ? 40 : 33;
    m.Right = m.SheetWidth - leftMargin * 10 - 100;
    const int area = m.SheetHeight - (topMargin + bottomMargin) * 10;
    m.TextHeight = area - 4 * m.Pitch;
    m.WrapWidth = m.Right - (m.X - 80);
    m.LinesPerPage = std::max(1, (m.TextHeight + m.Pitch - 1) / m.Pitch);
    m.FooterY = m.SheetHeight - bottomMargin * 10;
    m.FooterTextY = m.FooterY + 20;
    return m;
}

void FixedPitchMeasure::Advances(std::string_view line, std::vector<double>& out) {
    out.clear();
    // One advance per code point: bytes of the form 10xxxxxx continue a UTF-8 sequence and are
    // skipped, so "aä" gives two advances.
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) out.push_back(width_);
}

void WrapLine(std::string_view line, int wrapWidth, TextMeasure& measure, std::vector<std::string>& out) {
    // These buffers are reused between calls on the same thread. bytes gets a final entry equal to
    // line.size(), so emit can take the end of the last code point.
    static thread_local std::vector<double> adv;
    static thread_local std::vector<double> pos;    // pos[i]: width of the first i code points
    static thread_local std::vector<size_t> bytes;  // bytes[i]: byte offset of code point i
    measure.Advances(line, adv);
    bytes.clear();
    for (size_t b = 0; b < line.size(); ++b)
        if ((static_cast<unsigned char>(line[b]) & 0xC0) != 0x80) bytes.push_back(b);
    const size_t n = bytes.size();
    bytes.push_back(line.size());
    adv.resize(n, 0.0);
    pos.assign(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) pos[i + 1] = pos[i] + adv[i];
    // The width a piece is measured with: its text width plus an allowance of 120.
    auto measured = [&](size_t a, size_t b) { return b > a ? pos[b] - pos[a] + 120.0 : 0.0; };
    auto emit = [&](size_t a, size_t b) { out.emplace_back(line.substr(bytes[a], bytes[b] - bytes[a])); };

    size_t s = 0;
    for (;;) {
        size_t j = s;
        while (j < n && measured(s, j + 1) <= wrapWidth) ++j;
        if (j == n) {
            emit(s, n);
            return;
        }
        // Code point j does not fit: break after the last blank at which the piece fits.
        size_t k = j + 1;
        while (k > s && !(line[bytes[k - 1]] == ' ' && measured(s, k) < wrapWidth)) --k;
        // Example at 10 per code point and width 180: at most 6 code points fit, so "abc def ghi"
        // breaks into "abc ", "def " and "ghi", with each blank kept at its piece's end.
        if (k > s) {
            emit(s, k);
            s = k;
        } else {
            // When no blank fits, the piece takes code point j as well, so each pass advances by
            // at least one code point even when none fits.
            emit(s, j + 1);
            s = j + 1;
            if (s == n) return;
        }
    }
}

std::string ExpandTabs(std::string_view line, int tabWidth) {
    std::string r;
    r.reserve(line.size() + 16);
    int col = 0;
    for (char c : line) {
        if (c == '\t') {
            // tabWidth must be positive, and columns count code points. Example: "ab\tc" with 8
            // adds 6 blanks.
            const int n = tabWidth - col % tabWidth;
            r.append(n, ' ');
            col += n;
        } else {
            r += c;
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;
        }
    }
    return r;
}

std::string PrintableText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        const gchar* bad = nullptr;
        // Given a length, g_utf8_validate also fails at an embedded NUL, and bad points at the
        // first byte that fails.
        if (g_utf8_validate(p, end - p, &bad)) {
            out.append(p, end);
            break;
        }
        out.append(p, bad);
        // A NUL becomes a blank and any other failing byte becomes the replacement sequence;
        // scanning then goes on one byte further.
        out += *bad == '\0' ? " " : "\xEF\xBF\xBD";
        p = bad + 1;
    }
    return out;
}

void PrintLayout::PageLines(int page, size_t& first, size_t& last) const {
    first = last = 0;
    // Pages are 1-based; a page out of range gives the empty range 0..0.
    if (page < 1 || page > PageCount()) return;
    first = PageStarts[page - 1];
    last = page < PageCount() ? PageStarts[page] : Lines.size();
    last = std::min(last, Lines.size());
}

std::string PrintLayout::FooterText(int page) const {
    std::string t;
    // Example: page 2 of 3 for "a.pas" gives "Seite 2 (a.pas)". A single page gives " (a.pas)"
    // with a leading blank, or "" without the file name.
    if (PageCount() > 1) t = "Seite " + std::to_string(page);
    if (PrintFileName) t += " (" + FileName + ")";
    return t;
}

TextLayouter::TextLayouter(std::string text, const PageMetrics& metrics, TextMeasure& measure)
    : text_(std::move(text)), measure_(measure) {
    layout_.Metrics = metrics;
    // The text is cleaned once here, so every Step works on valid UTF-8.
    text_ = PrintableText(text_);
    layout_.Lines.reserve(text_.size() / 24 + 1);
}

bool TextLayouter::Step(size_t bytes) {
    if (finished_) return true;
    const std::string_view text = text_;
    // Written so that a large bytes value such as npos cannot overflow pos_ + bytes; such a value
    // means the whole rest.
    const size_t stop = bytes >= text.size() - pos_ ? text.size() : pos_ + bytes;
    const int wrap = layout_.Metrics.WrapWidth;
    do {
        const size_t end = text.find_first_of("\r\n", pos_);
        const std::string_view line = text.substr(pos_, end == std::string_view::npos ? end : end - pos_);
        if (line.find('\t') != std::string_view::npos)
            WrapLine(ExpandTabs(line), wrap, measure_, layout_.Lines);
        else
            WrapLine(line, wrap, measure_, layout_.Lines);
        // Whole lines are laid out, at least one per call. A text ending in a line break leaves
        // pos_ at its size, and the loop runs once more for the empty last line. So "a\n" gives
        // lines "a" and "", and an empty text gives one empty line.
        if (end == std::string_view::npos) {
            pos_ = text.size();
            finished_ = true;
            break;
        }
        pos_ = end + 1;
        // "\r\n" counts as one break, and a lone "\r" is a break too.
        if (text[end] == '\r' && pos_ < text.size() && text[pos_] == '\n') ++pos_;
    } while (pos_ < stop || pos_ == text.size());
    if (finished_) {
        const size_t per = static_cast<size_t>(layout_.Metrics.LinesPerPage);
        // A page starts every LinesPerPage lines; 130 lines at 66 per page start pages at 0 and
        // 66.
        for (size_t i = 0; i < layout_.Lines.size(); i += per) layout_.PageStarts.push_back(i);
        if (layout_.PageStarts.empty()) layout_.PageStarts.push_back(0);
    }
    return finished_;
}

int TextLayouter::PagesSoFar() const {
    const size_t per = static_cast<size_t>(layout_.Metrics.LinesPerPage);
    return static_cast<int>(std::max<size_t>(1, (layout_.Lines.size() + per - 1) / per));
}

// Moves the layout out, leaving the layouter's own copy moved-from; PageStarts is filled only once
// Step has returned true.
PrintLayout TextLayouter::Take() { return std::move(layout_); }

PrintLayout LayoutText(std::string_view text, const PageMetrics& metrics, TextMeasure& measure) {
    TextLayouter l{std::string(text), metrics, measure};
    l.Step(std::string::npos);
    return l.Take();
}

std::string PageStatusText(int page, int count) {
    return "Seite " + std::to_string(page) + " von " + std::to_string(count);
}

}  // namespace qavi
