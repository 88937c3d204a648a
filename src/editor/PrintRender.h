// Measuring and drawing printed pages with Pango on cairo, in 0.1 mm units. Needs no display:
// fonts come from fontconfig through Pango's cairo font map.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "editor/PrintLayout.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace qavi {

// "Courier New" when it is installed, else the metric-compatible "Liberation Mono".
const std::string& PrintFontFamily();

// Widths from one shaping of each line (cluster widths shared out over their characters).
class PangoMeasure : public TextMeasure {
public:
    // size: the font's em in 0.1 mm (the line pitch).
    PangoMeasure(const std::string& family, int size);
    ~PangoMeasure() override;
    void Advances(std::string_view line, std::vector<double>& out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lays out text in steps for the settings: paper "DIN A4"/"DIN A5", orientation "Hoch"/"Quer".
class PrintLayoutJob {
public:
    PrintLayoutJob(std::string text, const std::string& paperSize, const std::string& orientation,
                   bool printFileName, const std::string& fileName);
    ~PrintLayoutJob();
    // See TextLayouter.
    bool Step(size_t bytes);
    double Fraction() const;
    int PagesSoFar() const;
    PrintLayout Take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same in one go.
PrintLayout LayoutForPrint(std::string_view text, const std::string& paperSize, const std::string& orientation,
                           bool printFileName, const std::string& fileName);

// Draws page (1-based) of the layout: the white sheet from (0, 0) to the sheet size, its lines
// and the footer, in the current user space of cr taken as 0.1 mm. A page out of range gives a
// white sheet.
void renderPage(cairo_t* cr, const PrintLayout& layout, int page);

}  // namespace qavi
