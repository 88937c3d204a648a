/*
 * Tests print layout: page metrics from paper sizes, sheet geometry from printer figures, placing
 * a sheet in a printer's work rectangle, fitting the preview frame, laying text out into lines and
 * pages whole or in steps, wrapping, footers, and the print settings kept in an INI file. Most
 * tests measure with FixedPitchMeasure(24), so every code point is 24 units wide and widths can be
 * worked out by hand. The rendering tests measure with Pango and draw a page into a cairo image
 * surface whose pixels are then inspected. Metrics are given in the layout's own units: on A4 the
 * text starts at X = 100, and lines are 40 apart.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>

#include "common/IniFile.h"
#include "editor/PrintLayout.h"
#include "editor/PrintRender.h"

using namespace qavi;

namespace {

// n lines of `text`, each ended by "\n"; the final break leaves an empty slot, so Lines(65) lays
// out as 66 lines.
std::string Lines(int n, const std::string& text = "x") {
    std::string s;
    for (int i = 0; i < n; ++i) s += text + "\n";
    return s;
}

// Shared A4 portrait metrics for the layout and wrapping tests.
const PageMetrics A4 = ComputePageMetrics(210, 297, true);

}  // namespace

// In all three cases Right minus WrapWidth is 20, and the footer text sits 20 below the footer
// rule.
TEST(PrintLayout, PageMetricsOfThePapers) {
    struct Case {
        const char* name;
        int w, h;
        bool a4;
        int pitch, textHeight, lines, right, wrap, footerY;
    };
    const Case cases[] = {
        {"A4 portrait", 210, 297, true, 40, 2610, 66, 1900, 1880, 2870},
        {"A4 landscape", 297, 210, true, 40, 1740, 44, 2770, 2750, 2000},
        {"A5 portrait", 148, 210, false, 33, 1768, 54, 1280, 1260, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageMetrics m = ComputePageMetrics(c.w, c.h, c.a4);
        EXPECT_EQ(m.X, 100);
        EXPECT_EQ(m.Top, 100);
        EXPECT_EQ(m.Pitch, c.pitch);
        EXPECT_EQ(m.TextHeight, c.textHeight);
        EXPECT_EQ(m.LinesPerPage, c.lines);
        EXPECT_EQ(m.Right, c.right);
        EXPECT_EQ(m.WrapWidth, c.wrap);
        EXPECT_EQ(m.FooterY, c.footerY);
        EXPECT_EQ(m.FooterTextY, c.footerY + 20);
    }
    // The last line of an A4 page starts at y = 2700.
    EXPECT_EQ(A4.Top + (A4.LinesPerPage - 1) * A4.Pitch, 2700);
}

TEST(PrintLayout, SheetGeometryAndUnprintableHint) {
    // 600 x 300 dpi: the vertical figures use the vertical factor.
    PrinterGeometry g;
    // Paper and margins convert at 25.4 mm per inch: 4961 px at 600 dpi is 210 mm, 3508 px at 300
    // dpi is 297 mm, and 3390 px at 300 dpi is about 287 mm.
    g.DpiX = 600, g.DpiY = 300;
    g.PaperWidthPx = 4961, g.PaperHeightPx = 3508;
    // Left 118 px at 600 dpi and top 59 px at 300 dpi are each about 5 mm; right is 4961 - 118 -
    // 4724 = 119 px and bottom 3508 - 59 - 3390 = 59 px, also about 5 mm.
    g.WorkLeftPx = 118, g.WorkTopPx = 59;
    g.PrintableWidthPx = 4724, g.PrintableHeightPx = 3390;
    const SheetGeometry s = ComputeSheet(g);
    EXPECT_EQ(s.PaperWidthMm, 210);
    EXPECT_EQ(s.PaperHeightMm, 297);
    EXPECT_EQ(s.PrintableHeightMm, 287);
    EXPECT_EQ(UnprintableHint(s), "Nicht bedruckbar: links: 5 mm, rechts: 5 mm, oben: 5 mm, unten: 5 mm.");

    // Without a printer: plain paper at 254 dpi, nothing unprintable.
    struct Case {
        const char* size;
        const char* orientation;
        int w, h;
    };
    // "Benutzer" gives the A4 sizes here.
    const Case cases[] = {{"DIN A4", "Hoch", 210, 297}, {"DIN A4", "Quer", 297, 210}, {"DIN A5", "Hoch", 148, 210},
                          {"DIN A5", "Quer", 210, 148}, {"Benutzer", "Hoch", 210, 297}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.orientation);
        const SheetGeometry p = ComputeSheet(PlainPaperGeometry(c.size, c.orientation));
        EXPECT_EQ(p.PaperWidthMm, c.w);
        EXPECT_EQ(p.PaperHeightMm, c.h);
        EXPECT_EQ(UnprintableHint(p), "Nicht bedruckbar: links: 0 mm, rechts: 0 mm, oben: 0 mm, unten: 0 mm.");
    }
}

// A page is stretched into the work rectangle the printer's hard margins leave; without
// margins (no printer, a file) it stays at true size.
TEST(PrintLayout, SheetIntoThePrintableWorkRectangle) {
    struct Case {
        double w, h, top, bottom, left, right;
        SheetPlacement want;
    };
    // Each expected placement is left offset, top offset, then the horizontal and vertical scales:
    // margins of 4 on 210 x 297 leave 202 x 289, so the scales are 202/210 and 289/297.
    const Case cases[] = {
        {210, 297, 0, 0, 0, 0, {}},
        {210, 297, 4, 4, 4, 4, {4, 4, 202.0 / 210, 289.0 / 297}},
        {210, 297, 3, 12.5, 6, 0, {6, 3, 204.0 / 210, 281.5 / 297}},
        {297, 210, 4, 4, 5, 5, {5, 4, 287.0 / 297, 202.0 / 210}},
        {210, 297, -1, 4, 4, 4, {}},      // nonsense margins: true size
        {210, 297, 150, 150, 4, 4, {}},   // no rectangle left
        {0, 0, 4, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.bottom) + " " + std::to_string(c.left));
        EXPECT_EQ(PlaceSheetInWorkRect(c.w, c.h, c.top, c.bottom, c.left, c.right), c.want);
    }
}

TEST(PrintLayout, PreviewFrame) {
    struct Case {
        const char* name;
        int cw, ch, w, h;
        bool zoomed;
        FrameRect expected;
    };
    // Wide client 1000 x 700: the height is 700 - 16 = 684, the width 684 * 210 / 297 = 483.6,
    // rounded to 484, and the left edge (1000 - 484) / 2 = 258.
    const Case cases[] = {
        {"wide client", 1000, 700, 210, 297, false, {258, 8, 484, 684}},
        {"narrow client, 90.5 rounds to 90", 400, 702, 210, 297, false, {10, 90, 380, 537}},
        {"zoomed wide: five pixels per mm", 1000, 700, 210, 297, true, {20, 8, 1050, 1485}},
        {"zoomed narrow fits the width", 400, 702, 210, 297, true, {10, 90, 380, 537}},
        {"landscape", 1000, 700, 297, 210, false, {16, 8, 967, 684}},
        {"client without height", 300, 8, 210, 297, false, {150, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameRect f = FitFrame(c.cw, c.ch, c.w, c.h, c.zoomed);
        EXPECT_EQ(f.Left, c.expected.Left);
        EXPECT_EQ(f.Top, c.expected.Top);
        EXPECT_EQ(f.Width, c.expected.Width);
        EXPECT_EQ(f.Height, c.expected.Height);
    }
}

TEST(PrintLayout, PageCounts) {
    // 24 units per code point, as the Pango test finds for the print font.
    FixedPitchMeasure measure(24);
    struct Case {
        const char* name;
        std::string text;
        int pages;
        size_t lines;
    };
    // 66 lines fit on an A4 page, so 66 lines plus the empty slot after the final break need a
    // second page.
    const Case cases[] = {
        {"65 lines fit one page", Lines(65), 1, 66},
        {"66 lines need a second page", Lines(66), 2, 67},
        {"131 lines", Lines(131), 2, 132},
        {"132 lines", Lines(132), 3, 133},
        {"66 lines without final break", Lines(65) + "x", 1, 66},
        {"empty text", "", 1, 1},
        {"CR LF is one break", "a\r\nb\r\n", 1, 3},
        {"lone CR breaks too", "a\rb", 1, 2},
        {"a marker-like line is text", "a\n@@ende@@\nb\n", 1, 4},
        {"more than 999 pages", Lines(66 * 1200), 1201, 66 * 1200 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintLayout l = LayoutText(c.text, A4, measure);
        EXPECT_EQ(l.PageCount(), c.pages);
        EXPECT_EQ(l.Lines.size(), c.lines);
    }
    // A NUL does not end the text; bad bytes become U+FFFD each.
    const PrintLayout nul = LayoutText(std::string("a\0b\nc\xFF\xFE", 7), A4, measure);
    EXPECT_EQ(nul.Lines, (std::vector<std::string>{"a b", "c\xEF\xBF\xBD\xEF\xBF\xBD"}));
    // Replacements make the text longer than it was: still laid out to its end.
    const PrintLayout longer = LayoutText(std::string(20, '\xFF') + "\nx", A4, measure);
    EXPECT_EQ(longer.PageCount(), 1);
    EXPECT_EQ(longer.Lines.back(), "x");
    const PrintLayout crlf = LayoutText("a\r\n\r\nb", A4, measure);
    EXPECT_EQ(crlf.Lines, (std::vector<std::string>{"a", "", "b"}));
    const PrintLayout marker = LayoutText("a\n@@ende@@\nb\n", A4, measure);
    EXPECT_EQ(marker.Lines[2], "b");

    // Page 2 of 131 lines: lines 67 to 131 and the closing empty slot.
    const PrintLayout two = LayoutText(Lines(131), A4, measure);
    // PageLines gives a half-open range of indices into Lines: page 2 of 132 slots covers 66 to
    // 132, and a page past the end gives an empty range.
    size_t first = 0, last = 0;
    two.PageLines(2, first, last);
    EXPECT_EQ(first, 66u);
    EXPECT_EQ(last, 132u);
    two.PageLines(3, first, last);
    EXPECT_EQ(first, last);
}

TEST(PrintLayout, LayoutInStepsGivesTheSameLines) {
    FixedPitchMeasure measure(24);
    const std::string text = Lines(500, "eine Zeile, die etwas l\xC3\xA4nger ist als die anderen, und umbrechen muss, "
                                        "weil sie nicht auf eine Zeile passt") + "Ende ohne Umbruch";
    const PrintLayout whole = LayoutText(text, A4, measure);
    // Lays out the same text in bounded steps; Step returns true once the whole text is laid out.
    TextLayouter steps(text, A4, measure);
    int calls = 0;
    double last = -1;
    while (!steps.Step(1000)) {
        ++calls;
        // Every unfinished step must advance the fraction.
        EXPECT_GT(steps.Fraction(), last);
        last = steps.Fraction();
        EXPECT_LE(steps.PagesSoFar(), whole.PageCount());
    }
    // With 500 long lines and 1000 per step, finishing in a handful of calls would mean the step
    // limit was not applied.
    EXPECT_GT(calls, 40);
    EXPECT_EQ(steps.Fraction(), 1.0);
    EXPECT_TRUE(steps.Step(1000));  // done stays done
    // Take hands over the finished layout, which must match the one made in a single call.
    const PrintLayout stepped = steps.Take();
    EXPECT_EQ(stepped.Lines, whole.Lines);
    EXPECT_EQ(stepped.PageStarts, whole.PageStarts);
    EXPECT_EQ(whole.Lines.back(), "Ende ohne Umbruch");
    // A step that ends on a final line break still lays out the empty slot after it.
    TextLayouter tail("a\n", A4, measure);
    // One step on "a\n" finishes, yet both the line and the empty slot after the break are
    // present.
    EXPECT_TRUE(tail.Step(1));
    EXPECT_EQ(tail.Take().Lines, (std::vector<std::string>{"a", ""}));
}

TEST(PrintLayout, Wrapping) {
    // 24 per character on A4: 73 characters fit (73 * 24 + 120 = 1872 <= 1880).
    FixedPitchMeasure measure(24);
    struct Case {
        const char* name;
        std::string line;
        std::vector<size_t> lengths;  // bytes of the output lines
    };
    std::string words;
    for (int i = 0; i < 20; ++i) words += "aaaa ";
    std::string umlauts;
    for (int i = 0; i < 100; ++i) umlauts += "\xC3\xA4";
    // 100 'x' have no blank: 74 stay on the first line, so the overflowing character stays too;
    // "aaaa " repeated breaks after 14 words (70 bytes), since the next blank is past 73.
    const Case cases[] = {
        {"blank-less run breaks after the first character that overflows", std::string(100, 'x'), {74, 26}},
        {"run of words breaks after the last blank that fits", words, {70, 30}},
        {"exactly 73 characters fit", std::string(73, 'x'), {73}},
        {"74 characters: no empty line after the cut", std::string(74, 'x'), {74}},
        {"148 characters", std::string(148, 'x'), {74, 74}},
        {"a word after a blank moves whole", std::string(60, 'a') + " " + std::string(30, 'b'), {61, 30}},
        {"code points, not bytes", umlauts, {148, 52}},
        {"empty line", "", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> out;
        WrapLine(c.line, A4.WrapWidth, measure, out);
        std::vector<size_t> lengths;
        std::string joined;
        for (const std::string& s : out) lengths.push_back(s.size()), joined += s;
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(joined, c.line);  // nothing is lost or doubled
    }
    // Tab stops every 8 columns by default: the first tab gives 8 blanks, and after "ab" at column
    // 10 the second gives 6.
    EXPECT_EQ(ExpandTabs("\tab\tc"), "        ab      c");
    // "ä" takes one column, so the tab to column 4 adds 3 blanks.
    EXPECT_EQ(ExpandTabs("\xC3\xA4\tx", 4), "\xC3\xA4   x");
    // The tab becomes 8 blanks, making 78 characters, more than the 74 of one line.
    EXPECT_EQ(LayoutText("\t" + std::string(70, 'y'), A4, measure).Lines.size(), 2u);
}

TEST(PrintLayout, FooterTexts) {
    FixedPitchMeasure measure(24);
    // A single page: the footer has no page number, only the file name in brackets after a blank.
    PrintLayout one = LayoutText(Lines(3), A4, measure);
    one.FileName = "/tmp/t/a.pas";
    EXPECT_TRUE(one.HasFooterRule());
    EXPECT_EQ(one.FooterText(1), " (/tmp/t/a.pas)");
    one.PrintFileName = false;
    // Without the file name a one-page layout draws no rule at all.
    EXPECT_FALSE(one.HasFooterRule());
    EXPECT_EQ(one.FooterText(1), "");

    PrintLayout three = LayoutText(Lines(140), A4, measure);
    three.FileName = "/tmp/t/a.pas";
    EXPECT_EQ(three.FooterText(2), "Seite 2 (/tmp/t/a.pas)");
    three.PrintFileName = false;
    // With more than one page the rule stays for the page number alone.
    EXPECT_TRUE(three.HasFooterRule());
    EXPECT_EQ(three.FooterText(3), "Seite 3");
    EXPECT_EQ(PageStatusText(2, 3), "Seite 2 von 3");
}

TEST(PrintLayout, SettingsInTheIniFile) {
    // An empty file, so every read falls back to its default.
    IniFile ini("");
    PrintSettings d = ReadPrintSettings(ini);
    EXPECT_EQ(d.ActivePrinter, "");
    EXPECT_EQ(d.PaperSize, "DIN A4");
    EXPECT_EQ(d.Orientation, "Hoch");
    EXPECT_TRUE(d.FileName);
    WritePrintSettings(ini, {"Laser", "DIN A5", "Quer", false});
    // The settings go to section "Drucken"; the file name flag is written as "Dateiname=0".
    EXPECT_NE(ini.Format().find("[Drucken]"), std::string::npos);
    EXPECT_NE(ini.Format().find("Dateiname=0"), std::string::npos);
    const PrintSettings r = ReadPrintSettings(ini);
    EXPECT_EQ(r.ActivePrinter, "Laser");
    EXPECT_EQ(r.PaperSize, "DIN A5");
    EXPECT_EQ(r.Orientation, "Quer");
    EXPECT_FALSE(r.FileName);
    // Values that are not items read as not stored.
    ini.WriteString("Drucken", "PaperSize", "Benutzer");
    ini.WriteString("Drucken", "Orientation", "");
    EXPECT_EQ(ReadPrintSettings(ini).PaperSize, "DIN A4");
    EXPECT_EQ(ReadPrintSettings(ini).Orientation, "Hoch");
}

TEST(PrintRender, FontAndMeasuredWidths) {
    const std::string family = PrintFontFamily();
    EXPECT_TRUE(family == "Courier New" || family == "Liberation Mono") << family;
    // Font size 40, so 0.6 em is 24 units per character.
    PangoMeasure measure(family, 40);
    std::vector<double> w;
    // Four code points in five bytes: "ä" gets one advance.
    measure.Advances("ab\xC3\xA4 ", w);
    ASSERT_EQ(w.size(), 4u);
    for (double x : w) EXPECT_NEAR(x, 24.0, 0.01);  // 0.6 em

    // Measured with the print font, 100 'x' break at 74 just as with FixedPitchMeasure(24).
    const PrintLayout l = LayoutForPrint(std::string(100, 'x') + "\n", "DIN A4", "Hoch", true, "a.pas");
    ASSERT_GE(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[0].size(), 74u);
    EXPECT_EQ(l.Lines[1].size(), 26u);
    EXPECT_EQ(l.FontFamily, family);
    const PrintLayout a5 = LayoutForPrint("", "DIN A5", "Hoch", true, "a.pas");
    EXPECT_EQ(a5.Metrics.Pitch, 33);
    EXPECT_EQ(a5.Metrics.LinesPerPage, 54);
}

namespace {

// Whether any pixel of row y between x0 and x1 is dark.
bool Dark(cairo_surface_t* s, int x, int y) {
    // In CAIRO_FORMAT_RGB24 each pixel is a 32-bit word with red in bits 16-23, green in 8-15 and
    // blue in 0-7; the row is found through the stride, since rows may be wider than width * 4
    // bytes.
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    // Dark means red, green and blue are all below 128.
    return ((px >> 16) & 0xFF) < 128 && ((px >> 8) & 0xFF) < 128 && (px & 0xFF) < 128;
}

// Scans from row y0 to the bottom over the full width.
bool AnyDarkBelow(cairo_surface_t* s, int y0) {
    for (int y = y0; y < cairo_image_surface_get_height(s); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            if (Dark(s, x, y)) return true;
    return false;
}

}  // namespace

TEST(PrintRender, PageImageShowsLinesAndFooterRule) {
    for (bool withName : {true, false}) {
        SCOPED_TRACE(withName ? "Dateiname" : "ohne Dateiname");
        const PrintLayout l = LayoutForPrint("Hallo Welt\n", "DIN A4", "Hoch", withName, "/tmp/t/a.pas");
        // 2100 x 2970 matches the A4 layout units, so the rule checks below use the metrics' own
        // figures: X = 100, Right = 1900, FooterY = 2870.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2100, 2970);
        cairo_t* cr = cairo_create(s);
        renderPage(cr, l, 1);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        if (withName) {
            // Writing the page out checks that the surface encodes as PNG; the file is removed
            // right away.
            const std::string png = (std::filesystem::temp_directory_path() / "qavi-print-page.png").string();
            EXPECT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
            std::filesystem::remove(png);
            bool all = true;
            // The rule spans X to Right on row FooterY.
            for (int x = 100; x < 1900; ++x) all = all && Dark(s, x, 2870);
            EXPECT_TRUE(all);
            EXPECT_FALSE(Dark(s, 99, 2870));
            // The rule is one row thick: the row above it stays light.
            EXPECT_FALSE(Dark(s, 1000, 2869));
            EXPECT_TRUE(AnyDarkBelow(s, 2880));  // the footer text
        } else {
            // One page without a file name has neither a footer rule nor footer text.
            EXPECT_FALSE(AnyDarkBelow(s, 2860));
        }
        // The first line is drawn in its row, the second row stays white.
        bool first = false, second = false;
        // The first line's band runs from Top (100) to Top + Pitch (140).
        for (int y = 100; y < 140; ++y)
            for (int x = 100; x < 400; ++x) first = first || Dark(s, x, y);
        for (int y = 140; y < 180; ++y)
            for (int x = 0; x < 2100; ++x) second = second || Dark(s, x, y);
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        cairo_surface_destroy(s);
    }
}
