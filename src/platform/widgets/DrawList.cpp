/*
 * Draws a list of fixed-height rows on a drawing area beside a scroll bar. Both share one
 * adjustment, whose value is the top row's index. Size and count changes go through
 * UpdateAdjustment, which keeps the top row within 0..count-page. Wheel, key and selection moves
 * change the adjustment value, and its value-changed handler queues the redraw. Every handler runs
 * inside the exception barrier.
 */
#include "platform/widgets/DrawList.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/general.h>
#include <gtkmm/style.h>

#include <algorithm>

#include "platform/widgets/Events.h"

namespace qavi {

// The row height is held at 1 or more so that VisibleRows and ItemAt never divide by zero.
TDrawList::TDrawList(int rowHeight) : rowHeight_(std::max(rowHeight, 1)), adj_(0, 0, 1, 1, 1, 1), bar_(adj_) {
    area_.set_can_focus(true);
    area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::SCROLL_MASK | Gdk::KEY_PRESS_MASK);
    // A failing expose still counts as handled (true); failing press, scroll and key handlers
    // return false, so the event goes on.
    area_.signal_expose_event().connect(GuardedR<bool, GdkEventExpose*>(true, [this](GdkEventExpose* e) { return OnExpose(e); }));
    area_.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) { return OnButton(e); }));
    area_.signal_scroll_event().connect(GuardedR<bool, GdkEventScroll*>(false, [this](GdkEventScroll* e) { return OnScroll(e); }));
    area_.signal_key_press_event().connect(GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) { return OnKey(e); }));
    area_.signal_size_allocate().connect(Guarded([this](Gtk::Allocation&) { UpdateAdjustment(); }));
    adj_.signal_value_changed().connect(Guarded([this] { area_.queue_draw(); }));
    pack_start(area_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(bar_, Gtk::PACK_SHRINK);
}

// Whole rows that fit, never less than 1: a 100-pixel area with 18-pixel rows gives 5.
int TDrawList::VisibleRows() const { return std::max(1, area_.get_allocation().get_height() / rowHeight_); }

int TDrawList::TopIndex() const { return static_cast<int>(adj_.get_value()); }

// With 10 rows and 5 visible, the range is 0..10 with a page of 5, so the top row may be 0..5. An
// empty list still gets upper 1. changed() comes last so the scroll bar takes the new bounds.
void TDrawList::UpdateAdjustment() {
    const int page = VisibleRows();
    adj_.set_lower(0);
    adj_.set_upper(std::max(count_, 1));
    adj_.set_page_size(std::min(page, std::max(count_, 1)));
    adj_.set_page_increment(page);
    adj_.set_step_increment(1);
    const double top = std::clamp(adj_.get_value(), 0.0, static_cast<double>(std::max(0, count_ - page)));
    if (top != adj_.get_value()) adj_.set_value(top);
    adj_.changed();
}

void TDrawList::SetCount(int n) {
    count_ = std::max(n, 0);
    index_ = -1;
    adj_.set_value(0);
    UpdateAdjustment();
    area_.queue_draw();
}

void TDrawList::SetItemIndex(int i) {
    index_ = i >= 0 && i < count_ ? i : -1;
    if (index_ >= 0) {
        const int top = TopIndex(), page = VisibleRows();
        // Scrolls only when the row is out of view. Below the view it becomes the last visible
        // row: top 0, 5 visible, row 7 gives top 3, capped at count - page.
        if (index_ < top)
            adj_.set_value(index_);
        else if (index_ >= top + page)
            adj_.set_value(std::min(index_ - page + 1, std::max(0, count_ - page)));
    }
    area_.queue_draw();
}

int TDrawList::ItemAt(int y) const {
    if (y < 0) return -1;
    const int i = TopIndex() + y / rowHeight_;
    // A y below the last row gives -1, so a click there selects nothing.
    return i < count_ ? i : -1;
}

bool TDrawList::MoveByKey(guint keyval) {
    if (count_ == 0) return false;
    const int page = VisibleRows();
    // Without a selection (-1), Down and Up both give row 0, and Page Down counts from row 0.
    int i = index_;
    switch (keyval) {
        case GDK_Down: case GDK_KP_Down: i = std::min(i + 1, count_ - 1); break;
        case GDK_Up: case GDK_KP_Up: i = std::max(i - 1, 0); break;
        case GDK_Page_Down: case GDK_KP_Page_Down: i = std::min(std::max(i, 0) + page, count_ - 1); break;
        case GDK_Page_Up: case GDK_KP_Page_Up: i = std::max(i - page, 0); break;
        case GDK_Home: case GDK_KP_Home: i = 0; break;
        case GDK_End: case GDK_KP_End: i = count_ - 1; break;
        default: return false;
    }
    SetItemIndex(i);
    return true;
}

bool TDrawList::OnExpose(GdkEventExpose* e) {
    Glib::RefPtr<Gdk::Window> w = area_.get_window();
    if (!w) return true;
    Cairo::RefPtr<Cairo::Context> cr = w->create_cairo_context();
    cr->rectangle(e->area.x, e->area.y, e->area.width, e->area.height);
    cr->clip();
    const Glib::RefPtr<Gtk::Style> style = area_.get_style();
    const int width = area_.get_allocation().get_width(), height = area_.get_allocation().get_height();
    Gdk::Cairo::set_source_color(cr, style->get_base(Gtk::STATE_NORMAL));
    cr->paint();
    Glib::RefPtr<Pango::Layout> layout = area_.create_pango_layout("");
    const int top = TopIndex();
    for (int i = top, y = 0; i < count_ && y < height; ++i, y += rowHeight_) {
        // Rows outside the exposed strip are skipped, but y still advances past them.
        if (y + rowHeight_ <= e->area.y || y >= e->area.y + e->area.height) continue;
        const bool selected = i == index_;
        if (selected) {
            Gdk::Cairo::set_source_color(cr, style->get_base(area_.has_focus() ? Gtk::STATE_SELECTED : Gtk::STATE_ACTIVE));
            cr->rectangle(0, y, width, rowHeight_);
            cr->fill();
        }
        // The text colour is the current source when the callback runs; save and restore keep the
        // callback's clip and colour out of the next row.
        Gdk::Cairo::set_source_color(cr, style->get_text(selected ? Gtk::STATE_SELECTED : Gtk::STATE_NORMAL));
        if (draw_) {
            cr->save();
            draw_(cr, layout, i, 0, y, width, rowHeight_, selected);
            cr->restore();
        }
    }
    return true;
}

bool TDrawList::OnButton(GdkEventButton* e) {
    // Focus is taken for every button so that keys reach the list; only button 1 selects a row.
    area_.grab_focus();
    if (e->button != 1) return false;
    const int i = ItemAt(static_cast<int>(e->y));
    if (i < 0) return true;
    SetItemIndex(i);
    // A double click also arrives as a single press first, so the row is already selected when the
    // signal fires.
    if (e->type == GDK_2BUTTON_PRESS) dblClick_.emit(i);
    return true;
}

bool TDrawList::OnScroll(GdkEventScroll* e) {
    const double step = 3;
    // Each wheel step moves three rows; other scroll directions move nothing.
    double v = adj_.get_value() + (e->direction == GDK_SCROLL_UP ? -step : e->direction == GDK_SCROLL_DOWN ? step : 0);
    adj_.set_value(std::clamp(v, 0.0, std::max(0.0, adj_.get_upper() - adj_.get_page_size())));
    return true;
}

bool TDrawList::OnKey(GdkEventKey* e) { return MoveByKey(e->keyval); }

}  // namespace qavi
