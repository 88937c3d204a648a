/*
 * Tracks the print system's printers and runs print jobs through GTK's print operation. Three test
 * hooks and one PrinterWatch live in function-local statics. ListPrinters or CurrentPrinter starts
 * the watch's asynchronous enumeration, and the watch gathers real printers and announces each
 * one. GeometryOf turns a listed printer's hard margins into pixels of the plain sheet.
 * RunPrintJob sets the operation up in millimetres on the full page and places each drawn page
 * into the hard-margin rectangle with PlaceSheetInWorkRect.
 */
#include "editor/PrintJob.h"

#include <gtkmm/pagesetup.h>
#include <gtkmm/papersize.h>
#include <gtkmm/printer.h>
#include <gtkmm/printsettings.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qavi {

namespace {

// Each hook is a function-local static built on first use; while it is empty, the real print
// system is used.
PrinterListHook& ListHook() {
    static PrinterListHook hook;
    return hook;
}
PrintJobHook& JobHook() {
    static PrintJobHook hook;
    return hook;
}
HardMarginsHook& MarginsHook() {
    static HardMarginsHook hook;
    return hook;
}

// The printers of the print system as they come in.
struct PrinterWatch {
    bool started = false;
    bool chosen = false;  // the current printer was chosen (stored or picked in the dialog)
    std::string current;
    std::vector<Glib::RefPtr<Gtk::Printer>> printers;
    sigc::signal<void> changed;

    void Start() {
        if (started) return;
        started = true;
        // Because wait is false, the callback runs for each printer as the main loop finds it
        // rather than blocking here. started keeps a second enumeration from being launched.
        Gtk::enumerate_printers(sigc::mem_fun(*this, &PrinterWatch::Added), false);
    }
    bool Added(const Glib::RefPtr<Gtk::Printer>& p) {
        // Virtual printers are left out, and a printer seen again under a known name is ignored.
        // Returning false lets GTK go on to the next printer.
        if (!p || p->is_virtual()) return false;
        for (const auto& known : printers)
            if (known->get_name() == p->get_name()) return false;
        printers.push_back(p);
        p->request_details();  // the hard margins
        // Until a choice is made, the first printer becomes current, and a default printer that
        // comes in later replaces it.
        if (!chosen && (current.empty() || p->is_default())) current = p->get_name();
        changed.emit();
        return false;
    }
};

PrinterWatch& Watch() {
    static PrinterWatch w;
    return w;
}

}  // namespace

void SetPrinterListHook(PrinterListHook hook) { ListHook() = std::move(hook); }
void SetPrintJobHook(PrintJobHook hook) { JobHook() = std::move(hook); }
void SetHardMarginsHook(HardMarginsHook hook) { MarginsHook() = std::move(hook); }
sigc::signal<void>& PrintersChanged() { return Watch().changed; }

PrinterList ListPrinters() {
    if (ListHook()) return ListHook()();
    PrinterWatch& w = Watch();
    w.Start();
    PrinterList r;
    for (const auto& p : w.printers) {
        r.Names.push_back(p->get_name());
        if (p->is_default()) r.Default = p->get_name();
    }
    return r;
}

std::string& CurrentPrinter() {
    // Assigning through this reference does not set chosen, so a default printer arriving later
    // can still replace the value; ChoosePrinter makes it stick.
    if (!ListHook()) Watch().Start();
    return Watch().current;
}

void ChoosePrinter(const std::string& name) {
    Watch().chosen = true;
    Watch().current = name;
}

PrinterGeometry GeometryOf(const std::string& printer, const std::string& paperSize,
                           const std::string& orientation) {
    PrinterGeometry g = PlainPaperGeometry(paperSize, orientation);
    if (printer.empty() || ListHook()) return g;
    for (const auto& p : Watch().printers) {
        if (p->get_name() != printer) continue;
        double top = 0, bottom = 0, left = 0, right = 0;  // points
        // When the printer reports no hard margins, the plain geometry is returned unchanged.
        if (!p->get_hard_margins(top, bottom, left, right)) break;
        if (orientation == "Quer") {
            // Landscape turns the margins a quarter turn: left becomes top, bottom becomes left,
            // right becomes bottom, and top becomes right.
            const double t = top;
            top = left, left = bottom, bottom = right, right = t;
        }
        // Margins come in points. At 254 dpi one point is about 3.53 px, so an 18 pt margin
        // becomes lround(63.5) = 64 px. DpiX is used for both directions.
        const double pxPerPt = g.DpiX / 72.0;
        auto px = [&](double pt) { return static_cast<int>(std::lround(pt * pxPerPt)); };
        g.WorkLeftPx = px(left);
        g.WorkTopPx = px(top);
        g.PrintableWidthPx = g.PaperWidthPx - px(left) - px(right);
        g.PrintableHeightPx = g.PaperHeightPx - px(top) - px(bottom);
        break;
    }
    return g;
}

PrintJobResult RunPrintJob(const PrintJobRequest& req, std::string& error) {
    error.clear();
    // GTK would wait without end for a printer that is not there.
    if (!req.WithDialog) {
        // With a hook set, Names comes from the hook, so tests decide which printers exist.
        const std::vector<std::string> names = ListPrinters().Names;
        if (std::find(names.begin(), names.end(), req.Printer) == names.end()) {
            error = "Der Drucker \"" + req.Printer + "\" ist nicht verfügbar.";
            return PrintJobResult::Failed;
        }
    }
    Glib::RefPtr<Gtk::PrintOperation> op = Gtk::PrintOperation::create();
    op->set_job_name(req.JobName);
    op->set_n_pages(std::max(1, req.PageCount));
    // The sheet's top-left corner is the paper's, one user unit 0.1 mm; draw_page stretches it
    // into the printable work rectangle.
    op->set_use_full_page(true);
    op->set_unit(Gtk::UNIT_MM);
    Glib::RefPtr<Gtk::PageSetup> setup = Gtk::PageSetup::create();
    setup->set_paper_size(Gtk::PaperSize(req.PaperSize == "DIN A5" ? "iso_a5" : "iso_a4"));
    setup->set_orientation(req.Orientation == "Quer" ? Gtk::PAGE_ORIENTATION_LANDSCAPE
                                                     : Gtk::PAGE_ORIENTATION_PORTRAIT);
    op->set_default_page_setup(setup);
    Glib::RefPtr<Gtk::PrintSettings> settings = Gtk::PrintSettings::create();
    if (!req.Printer.empty()) settings->set_printer(req.Printer);
    settings->set_orientation(setup->get_orientation());
    op->set_print_settings(settings);

    std::string drawError;
    // Unguarded: it catches what the drawing throws and cancels the job with the reason.
    op->signal_draw_page().connect([&](const Glib::RefPtr<Gtk::PrintContext>& ctx, int pageNr) {
        // After a drawing error the remaining pages are skipped, since the job is already being
        // cancelled.
        if (!drawError.empty()) return;
        try {
            cairo_t* cr = ctx->get_cairo_context()->cobj();
            double top = 0, bottom = 0, left = 0, right = 0;  // mm
            // Margins come in the operation's unit, millimetres; without them the default
            // placement is used.
            const bool margins = MarginsHook() ? MarginsHook()(top, bottom, left, right)
                                               : ctx->get_hard_margins(top, bottom, left, right);
            const SheetPlacement place = margins ? PlaceSheetInWorkRect(ctx->get_width(), ctx->get_height(), top,
                                                                        bottom, left, right)
                                                 : SheetPlacement{};
            cairo_save(cr);
            cairo_translate(cr, place.X, place.Y);
            // The 0.1 factor makes one user unit 0.1 mm. Example: A4 with 5 mm left and right
            // gives ScaleX 200/210, so x = 2100 lands at 5 + 2100 · 0.1 · 200/210 = 205 mm.
            cairo_scale(cr, 0.1 * place.ScaleX, 0.1 * place.ScaleY);
            if (req.DrawPage) req.DrawPage(cr, pageNr + 1);
            cairo_restore(cr);
        } catch (const std::exception& e) {
            drawError = e.what();
            op->cancel();
        }
    });

    Gtk::PrintOperationAction action =
        req.WithDialog ? Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG : Gtk::PRINT_OPERATION_ACTION_PRINT;
    if (JobHook()) action = JobHook()(*op.operator->(), action);
    Gtk::PrintOperationResult res = Gtk::PRINT_OPERATION_RESULT_ERROR;
    try {
        res = req.Parent ? op->run(action, *req.Parent) : op->run(action);
    } catch (const Glib::Error& e) {
        error = e.what();
        return PrintJobResult::Failed;
    }
    // This is checked before the result, so a cancel coming from the draw handler is reported as
    // Failed with its reason rather than as Cancelled.
    if (!drawError.empty()) {
        error = drawError;
        return PrintJobResult::Failed;
    }
    if (res == Gtk::PRINT_OPERATION_RESULT_ERROR) {
        error = "Der Druckauftrag ist fehlgeschlagen.";
        return PrintJobResult::Failed;
    }
    return res == Gtk::PRINT_OPERATION_RESULT_CANCEL ? PrintJobResult::Cancelled : PrintJobResult::Printed;
}

}  // namespace qavi
