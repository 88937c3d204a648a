/*
 * Measures and draws print lines with Pango on cairo, in 0.1 mm units. PangoMeasure shapes each
 * line once in its own context and gives TextLayouter one width per code point. PrintLayoutJob
 * joins a layouter to such a measure and to page metrics taken from the paper name alone, then
 * sets the font and footer settings on the finished layout. renderPage draws one page of that
 * layout with the same font setup, so the widths used for wrapping match what is drawn.
 */
#include "editor/PrintRender.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace qavi {

namespace {

// Deleter for unique_ptr holders of GObjects; a null pointer is left alone.
struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
struct FontDescFree {
    void operator()(PangoFontDescription* d) const {
        if (d) pango_font_description_free(d);
    }
};
using FontDescPtr = std::unique_ptr<PangoFontDescription, FontDescFree>;

// The absolute size is in device units times PANGO_SCALE, so the em equals size in the target's
// user units: 40 gives a 4 mm em on a sheet drawn in 0.1 mm.
FontDescPtr MakeFont(const std::string& family, int size) {
    FontDescPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), family.c_str());
    pango_font_description_set_absolute_size(d.get(), static_cast<double>(size) * PANGO_SCALE);
    return d;
}

// Unhinted metrics and unrounded positions: measuring and drawing at any scale agree.
void SetLinearMetrics(PangoContext* ctx) {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
    // Glyph positions stay unrounded, so widths do not snap to whole device units and differ
    // between the measuring context and a scaled cairo target.
    pango_context_set_round_glyph_positions(ctx, FALSE);
}

void SetUpLayout(PangoLayout* l, const PangoFontDescription* font) {
    pango_layout_set_font_description(l, font);
    pango_layout_set_single_paragraph_mode(l, TRUE);  // U+2028/U+2029 stay on the line
    // The base direction is not guessed from the text; the context's direction applies to every
    // line.
    pango_layout_set_auto_dir(l, FALSE);
}

}  // namespace

// Chosen once per run from the families the default cairo font map lists; the name is compared
// case-insensitively in ASCII.
const std::string& PrintFontFamily() {
    static const std::string family = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(map, &families, &n);
        bool courier = false;
        for (int i = 0; i < n && !courier; ++i)
            courier = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), "Courier New") == 0;
        g_free(families);
        return std::string(courier ? "Courier New" : "Liberation Mono");
    }();
    return family;
}

struct PangoMeasure::Impl {
    std::unique_ptr<PangoContext, GObjectUnref> ctx;
    std::unique_ptr<PangoLayout, GObjectUnref> layout;
    FontDescPtr font;
    std::vector<size_t> bytes;
    std::vector<int> widths;
};

// Each measure owns its own context, so the linear metrics set here touch no other Pango user; one
// layout is reused for every line measured.
PangoMeasure::PangoMeasure(const std::string& family, int size) : impl_(std::make_unique<Impl>()) {
    impl_->ctx.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    SetLinearMetrics(impl_->ctx.get());
    impl_->font = MakeFont(family, size);
    impl_->layout.reset(pango_layout_new(impl_->ctx.get()));
    SetUpLayout(impl_->layout.get(), impl_->font.get());
}

PangoMeasure::~PangoMeasure() = default;

void PangoMeasure::Advances(std::string_view line, std::vector<double>& out) {
    Impl& m = *impl_;
    m.bytes.clear();
    // Byte offset of each code point start (every byte that is not a 10xxxxxx continuation byte),
    // so out has one entry per code point even before shaping.
    for (size_t b = 0; b < line.size(); ++b)
        if ((static_cast<unsigned char>(line[b]) & 0xC0) != 0x80) m.bytes.push_back(b);
    out.assign(m.bytes.size(), 0.0);
    // An empty line gives an empty out and is not shaped.
    if (line.empty()) return;
    PangoLayout* l = m.layout.get();
    pango_layout_set_text(l, line.data(), static_cast<int>(line.size()));
    const char* text = pango_layout_get_text(l);
    // Pango keeps no text it finds invalid, so a mismatch with the input marks invalid UTF-8; each
    // code point then gets 0.6 em, e.g. 24 for a pitch of 40.
    if (std::string_view(text) != line) {
        // Pango refused the text (not valid UTF-8): a fixed width per character.
        std::fill(out.begin(), out.end(), 0.6 * pango_font_description_get_size(m.font.get()) / PANGO_SCALE);
        return;
    }
    PangoLayoutLine* pl = pango_layout_get_line_readonly(l, 0);
    for (GSList* r = pl ? pl->runs : nullptr; r; r = r->next) {
        PangoGlyphItem* gi = static_cast<PangoGlyphItem*>(r->data);
        const int nchars = gi->item->num_chars;
        if (nchars <= 0) continue;
        m.widths.assign(static_cast<size_t>(nchars), 0);
        pango_glyph_item_get_logical_widths(gi, text, m.widths.data());
        // Maps the run's byte offset to its first code point index: for "äb" the starts are {0,
        // 2}, so a run at byte 2 writes from out[1].
        const size_t first = static_cast<size_t>(
            std::lower_bound(m.bytes.begin(), m.bytes.end(), static_cast<size_t>(gi->item->offset)) - m.bytes.begin());
        // The bound keeps a run from writing past the code points counted above; code points no
        // run covers keep width 0.
        for (int i = 0; i < nchars && first + i < out.size(); ++i)
            out[first + i] = static_cast<double>(m.widths[static_cast<size_t>(i)]) / PANGO_SCALE;
    }
}

namespace {

// Page metrics come from the plain sheet of the paper name, never from a printer's margins; only
// the exact name "DIN A4" selects the pitch of 40.
PageMetrics MetricsFor(const std::string& paperSize, const std::string& orientation) {
    const SheetGeometry sheet = ComputeSheet(PlainPaperGeometry(paperSize, orientation));
    return ComputePageMetrics(sheet.PaperWidthMm, sheet.PaperHeightMm, paperSize == "DIN A4");
}

}  // namespace

// Members are built in declaration order, so metrics and measure exist before the layouter that is
// handed them and live as long as it does.
struct PrintLayoutJob::Impl {
    PageMetrics metrics;
    PangoMeasure measure;
    TextLayouter layouter;
    bool printFileName;
    std::string fileName;
    Impl(std::string text, const PageMetrics& m, bool p, const std::string& f)
        : metrics(m), measure(PrintFontFamily(), m.Pitch), layouter(std::move(text), metrics, measure),
          printFileName(p), fileName(f) {}
};

PrintLayoutJob::PrintLayoutJob(std::string text, const std::string& paperSize, const std::string& orientation,
                               bool printFileName, const std::string& fileName)
    : impl_(std::make_unique<Impl>(std::move(text), MetricsFor(paperSize, orientation), printFileName, fileName)) {}

PrintLayoutJob::~PrintLayoutJob() = default;

bool PrintLayoutJob::Step(size_t bytes) { return impl_->layouter.Step(bytes); }
double PrintLayoutJob::Fraction() const { return impl_->layouter.Fraction(); }
int PrintLayoutJob::PagesSoFar() const { return impl_->layouter.PagesSoFar(); }

// The layouter knows nothing of font or footer; they are set on its result here.
PrintLayout PrintLayoutJob::Take() {
    PrintLayout layout = impl_->layouter.Take();
    layout.FontFamily = PrintFontFamily();
    layout.PrintFileName = impl_->printFileName;
    layout.FileName = impl_->fileName;
    return layout;
}

PrintLayout LayoutForPrint(std::string_view text, const std::string& paperSize, const std::string& orientation,
                           bool printFileName, const std::string& fileName) {
    PrintLayoutJob job(std::string(text), paperSize, orientation, printFileName, fileName);
    // npos asks for all remaining bytes, so this one step finishes the text.
    job.Step(std::string::npos);
    return job.Take();
}

void renderPage(cairo_t* cr, const PrintLayout& layout, int page) {
    const PageMetrics& m = layout.Metrics;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, m.SheetWidth, m.SheetHeight);
    cairo_fill(cr);
    if (page < 1 || page > layout.PageCount()) {
        cairo_restore(cr);
        return;
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A layout made from cr follows cr's current transformation; its context gets the same linear
    // metrics as PangoMeasure, and context_changed makes the layout take up the change.
    std::unique_ptr<PangoLayout, GObjectUnref> pl(pango_cairo_create_layout(cr));
    SetLinearMetrics(pango_layout_get_context(pl.get()));
    pango_layout_context_changed(pl.get());
    // An empty family, as in a layout not built by PrintLayoutJob, falls back to the run's print
    // font.
    const FontDescPtr font = MakeFont(layout.FontFamily.empty() ? PrintFontFamily() : layout.FontFamily, m.Pitch);
    SetUpLayout(pl.get(), font.get());
    auto show = [&](const std::string& text, double x, double y) {
        // Empty strings draw nothing, which also covers an empty footer text.
        if (text.empty()) return;
        pango_layout_set_text(pl.get(), text.data(), static_cast<int>(text.size()));
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, pl.get());
    };
    size_t first = 0, last = 0;
    layout.PageLines(page, first, last);
    for (size_t i = first; i < last; ++i)
        show(layout.Lines[i], m.X, m.Top + static_cast<double>(i - first) * m.Pitch);
    if (layout.HasFooterRule()) {
        cairo_set_line_width(cr, 1.0);
        // The half-unit offset lays the 1.0-wide rule between FooterY and FooterY + 1.
        cairo_move_to(cr, m.X, m.FooterY + 0.5);
        cairo_line_to(cr, m.Right, m.FooterY + 0.5);
        cairo_stroke(cr);
    }
    show(layout.FooterText(page), m.X, m.FooterTextY);
    cairo_restore(cr);
}

}  // namespace qavi
