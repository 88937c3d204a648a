/*
 * Tests the print settings dialog Tf_Print, the page preview Tf_Preview and the print command,
 * with the print system replaced by hooks. ModalAnswer, Printers and PdfExport set their hooks
 * when built and clear them when destroyed, so each one acts only within its scope. Modal dialogs
 * are answered by a callback that drives the dialog and returns its response. The printer list is
 * fixed, and each print operation is turned into a PDF export at a known path. RunCommand then
 * reads that PDF with pdfinfo and pdftotext.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "GuiTestUtil.h"
#include "common/IniFile.h"
#include "common/ModalRun.h"
#include "editor/Frmprev.h"
#include "editor/PrintJob.h"
#include "editor/PrintRender.h"
#include "editor/childSource.h"
#include "editor/fprint.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

struct ModalAnswer {
    // The callback gets each modal dialog; the number it returns is what the tests expect as that
    // dialog's response.
    explicit ModalAnswer(std::function<int(Gtk::Dialog&)> f) { SetModalHook(std::move(f)); }
    ~ModalAnswer() { SetModalHook(nullptr); }
};

// A fake print system while the object lives; the current printer starts as given.
struct Printers {
    Printers(PrinterList list, const std::string& current) {
        // The list is captured by value, so the hook does not depend on the constructor argument.
        SetPrinterListHook([list] { return list; });
        CurrentPrinter() = current;
    }
    ~Printers() {
        SetPrinterListHook(nullptr);
        // The print-job hook is cleared here as well as in PdfExport.
        SetPrintJobHook(nullptr);
    }
};

// Print jobs are exported to a PDF file instead; records the job names.
struct PdfExport {
    std::string file;
    std::vector<std::string> jobs;
    std::vector<Gtk::PrintOperationAction> actions;
    explicit PdfExport(const std::string& f) : file(f) {
        // The lambda captures this, so the object must stay in place while the hook is set. Each
        // job's name and requested action are recorded, and EXPORT is returned, so the operation
        // writes the file named here.
        SetPrintJobHook([this](Gtk::PrintOperation& op, Gtk::PrintOperationAction action) {
            jobs.push_back(op.property_job_name().get_value());
            actions.push_back(action);
            op.set_export_filename(file);
            return Gtk::PRINT_OPERATION_ACTION_EXPORT;
        });
    }
    ~PdfExport() { SetPrintJobHook(nullptr); }
};

// Collects the command's whole standard output in 4096-byte chunks. It returns an empty string
// when popen fails, and the exit status is not looked at.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// For example, Numbered(2) gives "Zeile 1\nZeile 2\n".
std::string Numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Zeile " + std::to_string(i) + "\n";
    return s;
}

// Waits for the preview's layout timer.
void WaitForLayout(Tf_Preview& pv) {
    // Runs the main loop until the layout is done; the result of PumpUntil is not checked.
    PumpUntil([&] { return pv.PreviewReady(); });
}

}  // namespace

TEST(PrintSettings, ReadsShowsAndStoresTheSettings) {
    ScopedConfig cfg;
    // Two installed printers, and Tinte is current, so the dialog's switch to the stored Laser can
    // be seen.
    Printers printers({{"Laser", "Tinte"}, "Tinte"}, "Tinte");
    {
        IniFile ini(AppFolders().IniFileName);
        WritePrintSettings(ini, {"Laser", "DIN A5", "Quer", false});
        ini.UpdateFile();
    }
    struct Case {
        const char* name;
        int response;
        bool stored;
    };
    for (const Case c : {Case{"cancel", Gtk::RESPONSE_CANCEL, false}, Case{"ok", Gtk::RESPONSE_OK, true}}) {
        SCOPED_TRACE(c.name);
        // Reset before each dialog, because building the dialog makes the stored printer current.
        CurrentPrinter() = "Tinte";
        Tf_Print dlg;
        EXPECT_EQ(dlg.get_title(), "Bild drucken...");
        EXPECT_EQ(CurrentPrinter(), "Laser");  // the stored printer is the current one
        EXPECT_EQ(dlg.cbPrinter.get_active_text(), "Laser");
        EXPECT_EQ(dlg.cbPrinter.get_tooltip_text(), " Drucker für die Druckausgabe festlegen. ");
        EXPECT_EQ(dlg.cbPaperSize.get_active_text(), "DIN A5");
        EXPECT_EQ(dlg.cbOrientation.get_active_text(), "Quer");
        EXPECT_EQ(PrintPaperSize, "DIN A5");
        EXPECT_FALSE(dlg.cbPrintFilename.get_active());
        EXPECT_TRUE(dlg.cbPreview.get_active());
        EXPECT_EQ(dlg.lbFont.get_text(), "Schrift: " + PrintFontFamily());
        // Picks Tinte, paper entry 0 and orientation entry 0, which the checks below expect to be
        // DIN A4 and Hoch. It also turns on the file-name option.
        ModalAnswer answer([&](Gtk::Dialog&) {
            dlg.cbPrinter.set_active(1);  // choosing makes it current at once
            EXPECT_EQ(CurrentPrinter(), "Tinte");
            dlg.cbPaperSize.set_active(0);
            dlg.cbOrientation.set_active(0);
            dlg.cbPrintFilename.set_active(true);
            return c.response;
        });
        EXPECT_EQ(dlg.Execute(), c.stored);
        // Read back from the file, so a cancel must leave the stored A5, Quer and Laser values.
        const PrintSettings s = ReadPrintSettings(IniFile(AppFolders().IniFileName));
        EXPECT_EQ(s.ActivePrinter, c.stored ? "Tinte" : "Laser");
        EXPECT_EQ(s.PaperSize, c.stored ? "DIN A4" : "DIN A5");
        EXPECT_EQ(s.Orientation, c.stored ? "Hoch" : "Quer");
        EXPECT_EQ(s.FileName, c.stored);
        if (c.stored) {
            EXPECT_EQ(PrintPaperSize, "DIN A4");
            EXPECT_EQ(PrintOrientation, "Hoch");
            EXPECT_TRUE(PrintFileName);
        }
    }
    // A stored printer that is not installed is ignored.
    {
        IniFile ini(AppFolders().IniFileName);
        // Weg is not in the fake printer list.
        ini.WriteString("Drucken", "ActivePrinter", "Weg");
        ini.UpdateFile();
    }
    CurrentPrinter() = "Laser";
    Tf_Print dlg;
    EXPECT_EQ(CurrentPrinter(), "Laser");
    EXPECT_EQ(dlg.cbPrinter.get_active_text(), "Laser");
}

TEST(PrintSettings, WithoutPrinterNothingIsSelected) {
    ScopedConfig cfg;
    Printers printers({}, "");
    Tf_Print dlg;
    EXPECT_EQ(dlg.cbPrinter.get_active_row_number(), -1);
    ModalAnswer answer([](Gtk::Dialog&) { return Gtk::RESPONSE_OK; });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(IniFile(AppFolders().IniFileName).ReadString("Drucken", "ActivePrinter", "<none>"), "");
}

class PreviewTest : public ::testing::Test {
protected:
    ScopedConfig cfg;
    MessageRecorder boxes;
    std::unique_ptr<Tchild_Source> child;
    std::string source;

    // 140 numbered lines, the source that the preview tests print unless they replace it.
    void SetUp() override {
        source = cfg.File("Einheit.pas");
        WriteText(source, Numbered(140));
        child = std::make_unique<Tchild_Source>();
        ASSERT_TRUE(child->DoOpenFile("", source, false, ""));
        PrintPaperSize = "DIN A4";
        PrintOrientation = "Hoch";
        PrintFileName = true;
    }
};

TEST_F(PreviewTest, NavigationZoomFrameAndTexts) {
    Printers printers({{"Laser"}, "Laser"}, "Laser");
    Tf_Preview pv(nullptr, *child);
    pv.PrintText = Numbered(140);
    EXPECT_EQ(pv.get_title(), "Seitenvorschau");
    EXPECT_EQ(pv.lbPaperSize.get_text(), "Papierformat: DIN A4");
    EXPECT_EQ(pv.bnPrintDirect.get_tooltip_text(), "Sofort drucken an: Laser");
    EXPECT_TRUE(pv.bnPrintDirect.is_sensitive());
    EXPECT_EQ(pv.Shape1Hint(), "Nicht bedruckbar: links: 0 mm, rechts: 0 mm, oben: 0 mm, unten: 0 mm.");
    EXPECT_EQ(pv.bnFirstPage.get_tooltip_text(), " Zur ersten Seite ");
    EXPECT_EQ(pv.bnESC.get_tooltip_text(), " Vorschau verlassen ");
    ModalAnswer answer([&](Gtk::Dialog&) {
        EXPECT_FALSE(pv.PreviewReady());  // nothing before the layout timer
        WaitForLayout(pv);
        EXPECT_TRUE(pv.PreviewReady());
        EXPECT_EQ(pv.PageCount(), 3);
        EXPECT_EQ(pv.Layout().FooterText(1), "Seite 1 (" + source + ")");
        struct Step {
            Gtk::Button& button;
            int page;
        };
        // Dec on page 1 stays on 1, three Inc steps stop at 3, and First, Last and Dec then give
        // 1, 3 and 2. The buttons toward an end are insensitive once on that end.
        const Step steps[] = {{pv.bnDecPage, 1},  {pv.bnIncPage, 2},   {pv.bnIncPage, 3}, {pv.bnIncPage, 3},
                              {pv.bnFirstPage, 1}, {pv.bnLastPage, 3}, {pv.bnDecPage, 2}};
        for (const Step& s : steps) {
            s.button.clicked();
            EXPECT_EQ(pv.CurrentPage(), s.page);
            EXPECT_EQ(pv.pnStatus.get_text(), PageStatusText(s.page, 3));
            EXPECT_EQ(pv.bnIncPage.is_sensitive(), s.page < 3);
            EXPECT_EQ(pv.bnLastPage.is_sensitive(), s.page < 3);
            EXPECT_EQ(pv.bnFirstPage.is_sensitive(), s.page > 1);
            EXPECT_EQ(pv.bnDecPage.is_sensitive(), s.page > 1);
        }
        Settle();
        pv.bnZoom.clicked();
        EXPECT_TRUE(pv.Zoomed());
        EXPECT_TRUE(pv.bnZoom.get_active());
        EXPECT_FALSE(pv.bnUnzoom.get_active());
        Settle();
        pv.bnUnzoom.clicked();
        EXPECT_FALSE(pv.Zoomed());
        EXPECT_FALSE(pv.bnZoom.get_active());
        Settle();
        // The frame fits the box; its figures come from the frame rule.
        const Gtk::Allocation a = pv.ScrollBox1.get_allocation();
        // The expected frame comes from FitFrame with the box size and the A4 sheet in
        // millimetres, 210 by 297, upright.
        EXPECT_EQ(pv.Shape1(), FitFrame(a.get_width() - 4, a.get_height() - 4, 210, 297, false));
        EXPECT_GT(pv.Shape1().Height, 100);
        pv.sbRand.clicked();
        EXPECT_TRUE(pv.FrameGrey());
        pv.sbRand.clicked();
        EXPECT_FALSE(pv.FrameGrey());
        return Gtk::RESPONSE_CANCEL;
    });
    // Execute hands the dialog to the hook above, which makes every check and then cancels.
    pv.Execute();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PreviewTest, LongTextIsLaidOutInStepsWithProgress) {
    Printers printers({{"Laser"}, "Laser"}, "Laser");
    Tf_Preview pv(nullptr, *child);
    pv.PrintText = Numbered(40000);
    bool sawProgress = false;
    std::string status;
    ModalAnswer answer([&](Gtk::Dialog&) {
        // Each tick of the layout timer lays out one step (called here without a main loop).
        for (int i = 0; i < 500 && !pv.PreviewReady(); ++i) {
            pv.Timer1Timer();
            if (pv.LayoutRunning() && pv.pg1.get_visible() && pv.pg1.get_fraction() > 0) {
                sawProgress = true;
                status = pv.pnStatus.get_text();
                // While the layout is running, Last must not move off page 1.
                pv.bnLastPage.clicked();  // nothing to navigate yet
                EXPECT_EQ(pv.CurrentPage(), 1);
            }
        }
        return Gtk::RESPONSE_CANCEL;
    });
    pv.Execute();
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(status.rfind("Seite  1 von ", 0), 0u) << status;
    ASSERT_TRUE(pv.PreviewReady());
    EXPECT_FALSE(pv.pg1.get_visible());
    // Pages hold 66 lines, and this rounds 40001 slots up to 607 pages. The same rule gives 3
    // pages for the 140-line source, as (141 + 65) / 66.
    EXPECT_EQ(pv.PageCount(), (40001 + 65) / 66);
    EXPECT_EQ(pv.pnStatus.get_text(), PageStatusText(1, pv.PageCount()));
}

TEST_F(PreviewTest, WithoutPrinterDirectPrintIsOff) {
    Printers printers({}, "");
    Tf_Preview pv(nullptr, *child);
    EXPECT_FALSE(pv.bnPrintDirect.is_sensitive());
    EXPECT_EQ(pv.bnPrintDirect.get_tooltip_text(), "Sofort drucken an: ");
    EXPECT_EQ(pv.Shape1Hint(), "Nicht bedruckbar: links: 0 mm, rechts: 0 mm, oben: 0 mm, unten: 0 mm.");
}

TEST_F(PreviewTest, DialogPrintWritesAPdf) {
    Printers printers({{"Laser"}, "Laser"}, "Laser");
    const std::string pdf = cfg.File("ausdruck.pdf");
    PdfExport exporter(pdf);
    Tf_Preview pv(nullptr, *child);
    pv.PrintText = Numbered(140);
    // The layout is run at once, without the timer, so the page count is known before printing.
    pv.RunLayout();
    ASSERT_EQ(pv.PageCount(), 3);
    pv.bnPrintClick();
    EXPECT_EQ(exporter.jobs, (std::vector<std::string>{"QAVI-Ausdruck..."}));
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = RunCommand("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string page2 = RunCommand("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    EXPECT_NE(page2.find("Seite 2 (" + source + ")"), std::string::npos) << page2;
    EXPECT_NE(page2.find("Zeile 67"), std::string::npos);
    EXPECT_EQ(page2.find("Zeile 66\n"), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());
}

// A printer with hard margins gets each page stretched into its printable work rectangle: the
// footer (289 mm on the sheet) stays inside it; a file without margins gets the page at true size.
TEST_F(PreviewTest, PagesGoIntoThePrintersWorkRectangle) {
    Printers printers({{"Laser"}, "Laser"}, "Laser");
    struct Case {
        double top, bottom, left, right;
    };
    // One case has no hard margins; the other has top 6, bottom 12, left 10 and right 4 mm.
    for (const Case m : {Case{0, 0, 0, 0}, Case{6, 12, 10, 4}}) {
        SCOPED_TRACE(m.top);
        SetHardMarginsHook([m](double& t, double& b, double& l, double& r) {
            t = m.top, b = m.bottom, l = m.left, r = m.right;
            return true;
        });
        const std::string pdf = cfg.File("rand.pdf");
        // Removed first, so the exists check proves this case wrote the file.
        fs::remove(pdf);
        PdfExport exporter(pdf);
        Tf_Preview pv(nullptr, *child);
        pv.PrintText = "Zeile 1\n";
        pv.RunLayout();
        pv.bnPrintClick();
        // Cleared before any ASSERT can leave the test with the hook still set.
        SetHardMarginsHook(nullptr);
        ASSERT_TRUE(fs::exists(pdf));
        // Word boxes in points from the top-left corner of the A4 page.
        const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' -");
        // Finds the word's text, goes back to its word tag and reads the attribute that lies
        // between the tag and the text. Points are turned into mm at 72 points per inch and 25.4
        // mm per inch. It gives -1 when the word or attribute is missing.
        auto box = [&](const std::string& word, const char* attr) {
            const size_t at = html.find(">" + word + "<");
            const size_t tag = html.rfind("<word", at);
            const size_t v = html.find(std::string(attr) + "=\"", tag);
            EXPECT_TRUE(at != std::string::npos && tag != std::string::npos && v < at) << word;
            return v < at ? std::atof(html.c_str() + v + std::strlen(attr) + 2) / 72.0 * 25.4 : -1.0;  // mm
        };
        // With the second case, sx = 196/210 ≈ 0.933 and sy = 279/297 ≈ 0.939. The line should
        // then start near 10 + 10·0.933 ≈ 19.3 mm, and the footer should end near 6 + 293·0.939 ≈
        // 281 mm, below the 285 mm limit.
        const double sx = (210 - m.left - m.right) / 210, sy = (297 - m.top - m.bottom) / 297;
        // The first line starts 10 mm from the sheet's left edge; the footer rule lies at 287 mm.
        EXPECT_NEAR(box("Zeile", "xMin"), m.left + 10 * sx, 1.0);
        const double footer = box("(" + source + ")", "yMax");
        EXPECT_LE(footer, 297 - m.bottom);
        EXPECT_NEAR(footer, m.top + 289 * sy + 4 * sy, 3.0);
    }
}

TEST_F(PreviewTest, PrintCommandWithoutPreviewPrintsAtOnce) {
    Printers printers({{"Laser"}, "Laser"}, "Laser");
    const std::string pdf = cfg.File("sofort.pdf");
    PdfExport exporter(pdf);
    // One page: the footer has the file name and no page number; A5 landscape.
    WriteText(source, "Kurz\n");
    // SetUp opened the 140-line text, so the child is built again to load the one-line file.
    child = std::make_unique<Tchild_Source>();
    ASSERT_TRUE(child->DoOpenFile("", source, false, ""));
    {
        IniFile ini(AppFolders().IniFileName);
        WritePrintSettings(ini, {"Laser", "DIN A5", "Quer", true});
        ini.UpdateFile();
    }
    int dialogs = 0;
    // Only the settings dialog is expected. A reference dynamic_cast throws if any other dialog
    // comes, and turning off cbPreview sends the print straight out.
    ModalAnswer answer([&](Gtk::Dialog& d) {
        ++dialogs;
        Tf_Print& p = dynamic_cast<Tf_Print&>(d);
        p.cbPreview.set_active(false);
        return Gtk::RESPONSE_OK;
    });
    FilePrint(*child, nullptr);
    EXPECT_EQ(dialogs, 1);  // the settings only: no preview
    EXPECT_EQ(exporter.jobs, (std::vector<std::string>{"QAVI - Ausdruck..."}));
    const std::string info = RunCommand("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // A5 landscape: GTK turns the landscape page on the A5 sheet.
    EXPECT_NE(info.find("419.528 x 595.276 pts"), std::string::npos) << info;
    const std::string text = RunCommand("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Kurz"), std::string::npos) << text;
    EXPECT_NE(text.find("(" + source + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("Seite"), std::string::npos) << text;
}

TEST_F(PreviewTest, DirectPrintWithoutItsPrinter) {
    // No printer at all: the print dialog is the only way (to a file). A printer that went
    // away: a message, nothing is sent.
    struct Case {
        const char* name;
        PrinterList list;
        std::string current;
        size_t jobs;
        size_t messages;
    };
    const Case cases[] = {
        {"no printer", {}, "", 1, 0},
        {"printer gone", {{"Tinte"}, "Tinte"}, "Laser", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printers printers(c.list, c.current);
        PdfExport exporter(cfg.File("x.pdf"));
        // The recorder belongs to the fixture, so messages from the first case are cleared before
        // the next.
        boxes.shown.clear();
        Tf_Preview pv(nullptr, *child);
        pv.PrintText = "a\n";
        pv.bnPrintDirectClick();
        ASSERT_EQ(exporter.actions.size(), c.jobs);
        if (c.jobs) {
            // With no printer, the direct print falls back to the print dialog, which the hook
            // turns into a file export.
            EXPECT_EQ(exporter.actions[0], Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG);
        }
        ASSERT_EQ(boxes.shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes.shown[0].second, "Fehler beim Drucken: Der Drucker \"Laser\" ist nicht verfügbar.");
        }
    }
}

TEST(PrintCommand, MainWindowPrintsTheOpenUnitWithPreview) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Printers printers({}, "");
    const std::string unit = cfg.File("Unit1.pas");
    // Six header lines, four lines for each of 100 procedures, and "end." make 407 lines. The test
    // expects these on 7 pages of 66 lines.
    std::string text = "unit Unit1;\n\ninterface\n\nimplementation\n\n";
    for (int i = 0; i < 100; ++i) text += "procedure P" + std::to_string(i) + ";\nbegin\nend;\n\n";
    text += "end.\n";
    WriteText(unit, text);
    TMainForm form;
    form.show();
    form.OpenThisFileType(unit, false, "");
    Settle();
    ASSERT_NE(form.FCurrentChild, nullptr);
    const std::string pdf = cfg.File("unit1.pdf");
    PdfExport exporter(pdf);
    int pages = 0;
    std::string status, footer;
    ModalAnswer answer([&](Gtk::Dialog& d) {
        // The settings dialog is accepted at once; any other dialog must be the preview. Both
        // returns are cast to int, so the lambda has one return type.
        if (dynamic_cast<Tf_Print*>(&d)) return static_cast<int>(Gtk::RESPONSE_OK);
        Tf_Preview& pv = dynamic_cast<Tf_Preview&>(d);
        WaitForLayout(pv);
        pages = pv.PageCount();
        status = pv.pnStatus.get_text();
        footer = pv.Layout().FooterText(1);
        pv.bnPrint.clicked();  // "Dialog": the print dialog's "Print to File" is the export here
        return static_cast<int>(Gtk::RESPONSE_CANCEL);
    });
    Gtk::Button* print = form.FindButton("bnPrintFile");
    ASSERT_NE(print, nullptr);
    // The whole chain of settings, preview and export runs inside this call through the modal
    // hook, so the values it wrote can be checked right after.
    print->clicked();
    // 407 lines and the closing slot on 66-line pages.
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(status, "Seite 1 von 7");
    EXPECT_EQ(footer, "Seite 1 (" + unit + ")");
    EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").find("Pages:           7"), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());
}
