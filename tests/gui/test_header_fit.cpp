/*
 * Checks in two windows that each header section fits its caption and that the grid's columns
 * follow the sections. CheckWindow shows the window, pumps events until it is mapped, checks the
 * fit with ExpectFitted, widens the window by 200 pixels and checks again. Each test also expects
 * that no message box appeared.
 */
#include <gtest/gtest.h>

#include "GuiTestUtil.h"
#include "forms/ConvertLists.h"
#include "forms/FConvertList.h"
#include "forms/FObjConvert.h"
#include "forms/HeaderFit.h"

using namespace qavi;
using namespace qavi::test;

namespace {

// Supplies four fixed form lines as the selected objects; the same lines also seed the conversion
// session built in the test.
struct SelectionHost : ConvertHost {
    std::vector<std::string> lines = {"  object Label1: TLabel", "    Left = 8", "    Caption = 'Hallo'", "  end"};
    std::vector<std::string> SelectedObjectsText() override { return lines; }
};

void PumpUntilSettled(const std::function<bool()>& done) {
    PumpUntil(done, 2000);
    Settle();
}

// Every caption whole, the columns as the sections, the last one to the grid's right end
// (when the others leave room for its caption).
void ExpectFitted(THeaderControl& header, TDrawGrid& grid) {
    // others sums every section but the last, and last ends up as the caption need of the final
    // section, because each pass overwrites it.
    int others = 0, last = 0;
    for (int i = 0; i < header.Count(); ++i) {
        int w = 0, h = 0;
        header.create_pango_layout(header.At(i).text)->get_pixel_size(w, h);
        EXPECT_GE(header.At(i).width, w + kHeaderCaptionMargin) << header.At(i).text;
        EXPECT_EQ(grid.ColWidth(i), header.At(i).width) << header.At(i).text;
        if (i + 1 < header.Count()) others += header.At(i).width;
        last = w + kHeaderCaptionMargin;
    }
    // The last section takes whatever room is left, but never less than its caption needs: with a
    // client width of 400, others at 300 and a need of 60, it gets max(60, 100) = 100.
    EXPECT_EQ(header.At(header.Count() - 1).width, std::max(last, grid.ClientWidth() - others));
    // So the sections together always reach the grid's right end, and pass it when the captions
    // need more room.
    EXPECT_GE(others + header.At(header.Count() - 1).width, grid.ClientWidth());
}

// Shows the window, checks the fit, widens it and checks again.
void CheckWindow(Gtk::Window& w, THeaderControl& header, TDrawGrid& grid) {
    w.show();
    PumpUntilSettled([&] { return w.get_mapped() && grid.ClientWidth() > 1; });
    ExpectFitted(header, grid);
    const int before = grid.ClientWidth();
    w.resize(w.get_allocation().get_width() + 200, w.get_allocation().get_height());
    PumpUntilSettled([&] { return grid.ClientWidth() != before; });
    EXPECT_EQ(grid.ClientWidth(), before + 200);
    ExpectFitted(header, grid);
    w.hide();
}

}  // namespace

TEST(HeaderFitGui, RuleListEditor) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    TF_ConvertList ed(nullptr, NoConvertHost());
    CheckWindow(ed, ed.hcL, ed.sgConv);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(HeaderFitGui, ObjectConversionWindow) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    SelectionHost host;
    TF_ObjConvert w(nullptr, host, MakeConvertSession(host.lines, "VCL", "FMX", "", host.ConvertRules()));
    CheckWindow(w, w.HeaderControl2, w.sgObj);
    EXPECT_TRUE(boxes.shown.empty());
}
