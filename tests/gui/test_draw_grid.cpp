/*
 * Drives the owner-drawn grid and the header control through their public calls inside a real
 * window. It checks that short rows read as empty cells, that clicks set the current cell and
 * Shift-clicks extend the range, and that a mouse press the owner handles leaves the cell alone.
 * In-place editing must run only where CanEdit allows and must report the edited cell. Column and
 * row hit testing are checked, and shrinking the row count must pull the current row back inside.
 */
#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "platform/widgets/DrawGrid.h"

using namespace qavi;
using namespace qavi::test;

TEST(DrawGrid, CurrentCellRangeAndInPlaceEditing) {
    Gtk::Window win;
    TDrawGrid grid(3);
    win.add(grid);
    win.set_default_size(300, 120);
    grid.SetRangeSelect(true);
    grid.SetRows({{"a", "b", "c"}, {"d"}, {"g", "h", "i"}, {"j", "k", "l"}});
    std::vector<std::pair<int, int>> drawn;
    // The draw callback records every painted cell, so the test can see that showing the window
    // painted something.
    grid.SetDrawCell([&](GridPainter& p, int col, int row, TDrawGrid::CellState) {
        drawn.emplace_back(col, row);
        p.Fill(0xFFFFFF);
        p.Text(p.Cell().x + 2, p.Cell().y, grid.Cell(col, row), 0);
    });
    win.show_all();
    Settle();
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(grid.Cell(2, 1), "");  // a short row reads as empty

    int clicks = 0;
    grid.signal_click().connect([&] { ++clicks; });
    grid.ClickCell(1, 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    // Extends the range from the current row 1 to row 3. Every click, shifted or not, fires
    // signal_click.
    grid.ClickCell(1, 3, true);  // Shift: the range grows
    EXPECT_EQ(grid.SelTop(), 1);
    EXPECT_EQ(grid.SelBottom(), 3);
    EXPECT_EQ(clicks, 2);
    // SetRow collapses the range back to that single row.
    grid.SetRow(2);
    EXPECT_EQ(grid.SelTop(), 2);
    EXPECT_EQ(grid.SelBottom(), 2);

    // A press that the owner takes does not move the current cell.
    grid.signal_mouse_down().connect([](int col, int, unsigned) { return col == 0; });
    // The handler returns true for column 0, so this press is consumed and the row stays 2.
    grid.ClickCell(0, 0);
    EXPECT_EQ(grid.Row(), 2);

    int edited = -1;
    // Encodes the cell as col*10+row, so cell (1,2) gives 12.
    grid.signal_cell_edited().connect([&](int col, int row) { edited = col * 10 + row; });
    grid.StartEdit();
    EXPECT_FALSE(grid.Editing());  // no CanEdit: nothing is edited
    grid.CanEdit = [](int col, int) { return col == 1; };
    grid.StartEdit();
    ASSERT_TRUE(grid.Editing());
    // Ending with false discards the edit and emits no signal.
    grid.EndEdit(false);
    EXPECT_EQ(edited, -1);
    grid.StartEdit();
    grid.Editor().set_text("neu");
    grid.EndEdit(true);
    EXPECT_EQ(grid.Cell(1, 2), "neu");
    EXPECT_EQ(edited, 12);

    grid.SetColWidth(0, 40);
    EXPECT_EQ(grid.ColLeft(1), 40);
    EXPECT_EQ(grid.ColAt(39), 0);
    EXPECT_EQ(grid.ColAt(41), 1);
    // With four rows, a point one pixel into the fourth band hits row 3, and a point past all rows
    // gives -1.
    EXPECT_EQ(grid.RowAt(grid.RowHeight() * 3 + 1), 3);
    EXPECT_EQ(grid.RowAt(grid.RowHeight() * 4 + 1), -1);
    grid.SetRowCount(2);
    // The current row 2 lies outside two rows and is pulled back to 1.
    EXPECT_EQ(grid.Row(), 1);
}

TEST(DrawGrid, HeaderSectionsResize) {
    THeaderControl h({{"Eins", 50}, {"Zwei", 60}});
    int tracked = -1;
    h.signal_section_track().connect([&](int i) { tracked = i; });
    h.SetWidth(1, 0);
    EXPECT_EQ(h.At(1).width, 1);  // never below one pixel
    h.SetText(0, "Erste");
    EXPECT_EQ(h.At(0).text, "Erste");
    // Neither SetWidth nor SetText emits the track signal.
    EXPECT_EQ(tracked, -1);
}
