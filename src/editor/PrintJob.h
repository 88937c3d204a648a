// The printers of the print system (CUPS, through GTK) and print jobs through GTK's print
// operation. Tests replace the printer list and answer the print operation through hooks.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include <sigc++/signal.h>

#include <gtkmm/printoperation.h>
#include <gtkmm/window.h>

#include "editor/PrintLayout.h"

namespace qavi {

struct PrinterList {
    std::vector<std::string> Names;  // real printers; GTK's "Print to File" is not one
    std::string Default;             // the system's default printer, or empty
};
// The printers known so far (no printer: empty list). The first call starts watching the
// print system: its printers come in while the main loop runs (GTK lists them asynchronously;
// a waiting enumeration may never end), and PrintersChanged tells of each new one.
PrinterList ListPrinters();
sigc::signal<void>& PrintersChanged();
using PrinterListHook = std::function<PrinterList()>;
void SetPrinterListHook(PrinterListHook hook);

// The program's current printer (empty: none). Until a printer is chosen it is the default
// printer, else the first one that came in.
std::string& CurrentPrinter();
// Makes name the current printer and keeps it so.
void ChoosePrinter(const std::string& name);

// The sheet of the named printer for a paper and orientation; without a printer (or when it
// tells nothing) plain paper at 254 dpi.
PrinterGeometry GeometryOf(const std::string& printer, const std::string& paperSize,
                           const std::string& orientation);

struct PrintJobRequest {
    std::string JobName;
    int PageCount = 1;
    std::string PaperSize = "DIN A4";
    std::string Orientation = "Hoch";
    std::string Printer;       // the printer of a print without dialog; preselected in the dialog
    bool WithDialog = false;   // GTK's print dialog: printer, "Print to File", page range
    Gtk::Window* Parent = nullptr;
    // Draws page (1-based) with user units of 0.1 mm from the sheet's top-left corner; the
    // sheet is stretched into the printer's printable work rectangle.
    std::function<void(cairo_t*, int)> DrawPage;
};
enum class PrintJobResult { Printed, Cancelled, Failed };
// Runs the job; on failure error holds the reason.
PrintJobResult RunPrintJob(const PrintJobRequest& req, std::string& error);

// Sees the operation before it runs and returns the action to run it with (tests: an export
// to a PDF file).
using PrintJobHook = std::function<Gtk::PrintOperationAction(Gtk::PrintOperation&, Gtk::PrintOperationAction)>;
void SetPrintJobHook(PrintJobHook hook);
// Stands for the hard margins (mm) the printer of a job reports; false: it reports none.
using HardMarginsHook = std::function<bool(double& top, double& bottom, double& left, double& right)>;
void SetHardMarginsHook(HardMarginsHook hook);

}  // namespace qavi
