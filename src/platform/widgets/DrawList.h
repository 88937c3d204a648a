// A list of rows of one fixed height that its owner draws, in the manner of the class
// library's owner-drawn list box: only the rows in view are drawn, so a list of any length
// is shown at once. Rows are identified by index; the owner keeps their data.
#pragma once

#include <functional>

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrollbar.h>

namespace qavi {

class TDrawList : public Gtk::HBox {
public:
    // Draws row `index` into the rectangle (x, y, width, height) of the cairo context; the
    // background is filled already (selection colour for the selected row).
    using DrawFunc = std::function<void(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout,
                                        int index, int x, int y, int width, int height, bool selected)>;
    explicit TDrawList(int rowHeight);

    void SetDrawFunc(DrawFunc f) { draw_ = std::move(f); }
    // New row count; the selection is cleared and the view goes to the top.
    void SetCount(int n);
    int Count() const { return count_; }
    int ItemIndex() const { return index_; }
    // Selects a row (-1: none) and scrolls it into view.
    void SetItemIndex(int i);
    int TopIndex() const;
    int RowHeight() const { return rowHeight_; }
    // The row at a point of the drawing area; -1 for none.
    int ItemAt(int y) const;
    // Up, Down, Page Up/Down, Home, End; true when the key was used.
    bool MoveByKey(guint keyval);

    Gtk::DrawingArea& Area() { return area_; }
    sigc::signal<void, int>& signal_double_click() { return dblClick_; }

private:
    bool OnExpose(GdkEventExpose* e);
    bool OnButton(GdkEventButton* e);
    bool OnScroll(GdkEventScroll* e);
    bool OnKey(GdkEventKey* e);
    int VisibleRows() const;
    void UpdateAdjustment();

    int rowHeight_;
    int count_ = 0;
    int index_ = -1;
    DrawFunc draw_;
    Gtk::Adjustment adj_;
    Gtk::DrawingArea area_;
    Gtk::VScrollbar bar_;
    sigc::signal<void, int> dblClick_;
};

}  // namespace qavi
