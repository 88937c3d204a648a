// Tf_Preview: the page preview of a text to print, with page navigation, zoom, the page frame
// and printing with or without GTK's print dialog. FilePrint runs the whole print command.
#pragma once

#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include "editor/PrintLayout.h"
#include "editor/PrintRender.h"
#include "platform/widgets/Events.h"

namespace qavi {

class Tchild_Source;

class Tf_Preview : public Gtk::Dialog {
public:
    // child supplies the footer's file name; it must outlive the preview.
    Tf_Preview(Gtk::Window* owner, Tchild_Source& child);

    // Shows the preview modally; the layout runs 100 ms after it is shown.
    int Execute();

    // The text to print (set before the layout runs).
    std::string PrintText;

    void FormCreate();
    void BlattAnpassen();
    // Lays the text out at once (or the rest of it), if that has not been done.
    void RunLayout();
    // The layout timer: lays the text out in steps, showing the progress between them.
    void Timer1Timer();
    bool LayoutRunning() const { return FJob != nullptr; }
    // Shows page (1-based) and sets the status and the navigation buttons.
    void PrintPage(int page);
    void bnFirstPageClick();
    void bnDecPageClick();
    void bnIncPageClick();
    void bnLastPageClick();
    void bnZoomClick();
    void bnUnzoomClick();
    void sbRandClick();
    // Print with GTK's print dialog, or at once to the current printer (then the preview closes).
    void bnPrintClick();
    void bnPrintDirectClick();

    const PrintLayout& Layout() const { return FLayout; }
    int CurrentPage() const { return FCurrentPage; }
    int PageCount() const { return FLayout.PageCount(); }
    bool PreviewReady() const { return FPreviewReady; }
    bool Zoomed() const { return FZoomed; }
    const FrameRect& Shape1() const { return FShape1; }
    const std::string& Shape1Hint() const { return FShape1Hint; }
    bool FrameGrey() const { return FFrameGrey; }

    Gtk::HBox pnPrint;
    Gtk::Button bnFirstPage, bnDecPage, bnIncPage, bnLastPage;
    Gtk::ToggleButton bnUnzoom, bnZoom;
    Gtk::Button bnPrint{"_Dialog", true}, bnPrintDirect;
    Gtk::ToggleButton sbRand;
    Gtk::Button bnESC{"_Schließen", true};
    Gtk::Frame pnStatusFrame;
    Gtk::Label pnStatus;
    Gtk::HBox pnStatus2;
    Gtk::Label lbPaperSize{"", Gtk::ALIGN_LEFT};
    Gtk::ProgressBar pg1;
    Gtk::ScrolledWindow ScrollBox1;
    Gtk::DrawingArea Image1;  // the page frame Shape1 and the page drawn into it

private:
    bool Image1Expose(GdkEventExpose* e);
    void ScrollBoxResized();
    // Print job; withDialog: GTK's print dialog. False when nothing was printed.
    bool PrintPages(bool withDialog);
    void FinishLayout();

    Tchild_Source& FChild;
    PrintLayout FLayout;
    SheetGeometry FSheet;
    FrameRect FShape1;
    std::string FShape1Hint;
    std::string FFileName;
    int FCurrentPage = 1;
    bool FPreviewReady = false;
    std::unique_ptr<PrintLayoutJob> FJob;  // the layout while it runs
    bool FPrinting = false;
    bool FZoomed = false;
    bool FFrameGrey = false;
    bool FSettingZoom = false;
    int FClientWidth = 0, FClientHeight = 0;
    Timer Timer1;
};

// The print command of the main window on an editor window: settings dialog, then preview
// or printing at once.
void FilePrint(Tchild_Source& child, Gtk::Window* owner);

}  // namespace qavi
