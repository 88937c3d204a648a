// Page layout of a printed text: sheet geometry from the printer's figures, the preview frame,
// word wrapping and page starts. Lengths on the sheet are in 0.1 mm. No widgets here; the width
// of a text comes from a TextMeasure (Pango in PrintRender.h, a fixed pitch in tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qavi {

class IniFile;

// The "Drucken" settings.
extern const char* const PrintSection;  // "Drucken"
struct PrintSettings {
    std::string ActivePrinter;         // "ActivePrinter"
    std::string PaperSize = "DIN A4";  // "PaperSize": "DIN A4" or "DIN A5"
    std::string Orientation = "Hoch";  // "Orientation": "Hoch" or "Quer"
    bool FileName = true;              // "Dateiname"
};
// A stored paper size or orientation that is not one of the items counts as not stored.
PrintSettings ReadPrintSettings(const IniFile& ini);
void WritePrintSettings(IniFile& ini, const PrintSettings& s);

// Held for the whole run: set when the settings dialog is created and when it is confirmed.
extern std::string PrintPaperSize;    // "DIN A4" or "DIN A5"
extern std::string PrintOrientation;  // "Hoch" or "Quer"
extern bool PrintFileName;

// What the printer tells of itself, in its device pixels.
struct PrinterGeometry {
    double DpiX = 254, DpiY = 254;
    int PaperWidthPx = 2100, PaperHeightPx = 2970;
    int WorkLeftPx = 0, WorkTopPx = 0;  // top-left corner of the printable work rectangle
    int PrintableWidthPx = 2100, PrintableHeightPx = 2970;
};
// Paper of a size name ("DIN A5" is A5, anything else A4) and orientation ("Quer" is landscape)
// at 254 dpi without unprintable margins: the sheet used when there is no printer.
PrinterGeometry PlainPaperGeometry(const std::string& paperSize, const std::string& orientation);

// Where a page drawn for the whole sheet (paperWidth x paperHeight) goes on the printer's paper:
// stretched into the printable work rectangle its hard margins leave, all in one unit. Margins
// of 0 (no printer, a file) or that leave no rectangle keep the page at true size.
struct SheetPlacement {
    double X = 0, Y = 0, ScaleX = 1, ScaleY = 1;
    bool operator==(const SheetPlacement&) const = default;
};
SheetPlacement PlaceSheetInWorkRect(double paperWidth, double paperHeight, double top, double bottom, double left,
                                    double right);

// The sheet in whole millimetres (halves rounded to even).
struct SheetGeometry {
    float MmPerPixelX = 0.1f, MmPerPixelY = 0.1f;
    int PaperWidthMm = 210, PaperHeightMm = 297;
    int MarginLeftMm = 0, MarginTopMm = 0;
    int PrintableWidthMm = 210, PrintableHeightMm = 297;
};
SheetGeometry ComputeSheet(const PrinterGeometry& g);
// "Nicht bedruckbar: links: L mm, rechts: R mm, oben: T mm, unten: B mm."
std::string UnprintableHint(const SheetGeometry& s);

// The page frame of the preview in a client area of the given size.
struct FrameRect {
    int Left = 10, Top = 8, Width = 0, Height = 0;
    bool operator==(const FrameRect&) const = default;
};
FrameRect FitFrame(int clientWidth, int clientHeight, int paperWidthMm, int paperHeightMm, bool zoomed);

// Positions on a page, in 0.1 mm. The text area is the whole sheet less the margins: the
// printer's unprintable edges do not move it (the page is printed at true scale).
struct PageMetrics {
    int X = 100, Top = 100;  // left edge and first line of the text
    int Pitch = 40;          // line pitch and font size (the em)
    int Right = 1900;        // right end of the footer rule
    int TextHeight = 2610;
    int WrapWidth = 1880;    // a line's width + 120 must not exceed it
    int LinesPerPage = 66;
    int FooterY = 2870;      // the footer rule
    int FooterTextY = 2890;  // top of the footer text
    int SheetWidth = 2100, SheetHeight = 2970;
};
// a4: pitch 40, else 33.
PageMetrics ComputePageMetrics(int paperWidthMm, int paperHeightMm, bool a4);

// Widths of the characters of one line of text (no line break in it), in 0.1 mm.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // One entry per code point of line, in order.
    virtual void Advances(std::string_view line, std::vector<double>& out) = 0;
};

// Every code point the same width: for tests and as a model of a monospaced font.
class FixedPitchMeasure : public TextMeasure {
public:
    explicit FixedPitchMeasure(double width) : width_(width) {}
    void Advances(std::string_view line, std::vector<double>& out) override;

private:
    double width_;
};

// Wrapped output lines of one source line (no line break in it; tabs already expanded).
// A line that is too wide breaks after the last blank at which it fits (the blank stays at
// the end of the line); a run without such a blank breaks after its first character that
// does not fit. An empty source line gives one empty line.
void WrapLine(std::string_view line, int wrapWidth, TextMeasure& measure, std::vector<std::string>& out);

// Tabs to blanks at stops every `tabWidth` code points.
std::string ExpandTabs(std::string_view line, int tabWidth = 8);

// A text laid out on pages.
struct PrintLayout {
    PageMetrics Metrics;
    std::string FontFamily;  // the family lines are measured and drawn in
    bool PrintFileName = true;
    std::string FileName;    // shown in the footer when PrintFileName
    // Every output line in order. The text ends in the slot of its last line: that slot also
    // closes the text, so 65 lines followed by a line break fill one A4 page and 66 need two.
    std::vector<std::string> Lines;
    std::vector<size_t> PageStarts;  // index into Lines of each page's first line

    int PageCount() const { return static_cast<int>(PageStarts.size()); }
    // Lines [first, last) of page (1-based); empty for a page out of range.
    void PageLines(int page, size_t& first, size_t& last) const;
    // The footer rule is drawn when there is more than one page or the file name is printed.
    bool HasFooterRule() const { return PageCount() > 1 || PrintFileName; }
    // "Seite n" when there is more than one page, then " (" + file name + ")" when printed.
    std::string FooterText(int page) const;
};

// The text as it is laid out: each byte that is not part of valid UTF-8 becomes U+FFFD, each
// NUL a blank (the rest of the text after it is kept).
std::string PrintableText(std::string_view s);

// Lays a text out in steps, so that a window can show the progress between them (without
// handling events inside). Line breaks are LF, CR LF (one break) or a lone CR; the text is
// taken as PrintableText gives it. Tabs stop every 8 characters.
// The measure must outlive the layouter.
class TextLayouter {
public:
    TextLayouter(std::string text, const PageMetrics& metrics, TextMeasure& measure);
    // Lays out the source lines of at least `bytes` more bytes; true once the text is done.
    bool Step(size_t bytes);
    bool Finished() const { return finished_; }
    double Fraction() const { return text_.empty() ? 1.0 : static_cast<double>(pos_) / text_.size(); }
    // Pages filled so far (at least 1).
    int PagesSoFar() const;
    // The layout, once finished (the layouter is empty afterwards).
    PrintLayout Take();

private:
    std::string text_;
    TextMeasure& measure_;
    PrintLayout layout_;
    size_t pos_ = 0;
    bool finished_ = false;
};

// The whole text in one go.
PrintLayout LayoutText(std::string_view text, const PageMetrics& metrics, TextMeasure& measure);

// "Seite n von N".
std::string PageStatusText(int page, int count);

}  // namespace qavi
