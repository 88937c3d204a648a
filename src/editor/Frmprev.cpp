/*
 * Tf_Preview lays out PrintText into pages, shows one page scaled into a frame in a scrolled
 * drawing area, and prints the laid-out pages. The constructor builds the toolbar, and FormCreate
 * sets the paper size and the frame. Once the dialog is shown, Timer1 runs a PrintLayoutJob in
 * steps; RunLayout finishes it at once wherever the pages are needed now. Until FinishLayout
 * stores the layout and sets FPreviewReady, PrintPage only disables navigation and the expose
 * handler draws nothing. BlattAnpassen recomputes the frame from printer geometry, client size and
 * zoom. FilePrint ties all this to the editor's print command.
 */
#include "editor/Frmprev.h"

#include <gtkmm/image.h>
#include <gtkmm/stock.h>

#include "common/ModalRun.h"
#include "common/uCommon.h"
#include "editor/PrintJob.h"
#include "editor/PrintRender.h"
#include "editor/childSource.h"
#include "editor/fprint.h"
#include "platform/widgets/Dialogs.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

Tf_Preview::Tf_Preview(Gtk::Window* owner, Tchild_Source& child) : FChild(child) {
    set_title("Seitenvorschau");
    set_modal(true);
    if (owner) set_transient_for(*owner);
    set_default_size(900, 700);
    get_action_area()->hide();

    struct Tool {
        Gtk::Button& button;
        const char* stock;
        const char* hint;
        void (Tf_Preview::*handler)();
    };
    // Each button gets its stock icon, flat relief, its hint as tooltip when not empty and its
    // handler, and is packed in table order; bnESC has no handler here because it is connected
    // below to close the dialog.
    const Tool tools[] = {
        {bnFirstPage, "gtk-goto-first", " Zur ersten Seite ", &Tf_Preview::bnFirstPageClick},
        {bnDecPage, "gtk-go-back", " Seite zurück", &Tf_Preview::bnDecPageClick},
        {bnIncPage, "gtk-go-forward", " Seite vor ", &Tf_Preview::bnIncPageClick},
        {bnLastPage, "gtk-goto-last", " Zur letzten Seite ", &Tf_Preview::bnLastPageClick},
        {bnUnzoom, "gtk-zoom-fit", " Seite verkleinert anzeigen ", &Tf_Preview::bnUnzoomClick},
        {bnZoom, "gtk-zoom-100", " Seite in Vollbildansicht zeigen ", &Tf_Preview::bnZoomClick},
        {bnPrint, "gtk-print", " Druckdialog zum Drucken einer oder mehrerer Seiten ", &Tf_Preview::bnPrintClick},
        {bnPrintDirect, "gtk-print", "", &Tf_Preview::bnPrintDirectClick},
        {sbRand, "gtk-page-setup", " Seite mit oder ohne Lineal und Ränder zeigen", &Tf_Preview::sbRandClick},
        {bnESC, "gtk-close", " Vorschau verlassen ", nullptr},
    };
    for (const Tool& t : tools) {
        t.button.set_image(*Gtk::manage(new Gtk::Image(Gtk::StockID(t.stock), Gtk::ICON_SIZE_SMALL_TOOLBAR)));
        t.button.set_relief(Gtk::RELIEF_NONE);
        t.button.set_focus_on_click(false);
        // bnPrintDirect's empty hint is replaced in FormCreate by the printer's name.
        if (*t.hint) t.button.set_tooltip_text(t.hint);
        if (t.handler) t.button.signal_clicked().connect(Guarded([this, h = t.handler] { (this->*h)(); }));
        pnPrint.pack_start(t.button, Gtk::PACK_SHRINK);
    }
    bnESC.signal_clicked().connect(Guarded([this] { response(Gtk::RESPONSE_CANCEL); }));
    pnStatusFrame.set_shadow_type(Gtk::SHADOW_IN);
    pnStatusFrame.add(pnStatus);
    pnStatus.set_padding(6, 0);
    pnPrint.pack_start(pnStatusFrame, Gtk::PACK_SHRINK, 8);

    pnStatus2.pack_start(lbPaperSize, Gtk::PACK_EXPAND_WIDGET, 4);
    pnStatus2.pack_start(pg1, Gtk::PACK_SHRINK, 4);

    ScrollBox1.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    ScrollBox1.add(Image1);
    Image1.signal_expose_event().connect(GuardedR<bool, GdkEventExpose*>(false, [this](GdkEventExpose* e) {
        return Image1Expose(e);
    }));
    ScrollBox1.signal_size_allocate().connect(Guarded([this](Gtk::Allocation&) { ScrollBoxResized(); }));

    Gtk::VBox& box = *get_vbox();
    box.pack_start(pnPrint, Gtk::PACK_SHRINK);
    box.pack_start(ScrollBox1, Gtk::PACK_EXPAND_WIDGET);
    box.pack_start(pnStatus2, Gtk::PACK_SHRINK);
    show_all_children();
    // show_all_children shows the action area and the progress bar again, so both are hidden after
    // it.
    get_action_area()->hide();
    pg1.hide();

    // The layout starts 100 ms after the dialog is shown, not in the constructor.
    Timer1.SetInterval(100);
    Timer1.OnTimer = [this] { Guard([this] { Timer1Timer(); }); };
    signal_show().connect(Guarded([this] { Timer1.Start(); }));
    FormCreate();
}

void Tf_Preview::FormCreate() {
    FPreviewReady = false;
    FCurrentPage = 1;
    FZoomed = false;
    maximize();
    const std::string& printer = CurrentPrinter();
    bnPrintDirect.set_tooltip_text("Sofort drucken an: " + MakeValidUtf8(printer));
    bnPrintDirect.set_sensitive(!printer.empty());
    // Any paper size other than "DIN A4" becomes "DIN A5", so only these two reach the layout.
    if (PrintPaperSize != "DIN A4") PrintPaperSize = "DIN A5";
    lbPaperSize.set_text("Papierformat: " + PrintPaperSize);
    FFileName = Trim(FChild.lbFileName.get_text().raw());
    {
        // Setting bnUnzoom active raises its click; with FSettingZoom set, bnUnzoomClick returns
        // at once.
        const auto setting = SetForScope(FSettingZoom, true);
        bnUnzoom.set_active(true);
    }
    BlattAnpassen();
    // The layout is not ready yet, so this only disables the navigation buttons.
    PrintPage(FCurrentPage);
}

void Tf_Preview::BlattAnpassen() {
    const PrinterGeometry g = GeometryOf(CurrentPrinter(), PrintPaperSize, PrintOrientation);
    FSheet = ComputeSheet(g);
    FShape1Hint = UnprintableHint(FSheet);
    Image1.set_tooltip_text(FShape1Hint);
    // The client size stays 0 by 0 until ScrollBoxResized has run.
    FShape1 = FitFrame(FClientWidth, FClientHeight, FSheet.PaperWidthMm, FSheet.PaperHeightMm, FZoomed);
    FSheet.PrintableWidthMm = FSheet.PaperWidthMm;
    FSheet.PrintableHeightMm = FSheet.PaperHeightMm;
    // Zoomed, the page may be larger than the box: the drawing area asks for room to scroll.
    if (FZoomed)
        Image1.set_size_request(FShape1.Left + FShape1.Width + 20, FShape1.Top + FShape1.Height + 8);
    else
        Image1.set_size_request(-1, -1);
}

void Tf_Preview::ScrollBoxResized() {
    // The client area of the box; while zoomed the drawing area may be larger than it.
    const Gtk::Allocation a = ScrollBox1.get_allocation();
    // Four pixels less than the allocation, never below 0; an unchanged size returns early, so a
    // new size request that yields the same allocation does not redo the frame.
    const int w = std::max(0, a.get_width() - 4), h = std::max(0, a.get_height() - 4);
    if (w == FClientWidth && h == FClientHeight) return;
    FClientWidth = w;
    FClientHeight = h;
    BlattAnpassen();
    Image1.queue_draw();
}

namespace {
constexpr size_t LayoutStepBytes = 64 * 1024;  // about 25 ms of layout
}

void Tf_Preview::Timer1Timer() {
    // Each tick stops the timer and restarts it at 1 ms only while the layout is unfinished, so
    // one step runs per tick and the main loop can draw the progress between steps.
    Timer1.Stop();
    if (FPreviewReady) return;
    if (!FJob) {
        FJob = std::make_unique<PrintLayoutJob>(PrintText, PrintPaperSize, PrintOrientation, PrintFileName, FFileName);
        pg1.set_fraction(0);
        pg1.show();
    }
    if (FJob->Step(LayoutStepBytes)) {
        FinishLayout();
        return;
    }
    pg1.set_fraction(FJob->Fraction());
    pnStatus.set_text("Seite  1 von " + std::to_string(FJob->PagesSoFar()));
    Timer1.SetInterval(1);
    Timer1.Start();
}

void Tf_Preview::RunLayout() {
    if (FPreviewReady) return;
    Timer1.Stop();
    if (!FJob)
        FJob = std::make_unique<PrintLayoutJob>(PrintText, PrintPaperSize, PrintOrientation, PrintFileName, FFileName);
    // npos sets no limit: a started job finishes, otherwise a new one runs whole.
    FJob->Step(std::string::npos);
    FinishLayout();
}

void Tf_Preview::FinishLayout() {
    FLayout = FJob->Take();
    // Dropping the job makes LayoutRunning false.
    FJob.reset();
    pg1.hide();
    FPreviewReady = true;
    FCurrentPage = 1;
    PrintPage(1);
}

void Tf_Preview::PrintPage(int page) {
    if (!FPreviewReady) {
        for (Gtk::Button* b : {&bnFirstPage, &bnDecPage, &bnIncPage, &bnLastPage}) b->set_sensitive(false);
        return;
    }
    FCurrentPage = page;
    pnStatus.set_text(PageStatusText(page, PageCount()));
    // With 3 pages, page 3 gives more false and back true; page 1 gives the reverse.
    const bool more = FCurrentPage <= PageCount() - 1, back = FCurrentPage >= 2;
    bnLastPage.set_sensitive(more);
    bnIncPage.set_sensitive(more);
    bnFirstPage.set_sensitive(back);
    bnDecPage.set_sensitive(back);
    Image1.queue_draw();
}

bool Tf_Preview::Image1Expose(GdkEventExpose*) {
    Glib::RefPtr<Gdk::Window> win = Image1.get_window();
    if (!win || !FPreviewReady || FShape1.Width <= 0 || FShape1.Height <= 0) return true;
    Cairo::RefPtr<Cairo::Context> cc = win->create_cairo_context();
    cairo_t* cr = cc->cobj();
    // The frame, a little larger than the page: grey with "Ränder", else white.
    const double g = FFrameGrey ? 0x80 / 255.0 : 1.0;
    cairo_set_source_rgb(cr, g, g, g);
    cairo_rectangle(cr, FShape1.Left - 3, FShape1.Top - 3, FShape1.Width + 6, FShape1.Height + 6);
    cairo_fill(cr);
    cairo_translate(cr, FShape1.Left, FShape1.Top);
    // Maps the sheet's layout units onto the frame's pixel size, so the whole sheet fills the
    // frame.
    cairo_scale(cr, static_cast<double>(FShape1.Width) / FLayout.Metrics.SheetWidth,
                static_cast<double>(FShape1.Height) / FLayout.Metrics.SheetHeight);
    renderPage(cr, FLayout, FCurrentPage);
    return true;
}

void Tf_Preview::bnFirstPageClick() {
    if (!FPreviewReady) return;
    PrintPage(1);
}

void Tf_Preview::bnDecPageClick() {
    if (!FPreviewReady || FCurrentPage <= 1) return;
    PrintPage(FCurrentPage - 1);
}

void Tf_Preview::bnIncPageClick() {
    if (!FPreviewReady || FCurrentPage + 1 > PageCount()) return;
    PrintPage(FCurrentPage + 1);
}

void Tf_Preview::bnLastPageClick() {
    if (!FPreviewReady) return;
    PrintPage(PageCount());
}

void Tf_Preview::bnZoomClick() {
    // Clicks that the set_active calls below raise come back here and return at once, so the two
    // toggle buttons never call each other in a loop.
    if (FSettingZoom) return;
    {
        const auto setting = SetForScope(FSettingZoom, true);
        FZoomed = true;
        bnZoom.set_active(true);
        bnUnzoom.set_active(false);
    }
    BlattAnpassen();
    PrintPage(FCurrentPage);
}

void Tf_Preview::bnUnzoomClick() {
    if (FSettingZoom) return;
    {
        const auto setting = SetForScope(FSettingZoom, true);
        FZoomed = false;
        bnUnzoom.set_active(true);
        bnZoom.set_active(false);
    }
    // The drawing area shrinks back to the box, so the view scrolls back to its top-left corner.
    ScrollBox1.get_hadjustment()->set_value(0);
    ScrollBox1.get_vadjustment()->set_value(0);
    BlattAnpassen();
    PrintPage(FCurrentPage);
}

void Tf_Preview::sbRandClick() {
    FFrameGrey = sbRand.get_active();
    Image1.queue_draw();
}

bool Tf_Preview::PrintPages(bool withDialog) {
    if (FPrinting) return false;  // a print dialog is open
    // All pages must exist before PageCount is read for the job.
    RunLayout();
    std::string error;
    PrintJobResult r = PrintJobResult::Failed;
    {
        const auto printing = SetForScope(FPrinting, true);
        PrintJobRequest req;
        req.JobName = withDialog ? "QAVI-Ausdruck..." : "QAVI - Ausdruck...";
        req.PageCount = PageCount();
        req.PaperSize = PrintPaperSize;
        req.Orientation = PrintOrientation;
        req.Printer = CurrentPrinter();
        // Without a printer only the dialog can print (to a file).
        req.WithDialog = withDialog || req.Printer.empty();
        req.Parent = this;
        const PrintLayout& layout = FLayout;
        // The callback holds FLayout by reference, so it must not run after the preview is gone.
        req.DrawPage = [&layout](cairo_t* cr, int page) { renderPage(cr, layout, page); };
        r = RunPrintJob(req, error);
    }
    // Only Failed shows a message; any result other than Printed returns false.
    if (r == PrintJobResult::Failed) ShowError("Fehler beim Drucken: " + error);
    return r == PrintJobResult::Printed;
}

void Tf_Preview::bnPrintClick() { PrintPages(true); }

void Tf_Preview::bnPrintDirectClick() {
    if (FPrinting) return;
    PrintPages(false);
    // The preview closes after a direct print whatever the result.
    response(Gtk::RESPONSE_CANCEL);
}

int Tf_Preview::Execute() { return RunModal(*this); }

void FilePrint(Tchild_Source& child, Gtk::Window* owner) {
    if (!child.FActiveMemo) child.FActiveMemo = &child.AdvMemo1;
    bool ok = false, preview = false;
    {
        // The settings dialog is destroyed before the preview opens; its preview choice is read
        // first.
        Tf_Print dlg(owner);
        ok = dlg.Execute();
        preview = dlg.cbPreview.get_active();
    }
    if (!ok) return;
    Tf_Preview pv(owner, child);
    // Every line followed by a line break, as the editor's lines give it.
    std::string text;
    text.reserve(child.FActiveMemo->ByteLength() + 1);
    for (const std::string& line : child.FActiveMemo->Lines()) text.append(line).push_back('\n');
    pv.PrintText = std::move(text);
    if (preview) {
        pv.Execute();
    } else {
        // Without a preview, the layout runs at once and the pages go straight to the printer;
        // closing a dialog that was never shown ends the command.
        pv.RunLayout();
        pv.bnPrintDirectClick();
    }
}

}  // namespace qavi
