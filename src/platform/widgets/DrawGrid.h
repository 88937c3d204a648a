// A drawn string grid in the manner of the class library's TStringGrid with owner drawing: text
// cells of fixed-height rows, an integer object per row, a current cell, a range of selected
// rows, in-place editing, and a draw callback that paints each cell (text may run across
// columns). A header control above it carries the column captions and widths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairomm/context.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/layout.h>
#include <gtkmm/scrolledwindow.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>

namespace qavi {

// Colours as 0xRRGGBB.
using Rgb = uint32_t;

struct CellRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Paints into one cell of a grid (or header); everything is clipped to the cell.
class GridPainter {
public:
    GridPainter(const Cairo::RefPtr<Cairo::Context>& cr, const Pango::FontDescription& font, CellRect cell);
    ~GridPainter();
    GridPainter(const GridPainter&) = delete;
    GridPainter& operator=(const GridPainter&) = delete;
    const CellRect& Cell() const { return cell_; }
    void Fill(const CellRect& r, Rgb colour);
    void Fill(Rgb colour) { Fill(cell_, colour); }
    // Text with its top left corner at x, y (grid coordinates); pointSize 0: the grid's font.
    void Text(int x, int y, const std::string& text, Rgb colour, bool bold = false, int pointSize = 0);
    int TextWidth(const std::string& text, bool bold = false);
    void Image(const Glib::RefPtr<Gdk::Pixbuf>& image, int x, int y);
    // Widens the clip to r (for text that runs across columns).
    void ClipTo(const CellRect& r);

private:
    Glib::RefPtr<Pango::Layout> layout(const std::string& text, bool bold, int pointSize);
    Cairo::RefPtr<Cairo::Context> cr_;
    Pango::FontDescription font_;
    CellRect cell_;
};

// Sections with captions and widths; dragging a section's right edge resizes it.
class THeaderControl : public Gtk::DrawingArea {
public:
    struct Section {
        std::string text;
        int width = 50;
    };
    explicit THeaderControl(std::vector<Section> sections);

    int Count() const { return static_cast<int>(sections_.size()); }
    const Section& At(int i) const { return sections_.at(static_cast<size_t>(i)); }
    void SetText(int i, const std::string& text);
    void SetWidth(int i, int width);
    // Horizontal scroll offset, so that the sections stay over the grid's columns.
    void SetOffset(int x);

    // The section index while its width is being dragged.
    sigc::signal<void, int>& signal_section_track() { return track_; }

protected:
    bool on_expose_event(GdkEventExpose* e) override;
    bool on_button_press_event(GdkEventButton* e) override;
    bool on_button_release_event(GdkEventButton* e) override;
    bool on_motion_notify_event(GdkEventMotion* e) override;

private:
    int EdgeAt(int x) const;  // section whose right edge is within 3 pixels of x, else -1
    std::vector<Section> sections_;
    int offset_ = 0;
    int dragging_ = -1, dragStartX_ = 0, dragStartWidth_ = 0;
    sigc::signal<void, int> track_;
};

class TDrawGrid : public Gtk::ScrolledWindow {
public:
    explicit TDrawGrid(int colCount);

    // ---- cells ----
    int ColCount() const { return static_cast<int>(widths_.size()); }
    int RowCount() const { return static_cast<int>(cells_.size()); }
    void SetRowCount(int n);  // new rows are empty
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    int64_t RowObject(int row) const;
    void SetRowObject(int row, int64_t object);
    // Every row at once; rows shorter than the column count read missing cells as empty.
    void SetRows(std::vector<std::vector<std::string>> rows);
    const std::vector<std::vector<std::string>>& Rows() const { return cells_; }

    // ---- geometry ----
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int ColLeft(int col) const;  // in grid coordinates
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int h);
    // Width of the visible cell area.
    int ClientWidth() const;
    int VisibleRows() const;
    // The grid font: family and pixel size ("Courier New", 12).
    void SetGridFont(const std::string& family, int pixelSize);
    const Pango::FontDescription& GridFont() const { return font_; }
    // Cell under a point of the cell area (grid coordinates); -1 outside.
    int ColAt(int x) const;
    int RowAt(int y) const;

    // ---- selection ----
    int Row() const { return row_; }
    int Col() const { return col_; }
    // Makes a cell current; the selected range becomes that row alone. Scrolls it into view.
    void SetCurrent(int col, int row);
    void SetRow(int row) { SetCurrent(col_ < 0 ? 0 : col_, row); }
    int TopRow() const;
    void SetTopRow(int row);
    // Rows of the selected range (top <= bottom); -1, -1 without rows.
    int SelTop() const;
    int SelBottom() const;
    void SetRangeSelect(bool on) { rangeSelect_ = on; }
    void SetRowSelect(bool on) { rowSelect_ = on; }
    bool RowSelect() const { return rowSelect_; }

    // ---- in-place editing ----
    // Cells may be edited in place when this says so (none when unset).
    std::function<bool(int col, int row)> CanEdit;
    void StartEdit();  // edits the current cell when allowed
    bool Editing() const { return editing_; }
    void EndEdit(bool keep);

    // ---- drawing ----
    struct CellState {
        bool focused = false;     // the current cell
        bool currentRow = false;
        bool selected = false;    // within the selected range
    };
    using DrawCellFunc = std::function<void(GridPainter&, int col, int row, CellState)>;
    // Without one, each cell shows its text on the window colour.
    void SetDrawCell(DrawCellFunc f) { draw_ = std::move(f); }
    void Repaint();

    // ---- signals ----
    sigc::signal<void>& signal_click() { return click_; }                  // after the current cell moved by a click
    sigc::signal<void, int, int>& signal_double_click() { return dblClick_; }  // col, row
    // A button press on a cell, before the current cell moves: col, row, button. True stops it.
    sigc::signal<bool, int, int, unsigned>& signal_mouse_down() { return mouseDown_; }
    sigc::signal<void>& signal_top_left_changed() { return topLeft_; }
    sigc::signal<void>& signal_current_changed() { return currentChanged_; }
    sigc::signal<void, int, int>& signal_cell_edited() { return cellEdited_; }  // col, row
    Gtk::Layout& Area() { return area_; }
    Gtk::Entry& Editor() { return editor_; }  // the in-place editor

    // For tests: what a press at a cell does (button 1), with or without Shift.
    void ClickCell(int col, int row, bool shift = false);

private:
    bool OnExpose(GdkEventExpose* e);
    bool OnPress(GdkEventButton* e);
    bool OnMotion(GdkEventMotion* e);
    bool OnRelease(GdkEventButton* e);
    bool OnKey(GdkEventKey* e);
    void UpdateSize();
    void ScrollIntoView(int row);
    void MoveTo(int col, int row, bool extend);
    int PageRows() const;

    std::vector<std::vector<std::string>> cells_;
    std::vector<int64_t> objects_;
    std::vector<int> widths_;
    int rowHeight_ = 18;
    Pango::FontDescription font_;
    int row_ = -1, col_ = 0, anchor_ = -1;
    bool rangeSelect_ = false, rowSelect_ = false, dragging_ = false;
    bool editing_ = false;
    int editCol_ = -1, editRow_ = -1;
    int lastTop_ = 0;
    DrawCellFunc draw_;
    Gtk::Layout area_;
    Gtk::Entry editor_;
    sigc::signal<void> click_, topLeft_, currentChanged_;
    sigc::signal<void, int, int> dblClick_, cellEdited_;
    sigc::signal<bool, int, int, unsigned> mouseDown_;
};

// Default text and window colours of the theme.
Rgb WindowColour(Gtk::Widget& w);
Rgb WindowTextColour(Gtk::Widget& w);

}  // namespace qavi
