// Printing the 60,000-line unit. Goals: the A4 layout <= 1 s; one preview page <= 50 ms;
// the whole unit written to PDF through the print operation <= 5 s.
#include <gtkmm/main.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchUnit.h"
#include "BenchUtil.h"
#include "editor/PrintJob.h"
#include "editor/PrintRender.h"

using namespace qavi;

// Runs three timings on one generated unit: its A4 layout, one middle page drawn at two sizes, and
// the whole unit exported to PDF through the print job. It exits with 1 unless the job reports
// Printed.
int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    const std::string text = MakeUnit(60000);
    PrintLayout layout;
    // The lambda assigns layout on every run, so layout keeps the last run's result, and the page
    // renders below draw from it.
    const double layoutMs =
        BestMs(3, [&] { layout = LayoutForPrint(text, "DIN A4", "Hoch", true, "/tmp/BenchUnit.pas"); });
    std::printf("layout of %zu lines (%zu bytes) for A4: %d pages, %.1f ms (goal <= 1000 ms)\n",
                layout.Lines.size(), text.size(), layout.PageCount(), layoutMs);

    // One page at full resolution (1 pixel = 0.1 mm) and at a preview frame's size.
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2100, 2970);
    const double fullMs = BestMs(5, [&] {
        cairo_t* cr = cairo_create(full);
        // PageCount() / 2 picks a page from the middle. With a single page this is page 0.
        renderPage(cr, layout, layout.PageCount() / 2);
        cairo_destroy(cr);
        // Flushing makes the image surface finish its drawing before the timed run ends.
        cairo_surface_flush(full);
    });
    cairo_surface_destroy(full);
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 484, 684);
    const double smallMs = BestMs(5, [&] {
        cairo_t* cr = cairo_create(small);
        // The page is drawn in the full-resolution units and scaled into the frame. 484 / 2100 and
        // 684 / 2970 are both about 0.230, so the page's proportions are kept.
        cairo_scale(cr, 484.0 / 2100, 684.0 / 2970);
        renderPage(cr, layout, layout.PageCount() / 2);
        cairo_destroy(cr);
        cairo_surface_flush(small);
    });
    cairo_surface_destroy(small);
    std::printf("one page: %.1f ms at 2100 x 2970, %.1f ms in a 484 x 684 frame (goal <= 50 ms)\n", fullMs,
                smallMs);

    // The process id in the name keeps runs that happen at the same time from writing to the same
    // PDF.
    const std::string pdf = "/tmp/qavi-bench-print-" + std::to_string(getpid()) + ".pdf";
    // The hook sets the export file and returns the export action. The operation then writes the
    // PDF instead of waiting on a print dialog.
    SetPrintJobHook([&](Gtk::PrintOperation& op, Gtk::PrintOperationAction) {
        op.set_export_filename(pdf);
        return Gtk::PRINT_OPERATION_ACTION_EXPORT;
    });
    std::string error;
    PrintJobResult result = PrintJobResult::Failed;
    const double pdfMs = BestMs(1, [&] {
        // The layout is made inside the timed run because the PDF goal covers layout and print
        // operation together. DrawPage refers to l, so every page must be drawn before this lambda
        // returns.
        const PrintLayout l = LayoutForPrint(text, "DIN A4", "Hoch", true, "/tmp/BenchUnit.pas");
        PrintJobRequest req;
        req.JobName = "QAVI-Ausdruck...";
        req.WithDialog = true;  // the hook turns the dialog into the export
        req.PageCount = l.PageCount();
        req.DrawPage = [&l](cairo_t* cr, int page) { renderPage(cr, l, page); };
        result = RunPrintJob(req, error);
    });
    // The error_code overloads give size 0 for a missing PDF instead of throwing.
    std::error_code ec;
    const auto size = std::filesystem::file_size(pdf, ec);
    std::printf("whole unit to PDF (layout and print operation): %.1f ms, %s, %ju bytes (goal <= 5000 ms)\n", pdfMs,
                result == PrintJobResult::Printed ? "written" : error.c_str(), static_cast<uintmax_t>(ec ? 0 : size));
    std::filesystem::remove(pdf, ec);
    return result == PrintJobResult::Printed ? 0 : 1;
}
