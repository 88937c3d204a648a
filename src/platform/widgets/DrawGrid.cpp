/*
 * Draws the custom grids. GridPainter clips Cairo drawing to one cell and restores the context
 * when it is destroyed. THeaderControl paints column headings and lets the user drag a section
 * edge to resize it, reporting through track_. TDrawGrid keeps rows of cell strings and one
 * integer per row inside a scrolled Gtk::Layout, tracks the current cell and an anchor row for
 * range selection, and paints only the exposed rows, either through its draw_ callback or a plain
 * default. One editor widget is moved over the current cell for in-place editing, and EndEdit
 * reports changes through cellEdited_.
 */
#include "platform/widgets/DrawGrid.h"

#include <algorithm>

#include <gdkmm/general.h>
#include <gtkmm/style.h>

#include "platform/base/FileBase.h"
#include "platform/widgets/Events.h"

namespace qavi {

namespace {

// Rgb is packed as 0xRRGGBB; each byte is scaled to the range 0..1.
void SetSource(const Cairo::RefPtr<Cairo::Context>& cr, Rgb c) {
    cr->set_source_rgb(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// GDK channels are 16 bits wide; only the high byte is kept, so 0xFFFF becomes 0xFF.
Rgb FromGdk(const Gdk::Color& c) {
    return (static_cast<Rgb>(c.get_red() >> 8) << 16) | (static_cast<Rgb>(c.get_green() >> 8) << 8) |
           static_cast<Rgb>(c.get_blue() >> 8);
}

}  // namespace

Rgb WindowColour(Gtk::Widget& w) { return FromGdk(w.get_style()->get_base(Gtk::STATE_NORMAL)); }
Rgb WindowTextColour(Gtk::Widget& w) { return FromGdk(w.get_style()->get_text(Gtk::STATE_NORMAL)); }

// ---- GridPainter ---------------------------------------------------------------------------

GridPainter::GridPainter(const Cairo::RefPtr<Cairo::Context>& cr, const Pango::FontDescription& font,
                         CellRect cell)
    : cr_(cr), font_(font), cell_(cell) {
    // Saving before clipping lets the destructor's restore remove the clip and any source set
    // while drawing. Painters on one context must therefore end in the reverse order of their
    // creation.
    cr_->save();
    cr_->rectangle(cell.x, cell.y, cell.width, cell.height);
    cr_->clip();
}

GridPainter::~GridPainter() { cr_->restore(); }

// Replaces the cell clip rather than narrowing it. restore drops back to the state saved at
// construction, and the new save keeps the destructor's restore balanced.
void GridPainter::ClipTo(const CellRect& r) {
    cr_->restore();
    cr_->save();
    cr_->rectangle(r.x, r.y, r.width, r.height);
    cr_->clip();
}

void GridPainter::Fill(const CellRect& r, Rgb colour) {
    SetSource(cr_, colour);
    cr_->rectangle(r.x, r.y, r.width, r.height);
    cr_->fill();
}

// Builds a fresh layout on each call from a copy of the font; a pointSize of 0 or less keeps the
// font's own size.
Glib::RefPtr<Pango::Layout> GridPainter::layout(const std::string& text, bool bold, int pointSize) {
    Pango::FontDescription f = font_;
    if (bold) f.set_weight(Pango::WEIGHT_BOLD);
    if (pointSize > 0) f.set_size(pointSize * PANGO_SCALE);
    Glib::RefPtr<Pango::Layout> l = Pango::Layout::create(cr_);
    l->set_font_description(f);
    l->set_text(MakeValidUtf8(text));
    return l;
}

void GridPainter::Text(int x, int y, const std::string& text, Rgb colour, bool bold, int pointSize) {
    if (text.empty()) return;
    Glib::RefPtr<Pango::Layout> l = layout(text, bold, pointSize);
    SetSource(cr_, colour);
    cr_->move_to(x, y);
    l->show_in_cairo_context(cr_);
}

// Measures with the same layout as Text at the base size, so widths match what is drawn.
int GridPainter::TextWidth(const std::string& text, bool bold) {
    int w = 0, h = 0;
    layout(text, bold, 0)->get_pixel_size(w, h);
    return w;
}

void GridPainter::Image(const Glib::RefPtr<Gdk::Pixbuf>& image, int x, int y) {
    if (!image) return;
    Gdk::Cairo::set_source_pixbuf(cr_, image, x, y);
    cr_->paint();
}

// ---- THeaderControl ------------------------------------------------------------------------

THeaderControl::THeaderControl(std::vector<Section> sections) : sections_(std::move(sections)) {
    // 20 pixels tall; the container decides the width.
    set_size_request(-1, 20);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
}

// An out-of-range index is ignored, here and in SetWidth.
void THeaderControl::SetText(int i, const std::string& text) {
    if (i < 0 || i >= Count()) return;
    sections_[static_cast<size_t>(i)].text = text;
    queue_draw();
}

void THeaderControl::SetWidth(int i, int width) {
    if (i < 0 || i >= Count()) return;
    sections_[static_cast<size_t>(i)].width = std::max(width, 1);
    queue_draw();
}

void THeaderControl::SetOffset(int x) {
    offset_ = x;
    queue_draw();
}

// Right edges are shifted left by offset_ and hit within 3 pixels on either side; the first match
// wins. Example: widths 64 and 80 with offset 10 put the edges at 54 and 134, so x 52 gives 0, x
// 130 gives 1 and x 90 gives -1.
int THeaderControl::EdgeAt(int x) const {
    int right = -offset_;
    for (int i = 0; i < Count(); ++i) {
        right += sections_[static_cast<size_t>(i)].width;
        if (x >= right - 3 && x <= right + 3) return i;
    }
    return -1;
}

bool THeaderControl::on_expose_event(GdkEventExpose*) {
    Glib::RefPtr<Gdk::Window> win = get_window();
    if (!win) return true;
    Cairo::RefPtr<Cairo::Context> cr = win->create_cairo_context();
    const int h = get_allocation().get_height();
    const int w = get_allocation().get_width();
    SetSource(cr, 0xECE9D8);
    cr->rectangle(0, 0, w, h);
    cr->fill();
    Pango::FontDescription font = get_style()->get_font();
    int x = -offset_;
    for (const Section& s : sections_) {
        // Each painter is clipped to its section, so text cannot spill into the next one. The two
        // fills draw the right border column and the bottom line.
        GridPainter p(cr, font, {x, 0, s.width, h});
        p.Fill({x + s.width - 1, 0, 1, h}, 0xA0A0A0);
        p.Fill({x, h - 1, s.width, 1}, 0xA0A0A0);
        p.Text(x + 4, 2, s.text, WindowTextColour(*this));
        x += s.width;
    }
    return true;
}

// Only the left button is handled. A press away from any edge is still consumed and leaves
// dragging_ at -1.
bool THeaderControl::on_button_press_event(GdkEventButton* e) {
    if (e->button != 1) return false;
    dragging_ = EdgeAt(static_cast<int>(e->x));
    if (dragging_ >= 0) {
        dragStartX_ = static_cast<int>(e->x);
        dragStartWidth_ = sections_[static_cast<size_t>(dragging_)].width;
    }
    return true;
}

bool THeaderControl::on_button_release_event(GdkEventButton*) {
    dragging_ = -1;
    return true;
}

// The width is computed from the drag's start rather than step by step, so small moves do not add
// up errors. SetWidth keeps it at 1 or more, and track_ receives the section index.
bool THeaderControl::on_motion_notify_event(GdkEventMotion* e) {
    if (dragging_ < 0) return false;
    const int i = dragging_;
    Guard([&] {
        SetWidth(i, dragStartWidth_ + static_cast<int>(e->x) - dragStartX_);
        track_.emit(i);
    });
    return true;
}

// ---- TDrawGrid -----------------------------------------------------------------------------

TDrawGrid::TDrawGrid(int colCount) : widths_(static_cast<size_t>(std::max(colCount, 1)), 64) {
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    set_shadow_type(Gtk::SHADOW_IN);
    font_ = Pango::FontDescription("Monospace");
    font_.set_absolute_size(12 * PANGO_SCALE);
    // The area must be able to take focus so that key presses reach OnKey.
    area_.set_flags(Gtk::CAN_FOCUS);
    area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                     Gdk::BUTTON1_MOTION_MASK | Gdk::KEY_PRESS_MASK | Gdk::SCROLL_MASK);
    // Handlers are connected with after set to false, so they run before the widget's own
    // handling.
    area_.signal_expose_event().connect(
        GuardedR<bool, GdkEventExpose*>(false, sigc::mem_fun(*this, &TDrawGrid::OnExpose)), false);
    area_.signal_button_press_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) { return OnPress(e); }), false);
    area_.signal_button_release_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) { return OnRelease(e); }), false);
    area_.signal_motion_notify_event().connect(
        GuardedR<bool, GdkEventMotion*>(false, [this](GdkEventMotion* e) { return OnMotion(e); }), false);
    area_.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) { return OnKey(e); }), false);
    // Vertical scrolling emits topLeft_ only when the whole top row changes; horizontal scrolling
    // emits it on every change.
    area_.get_vadjustment()->signal_value_changed().connect(Guarded([this] {
        if (TopRow() != lastTop_) {
            lastTop_ = TopRow();
            topLeft_.emit();
        }
    }));
    area_.get_hadjustment()->signal_value_changed().connect(Guarded([this] { topLeft_.emit(); }));
    editor_.signal_activate().connect(Guarded([this] { EndEdit(true); }));
    // Escape cancels the edit; other keys go on to the editor.
    editor_.signal_key_press_event().connect(GuardedR<bool, GdkEventKey*>(false,
                                                                          [this](GdkEventKey* e) {
                                                                              if (e->keyval != GDK_Escape) return false;
                                                                              EndEdit(false);
                                                                              return true;
                                                                          }),
                                             false);
    // Leaving the editor commits the edit. The editing_ test skips the focus loss that EndEdit
    // itself causes.
    editor_.signal_focus_out_event().connect(GuardedR<bool, GdkEventFocus*>(false, [this](GdkEventFocus*) {
        if (editing_) EndEdit(true);
        return false;
    }));
    // Kept hidden when the grid is shown as a whole; only StartEdit shows it.
    editor_.set_no_show_all(true);
    area_.put(editor_, 0, 0);
    add(area_);
    area_.show();
    UpdateSize();
}

// Any pending edit is discarded. New rows are empty with object 0. The current row is clamped:
// row_ 7 with n 5 gives 4, and n 0 gives -1. Resetting the anchor collapses any range.
void TDrawGrid::SetRowCount(int n) {
    if (editing_) EndEdit(false);
    n = std::max(n, 0);
    cells_.resize(static_cast<size_t>(n));
    objects_.resize(static_cast<size_t>(n), 0);
    if (row_ >= n) row_ = n - 1;
    if (row_ < 0 && n > 0) row_ = 0;
    anchor_ = row_;
    UpdateSize();
    Repaint();
}

// A row may hold fewer strings than there are columns; missing cells and out-of-range positions
// read as empty.
std::string TDrawGrid::Cell(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0) return {};
    const auto& r = cells_[static_cast<size_t>(row)];
    return static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : std::string();
}

void TDrawGrid::SetCell(int col, int row, const std::string& text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    auto& r = cells_[static_cast<size_t>(row)];
    // Pads a short row up to ColCount so that the column index is valid.
    if (r.size() < static_cast<size_t>(ColCount())) r.resize(static_cast<size_t>(ColCount()));
    r[static_cast<size_t>(col)] = text;
    Repaint();
}

int64_t TDrawGrid::RowObject(int row) const {
    return row >= 0 && row < RowCount() ? objects_[static_cast<size_t>(row)] : 0;
}

void TDrawGrid::SetRowObject(int row, int64_t object) {
    if (row >= 0 && row < RowCount()) objects_[static_cast<size_t>(row)] = object;
}

// Rows may have any length. Every row object is reset to 0, and the current row is clamped as in
// SetRowCount.
void TDrawGrid::SetRows(std::vector<std::vector<std::string>> rows) {
    if (editing_) EndEdit(false);
    cells_ = std::move(rows);
    objects_.assign(cells_.size(), 0);
    if (row_ >= RowCount()) row_ = RowCount() - 1;
    if (row_ < 0 && RowCount() > 0) row_ = 0;
    anchor_ = row_;
    UpdateSize();
    Repaint();
}

int TDrawGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? widths_[static_cast<size_t>(col)] : 0;
}

void TDrawGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    widths_[static_cast<size_t>(col)] = std::max(width, 1);
    UpdateSize();
    Repaint();
}

// Sums the widths to the left of col, so ColLeft(ColCount()) is the total width; widths 64, 80 and
// 50 give ColLeft(2) = 144.
int TDrawGrid::ColLeft(int col) const {
    int x = 0;
    for (int c = 0; c < col && c < ColCount(); ++c) x += widths_[static_cast<size_t>(c)];
    return x;
}

// At least 4 pixels, which also keeps the divisions by rowHeight_ safe.
void TDrawGrid::SetRowHeight(int h) {
    rowHeight_ = std::max(h, 4);
    UpdateSize();
    Repaint();
}

int TDrawGrid::ClientWidth() const { return const_cast<Gtk::Layout&>(area_).get_allocation().get_width(); }

// At least 1, even before the area has a size; a height of 100 with rows of 18 gives 5.
int TDrawGrid::VisibleRows() const {
    return std::max(1, const_cast<Gtk::Layout&>(area_).get_allocation().get_height() / rowHeight_);
}

void TDrawGrid::SetGridFont(const std::string& family, int pixelSize) {
    font_ = Pango::FontDescription(family);
    font_.set_absolute_size(pixelSize * PANGO_SCALE);
    Repaint();
}

// x counts from the start of the content, not from the visible edge. With widths 64 and 80, x 63
// gives 0, x 64 gives 1, and x 144 or a negative x gives -1.
int TDrawGrid::ColAt(int x) const {
    if (x < 0) return -1;
    int right = 0;
    for (int c = 0; c < ColCount(); ++c) {
        right += widths_[static_cast<size_t>(c)];
        if (x < right) return c;
    }
    return -1;
}

// Plain division by the row height; any y past the last row gives -1.
int TDrawGrid::RowAt(int y) const {
    if (y < 0) return -1;
    const int r = y / rowHeight_;
    return r < RowCount() ? r : -1;
}

// Division truncates, so a partly scrolled-away row still counts as the top row.
int TDrawGrid::TopRow() const {
    return static_cast<int>(const_cast<Gtk::Layout&>(area_).get_vadjustment()->get_value()) / rowHeight_;
}

// Clamped to upper minus page size, so asking for a row near the end cannot scroll past the
// content.
void TDrawGrid::SetTopRow(int row) {
    Gtk::Adjustment* v = area_.get_vadjustment();
    const double maxTop = std::max(0.0, v->get_upper() - v->get_page_size());
    v->set_value(std::clamp(static_cast<double>(std::max(row, 0) * rowHeight_), 0.0, maxTop));
}

// A range exists only with rangeSelect_; otherwise the selection is just the current row, and -1
// when there is none.
int TDrawGrid::SelTop() const {
    if (row_ < 0) return -1;
    return rangeSelect_ && anchor_ >= 0 ? std::min(anchor_, row_) : row_;
}

int TDrawGrid::SelBottom() const {
    if (row_ < 0) return -1;
    return rangeSelect_ && anchor_ >= 0 ? std::max(anchor_, row_) : row_;
}

// Commits any edit, clamps the position, collapses the range, scrolls, and emits currentChanged_
// even if nothing changed. On an empty grid it only sets row_ to -1 and emits nothing.
void TDrawGrid::SetCurrent(int col, int row) {
    if (editing_) EndEdit(true);
    if (RowCount() == 0) {
        row_ = -1;
        return;
    }
    col_ = std::clamp(col, 0, ColCount() - 1);
    row_ = std::clamp(row, 0, RowCount() - 1);
    anchor_ = row_;
    ScrollIntoView(row_);
    Repaint();
    currentChanged_.emit();
}

// Keeps the old anchor when extending in range mode, so shift-moves grow the range from the same
// end. It does not end an edit, and it always emits currentChanged_.
void TDrawGrid::MoveTo(int col, int row, bool extend) {
    if (RowCount() == 0) return;
    const int keep = anchor_;
    col_ = std::clamp(col, 0, ColCount() - 1);
    row_ = std::clamp(row, 0, RowCount() - 1);
    anchor_ = extend && rangeSelect_ && keep >= 0 ? keep : row_;
    ScrollIntoView(row_);
    Repaint();
    currentChanged_.emit();
}

// Example: rows of 18 and row 10 give a top of 180 and a bottom of 198. With scroll value 0 and
// page 150, the value becomes 48, capped at upper minus page. With page size 0 (before
// allocation), it only ever scrolls up.
void TDrawGrid::ScrollIntoView(int row) {
    Gtk::Adjustment* v = area_.get_vadjustment();
    const double top = row * rowHeight_, bottom = top + rowHeight_;
    if (top < v->get_value())
        v->set_value(top);
    else if (bottom > v->get_value() + v->get_page_size() && v->get_page_size() > 0)
        v->set_value(std::min(bottom - v->get_page_size(), std::max(0.0, v->get_upper() - v->get_page_size())));
}

// Pages overlap by one row, and a page is at least one row.
int TDrawGrid::PageRows() const { return std::max(1, VisibleRows() - 1); }

// At least 1×1, so the layout never gets a zero size.
void TDrawGrid::UpdateSize() {
    area_.set_size(static_cast<guint>(std::max(ColLeft(ColCount()), 1)),
                   static_cast<guint>(std::max(RowCount() * rowHeight_, 1)));
}

// Draws are queued only once the area is realized.
void TDrawGrid::Repaint() {
    if (area_.get_realized()) area_.queue_draw();
}

// Needs a current row and a CanEdit callback that accepts the cell. The editor is 4 pixels taller
// than a row and placed 2 pixels above the row top, so its frame surrounds the cell. The cell is
// remembered so that EndEdit writes to it even after the current cell moves.
void TDrawGrid::StartEdit() {
    if (row_ < 0 || !CanEdit || !CanEdit(col_, row_)) return;
    editing_ = true;
    editCol_ = col_;
    editRow_ = row_;
    editor_.set_text(MakeValidUtf8(Cell(col_, row_)));
    editor_.set_size_request(ColWidth(col_), rowHeight_ + 4);
    area_.move(editor_, ColLeft(col_), row_ * rowHeight_ - 2);
    editor_.show();
    editor_.grab_focus();
}

void TDrawGrid::EndEdit(bool keep) {
    if (!editing_) return;
    // Cleared first, so the focus-out caused by hide and grab_focus does not commit a second time.
    editing_ = false;
    const int c = editCol_, r = editRow_;
    const std::string text = editor_.get_text().raw();
    editor_.hide();
    area_.grab_focus();
    // Writes only when keeping the edit, when the row still exists and when the text differs;
    // SetCell's range check covers the column.
    if (keep && r < RowCount() && text != Cell(c, r)) {
        SetCell(c, r, text);
        cellEdited_.emit(c, r);
    }
}

// Acts like a left click made from code; a mouseDown_ handler returning true swallows it.
void TDrawGrid::ClickCell(int col, int row, bool shift) {
    if (row < 0 || row >= RowCount()) return;
    if (mouseDown_.emit(col, row, 1)) return;
    MoveTo(col, row, shift);
    click_.emit();
}

bool TDrawGrid::OnPress(GdkEventButton* e) {
    area_.grab_focus();
    const int col = ColAt(static_cast<int>(e->x)), row = RowAt(static_cast<int>(e->y));
    // The column may be -1 past the last column. A double click is consumed even away from any
    // row.
    if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
        if (row >= 0) dblClick_.emit(col, row);
        return true;
    }
    // Other press types, such as triple clicks, are passed on.
    if (e->type != GDK_BUTTON_PRESS) return false;
    if (row < 0) return e->button == 1;
    if (editing_) EndEdit(true);
    if (mouseDown_.emit(col, row, e->button)) return true;
    if (e->button == 3) {
        // A right click on a row outside the range makes it current; the popup follows.
        if (row < SelTop() || row > SelBottom()) MoveTo(col < 0 ? col_ : col, row, false);
        return false;
    }
    if (e->button != 1) return false;
    // A click past the last column keeps the current column; Shift extends the range.
    MoveTo(col < 0 ? col_ : col, row, (e->state & GDK_SHIFT_MASK) != 0);
    // Dragging to select is possible only in range mode.
    dragging_ = rangeSelect_;
    click_.emit();
    return true;
}

bool TDrawGrid::OnMotion(GdkEventMotion* e) {
    // Extends the range only while button 1 is held.
    if (!dragging_ || !(e->state & GDK_BUTTON1_MASK)) return false;
    const int row = RowAt(static_cast<int>(e->y));
    if (row >= 0 && row != row_) MoveTo(col_, row, true);
    return true;
}

bool TDrawGrid::OnRelease(GdkEventButton*) {
    dragging_ = false;
    return false;
}

// Navigation keys are consumed. Left and Right do nothing in row-select mode but are still
// consumed. Home and End move along the row without Ctrl and along the column with it.
bool TDrawGrid::OnKey(GdkEventKey* e) {
    if (RowCount() == 0) return false;
    const bool shift = (e->state & GDK_SHIFT_MASK) != 0;
    const bool ctrl = (e->state & GDK_CONTROL_MASK) != 0;
    switch (e->keyval) {
        case GDK_Up: MoveTo(col_, row_ - 1, shift); return true;
        case GDK_Down: MoveTo(col_, row_ + 1, shift); return true;
        case GDK_Page_Up: MoveTo(col_, row_ - PageRows(), shift); return true;
        case GDK_Page_Down: MoveTo(col_, row_ + PageRows(), shift); return true;
        case GDK_Home: MoveTo(ctrl ? col_ : 0, ctrl ? 0 : row_, shift); return true;
        case GDK_End: MoveTo(ctrl ? col_ : ColCount() - 1, ctrl ? RowCount() - 1 : row_, shift); return true;
        case GDK_Left: if (!rowSelect_) MoveTo(col_ - 1, row_, false); return true;
        case GDK_Right: if (!rowSelect_) MoveTo(col_ + 1, row_, false); return true;
        case GDK_F2: StartEdit(); return true;
        case GDK_Return:
        case GDK_KP_Enter:
            // Enter edits when the cell allows it; otherwise it acts like a double click on the
            // current cell.
            if (CanEdit && CanEdit(col_, row_)) {
                StartEdit();
                return true;
            }
            dblClick_.emit(col_, row_);
            return true;
        default: return false;
    }
}

bool TDrawGrid::OnExpose(GdkEventExpose* e) {
    Glib::RefPtr<Gdk::Window> bin = area_.get_bin_window();
    // Rows are drawn only for the bin window; exposes of the layout's other windows are passed on.
    if (!bin || e->window != bin->gobj()) return false;
    Cairo::RefPtr<Cairo::Context> cr = bin->create_cairo_context();
    const int ex = e->area.x, ey = e->area.y, ew = e->area.width, eh = e->area.height;
    SetSource(cr, WindowColour(area_));
    cr->rectangle(ex, ey, ew, eh);
    cr->fill();
    // Covers the rows that overlap the exposed area: ey 40 and eh 50 with rows of 18 give rows 2
    // through 5, capped at the last row.
    const int first = std::max(0, ey / rowHeight_);
    const int last = std::min(RowCount() - 1, (ey + eh) / rowHeight_);
    const Rgb text = WindowTextColour(area_);
    const int top = SelTop(), bottom = SelBottom();
    for (int r = first; r <= last; ++r) {
        int x = 0;
        for (int c = 0; c < ColCount(); ++c) {
            const int w = widths_[static_cast<size_t>(c)];
            // Only columns touching the exposed area are drawn, but x still advances past the
            // skipped ones.
            if (x + w >= ex && x <= ex + ew) {
                CellState st;
                st.currentRow = r == row_;
                // In row-select mode the whole current row is focused; otherwise only the cell in
                // the current column.
                st.focused = st.currentRow && (rowSelect_ || c == col_);
                st.selected = r >= top && r <= bottom;
                // One painter per cell limits draw_ to that cell and restores the context before
                // the next cell.
                GridPainter p(cr, font_, {x, r * rowHeight_, w, rowHeight_});
                Guard([&] {
                    if (draw_) {
                        draw_(p, c, r, st);
                    } else {
                        p.Fill(st.selected || st.focused ? 0xA6CAF0 : WindowColour(area_));
                        p.Text(x + 2, r * rowHeight_ + 1, Cell(c, r), text);
                    }
                });
            }
            x += w;
        }
    }
    // Grid lines.
    cr->set_line_width(1);
    SetSource(cr, 0xD4D0C8);
    for (int r = first; r <= last; ++r) {
        // Half-pixel offsets put the 1-pixel lines on pixel centres so they stay sharp; there is
        // one line at each row's bottom and one at each column's right.
        cr->move_to(0, (r + 1) * rowHeight_ - 0.5);
        cr->line_to(ColLeft(ColCount()), (r + 1) * rowHeight_ - 0.5);
    }
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        x += widths_[static_cast<size_t>(c)];
        cr->move_to(x - 0.5, first * rowHeight_);
        cr->line_to(x - 0.5, (last + 1) * rowHeight_);
    }
    cr->stroke();
    return false;  // the in-place editor draws itself
}

}  // namespace qavi
