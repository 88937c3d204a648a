/*
 * Turns a parsed form description (a TDFMView with its tree of LfmComponent) into a GTK widget
 * tree. BuildLoadedForm creates the root and a LayoutFixed client. BuildCtx::Build then looks up
 * each component's class in a case-insensitive registry and calls the matching builder. It wraps
 * the result in an EventBox, registers it by name and widget, applies colour, font, hint, enabled
 * and visible, and recurses into the component's client area. LayoutFixed places its children from
 * their Placement through LayoutChildren and ContentSize, asking child containers for their
 * content size where the rules need it. Steps such as choosing a notebook page are deferred
 * through afterShow until after show_all; HookAllComponents then routes mouse presses on the
 * wrappers to the view's handler.
 */
#include "viewer/FormBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include <atkmm/object.h>
#include <gdkmm/pixbufloader.h>
#include <gtkmm/alignment.h>
#include <gtkmm/arrow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/imagemenuitem.h>
#include <gtkmm/notebook.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/table.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>
#include <gtkmm/viewport.h>
#include <pangomm/layout.h>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "viewer/FormPictures.h"
#include "viewer/ViewerClasses.h"
#include "viewer/uLoadLFM.h"

namespace qavi {

// ---- LayoutFixed ----

LayoutFixed::LayoutFixed(int designW, int designH, Insets insets)
    : designW_(designW), designH_(designH), reqW_(designW), reqH_(designH), insets_(insets) {
    // The widget has no GdkWindow of its own: bevels are painted on the parent's window, and
    // allocations are in the parent's coordinates, hence the a.get_x() and a.get_y() offsets
    // below.
    set_has_window(false);
}

void LayoutFixed::Put(Gtk::Widget& child, const Placement& placement, std::vector<LayoutFixed*> clients) {
    // Every child is put at 0,0, and on_size_allocate later gives it its real rectangle. clients
    // are the child's own client areas, whose content size Measured asks for.
    put(child, 0, 0);
    children_.push_back({&child, placement, std::move(clients)});
}

void LayoutFixed::PutBackground(Gtk::Widget& w) {
    // The background takes no part in the layout: on_size_allocate gives it this widget's whole
    // allocation.
    put(w, 0, 0);
    background_ = &w;
}

void LayoutFixed::SetRequest(int w, int h) {
    reqW_ = w;
    reqH_ = h;
    // The new request only takes effect after the queued resize.
    queue_resize();
}

void LayoutFixed::SetBevel(int outer, int inner, int width) {
    bevelOuter_ = outer;
    bevelInner_ = inner;
    // At least 1, so each bevel that is set draws at least one line.
    bevelWidth_ = std::max(1, width);
}

std::vector<Placement> LayoutFixed::Measured() const {
    std::vector<Placement> placements;
    placements.reserve(children_.size());
    for (const auto& c : children_) {
        Placement s = c.placement;
        // The natural size comes from the child's current requisition only for auto-sized kinds
        // and only when the description gave none. inner counts on both sides: a 40 x 20
        // requisition with inner 2 gives 44 x 24.
        s.visible = c.w->get_visible();
        if ((s.autoSize || s.autoH || s.cellNatH) && !s.natGiven) {
            const Gtk::Requisition req = c.w->get_requisition();
            s.natW = req.width + 2 * s.inner;
            s.natH = req.height + 2 * s.inner;
        }
        // A container that does not size itself asks for its content with its frame; a page
        // control for the largest of its pages' contents.
        int contentW = -1, contentH = -1, innerW = 0, innerH = 0;
        for (const LayoutFixed* client : c.clients) {
            // If any one client has not reported its content size (-1), the whole set counts as
            // unknown, and the child keeps its designed preferred size.
            if (client->contentW_ < 0 || client->contentH_ < 0) {
                contentW = -1;
                break;
            }
            const Gtk::Requisition inner = client->get_requisition();
            // With several clients, as in a page control's pages, the largest content and the
            // largest client requisition are kept.
            contentW = std::max(contentW, client->contentW_);
            contentH = std::max(contentH, client->contentH_);
            innerW = std::max(innerW, inner.width);
            innerH = std::max(innerH, inner.height);
        }
        if (!s.autoSize && contentW >= 0) {
            const Gtk::Requisition outer = c.w->get_requisition();
            // Content plus frame: the child's requisition minus its client's is the room around
            // the client. Content 200 with a child requesting 210 and a client requesting 205
            // makes prefW at least 205.
            s.prefW = std::max(s.prefW, contentW + outer.width - innerW);
            s.prefH = std::max(s.prefH, contentH + outer.height - innerH);
            // In a cell layout the cell takes that size too.
            if (sizing_.layout) s.cellW = s.prefW, s.cellH = s.prefH;
        } else if (s.autoSize && !s.natGiven && contentW >= 0 && c.clients.front()->shownPage_) {
            // An AutoSize notebook takes that size too (rule form notebookasks).
            const Gtk::Requisition outer = c.w->get_requisition();
            // The same sum as above, with the inner spacing added on both sides.
            s.natW = contentW + outer.width - innerW + 2 * s.inner;
            s.natH = contentH + outer.height - innerH + 2 * s.inner;
        }
        placements.push_back(s);
    }
    return placements;
}

void LayoutFixed::on_size_request(Gtk::Requisition* r) {
    // The background's request is made but does not count towards this container's own size.
    if (background_) background_->size_request();
    // Containers whose size here follows what they ask for tell their content size.
    const bool asks = autoSize_ || asked_ || sizing_.layout;
    for (auto& c : children_) {
        const Placement& p = c.placement;
        // page: the child holds a notebook page whose client was marked as shown.
        const bool page = !c.clients.empty() && c.clients.front()->shownPage_;
        // A client is asked for its content when it is an AutoSize child holding a shown page. It
        // is also asked when this container itself reports content and the child is in a cell
        // layout, aligned, or anchored on both sides of an axis, that is, when its size here
        // follows what it asks for.
        const bool asked = (p.autoSize && page) ||
                           (asks && (sizing_.layout || (p.align != AlignKind::None && p.align != AlignKind::Custom) ||
                                     (p.akLeft && p.akRight) || (p.akTop && p.akBottom)));
        // asked_ must be set before the child's size_request, because the client's on_size_request
        // reads it during that call.
        for (LayoutFixed* client : c.clients) client->asked_ = asked;
        c.w->size_request();
    }
    // The request starts as the stored one; only an AutoSize container replaces it below.
    r->width = reqW_;
    r->height = reqH_;
    // The shifts are worked out again on every request and stay 0 unless an AutoSize container
    // moves its children.
    shiftX_ = shiftY_ = 0;
    if (scrolled_) ScrollRequest(r);
    // -1 means unknown; the parent's Measured then keeps its designed sizes.
    contentW_ = contentH_ = -1;
    if (autoSize_ || asked_) {
        const auto placements = AskedPlacements(Measured());
        // The content as its cells ask, not stretched to the designed size.
        ChildSizing asked = sizing_;
        asked.enlargeH = asked.enlargeV = asked.shrinkH = asked.shrinkV = 0;
        // A cell layout's vertical ties follow its horizontal setting while it is measured.
        if (asked.layout) asked.tiedVert = asked.horz;
        // A tool bar's rows wrap at the width it was given.
        const int rowW = sizing_.toolBar && barW_ >= 0 ? barW_ : designW_;
        auto rects = LayoutChildren(placements, designW_, designH_, rowW, designH_, insets_, asked);
        int w = 0, h = 0, dx = 0, dy = 0;
        ContentAxes axes;
        // ContentSize returns the content's width and height and the offsets dx and dy that would
        // move the children to the edges. axes tells whether any child asks for room in each
        // direction.
        ContentSize(placements, rects, asked, w, h, dx, dy, insets_, &axes);
        // Only an AutoSize container moves its freely placed children to its edges.
        if (autoSize_ && (dx || dy)) {
            shiftX_ = dx;
            shiftY_ = dy;
            // A second layout pass with the shift applied, and the size is measured again from it.
            rects = LayoutChildren(placements, designW_, designH_, designW_, designH_, insets_, asked, shiftX_, shiftY_);
            ContentSize(placements, rects, asked, w, h, dx, dy, insets_, &axes);
        }
        // Wrapping labels in cells: as high as their lines are at the width it was given.
        if (asked.layout && wrapW_ >= 0 && wrapW_ != w + insets_.l + insets_.r) {
            ChildSizing held = sizing_;
            held.enlargeV = held.shrinkV = 0;
            held.tiedVert = held.horz;
            // Laid out at the allocated width wrapW_ only to get the height; the width w from the
            // first pass is kept, and hw is discarded.
            const auto at = LayoutChildren(placements, designW_, designH_, wrapW_, designH_, insets_, held, shiftX_, shiftY_);
            int hw = 0, hdx = 0, hdy = 0;
            ContentSize(placements, at, held, hw, h, hdx, hdy, insets_);
        }
        // Where no child asks for room a form keeps its size and a container asks for none,
        // its border and bevel neither (a tool bar tells its own with -1).
        if (keepUnasked_ && !axes.w) w = -1;
        if (keepUnasked_ && !axes.h) h = -1;
        // Content 100 wide with insets of 4 on the left and right gives 108. With no child asking
        // for width the result is 0, except for a tool bar; with w at -1 it is the stored request.
        contentW_ = w < 0 ? reqW_ : axes.w || sizing_.toolBar ? w + insets_.l + insets_.r : 0;
        contentH_ = h < 0 ? reqH_ : axes.h || sizing_.toolBar ? h + insets_.t + insets_.b : 0;
        // A shown page in which nothing asks for room reports a fixed 78 x 52.
        if (shownPage_ && !axes.w && !axes.h) contentW_ = 78, contentH_ = 52;
        // Only an AutoSize container changes its own request. A container that is only asked
        // reports contentW_ and contentH_ to its parent's Measured.
        if (autoSize_) {
            r->width = contentW_;
            r->height = contentH_;
        }
    }
}

// A scrolled client asks for its children's full extent at their designed places, so the
// viewport's scroll range covers them all; the insets are added outside.
void LayoutFixed::ScrollRequest(Gtk::Requisition* r) {
    // The children's content where they were designed, nothing moved.
    const auto placements = Measured();
    const auto rects = LayoutChildren(placements, designW_, designH_, designW_, designH_, insets_, sizing_);
    int w = 0, h = 0, dx = 0, dy = 0;
    ContentSize(placements, rects, sizing_, w, h, dx, dy);
    r->width = w + insets_.l + insets_.r;
    r->height = h + insets_.t + insets_.b;
}

void LayoutFixed::on_size_allocate(Gtk::Allocation& a) {
    set_allocation(a);
    const auto placements = Measured();
    const int w = a.get_width(), h = a.get_height();
    // A wrapping AutoSize tool bar lays its rows out again when its width changes. barW_ also sets
    // the wrap width for the next on_size_request.
    if (sizing_.toolBar && autoSize_ && sizing_.wrap && w != barW_) {
        // Its rows at this width: asked again when they need another height.
        barW_ = w;
        const auto rows = LayoutChildren(placements, designW_, designH_, w, designH_, insets_, sizing_);
        int cw = 0, ch = 0, dx = 0, dy = 0;
        ContentSize(placements, rows, sizing_, cw, ch, dx, dy, insets_);
        // A resize is queued only when the row height differs, so the request and allocation cycle
        // stops once the height matches.
        if (ch >= 0 && ch + insets_.t + insets_.b != get_requisition().height) queue_resize();
    }
    // A cell layout with children whose height depends on width (widthAt) stores the new width and
    // asks again, so wrapped heights follow it. The check w != wrapW_ ends the loop.
    if (sizing_.layout && (autoSize_ || asked_) && w != wrapW_ &&
        std::any_of(placements.begin(), placements.end(), [](const Placement& p) { return bool(p.widthAt); })) {
        wrapW_ = w;
        queue_resize();
    }
    // A form moves its children before the window takes its new size: those it moved are
    // anchored from the size it had; in a container they keep their size.
    const int baseW = keepUnasked_ ? reqW_ : -1, baseH = keepUnasked_ ? reqH_ : -1;
    ChildSizing cs = sizing_;
    // An AutoSize child held on both sides uses its measured content size as the base for its far
    // edges.
    if (autoSize_ && cs.keepFarX) cs.askedW = contentW_;
    if (autoSize_ && cs.keepFarY) cs.askedH = contentH_;
    // The layout width is at least rangeW_, so a form with a horizontal scroll range lays its
    // children out over the whole range.
    const auto rects = LayoutChildren(placements, designW_, designH_, std::max(w, rangeW_), h, insets_, cs,
                                      shiftX_, shiftY_, baseW, baseH);
    if (background_) background_->size_allocate(a);
    for (size_t i = 0; i < children_.size(); ++i) {
        const LayoutRect& r = rects[i];
        // Rects are relative to this widget, so the parent-window origin of the allocation is
        // added. Widths and heights below 1 are raised to 1, so no child gets an empty allocation.
        Gtk::Allocation ca(a.get_x() + r.x, a.get_y() + r.y, std::max(1, r.w), std::max(1, r.h));
        children_[i].w->size_allocate(ca);
    }
}

bool LayoutFixed::on_expose_event(GdkEventExpose* e) {
    if ((bevelOuter_ || bevelInner_) && get_window()) {
        const Gtk::Allocation a = get_allocation();
        const Gdk::Rectangle area(&e->area);
        int off = 0;
        // The outer bevel is drawn first, then the inner one. Each draws bevelWidth_ shadows, one
        // pixel further in each time: width 2 with both bevels set draws at offsets 0 and 1
        // (outer), then 2 and 3 (inner). A positive value is raised (SHADOW_OUT), a negative one
        // lowered.
        for (int bevel : {bevelOuter_, bevelInner_}) {
            if (!bevel) continue;
            for (int k = 0; k < bevelWidth_; ++k, ++off)
                get_style()->paint_shadow(get_window(), Gtk::STATE_NORMAL,
                                          bevel > 0 ? Gtk::SHADOW_OUT : Gtk::SHADOW_IN, area, *this,
                                          "frame", a.get_x() + off, a.get_y() + off,
                                          a.get_width() - 2 * off, a.get_height() - 2 * off);
        }
    }
    // The tool bar's edges are drawn as theme lines. The bottom and right ones start 2 px in from
    // the far edge, so they lie inside the allocation.
    if ((edges_.l || edges_.t || edges_.r || edges_.b) && get_window()) {
        const Gtk::Allocation a = get_allocation();
        const Gdk::Rectangle area(&e->area);
        const int x0 = a.get_x(), y0 = a.get_y(), x1 = x0 + a.get_width(), y1 = y0 + a.get_height();
        if (edges_.t) get_style()->paint_hline(get_window(), Gtk::STATE_NORMAL, area, *this, "toolbar", x0, x1, y0);
        if (edges_.b) get_style()->paint_hline(get_window(), Gtk::STATE_NORMAL, area, *this, "toolbar", x0, x1, y1 - 2);
        if (edges_.l) get_style()->paint_vline(get_window(), Gtk::STATE_NORMAL, area, *this, "toolbar", y0, y1, x0);
        if (edges_.r) get_style()->paint_vline(get_window(), Gtk::STATE_NORMAL, area, *this, "toolbar", y0, y1, x1 - 2);
    }
    // The children are drawn by the base class after the bevels and edges.
    return Gtk::Fixed::on_expose_event(e);
}

// Keeps children_ and background_ in step with GTK's removal, so no later layout touches a removed
// widget.
void LayoutFixed::on_remove(Gtk::Widget* w) {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [w](const Child& c) { return c.w == w; }),
                    children_.end());
    if (background_ == w) background_ = nullptr;
    Gtk::Fixed::on_remove(w);
}

// ---- LoadedForm ----

LoadedForm::LoadedForm() = default;
LoadedForm::~LoadedForm() = default;

// Looks up a wrapper by component name. Because Register uses emplace, the first of several
// components with the same name wins; nullptr when the name is unknown.
Gtk::Widget* LoadedForm::Find(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const LfmComponent* LoadedForm::ComponentOf(const Gtk::Widget* w) const {
    const auto it = byWidget_.find(w);
    return it == byWidget_.end() ? nullptr : it->second;
}

LayoutFixed* LoadedForm::ClientOf(const std::string& name) const {
    const auto it = clients_.find(name);
    return it == clients_.end() ? nullptr : it->second;
}

Gtk::Menu* LoadedForm::Popup(const std::string& name) const {
    const auto it = popups_.find(name);
    // The form keeps owning the menu; the caller gets a plain pointer.
    return it == popups_.end() ? nullptr : it->second.get();
}

// ---- builders ----

namespace {

// Upper bound on items, rows, columns and tabs taken from a description.
constexpr int kMaxItems = 100000;

Gdk::Color ToGdk(uint32_t rgb) {
    Gdk::Color c;
    // Each 8-bit channel is scaled to 16 bits by 257, so 0xFF becomes 0xFFFF and 0 stays 0.
    c.set_rgb(static_cast<gushort>(((rgb >> 16) & 0xFF) * 257), static_cast<gushort>(((rgb >> 8) & 0xFF) * 257),
              static_cast<gushort>((rgb & 0xFF) * 257));
    return c;
}

std::string Valid(const std::string& s) { return MakeValidUtf8(s); }

// False when the property is missing or ColorToRgb cannot read it.
bool ColorOf(const LfmComponent& c, const char* prop, uint32_t& rgb) {
    const LfmValue* v = c.Prop(prop);
    return v && ColorToRgb(*v, rgb);
}

// The caption goes through CaptionMarkup, so the label shows it as markup.
Gtk::Label* MarkupLabel(const std::string& caption) {
    auto* l = Gtk::manage(new Gtk::Label());
    l->set_markup(CaptionMarkup(Valid(caption)));
    return l;
}

// Only what the choice sets overrides base: a name that is neither empty nor "default", a pixel
// height (which wins over points), bold and italic. PixelHeight 12 gives an absolute size of 12 *
// Pango::SCALE.
Pango::FontDescription FontOf(const FontChoice& f, const Pango::FontDescription& base) {
    Pango::FontDescription d = base;
    if (!f.Name.empty() && f.Name != "default") d.set_family(Valid(f.Name));
    if (f.PixelHeight > 0)
        d.set_absolute_size(f.PixelHeight * Pango::SCALE);
    else if (f.Points > 0)
        d.set_size(static_cast<int>(f.Points * Pango::SCALE));
    if (f.Bold) d.set_weight(Pango::WEIGHT_BOLD);
    if (f.Italic) d.set_style(Pango::STYLE_ITALIC);
    return d;
}

// The widget name of a style rule with this font (and text colour): widgets of one font then
// share one style, where modify_font makes a style of its own for each widget, which is slow
// to make and to free on a form of thousands. "" when the font cannot go into a rule.
std::string SharedFontStyle(const FontChoice& f, const Pango::FontDescription& base) {
    // The rules cache lives for the whole process, with one rule per distinct key. After 256
    // rules, new fonts get no rule and ApplyFont falls back to modify_font.
    static std::map<std::string, std::string> rules;
    static Pango::FontDescription lastBase;
    static std::string lastBaseText;
    // The base font's text is made again only when the base description changes.
    if (lastBaseText.empty() || !(base == lastBase)) {
        lastBase = base;
        lastBaseText = base.to_string();
    }
    char colour[16] = "";
    if (f.HasColor) std::snprintf(colour, sizeof colour, "#%06X", f.Rgb & 0xFFFFFFu);
    // The key holds everything that changes the rule: base font, name, both sizes, bold, italic
    // and colour.
    std::string key = lastBaseText + '|' + f.Name + '|' + std::to_string(f.PixelHeight) + '|' +
                      std::to_string(f.Points) + (f.Bold ? "|b" : "|") + (f.Italic ? "i|" : "|") + colour;
    if (const auto it = rules.find(key); it != rules.end()) return it->second;
    const std::string desc = FontOf(f, base).to_string();
    // A description with quotes, backslashes or newlines would break the RC text, so it gets no
    // rule.
    if (rules.size() >= 256 || desc.find_first_of("\"\\\n") != std::string::npos) return {};
    const std::string name = "qavi-font-" + std::to_string(rules.size() + 1);
    std::string rc = "style \"" + name + "\" {\n  font_name = \"" + desc + "\"\n";
    if (f.HasColor) rc += std::string("  fg[NORMAL] = \"") + colour + "\"\n  text[NORMAL] = \"" + colour + "\"\n";
    // The rule applies at any depth to widgets with this name; ApplyFont gives the widget that
    // name.
    rc += "}\nwidget \"*." + name + "\" style \"" + name + "\"\n";
    gtk_rc_parse_string(rc.c_str());
    rules.emplace(std::move(key), name);
    return name;
}

void ApplyFont(Gtk::Widget& w, const FontChoice& f) {
    if (f.IsDefault()) return;
    // The base is the widget's current style font, so the choice only changes the parts it sets.
    const Pango::FontDescription base = w.get_style() ? w.get_style()->get_font() : Pango::FontDescription();
    if (const std::string shared = SharedFontStyle(f, base); !shared.empty()) {
        w.set_name(shared);
    } else {
        w.modify_font(FontOf(f, base));
        if (f.HasColor) {
            w.modify_fg(Gtk::STATE_NORMAL, ToGdk(f.Rgb));
            w.modify_text(Gtk::STATE_NORMAL, ToGdk(f.Rgb));
        }
    }
    if (auto* label = dynamic_cast<Gtk::Label*>(&w); label && (f.Underline || f.StrikeOut)) {
        // A label without attributes of its own has none to add to: start a list.
        Pango::AttrList attrs = label->get_attributes();
        // A label without attributes hands back a list with no object; a new empty list is then
        // made and wrapped without copying.
        if (!attrs.gobj()) attrs = Pango::AttrList(pango_attr_list_new(), false);
        if (f.Underline) {
            auto u = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
            attrs.insert(u);
        }
        if (f.StrikeOut) {
            auto s = Pango::Attribute::create_attr_strikethrough(true);
            attrs.insert(s);
        }
        label->set_attributes(attrs);
    }
    // The font is passed down to every child, so labels inside buttons and frames get it too,
    // including the underline and strike-out above.
    if (auto* cont = dynamic_cast<Gtk::Container*>(&w)) {
        for (Gtk::Widget* ch : cont->get_children()) ApplyFont(*ch, f);
    }
}

Glib::RefPtr<Gdk::Pixbuf> ToPixbuf(const RgbaPicture& p) {
    // A picture whose buffer size is not Width x Height x 4 gives a null pixbuf, as does a failed
    // create.
    if (p.Width <= 0 || p.Height <= 0 || p.Rgba.size() != size_t(p.Width) * size_t(p.Height) * 4) return {};
    auto pb = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, p.Width, p.Height);
    if (!pb) return {};
    // Rows are copied one at a time because the pixbuf's rowstride may be larger than Width * 4.
    for (int y = 0; y < p.Height; ++y)
        std::copy_n(&p.Rgba[size_t(y) * p.Width * 4], size_t(p.Width) * 4, pb->get_pixels() + size_t(y) * pb->get_rowstride());
    return pb;
}

// The label texts are measured with. A label outside any window keeps the font settings it was
// made with: a new one when the screen's resolution or default font has changed since.
// generation counts the labels made, so that what was measured with an earlier one is known.
Gtk::Label& ProbeLabel(int* generation = nullptr) {
    static std::unique_ptr<Gtk::Label> probe;
    static int made = 0;
    static int dpi = 0;
    static Glib::ustring fontName;
    const Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    const int nowDpi = settings ? settings->property_gtk_xft_dpi().get_value() : 0;
    const Glib::ustring nowFont = settings ? settings->property_gtk_font_name().get_value() : Glib::ustring();
    // A new label is made when none exists yet, or when the DPI or default font setting has
    // changed. made then counts up, which lets WrapLabel tell that its lines were measured with an
    // older label.
    if (!probe || nowDpi != dpi || nowFont != fontName) {
        probe = std::make_unique<Gtk::Label>();
        ++made;
        dpi = nowDpi;
        fontName = nowFont;
    }
    if (generation) *generation = made;
    return *probe;
}

// The size of a text in the font the component shows (what only Pango can tell).
std::pair<int, int> TextSize(const LfmComponent& c, const std::string& text) {
    // The text is measured in the probe's font, or in the component's resolved font when that is
    // not the default. The result is in pixels, width first.
    Gtk::Label& probe = ProbeLabel();
    auto layout = probe.create_pango_layout(Valid(text));
    const FontChoice f = ResolveFont(c);
    if (!f.IsDefault()) layout->set_font_description(FontOf(f, probe.get_style()->get_font()));
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    return {w, h};
}

// What a builder hands to Build. Build wraps inner in an EventBox and fills client with the
// component's children, unless childrenDone.
struct Built {
    Gtk::Widget* inner = nullptr;   // nullptr: non-visual
    LayoutFixed* client = nullptr;  // where the children go
    bool leaf = true;               // the wrapper takes the clicks
    bool childrenDone = false;      // the builder placed the children itself
    bool transparent = false;       // no own background (labels)
    std::vector<LayoutFixed*> pages;  // a page control's pages' client areas
};

}  // namespace

// The shared state of one BuildLoadedForm run: the form being filled, callbacks to run after
// show_all, one radio group per parent, the form's image lists, and each wrapper's client areas.
// BuildChildren passes those areas to Put so the parent can ask them for their content size.
struct BuildCtx {
    LoadedForm& form;
    const TDFMView& view;
    std::vector<std::function<void()>> afterShow;
    std::map<const LayoutFixed*, Gtk::RadioButton::Group> radioGroups;
    std::unique_ptr<FormImageLists> imageLists;
    // A container's wrapper -> its client area (a page control's: its pages').
    std::map<const Gtk::Widget*, std::vector<LayoutFixed*>> clientOf;

    // The picture the component shows from the form's data (glyph, picture, image list); null when none.
    Glib::RefPtr<Gdk::Pixbuf> PictureFor(const LfmComponent& c) {
        RgbaPicture p;
        // PictureOf fills p; the result is null when the component shows no picture or the picture
        // cannot be turned into a pixbuf.
        return PictureOf(c, *imageLists, p) ? ToPixbuf(p) : Glib::RefPtr<Gdk::Pixbuf>();
    }

    // One group per parent client, so radio buttons in the same container exclude each other. The
    // group hangs on an extra RadioButton owned by the form (radioAnchors_) that is never placed.
    Gtk::RadioButton::Group& RadioGroup(const LayoutFixed* parent) {
        auto it = radioGroups.find(parent);
        if (it == radioGroups.end()) {
            form.radioAnchors_.push_back(std::make_unique<Gtk::RadioButton>());
            it = radioGroups.emplace(parent, form.radioAnchors_.back()->get_group()).first;
        }
        return it->second;
    }
    // The wrapper of a visual component (nullptr for a non-visual one), children included.
    Gtk::Widget* Build(const LfmComponent& c, LayoutFixed* parent);
    // Builds each child into this client. Children the registry does not know, and non-visual
    // ones, give nullptr and are skipped; a child's own client areas go with it into Put.
    void BuildChildren(const LfmComponent& c, LayoutFixed& client) {
        for (const auto& ch : c.Children) {
            Gtk::Widget* w = Build(*ch, &client);
            if (!w) continue;
            const auto sub = clientOf.find(w);
            client.Put(*w, PlaceChild(*ch, TextSize), sub == clientOf.end() ? std::vector<LayoutFixed*>() : sub->second);
        }
    }
    void Register(const LfmComponent& c, Gtk::Widget& w) {
        // byName_ keeps the first widget of a name (emplace), while byWidget_ always maps the
        // widget.
        if (!c.Name.empty()) form.byName_.emplace(c.Name, &w);
        form.byWidget_[&w] = &c;
    }
    Gtk::Menu* MenuOf(const LfmComponent& menu);
    void FillMenu(Gtk::MenuShell& shell, const LfmComponent& parent);
};

namespace {

using BuildFn = Built (*)(BuildCtx&, const LfmComponent&, LayoutFixed*);

// The component's name for assistive tools.
void Describe(Gtk::Widget& w, const std::string& name);

// The client area of a component at its designed client size, with the component's ChildSizing.
LayoutFixed* NewClient(const LfmComponent& c, Insets in = {}) {
    int w, h;
    DesignClientSize(c, w, h);
    auto* f = Gtk::manage(new LayoutFixed(w, h, in));
    ChildSizing cs = ChildSizingOf(c);
    // Only an AutoSize component with a parent is checked here. If it is not aligned and is
    // anchored on both sides of an axis, to the parent or to nothing, it keeps its far side
    // (keepFarX or keepFarY), which on_size_allocate uses.
    if (c.BoolProp("AutoSize", false) && c.Parent) {
        // Held by its parent on both sides of an axis (rule form autosizeheld).
        const Placement p = PlacementOf(c);
        auto held = [](bool a, bool b, const AnchorTie& ta, const AnchorTie& tb) {
            return a && b && (ta.control.empty() || ta.toParent) && (tb.control.empty() || tb.toParent);
        };
        const bool aligned = p.align != AlignKind::None && p.align != AlignKind::Custom;
        cs.keepFarX = !aligned && held(p.akLeft, p.akRight, p.tie[0], p.tie[2]);
        cs.keepFarY = !aligned && held(p.akTop, p.akBottom, p.tie[1], p.tie[3]);
    }
    f->SetChildSizing(cs);
    f->SetAutoSize(c.BoolProp("AutoSize", false));
    return f;
}

// 1 for raised, -1 for lowered, 0 for anything else; LayoutFixed's bevels read these signs.
int BevelOf(const std::string& v) {
    if (SameTextNoCase(v, "bvRaised")) return 1;
    if (SameTextNoCase(v, "bvLowered")) return -1;
    return 0;
}

// A scrolled window that asks for its content with its frame, as a scroll box does.
class ScrollArea : public Gtk::ScrolledWindow {
protected:
    // The request becomes the child's request plus the frame's thickness on each side, in place of
    // the scrolled window's own size. Content of 300 x 200 with a thickness of 2 asks for 304 x
    // 204.
    void on_size_request(Gtk::Requisition* r) override {
        Gtk::ScrolledWindow::on_size_request(r);
        if (const Gtk::Widget* child = get_child()) {
            const Gtk::Requisition in = child->get_requisition();
            const bool frame = get_shadow_type() != Gtk::SHADOW_NONE && get_style();
            r->width = in.width + (frame ? 2 * get_style()->get_xthickness() : 0);
            r->height = in.height + (frame ? 2 * get_style()->get_ythickness() : 0);
        }
    }
};

Built Container(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    Built b;
    // Panels and tool bars get insets for their borders inside the client; other containers get
    // none.
    const bool panel = c.ClassName == "TPanel";
    b.client = NewClient(c, panel ? PanelInsets(c) : c.ClassName == "TToolBar" ? ToolBarInsets(c) : Insets{});
    if (c.ClassName == "TToolBar") b.client->SetEdges(ToolBarInsets(c));
    if (panel) {
        // The defaults are a raised outer bevel, no inner bevel, and width 1.
        b.client->SetBevel(BevelOf(c.IdentProp("BevelOuter", "bvRaised")),
                           BevelOf(c.IdentProp("BevelInner", "bvNone")),
                           static_cast<int>(c.IntProp("BevelWidth", 1)));
        const std::string cap = c.StrProp("Caption");
        if (!cap.empty()) {
            auto* l = MarkupLabel(cap);
            const std::string al = c.IdentProp("Alignment", "taCenter");
            l->set_alignment(SameTextNoCase(al, "taLeftJustify") ? 0.f : SameTextNoCase(al, "taRightJustify") ? 1.f : 0.5f,
                             0.5f);
            // The caption is the client's background: placed as Alignment says across the whole
            // client, apart from its children.
            b.client->PutBackground(*l);
        }
        // With BorderStyle bsSingle, the client goes into an Alignment with 1 px padding, and that
        // Alignment becomes the inner widget.
        if (SameTextNoCase(c.IdentProp("BorderStyle", "bsNone"), "bsSingle")) {
            // A border of 1 px outside the client area.
            auto* border = Gtk::manage(new Gtk::Alignment(0.5, 0.5, 1, 1));
            border->set_padding(1, 1, 1, 1);
            border->add(*b.client);
            b.inner = border;
            b.leaf = false;
            return b;
        }
    } else if (c.ClassName == "TScrollBox" && c.BoolProp("AutoScroll", true)) {
        // Scroll bars where the children's content is larger than the client area; the border
        // is outside the client area.
        auto* sw = Gtk::manage(new ScrollArea());
        // A bar made invisible never shows.
        auto policy = [&](const char* bar) {
            return c.BoolProp(bar, true) ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_NEVER;
        };
        // The scrolled window keeps its scroll bars only where HorzScrollBar.Visible and
        // VertScrollBar.Visible are not false; the default is automatic.
        sw->set_policy(policy("HorzScrollBar.Visible"), policy("VertScrollBar.Visible"));
        const bool border = !SameTextNoCase(c.IdentProp("BorderStyle", "bsSingle"), "bsNone");
        sw->set_shadow_type(border ? Gtk::SHADOW_IN : Gtk::SHADOW_NONE);
        // The viewport shares the scrolled window's adjustments. SetScrolled makes the client
        // request its full content (see ScrollRequest).
        auto* vp = Gtk::manage(new Gtk::Viewport(*sw->get_hadjustment(), *sw->get_vadjustment()));
        vp->set_shadow_type(Gtk::SHADOW_NONE);
        vp->add(*b.client);
        sw->add(*vp);
        b.client->SetScrolled(true);
        b.inner = sw;
        b.leaf = false;
        return b;
    } else if (c.ClassName == "TScrollBox" && !SameTextNoCase(c.IdentProp("BorderStyle", "bsSingle"), "bsNone")) {
        // The border is outside the client area, as the frame's shadow is.
        auto* f = Gtk::manage(new Gtk::Frame());
        f->set_shadow_type(Gtk::SHADOW_IN);
        f->add(*b.client);
        b.inner = f;
        b.leaf = false;
        return b;
    } else if (c.ClassName == "TControlBar" || c.ClassName == "TCoolBar") {
        // A lowered 1 px bevel around the bar.
        b.client->SetBevel(-1, 0, 1);
        if (c.ClassName == "TCoolBar" && c.BoolProp("AutoSize", false)) {
            // Its bands give its height.
            int w = 0, h = 0;
            DesignClientSize(c, w, h);
            // A negative band height leaves the bar auto-sized. Otherwise the bar is fixed at its
            // design width and the bands' total height.
            if (const int bands = CoolBarHeight(c); bands >= 0) {
                b.client->SetAutoSize(false);
                b.client->SetRequest(w, bands);
            }
        }
    }
    // Every other container, and a panel without a single border, is its own client.
    b.inner = b.client;
    b.leaf = false;
    return b;
}

// A frame with a caption. Narrower than its caption's padding, GTK would hand the caption a
// negative width; it then shows no caption and its child fills it inside the border, as the
// LCL's group box places its client there (rule form narrowgroups).
class CaptionFrame : public Gtk::Frame {
protected:
    void on_size_allocate(Gtk::Allocation& a) override {
        Gtk::Widget* label = get_label_widget();
        const int bw = static_cast<int>(get_border_width());
        const int xt = get_style() ? get_style()->get_xthickness() : 2;
        const int yt = get_style() ? get_style()->get_ythickness() : 2;
        // GTK's frame keeps 1 px beside the caption and 2 px beyond that on each side.
        constexpr int kCaptionPads = 6;
        // The frame's own allocation is used when there is no visible caption or the room inside
        // the borders is at least 6 px. Width 10 with border 0 and thickness 2 leaves 6, so the
        // normal path runs; width 9 leaves 5 and is handled below.
        if (!label || !label->get_visible() || a.get_width() - 2 * (bw + xt) >= kCaptionPads) {
            Gtk::Frame::on_size_allocate(a);
            return;
        }
        set_allocation(a);
        // The frame's record of its child's area is written directly, so it matches what the child
        // is given.
        GtkAllocation& inside = gobj()->child_allocation;
        inside.x = a.get_x() + bw + xt;
        inside.y = a.get_y() + bw + yt;
        inside.width = std::max(1, a.get_width() - 2 * (bw + xt));
        inside.height = std::max(1, a.get_height() - 2 * (bw + yt));
        if (Gtk::Widget* child = get_child(); child && child->get_visible()) {
            Gtk::Allocation ca(inside.x, inside.y, inside.width, inside.height);
            child->size_allocate(ca);
        }
        Gtk::Allocation none(a.get_x(), a.get_y(), 0, 0);
        // The caption gets a zero size, so it shows nothing.
        label->size_allocate(none);
        queue_draw();
    }
};

Built GroupBox(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    Built b;
    auto* f = Gtk::manage(new CaptionFrame());
    // Without a caption, the frame shows only its border around the client.
    if (!c.StrProp("Caption").empty()) f->set_label_widget(*MarkupLabel(c.StrProp("Caption")));
    b.client = NewClient(c);
    f->add(*b.client);
    b.inner = f;
    b.leaf = false;
    return b;
}

Built ButtonLike(BuildCtx& ctx, const LfmComponent& c, LayoutFixed*) {
    Built b;
    const std::string& k = c.ClassName;
    if (k == "TToolButton") {
        const std::string style = c.IdentProp("Style");
        // A separator or divider style becomes a bare separator, without any button.
        if (SameTextNoCase(style, "tbsSeparator") || SameTextNoCase(style, "tbsDivider")) {
            // Across the bar: upright in a row, lying in a column.
            if (c.Parent && ToolBarVertical(*c.Parent)) b.inner = Gtk::manage(new Gtk::HSeparator());
            else b.inner = Gtk::manage(new Gtk::VSeparator());
            return b;
        }
    }
    Gtk::Button* btn = k == "TToggleBox" ? Gtk::manage(new Gtk::ToggleButton()) : Gtk::manage(new Gtk::Button());
    if (k == "TToggleBox") static_cast<Gtk::ToggleButton*>(btn)->set_active(c.BoolProp("Checked", false));
    // A tool button is flat unless Flat says false; a speed button is flat only when Flat is true.
    if (k == "TSpeedButton" || k == "TToolButton") btn->set_relief(c.BoolProp("Flat", k == "TToolButton") ? Gtk::RELIEF_NONE : Gtk::RELIEF_NORMAL);
    // The glyph beside the caption (Layout), a tool button's above it unless its bar is a List.
    const std::string glyphAt = AsciiLower(c.IdentProp("Layout", "blGlyphLeft"));
    const bool glyphAfter = glyphAt == "blglyphright" || glyphAt == "blglyphbottom";
    // Glyph and caption are stacked for tool buttons (unless the parent bar is a List) and for
    // glyphs at the top or bottom; otherwise they sit side by side.
    Gtk::Box* box = (k == "TToolButton" && !(c.Parent && c.Parent->BoolProp("List", false))) ||
                            glyphAt == "blglyphtop" || glyphAt == "blglyphbottom"
                        ? static_cast<Gtk::Box*>(Gtk::manage(new Gtk::VBox(false, 4)))
                        : static_cast<Gtk::Box*>(Gtk::manage(new Gtk::HBox(false, 4)));
    Gtk::Image* glyph = nullptr;
    if (auto pix = ctx.PictureFor(c)) {
        glyph = Gtk::manage(new Gtk::Image(pix));
        box->pack_start(*glyph, false, false);
    }
    if (k == "TColorButton") {
        auto* swatch = Gtk::manage(new Gtk::EventBox());
        uint32_t rgb = 0;
        if (ColorOf(c, "ButtonColor", rgb)) swatch->modify_bg(Gtk::STATE_NORMAL, ToGdk(rgb));
        swatch->set_size_request(16, 12);
        box->pack_start(*swatch, true, false);
    }
    const std::string cap = k == "TToolButton" ? ActionCaption(c) : ButtonCaption(c);
    // A tool button shows its caption only when its bar has ShowCaptions and the button has not
    // switched ShowCaption off; every other button always shows it.
    const bool showCaption = k != "TToolButton" || (c.Parent && c.Parent->BoolProp("ShowCaptions", false) && c.BoolProp("ShowCaption", true));
    if (!cap.empty() && showCaption) box->pack_start(*MarkupLabel(cap), true, true);
    // The glyph was packed first, so right and bottom layouts move it after the caption.
    if (glyph && glyphAfter) box->reorder_child(*glyph, -1);
    // The content sits centred in the button at its natural size.
    auto* align = Gtk::manage(new Gtk::Alignment(0.5, 0.5, 0, 0));
    align->add(*box);
    btn->add(*align);
    btn->set_focus_on_click(false);
    b.inner = btn;
    return b;
}

Built UpDown(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const bool horiz = SameTextNoCase(c.IdentProp("Orientation"), "udHorizontal");
    // A homogeneous box, so the two arrow buttons share the space evenly.
    Gtk::Box* box = horiz ? static_cast<Gtk::Box*>(Gtk::manage(new Gtk::HBox(true, 0)))
                          : static_cast<Gtk::Box*>(Gtk::manage(new Gtk::VBox(true, 0)));
    for (Gtk::ArrowType t : horiz ? std::vector{Gtk::ARROW_LEFT, Gtk::ARROW_RIGHT}
                                  : std::vector{Gtk::ARROW_UP, Gtk::ARROW_DOWN}) {
        auto* bt = Gtk::manage(new Gtk::Button());
        bt->add(*Gtk::manage(new Gtk::Arrow(t, Gtk::SHADOW_NONE)));
        box->pack_start(*bt, true, true);
    }
    Built b;
    b.inner = box;
    return b;
}

Built HeaderControl(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* box = Gtk::manage(new Gtk::HBox(false, 0));
    if (const LfmValue* s = c.Prop("Sections"); s && s->kind == LfmValue::kCollection) {
        for (const auto& item : s->CollItems) {
            // One button per section, its width taken from Width (50 when missing) and clamped by
            // ClampSize.
            auto* bt = Gtk::manage(new Gtk::Button());
            const LfmValue* t = item.Prop("Text");
            bt->add(*MarkupLabel(t && t->kind == LfmValue::kString ? t->Str : ""));
            const LfmValue* w = item.Prop("Width");
            bt->set_size_request(ClampSize(w ? w->AsInt(50) : 50), -1);
            box->pack_start(*bt, false, false);
        }
    }
    Built b;
    b.inner = box;
    return b;
}

Built EditLike(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* e = Gtk::manage(new Gtk::Entry());
    e->set_text(Valid(c.StrProp("Text")));
    // Any PasswordChar whose first byte is not zero hides the text.
    if (const std::string pw = c.StrProp("PasswordChar"); !pw.empty() && pw[0] != '\0') e->set_visibility(false);
    e->set_editable(!c.BoolProp("ReadOnly", false));
    const std::string al = c.IdentProp("Alignment");
    if (SameTextNoCase(al, "taRightJustify")) e->set_alignment(1.0);
    if (SameTextNoCase(al, "taCenter")) e->set_alignment(0.5);
    // width_chars 1 keeps the entry's natural width small, so the width the layout gives it
    // decides.
    e->set_width_chars(1);
    const std::string& k = c.ClassName;
    Built b;
    // These edit classes get a button beside the entry, ButtonWidth wide (23 when missing).
    if (k == "TDateEdit" || k == "TCalcEdit" || k == "TDirectoryEdit" || k == "TFileNameEdit") {
        auto* box = Gtk::manage(new Gtk::HBox(false, 0));
        box->pack_start(*e, true, true);
        auto* bt = Gtk::manage(new Gtk::Button("…"));
        bt->set_size_request(ClampSize(c.IntProp("ButtonWidth", 23)), -1);
        box->pack_start(*bt, false, false);
        b.inner = box;
    } else {
        b.inner = e;
    }
    return b;
}

Built SpinEdit(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    // Reads a number property: a float as it is, anything else as an integer, and def when the
    // property is missing.
    auto num = [&](const char* p, double def) {
        const LfmValue* v = c.Prop(p);
        if (!v) return def;
        if (v->kind == LfmValue::kFloat) return v->Float;
        return static_cast<double>(v->AsInt(static_cast<int64_t>(def)));
    };
    // hi is raised to lo when smaller, and Value is clamped into that range: Min 10, Max 5 and
    // Value 0 give the range 10..10 and the value 10.
    const double lo = num("MinValue", 0), hi = std::max(lo, num("MaxValue", 100));
    const double val = std::clamp(num("Value", 0), lo, hi);
    const bool isFloat = c.ClassName == "TFloatSpinEdit";
    // Only a float spin edit has decimal places, clamped to 0..20.
    const int digits = isFloat ? static_cast<int>(std::clamp<int64_t>(c.IntProp("DecimalPlaces", 2), 0, 20)) : 0;
    auto* s = Gtk::manage(new Gtk::SpinButton(0.0, static_cast<guint>(digits)));
    s->set_range(lo, hi);
    // The step is at least 1e-9, so a zero or negative Increment still gives a positive one; the
    // page step is 10.
    s->set_increments(std::max(num("Increment", 1), 1e-9), 10);
    s->set_value(val);
    s->set_width_chars(1);
    Built b;
    b.inner = s;
    return b;
}

// A panel or tool bar whose colour is the default one, its own or through ParentColor.
bool PanelOfDefaultColour(const LfmComponent& c) {
    if (c.ClassName != "TPanel" && c.ClassName != "TToolBar") return false;
    // Walks up while ParentColor is set and a parent exists. The first component that does not
    // take its parent's colour decides: the colour is the default when Color is missing or
    // clDefault.
    for (const LfmComponent* p = &c; p; p = p->Parent) {
        const bool parentColour = p->BoolProp("ParentColor", false) && p->Parent;
        if (!parentColour) return !p->Has("Color") || SameTextNoCase(p->IdentProp("Color"), "clDefault");
    }
    return true;
}

// A scroll bar as the control's ScrollBars shows it: always, when the content needs it, or never.
Gtk::PolicyType ScrollPolicy(const LfmComponent& c, const char* byDefault, bool horiz) {
    // For example, ssAutoVertical makes the vertical bar automatic and the horizontal one never
    // shown; ssBoth makes both always shown.
    const std::string s = AsciiLower(c.IdentProp("ScrollBars", byDefault));
    if (s == "ssboth" || (horiz ? s == "sshorizontal" : s == "ssvertical")) return Gtk::POLICY_ALWAYS;
    if (s == "ssautoboth" || (horiz ? s == "ssautohorizontal" : s == "ssautovertical")) return Gtk::POLICY_AUTOMATIC;
    return Gtk::POLICY_NEVER;
}

Built Memo(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* sw = Gtk::manage(new Gtk::ScrolledWindow());
    sw->set_policy(ScrollPolicy(c, "ssNone", true), ScrollPolicy(c, "ssNone", false));
    sw->set_shadow_type(Gtk::SHADOW_IN);
    auto* tv = Gtk::manage(new Gtk::TextView());
    std::string text;
    const auto lines = c.StringsProp("Lines.Strings");
    // The lines are joined with newlines, each made valid UTF-8 first.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + Valid(lines[i]);
    tv->get_buffer()->set_text(text);
    // WordWrap is on unless the description turns it off.
    tv->set_wrap_mode(c.BoolProp("WordWrap", true) ? Gtk::WRAP_WORD : Gtk::WRAP_NONE);
    tv->set_editable(!c.BoolProp("ReadOnly", false));
    sw->add(*tv);
    Built b;
    b.inner = sw;
    return b;
}

// A wrapping label breaks its lines at the width it is given, not at the one GTK guesses when
// it asks for its size.
class WrapLabel : public Gtk::Label {
public:
    explicit WrapLabel(const LfmComponent& c) : c_(c) {}

protected:
    void on_size_allocate(Gtk::Allocation& a) override {
        Gtk::Label::on_size_allocate(a);
        int xpad = 0, ypad = 0;
        get_padding(xpad, ypad);
        // The width for the lines is the allocation minus the padding on both sides.
        const int width = a.get_width() - 2 * xpad;
        // The lines are made again only for another width or measuring label (GTK makes its
        // layout anew when it has dropped it, so ours is set on each allocation from the lines kept).
        int generation = 0;
        ProbeLabel(&generation);
        // Recomputing only for a new width or a new measuring label keeps each allocation from
        // breaking the caption again.
        if (width != width_ || generation != measuredBy_) {
            width_ = width;
            measuredBy_ = generation;
            // WrapCaption breaks the caption using TextSize for measuring. The result is escaped
            // so that set_markup shows it as plain text.
            lines_ = Glib::Markup::escape_text(Valid(WrapCaption(c_, CaptionText(c_.StrProp("Caption")), width, TextSize)));
        }
        auto layout = get_layout();
        // Width -1 turns off Pango's own wrapping, so only the breaks in lines_ apply.
        layout->set_width(-1);
        layout->set_markup(lines_);
    }

private:
    // A reference: the component must outlive the label.
    const LfmComponent& c_;
    int width_ = -1;
    int measuredBy_ = 0;  // the measuring label's generation
    Glib::ustring lines_;
};

Built LabelLike(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const bool wrap = c.BoolProp("WordWrap", false);
    Gtk::Label* l = wrap ? Gtk::manage(new WrapLabel(c)) : MarkupLabel(c.StrProp("Caption"));
    // A wrapping label shows the unbroken caption as markup until its first allocation breaks it.
    if (wrap) l->set_markup(CaptionMarkup(Valid(c.StrProp("Caption"))));
    const std::string al = c.IdentProp("Alignment");
    const std::string lay = c.IdentProp("Layout");
    const float x = SameTextNoCase(al, "taCenter") ? 0.5f : SameTextNoCase(al, "taRightJustify") ? 1.f : 0.f;
    const float y = SameTextNoCase(lay, "tlCenter") ? 0.5f : SameTextNoCase(lay, "tlBottom") ? 1.f : 0.f;
    l->set_alignment(x, y);
    l->set_line_wrap(wrap);
    // Each line in its place, as the alignment says.
    if (wrap) l->set_justify(x == 0.5f ? Gtk::JUSTIFY_CENTER : x == 1.f ? Gtk::JUSTIFY_RIGHT : Gtk::JUSTIFY_LEFT);
    Built b;
    // Only a TLabel without Color lets the background show through; a coloured label or
    // TStaticText keeps its own.
    b.transparent = c.ClassName == "TLabel" && !c.Has("Color");
    // A TStaticText with any BorderStyle other than sbsNone gets a frame.
    if (c.ClassName == "TStaticText" && !SameTextNoCase(c.IdentProp("BorderStyle", "sbsNone"), "sbsNone")) {
        auto* f = Gtk::manage(new Gtk::Frame());
        f->add(*l);
        b.inner = f;
    } else {
        b.inner = l;
    }
    return b;
}

Built CheckBox(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* cb = Gtk::manage(new Gtk::CheckButton());
    cb->add(*MarkupLabel(c.StrProp("Caption")));
    const std::string st = c.IdentProp("State");
    // Checked, or a State of cbChecked, checks the box; cbGrayed shows it as inconsistent.
    cb->set_active(c.BoolProp("Checked", false) || SameTextNoCase(st, "cbChecked"));
    cb->set_inconsistent(SameTextNoCase(st, "cbGrayed"));
    cb->set_focus_on_click(false);
    Built b;
    b.inner = cb;
    b.transparent = true;
    return b;
}

Built RadioButton(BuildCtx& ctx, const LfmComponent& c, LayoutFixed* parent) {
    // Joins its parent client's group, so radio buttons in the same container exclude each other.
    auto* rb = Gtk::manage(new Gtk::RadioButton(ctx.RadioGroup(parent)));
    rb->add(*MarkupLabel(c.StrProp("Caption")));
    if (c.BoolProp("Checked", false)) rb->set_active(true);
    rb->set_focus_on_click(false);
    Built b;
    b.inner = rb;
    b.transparent = true;
    return b;
}

Built ChoiceGroup(BuildCtx& ctx, const LfmComponent& c, LayoutFixed*) {
    auto* f = Gtk::manage(new CaptionFrame());
    if (!c.StrProp("Caption").empty()) f->set_label_widget(*MarkupLabel(c.StrProp("Caption")));
    const auto items = c.StringsProp("Items.Strings");
    // At most 1000 items are built.
    const int n = static_cast<int>(std::min<size_t>(items.size(), 1000));
    // The items in rows and columns as the group's ChildSizing places them.
    int dw = 0, dh = 0;
    DesignClientSize(c, dw, dh);
    // The items get their own LayoutFixed at the group's design client size, with ChoiceItemSizing
    // for rows and columns. Its request of 0 x 0 keeps the items from enlarging the group.
    auto* t = Gtk::manage(new LayoutFixed(dw, dh));
    t->SetChildSizing(ChoiceItemSizing(c));
    t->SetRequest(0, 0);
    const bool radio = c.ClassName == "TRadioGroup";
    const int64_t index = c.IntProp("ItemIndex", -1);
    // A radio group gets a group of its own, apart from loose radio buttons with the same parent.
    if (radio) ctx.form.radioAnchors_.push_back(std::make_unique<Gtk::RadioButton>());
    Gtk::RadioButton::Group g = radio ? ctx.form.radioAnchors_.back()->get_group() : Gtk::RadioButton::Group();
    for (int i = 0; i < n; ++i) {
        Gtk::ToggleButton* tb;
        if (radio) tb = Gtk::manage(new Gtk::RadioButton(g));
        else tb = Gtk::manage(new Gtk::CheckButton());
        tb->add(*MarkupLabel(items[static_cast<size_t>(i)]));
        if (radio && i == index) tb->set_active(true);
        tb->set_focus_on_click(false);
        // The LCL names a group's items RadioButton0, CheckBox0 ...; assistive tools see those names.
        Describe(*tb, (radio ? "RadioButton" : "CheckBox") + std::to_string(i));
        // Each item's natural size is its caption's text size in the group's font.
        const auto size = TextSize(c, CaptionText(items[static_cast<size_t>(i)]));
        t->Put(*tb, ChoiceItemPlacement(size.first, size.second));
    }
    // Controls of its own lie over the items; the group takes the clicks on its items.
    Built b;
    b.client = NewClient(c);
    b.client->SetAutoSize(false);  // its size comes from its items
    // The event box lies above the items without a window of its own, so it takes their clicks for
    // the group. Everything lies in the client's background, beneath the group's own child
    // controls.
    auto* cover = Gtk::manage(new Gtk::EventBox());
    cover->set_visible_window(false);
    cover->set_above_child(true);
    cover->add(*t);
    b.client->PutBackground(*cover);
    f->add(*b.client);
    b.inner = f;
    // A group with child controls is not a leaf, so those children get their own clicks.
    b.leaf = c.Children.empty();
    return b;
}

Built Combo(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    std::vector<std::string> items = c.StringsProp("Items.Strings");
    std::string text = c.StrProp("Text");
    // A filter combo lists the filter's names and shows the first of them.
    if (c.ClassName == "TFilterComboBox") {
        items = FilterNames(c.StrProp("Filter"), kMaxItems);
        if (!items.empty()) text = items.front();
    }
    if (c.ClassName == "TColorBox") {
        // A colour box lists only its Selected colour name, without the "cl" prefix: clRed becomes
        // Red.
        std::string sel = c.IdentProp("Selected", "clBlack");
        if (StartsWith(sel, "cl")) sel = sel.substr(2);
        items = {sel};
        text = sel;
    }
    if (items.size() > kMaxItems) items.resize(kMaxItems);
    const int64_t index = c.IntProp("ItemIndex", -1);
    // Drop-down lists and owner-drawn boxes have no entry.
    const bool list = SameTextNoCase(c.IdentProp("Style"), "csDropDownList") ||
                      StartsWith(AsciiLower(c.IdentProp("Style")), "csownerdraw") || c.ClassName == "TColorBox" ||
                      c.ClassName == "TFilterComboBox";
    Built b;
    if (list) {
        auto* cb = Gtk::manage(new Gtk::ComboBoxText());
        for (const auto& i : items) cb->append_text(Valid(i));
        // An ItemIndex in range selects that item; otherwise the first item is chosen when there
        // is a text.
        if (index >= 0 && index < static_cast<int64_t>(items.size())) cb->set_active(static_cast<int>(index));
        else if (!text.empty() && !items.empty()) cb->set_active(0);
        b.inner = cb;
    } else {
        auto* cb = Gtk::manage(new Gtk::ComboBoxEntryText());
        for (const auto& i : items) cb->append_text(Valid(i));
        if (index >= 0 && index < static_cast<int64_t>(items.size())) cb->set_active(static_cast<int>(index));
        // The entry's text is set after set_active, so Text replaces the chosen item's text.
        cb->get_entry()->set_text(Valid(text));
        cb->get_entry()->set_width_chars(1);
        b.inner = cb;
    }
    return b;
}

// One column record for every list made here: a check column for check list boxes and a text
// column.
struct TextColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<bool> check;
    Gtk::TreeModelColumn<Glib::ustring> text;
    TextColumns() {
        add(check);
        add(text);
    }
};
const TextColumns& Cols() {
    // A single record shared by every store made in this file.
    static const TextColumns cols;
    return cols;
}

Gtk::ScrolledWindow* Scrolled(Gtk::Widget& w) {
    auto* sw = Gtk::manage(new Gtk::ScrolledWindow());
    sw->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    sw->set_shadow_type(Gtk::SHADOW_IN);
    sw->add(w);
    return sw;
}

Built ListLike(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const std::string& k = c.ClassName;
    auto* tv = Gtk::manage(new Gtk::TreeView());
    tv->set_headers_visible(false);
    // A tree view gets an empty store, so it shows no nodes.
    if (k == "TTreeView") {
        auto store = Gtk::TreeStore::create(Cols());
        tv->set_model(store);
        tv->append_column("", Cols().text);
    } else {
        auto store = Gtk::ListStore::create(Cols());
        if (k == "TCheckListBox") tv->append_column("", Cols().check);
        // A report-style list view gets a header and one fixed-width column per Columns item; it
        // shows no rows.
        if (k == "TListView" && SameTextNoCase(c.IdentProp("ViewStyle"), "vsReport")) {
            tv->set_headers_visible(true);
            if (const LfmValue* cols = c.Prop("Columns"); cols && cols->kind == LfmValue::kCollection) {
                for (const auto& item : cols->CollItems) {
                    const LfmValue* cap = item.Prop("Caption");
                    auto* col = Gtk::manage(new Gtk::TreeViewColumn(Valid(cap && cap->kind == LfmValue::kString ? cap->Str : "")));
                    const LfmValue* w = item.Prop("Width");
                    col->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
                    col->set_fixed_width(std::max(1, ClampSize(w ? w->AsInt(50) : 50)));
                    tv->append_column(*col);
                }
            }
        } else {
            tv->append_column("", Cols().text);
        }
        // List views and file list boxes get no rows; the others take Items.Strings, cut to
        // kMaxItems.
        auto items = k == "TListView" || k == "TFileListBox" ? std::vector<std::string>{} : c.StringsProp("Items.Strings");
        if (items.size() > kMaxItems) items.resize(kMaxItems);
        for (const auto& i : items) (*store->append())[Cols().text] = Valid(i);
        tv->set_model(store);
        // ItemIndex selects its row through a path of that index, such as "3".
        const int64_t index = c.IntProp("ItemIndex", -1);
        if (index >= 0 && index < static_cast<int64_t>(items.size()))
            tv->get_selection()->select(Gtk::TreePath(std::to_string(index)));
    }
    Built b;
    auto* sw = Scrolled(*tv);
    // A tree view shows both scroll bars unless its ScrollBars says otherwise.
    if (k == "TTreeView") sw->set_policy(ScrollPolicy(c, "ssBoth", true), ScrollPolicy(c, "ssBoth", false));
    b.inner = sw;
    return b;
}

// A string grid drawn cell by cell; only the visible cells are drawn.
class GridArea : public Gtk::DrawingArea {
public:
    GridArea(const LfmComponent& c) {
        const bool vle = c.ClassName == "TValueListEditor";
        // The counts are clamped, and the fixed rows and columns can never exceed them.
        cols_ = static_cast<int>(std::clamp<int64_t>(c.IntProp("ColCount", vle ? 2 : 5), 0, kMaxItems));
        rows_ = static_cast<int>(std::clamp<int64_t>(c.IntProp("RowCount", vle ? 2 : 5), 0, kMaxItems));
        fixedCols_ = static_cast<int>(std::clamp<int64_t>(c.IntProp("FixedCols", vle ? 0 : 1), 0, cols_));
        fixedRows_ = static_cast<int>(std::clamp<int64_t>(c.IntProp("FixedRows", 1), 0, rows_));
        colW_ = std::clamp<int>(static_cast<int>(std::clamp<int64_t>(c.IntProp("DefaultColWidth", 64), 0, kMaxCoord)), 0, kMaxCoord);
        rowH_ = std::clamp<int>(static_cast<int>(std::clamp<int64_t>(c.IntProp("DefaultRowHeight", 20), 1, kMaxCoord)), 1, kMaxCoord);
        auto ints = [&](const char* p, std::vector<int>& out) {
            if (const LfmValue* v = c.Prop(p); v && v->kind == LfmValue::kList)
                for (const auto& i : v->Items)
                    if (out.size() < kMaxItems) out.push_back(ClampSize(i.AsInt(0)));
        };
        ints("ColWidths", colWidths_);
        ints("RowHeights", rowHeights_);
        if (const LfmValue* v = c.Prop("Cells"); v && v->kind == LfmValue::kList) {
            const auto& it = v->Items;
            // Cells is a flat list: the first item is skipped, then each triple is column, row,
            // text.
            for (size_t i = 1; i + 2 < it.size(); i += 3) {
                cells_[{static_cast<int>(it[i].AsInt(-1)), static_cast<int>(it[i + 1].AsInt(-1))}] = Valid(it[i + 2].Str);
            }
        }
        // A value list editor has the two headers Name and Wert. Each "key=value" string becomes a
        // row: the part before the first '=' goes in column 0 and the rest in column 1, while a
        // string without '=' fills only column 0. rows_ is the header plus one row per string.
        if (vle) {
            cells_[{0, 0}] = "Name";
            cells_[{1, 0}] = "Wert";
            const auto strings = c.StringsProp("Strings.Strings");
            rows_ = static_cast<int>(std::min<size_t>(strings.size(), kMaxItems)) + 1;
            for (int r = 1; r < rows_; ++r) {
                const std::string& s = strings[static_cast<size_t>(r - 1)];
                const size_t eq = s.find('=');
                cells_[{0, r}] = Valid(s.substr(0, eq));
                if (eq != std::string::npos) cells_[{1, r}] = Valid(s.substr(eq + 1));
            }
        }
    }

protected:
    bool on_expose_event(GdkEventExpose*) override {
        auto win = get_window();
        if (!win) return true;
        auto cr = win->create_cairo_context();
        const int W = get_allocation().get_width(), H = get_allocation().get_height();
        cr->set_source_rgb(1, 1, 1);
        cr->paint();
        cr->set_line_width(1);
        auto layout = create_pango_layout("");
        int y = 0;
        // Drawing stops at the first row or column beyond the allocation, so only visible cells
        // are drawn. ColWidths and RowHeights give sizes where present; the defaults apply
        // elsewhere.
        for (int r = 0; r < rows_ && y < H; ++r) {
            const int rh = r < static_cast<int>(rowHeights_.size()) ? rowHeights_[static_cast<size_t>(r)] : rowH_;
            int x = 0;
            for (int col = 0; col < cols_ && x < W; ++col) {
                const int cw = col < static_cast<int>(colWidths_.size()) ? colWidths_[static_cast<size_t>(col)] : colW_;
                if (r < fixedRows_ || col < fixedCols_) {
                    cr->set_source_rgb(0.85, 0.85, 0.85);
                    cr->rectangle(x, y, cw, rh);
                    cr->fill();
                }
                cr->set_source_rgb(0.6, 0.6, 0.6);
                // The offset of 0.5 puts the 1 px grid line on pixel centres, so it stays sharp.
                cr->rectangle(x + 0.5, y + 0.5, cw, rh);
                cr->stroke();
                const auto it = cells_.find({col, r});
                if (it != cells_.end()) {
                    layout->set_text(it->second);
                    cr->set_source_rgb(0, 0, 0);
                    // The text is clipped to its cell, so a long text does not run into its
                    // neighbours.
                    cr->save();
                    cr->rectangle(x, y, cw, rh);
                    cr->clip();
                    cr->move_to(x + 2, y + 2);
                    layout->show_in_cairo_context(cr);
                    cr->restore();
                }
                x += cw;
            }
            y += rh;
        }
        return true;
    }

private:
    int cols_, rows_, fixedCols_, fixedRows_, colW_, rowH_;
    std::vector<int> colWidths_, rowHeights_;
    std::map<std::pair<int, int>, std::string> cells_;
};

Built Grid(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* f = Gtk::manage(new Gtk::Frame());
    f->set_shadow_type(Gtk::SHADOW_IN);
    f->add(*Gtk::manage(new GridArea(c)));
    Built b;
    b.inner = f;
    return b;
}

int IndexOfChild(const LfmComponent& c, const std::string& name) {
    int i = 0;
    for (const auto& ch : c.Children) {
        if (ch->Name == name) return i;
        ++i;
    }
    return -1;
}

Built Pages(BuildCtx& ctx, const LfmComponent& c, LayoutFixed*) {
    auto* nb = Gtk::manage(new Gtk::Notebook());
    const bool tabs = c.ClassName == "TPageControl";
    // ShowTabs off: no tabs, the pages take the room (rule form hiddentabs).
    nb->set_show_tabs(tabs && c.BoolProp("ShowTabs", true));
    nb->set_show_border(tabs);
    nb->set_scrollable(true);
    const std::string pos = c.IdentProp("TabPosition");
    if (SameTextNoCase(pos, "tpBottom")) nb->set_tab_pos(Gtk::POS_BOTTOM);
    if (SameTextNoCase(pos, "tpLeft")) nb->set_tab_pos(Gtk::POS_LEFT);
    if (SameTextNoCase(pos, "tpRight")) nb->set_tab_pos(Gtk::POS_RIGHT);
    // A page control's active page is the child named by ActivePage, falling back to TabIndex; a
    // notebook uses PageIndex.
    int active = tabs ? IndexOfChild(c, c.IdentProp("ActivePage")) : static_cast<int>(c.IntProp("PageIndex", 0));
    if (tabs && active < 0) active = static_cast<int>(c.IntProp("TabIndex", 0));
    int pageNo = 0, activePage = -1;
    std::vector<LayoutFixed*> pages;
    for (const auto& ch : c.Children) {
        // Pages are built without a parent client: the notebook holds them, and Build does not
        // fill this component's children again (childrenDone).
        Gtk::Widget* w = ctx.Build(*ch, nullptr);
        if (!w) continue;
        // no_show_all keeps show_all from showing a page whose TabVisible is false.
        if (!ch->BoolProp("TabVisible", true)) w->set_no_show_all(true);
        Gtk::Widget* tab = MarkupLabel(ch->StrProp("Caption"));
        if (auto pix = ctx.PictureFor(*ch)) {
            auto* hb = Gtk::manage(new Gtk::HBox(false, 2));
            hb->pack_start(*Gtk::manage(new Gtk::Image(pix)), false, false);
            hb->pack_start(*tab, true, true);
            hb->show_all();
            tab = hb;
        }
        nb->append_page(*w, *tab);
        // A notebook asks for the page it shows, a page control for the largest of its pages;
        // a page 78 x 52 when nothing in it asks for room.
        if (const auto it = ctx.clientOf.find(w); it != ctx.clientOf.end() && (tabs || pageNo == active)) {
            pages.push_back(it->second.front());
            pages.back()->SetShownPage();
        }
        if (pageNo == active) activePage = pageNo;
        ++pageNo;
    }
    // set_current_page waits until after show_all, because a notebook does not switch to a page
    // that is not shown yet.
    if (activePage >= 0) ctx.afterShow.push_back([nb, activePage] { nb->set_current_page(activePage); });
    Built b;
    b.inner = nb;
    b.leaf = false;
    // The tab row shows what lies below, as the class library draws it; the pages paint their own.
    b.transparent = true;
    b.childrenDone = true;
    b.pages = std::move(pages);
    return b;
}

Built TabControl(BuildCtx& ctx, const LfmComponent& c, LayoutFixed*) {
    auto* box = Gtk::manage(new Gtk::VBox(false, 0));
    auto* nb = Gtk::manage(new Gtk::Notebook());
    nb->set_show_border(false);
    nb->set_scrollable(true);
    auto tabs = c.StringsProp("Tabs.Strings");
    if (tabs.size() > 1000) tabs.resize(1000);
    for (const auto& t : tabs) {
        auto* empty = Gtk::manage(new Gtk::Label());
        // Each tab gets an empty page of zero height; the control's client sits in a frame below
        // the tab row.
        empty->set_size_request(-1, 0);
        nb->append_page(*empty, *MarkupLabel(t));
    }
    const int64_t index = c.IntProp("TabIndex", 0);
    if (index >= 0 && index < static_cast<int64_t>(tabs.size()))
        ctx.afterShow.push_back([nb, index] { nb->set_current_page(static_cast<int>(index)); });
    box->pack_start(*nb, false, false);
    Built b;
    b.client = NewClient(c);
    auto* frame = Gtk::manage(new Gtk::Frame());
    frame->set_shadow_type(Gtk::SHADOW_OUT);
    frame->add(*b.client);
    box->pack_start(*frame, true, true);
    b.inner = box;
    b.leaf = false;
    return b;
}

Built Range(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const std::string& k = c.ClassName;
    const double lo = static_cast<double>(c.IntProp("Min", 0));
    // A TTrackBar defaults to Max 10 and the other classes to 100. hi is at least lo, and Position
    // is clamped into the range.
    const double hi = std::max(lo, static_cast<double>(c.IntProp("Max", k == "TTrackBar" ? 10 : 100)));
    const double pos = std::clamp(static_cast<double>(c.IntProp("Position", 0)), lo, hi);
    Built b;
    if (k == "TProgressBar") {
        auto* p = Gtk::manage(new Gtk::ProgressBar());
        // The fraction is 0 for an empty range; Min 0, Max 100 and Position 25 give 0.25.
        p->set_fraction(hi > lo ? (pos - lo) / (hi - lo) : 0);
        if (SameTextNoCase(c.IdentProp("Orientation"), "pbVertical")) p->set_orientation(Gtk::PROGRESS_BOTTOM_TO_TOP);
        b.inner = p;
    } else if (k == "TTrackBar") {
        Gtk::Scale* s;
        if (SameTextNoCase(c.IdentProp("Orientation"), "trVertical")) s = Gtk::manage(new Gtk::VScale(lo, hi + 1, 1));
        else s = Gtk::manage(new Gtk::HScale(lo, hi + 1, 1));
        // The range is kept at least one wide, since a GTK range needs its minimum below its
        // maximum.
        s->set_range(lo, std::max(hi, lo + 1));
        s->set_value(pos);
        s->set_draw_value(false);
        b.inner = s;
    } else {
        Gtk::Scrollbar* s;
        if (SameTextNoCase(c.IdentProp("Kind"), "sbVertical")) s = Gtk::manage(new Gtk::VScrollbar());
        else s = Gtk::manage(new Gtk::HScrollbar());
        // PageSize is clamped to 0..range, and the upper bound is hi + page so the thumb can reach
        // Max: Min 0, Max 100 and PageSize 10 give an upper bound of 110.
        const double page = std::clamp(static_cast<double>(c.IntProp("PageSize", 0)), 0.0, hi - lo);
        s->get_adjustment()->configure(pos, lo, hi + page, 1, std::max(page, 1.0), page);
        b.inner = s;
    }
    return b;
}

Built Image(BuildCtx& ctx, const LfmComponent& c, LayoutFixed*) {
    auto* img = Gtk::manage(new Gtk::Image());
    if (auto pix = ctx.PictureFor(c)) {
        const int w = ClampSize(c.IntProp("Width", pix->get_width())), h = ClampSize(c.IntProp("Height", pix->get_height()));
        if (c.BoolProp("Stretch", false) && w > 0 && h > 0) {
            int tw = w, th = h;
            if (c.BoolProp("Proportional", false)) {
                // A proportional stretch keeps the aspect ratio by scaling with the smaller ratio:
                // a 100 x 50 picture in 60 x 60 gets a factor of 0.6 and becomes 60 x 30.
                const double f = std::min(static_cast<double>(w) / pix->get_width(), static_cast<double>(h) / pix->get_height());
                tw = std::max(1, static_cast<int>(pix->get_width() * f));
                th = std::max(1, static_cast<int>(pix->get_height() * f));
            }
            pix = pix->scale_simple(tw, th, Gdk::INTERP_BILINEAR);
        }
        img->set(pix);
    }
    // Center centres the picture in both directions; otherwise it sits at the top left.
    const float a = c.BoolProp("Center", false) ? 0.5f : 0.f;
    img->set_alignment(a, a);
    Built b;
    b.inner = img;
    b.transparent = true;
    return b;
}

// Shapes, bevels and other drawn controls.
class Drawn : public Gtk::DrawingArea {
public:
    explicit Drawn(std::function<void(const Cairo::RefPtr<Cairo::Context>&, int, int)> draw) : draw_(std::move(draw)) {}

protected:
    bool on_expose_event(GdkEventExpose*) override {
        if (auto win = get_window())
            draw_(win->create_cairo_context(), get_allocation().get_width(), get_allocation().get_height());
        return true;
    }

private:
    std::function<void(const Cairo::RefPtr<Cairo::Context>&, int, int)> draw_;
};

void SetRgb(const Cairo::RefPtr<Cairo::Context>& cr, uint32_t rgb) {
    cr->set_source_rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

Built Shape(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    uint32_t brush = 0xFFFFFF, pen = 0;
    ColorOf(c, "Brush.Color", brush);
    ColorOf(c, "Pen.Color", pen);
    const bool fill = !SameTextNoCase(c.IdentProp("Brush.Style"), "bsClear");
    const double pw = static_cast<double>(std::clamp<int64_t>(c.IntProp("Pen.Width", 1), 0, 100));
    const std::string shape = AsciiLower(c.IdentProp("Shape", "stRectangle"));
    Built b;
    b.inner = Gtk::manage(new Drawn([=](const Cairo::RefPtr<Cairo::Context>& cr, int W, int H) {
        // The path is inset by half the pen width, so the stroke lies inside the allocation.
        double x = pw / 2, y = pw / 2, w = W - pw, h = H - pw;
        // Square kinds use the smaller side, centred.
        if (shape == "stsquare" || shape == "stcircle" || shape == "stroundsquare") {
            const double s = std::min(w, h);
            x += (w - s) / 2;
            y += (h - s) / 2;
            w = h = s;
        }
        if (shape == "stcircle" || shape == "stellipse") {
            cr->save();
            cr->translate(x + w / 2, y + h / 2);
            // The ellipse is a unit circle scaled to size. The scale is at least 0.1, so a zero
            // size does not give a degenerate cairo matrix.
            cr->scale(std::max(w / 2, 0.1), std::max(h / 2, 0.1));
            cr->arc(0, 0, 1, 0, 2 * M_PI);
            cr->restore();
        } else if (shape == "sttriangle") {
            cr->move_to(x + w / 2, y);
            cr->line_to(x + w, y + h);
            cr->line_to(x, y + h);
            cr->close_path();
        } else if (shape == "stroundrect" || shape == "stroundsquare") {
            // The corner radius is a quarter of the smaller side.
            const double r = std::min(w, h) / 4;
            cr->move_to(x + r, y);
            cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
            cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
            cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
            cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cr->close_path();
        } else {
            cr->rectangle(x, y, w, h);
        }
        // fill_preserve keeps the path for the stroke that follows.
        if (fill) {
            SetRgb(cr, brush);
            cr->fill_preserve();
        }
        SetRgb(cr, pen);
        cr->set_line_width(pw);
        cr->stroke();
    }));
    return b;
}

Built Bevel(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const std::string shape = AsciiLower(c.IdentProp("Shape", "bsBox"));
    const bool raised = SameTextNoCase(c.IdentProp("Style"), "bsRaised");
    Built b;
    b.transparent = true;
    b.inner = Gtk::manage(new Drawn([=](const Cairo::RefPtr<Cairo::Context>& cr, int W, int H) {
        const uint32_t dark = 0x808080, light = 0xFFFFFF;
        // Raised draws light on the top and left and dark on the bottom and right; lowered swaps
        // them.
        const uint32_t tl = raised ? light : dark, br = raised ? dark : light;
        cr->set_line_width(1);
        auto line = [&](uint32_t col, double x1, double y1, double x2, double y2) {
            SetRgb(cr, col);
            cr->move_to(x1, y1);
            cr->line_to(x2, y2);
            cr->stroke();
        };
        // Box and frame both draw the four edges; an unknown shape draws nothing.
        if (shape == "bsbox" || shape == "bsframe") {
            line(tl, 0.5, 0.5, W - 0.5, 0.5);
            line(tl, 0.5, 0.5, 0.5, H - 0.5);
            line(br, W - 0.5, 0.5, W - 0.5, H - 0.5);
            line(br, 0.5, H - 0.5, W - 0.5, H - 0.5);
        } else if (shape == "bstopline") {
            // Each line shape is two 1 px lines, dark then light, along its edge.
            line(dark, 0, 0.5, W, 0.5);
            line(light, 0, 1.5, W, 1.5);
        } else if (shape == "bsbottomline") {
            line(dark, 0, H - 1.5, W, H - 1.5);
            line(light, 0, H - 0.5, W, H - 0.5);
        } else if (shape == "bsleftline") {
            line(dark, 0.5, 0, 0.5, H);
            line(light, 1.5, 0, 1.5, H);
        } else if (shape == "bsrightline") {
            line(dark, W - 1.5, 0, W - 1.5, H);
            line(light, W - 0.5, 0, W - 0.5, H);
        }
    }));
    return b;
}

Built Arrow(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    const std::string t = AsciiLower(c.IdentProp("ArrowType", "atLeft"));
    const Gtk::ArrowType at = t == "atup" ? Gtk::ARROW_UP : t == "atdown" ? Gtk::ARROW_DOWN : t == "atright" ? Gtk::ARROW_RIGHT : Gtk::ARROW_LEFT;
    Built b;
    b.inner = Gtk::manage(new Gtk::Arrow(at, Gtk::SHADOW_OUT));
    b.transparent = true;
    return b;
}

Built Plain(BuildCtx&, const LfmComponent&, LayoutFixed*) {
    Built b;
    // Nothing of its own to paint: what lies below shows through.
    b.inner = Gtk::manage(new Gtk::Alignment());
    b.transparent = true;
    return b;
}

// A splitter with the theme's grip in its middle, along its length.
class SplitterArea : public Gtk::DrawingArea {
protected:
    bool on_expose_event(GdkEventExpose* e) override {
        const Gtk::Allocation a = get_allocation();
        // Wider than high means a horizontal splitter; the grip is at most 30 px long and centred
        // along it.
        const bool across = a.get_width() >= a.get_height();
        const int len = std::min(30, across ? a.get_width() : a.get_height());
        const int x = across ? (a.get_width() - len) / 2 : 0, y = across ? 0 : (a.get_height() - len) / 2;
        gtk_paint_handle(get_style()->gobj(), get_window()->gobj(), GTK_STATE_NORMAL, GTK_SHADOW_NONE, &e->area,
                         GTK_WIDGET(gobj()), "paned", x, y, across ? len : a.get_width(),
                         across ? a.get_height() : len, across ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
        return true;
    }
};

Built Splitter(BuildCtx&, const LfmComponent&, LayoutFixed*) {
    Built b;
    b.inner = Gtk::manage(new SplitterArea());
    return b;
}

Built StatusBar(BuildCtx&, const LfmComponent& c, LayoutFixed*) {
    auto* box = Gtk::manage(new Gtk::HBox(false, 2));
    auto panel = [&](const std::string& text, int width, bool expand) {
        auto* f = Gtk::manage(new Gtk::Frame());
        f->set_shadow_type(Gtk::SHADOW_IN);
        auto* l = Gtk::manage(new Gtk::Label(Valid(text)));
        l->set_alignment(0, 0.5);
        f->add(*l);
        if (width >= 0) f->set_size_request(width, -1);
        box->pack_start(*f, expand, expand);
    };
    const LfmValue* panels = c.Prop("Panels");
    // One panel shows SimpleText when SimplePanel is true, which is the default. The exception is
    // a description with no SimplePanel and a non-empty Panels collection: it gets the panel list
    // instead.
    if (c.BoolProp("SimplePanel", true) && !(panels && panels->kind == LfmValue::kCollection && !c.Has("SimplePanel") && !panels->CollItems.empty())) {
        panel(c.StrProp("SimpleText"), -1, true);
    } else if (panels && panels->kind == LfmValue::kCollection) {
        const size_t n = std::min<size_t>(panels->CollItems.size(), 1000);
        for (size_t i = 0; i < n; ++i) {
            const auto& item = panels->CollItems[i];
            const LfmValue* t = item.Prop("Text");
            const LfmValue* w = item.Prop("Width");
            // The last panel expands to fill the bar; each width comes from Width, 50 when
            // missing.
            panel(t && t->kind == LfmValue::kString ? t->Str : "", ClampSize(w ? w->AsInt(50) : 50), i + 1 == n);
        }
    }
    Built b;
    b.inner = box;
    return b;
}

// An empty Built has a null inner, so Build returns nullptr and nothing is placed.
Built NonVisual(BuildCtx&, const LfmComponent&, LayoutFixed*) { return {}; }

struct NoCaseLess {
    // Orders ASCII names without regard to case, so the registry finds "tbutton" under "TButton".
    bool operator()(const std::string& a, const std::string& b) const { return AsciiLower(a) < AsciiLower(b); }
};

// The builder of each WidgetKind of ViewerClasses.
BuildFn BuilderOf(WidgetKind k) {
    switch (k) {
    case WidgetKind::Container: return Container;
    case WidgetKind::GroupBox: return GroupBox;
    case WidgetKind::ButtonLike: return ButtonLike;
    case WidgetKind::UpDown: return UpDown;
    case WidgetKind::HeaderControl: return HeaderControl;
    case WidgetKind::EditLike: return EditLike;
    case WidgetKind::SpinEdit: return SpinEdit;
    case WidgetKind::Memo: return Memo;
    case WidgetKind::LabelLike: return LabelLike;
    case WidgetKind::CheckBox: return CheckBox;
    case WidgetKind::RadioButton: return RadioButton;
    case WidgetKind::ChoiceGroup: return ChoiceGroup;
    case WidgetKind::Combo: return Combo;
    case WidgetKind::ListLike: return ListLike;
    case WidgetKind::Grid: return Grid;
    case WidgetKind::Pages: return Pages;
    case WidgetKind::TabControl: return TabControl;
    case WidgetKind::Range: return Range;
    case WidgetKind::Image: return Image;
    case WidgetKind::Shape: return Shape;
    case WidgetKind::Bevel: return Bevel;
    case WidgetKind::Arrow: return Arrow;
    case WidgetKind::Plain: return Plain;
    case WidgetKind::Splitter: return Splitter;
    case WidgetKind::StatusBar: return StatusBar;
    case WidgetKind::NonVisual: return NonVisual;
    }
    // Reached only for a value outside the cases above; Registry leaves such classes out.
    return nullptr;
}

const std::map<std::string, BuildFn, NoCaseLess>& Registry() {
    // Built once, on first use, from ViewerClasses; a class whose kind has no builder is left out.
    static const std::map<std::string, BuildFn, NoCaseLess> reg = [] {
        std::map<std::string, BuildFn, NoCaseLess> m;
        for (const ViewerClass& c : ViewerClasses())
            if (const BuildFn f = BuilderOf(c.widget)) m[c.name] = f;
        return m;
    }();
    return reg;
}

void Describe(Gtk::Widget& w, const std::string& name) {
    if (auto acc = w.get_accessible()) acc->set_description(Valid(name));
}

}  // namespace

void BuildCtx::FillMenu(Gtk::MenuShell& shell, const LfmComponent& parent) {
    for (const auto& ch : parent.Children) {
        // Only TMenuItem children become entries; other children are skipped.
        if (ch->ClassName != "TMenuItem") continue;
        // Caption, Checked, Enabled and Visible of an item with an Action come from the action.
        const std::string cap = ActionCaption(*ch);
        auto flag = [&](const char* prop, bool def) {
            const std::string v = ActionProp(*ch, prop);
            // An empty action property keeps the default; any other value is true only for "True",
            // in any case.
            return v.empty() ? def : SameTextNoCase(v, "True");
        };
        Gtk::MenuItem* item;
        // A caption of "-" becomes a separator; it gets no label and no submenu.
        if (cap == "-") {
            item = Gtk::manage(new Gtk::SeparatorMenuItem());
        } else {
            // A checked item becomes a check item, and its picture is not shown; otherwise a
            // picture makes an image item.
            if (flag("Checked", false)) {
                auto* ci = Gtk::manage(new Gtk::CheckMenuItem());
                ci->set_active(true);
                ci->set_draw_as_radio(ch->BoolProp("RadioItem", false));
                item = ci;
            } else if (auto pix = PictureFor(*ch)) {
                auto* im = Gtk::manage(new Gtk::ImageMenuItem());
                im->set_image(*Gtk::manage(new Gtk::Image(pix)));
                im->set_always_show_image(true);
                item = im;
            } else {
                item = Gtk::manage(new Gtk::MenuItem());
            }
            auto* l = MarkupLabel(cap);
            l->set_alignment(0, 0.5);
            item->add(*l);
            // Children build a submenu, filled by recursion.
            if (!ch->Children.empty()) {
                auto* sub = Gtk::manage(new Gtk::Menu());
                FillMenu(*sub, *ch);
                item->set_submenu(*sub);
            }
        }
        item->set_sensitive(flag("Enabled", true));
        // no_show_all keeps show_all_children from showing an invisible item.
        if (!flag("Visible", true)) item->set_no_show_all(true);
        Describe(*item, ch->Name);
        // Menu items are registered too, but HookAllComponents skips them because they are not
        // event boxes.
        Register(*ch, *item);
        shell.append(*item);
    }
}

Gtk::Menu* BuildCtx::MenuOf(const LfmComponent& menu) {
    auto m = std::make_unique<Gtk::Menu>();
    FillMenu(*m, menu);
    m->show_all_children();
    Gtk::Menu* raw = m.get();
    // The form owns the popup; a second menu with the same name replaces the first.
    form.popups_[menu.Name] = std::move(m);
    return raw;
}

Gtk::Widget* BuildCtx::Build(const LfmComponent& c, LayoutFixed* parent) {
    const auto& reg = Registry();
    const auto it = reg.find(c.ClassName);
    if (it == reg.end()) return nullptr;  // the reader lets no unknown class through
    // A popup menu is built into form.popups_ before its class's own builder runs.
    if (c.ClassName == "TPopupMenu") MenuOf(c);
    Built b = it->second(*this, c, parent);
    if (!b.inner) return nullptr;
    // Each visual component is wrapped in an EventBox; the wrapper is what gets registered, placed
    // and hooked.
    auto* wrap = Gtk::manage(new Gtk::EventBox());
    wrap->add(*b.inner);
    // A leaf's wrapper lies above its control and takes its clicks; a container lets its children
    // get theirs.
    wrap->set_above_child(b.leaf);
    Describe(*wrap, c.Name);
    Register(c, *wrap);
    if (b.client && !c.Name.empty()) form.clients_[c.Name] = b.client;
    // The parent's BuildChildren passes these areas to Put; a page control passes its shown pages
    // instead.
    if (b.client) clientOf[wrap] = {b.client};
    else if (!b.pages.empty()) clientOf[wrap] = b.pages;

    uint32_t rgb = 0;
    // A colour of its own (without ParentColor) goes to the wrapper's background and the widget's
    // base colour, and to the widget's background when it has no client.
    if (ColorOf(c, "Color", rgb) && !c.BoolProp("ParentColor", false)) {
        wrap->modify_bg(Gtk::STATE_NORMAL, ToGdk(rgb));
        b.inner->modify_base(Gtk::STATE_NORMAL, ToGdk(rgb));
        if (!b.client) b.inner->modify_bg(Gtk::STATE_NORMAL, ToGdk(rgb));
    } else if (b.transparent || b.leaf) {
        // Only an input window over the control: nothing of its own to paint.
        wrap->set_visible_window(false);
    } else if (PanelOfDefaultColour(c)) {
        // The class library paints panels and tool bars of the default colour lighter than the form, in the
        // theme's prelight background; the theme is known once the panel is on the screen.
        wrap->signal_realize().connect(Guarded([wrap] {
            const Gdk::Color light = wrap->get_style()->get_bg(Gtk::STATE_PRELIGHT);
            // The prelight colour is set only when it differs from the current background.
            if (!(wrap->get_style()->get_bg(Gtk::STATE_NORMAL) == light)) wrap->modify_bg(Gtk::STATE_NORMAL, light);
        }));
    }
    if (!c.BoolProp("ParentColor", false) &&
        (SameTextNoCase(c.IdentProp("Color"), "clBtnFace") || SameTextNoCase(c.IdentProp("Color"), "clForm"))) {
        // The face colour of the theme, also where the widget shows its text (lists, edits).
        Gtk::Widget* inner = b.inner;
        // The theme's style is known once the widget is realized. The base colour of the widget,
        // and of a Bin's child such as the text view inside a scrolled window, becomes the face
        // background.
        inner->signal_realize().connect(Guarded([inner] {
            const Gdk::Color face = inner->get_style()->get_bg(Gtk::STATE_NORMAL);
            auto* bin = dynamic_cast<Gtk::Bin*>(inner);
            for (Gtk::Widget* w : {inner, bin ? bin->get_child() : nullptr})
                if (w && !(w->get_style()->get_base(Gtk::STATE_NORMAL) == face)) w->modify_base(Gtk::STATE_NORMAL, face);
        }));
    }
    // The font goes to the inner widget tree, not to the wrapper.
    ApplyFont(*b.inner, ResolveFont(c));
    // Tool buttons take their hint and enabled state from their action.
    const std::string hint = c.ClassName == "TToolButton" ? ActionProp(c, "Hint") : c.StrProp("Hint");
    if (!hint.empty()) wrap->set_tooltip_text(Valid(hint));
    const std::string enabled = c.ClassName == "TToolButton" ? ActionProp(c, "Enabled") : c.IdentProp("Enabled");
    // Only an Enabled of "False" disables; a missing or other value leaves the widget enabled.
    if (SameTextNoCase(enabled, "False")) b.inner->set_sensitive(false);
    if (!c.BoolProp("Visible", true)) wrap->set_no_show_all(true);
    // Children are built last, after the wrapper is set up, except where the builder placed them
    // itself.
    if (b.client && !b.childrenDone) BuildChildren(c, *b.client);
    return wrap;
}

std::unique_ptr<LoadedForm> BuildLoadedForm(const TDFMView& view) {
    // Without a root component there is no form: nullptr.
    if (!view.FRoot) return nullptr;
    const LfmComponent& root = *view.FRoot;
    auto form = std::make_unique<LoadedForm>();
    // The fields follow BuildCtx's order: form, view, afterShow, radioGroups, imageLists,
    // clientOf.
    BuildCtx ctx{*form, view, {}, {}, std::make_unique<FormImageLists>(root), {}};
    form->root_ = std::make_unique<Gtk::EventBox>();
    Gtk::EventBox& top = *form->root_;
    // For assistive tools, a frame is named by its root component's name and a form by kRootName.
    if (auto acc = top.get_accessible()) acc->set_name(view.FFrame ? Valid(root.Name) : std::string(kRootName));
    // The root is mapped by widget but not by name, so Find does not return it.
    form->byWidget_[&top] = &root;
    auto* box = Gtk::manage(new Gtk::VBox(false, 0));
    top.add(*box);
    const int dw = std::max(0, view.FDesignWidth), dh = std::max(0, view.FDesignHeight);
    auto* client = Gtk::manage(new LayoutFixed(dw, dh));
    // A form is as large as its Width and Height say; ClientWidth and ClientHeight stand in only
    // where these are missing, and are the size its controls' anchors were designed in (rule
    // form formsize).
    form->Width = view.FFrame ? dw : std::min(dw + view.FBorderExtra, kMaxCoord);
    form->Height = view.FFrame ? dh : std::min(dh + view.FBorderExtra, kMaxCoord);
    if (!view.FFrame && root.Has("Width")) form->Width = ClampSize(root.IntProp("Width", form->Width));
    if (!view.FFrame && root.Has("Height")) form->Height = ClampSize(root.IntProp("Height", form->Height));
    client->SetRequest(form->Width, form->Height);
    // The area its children are laid out in is as wide as its scroll range at least (rule
    // form scrollrange).
    if (!view.FFrame) client->SetRangeWidth(ClampSize(root.IntProp("HorzScrollBar.Range", 0)));
    // The root's client area is registered under the root's name.
    form->clients_[root.Name] = client;
    // The main menu named by the root.
    Gtk::MenuBar* menuBar = nullptr;
    // Only a TMainMenu child whose name equals Menu becomes the menu bar, above the client.
    if (const std::string menu = root.IdentProp("Menu"); !menu.empty()) {
        for (const auto& ch : root.Children) {
            if (ch->Name == menu && ch->ClassName == "TMainMenu") {
                menuBar = Gtk::manage(new Gtk::MenuBar());
                ctx.FillMenu(*menuBar, *ch);
                box->pack_start(*menuBar, false, false);
                break;
            }
        }
    }
    box->pack_start(*client, true, true);
    uint32_t rgb = 0;
    if (ColorOf(root, "Color", rgb)) top.modify_bg(Gtk::STATE_NORMAL, ToGdk(rgb));
    ctx.BuildChildren(root, *client);
    // show_all comes before measuring, because the AutoSize request and the menu bar's height
    // below need shown widgets; parts marked no_show_all stay hidden. Without AutoSize, a Height
    // of 400 with a 25 px menu bar leaves the client 375.
    top.show_all();
    // The menu bar is part of the form's height; an AutoSize form takes its children's size.
    const int menuH = menuBar ? menuBar->size_request().height : 0;
    // A frame takes its children's size only where its own text says so, as the LCL does.
    if (view.FFrame ? view.FFrameAutoSize : root.BoolProp("AutoSize", false)) {
        // The form's size then comes from the client's request; the height, menu bar included, is
        // capped at kMaxCoord.
        client->SetAutoSize(true, true);
        const Gtk::Requisition req = client->size_request();
        form->Width = req.width;
        form->Height = std::min(req.height + menuH, kMaxCoord);
    } else {
        // The form's outer Height holds the menu bar and the client area.
        client->SetRequest(form->Width, std::max(0, form->Height - menuH));
    }
    // The deferred steps run last, after everything is shown.
    for (auto& f : ctx.afterShow) f();
    return form;
}

// The lookup ignores case, like Build's.
bool HasWidgetBuilder(std::string_view className) { return Registry().count(std::string(className)) > 0; }

// Marker texts are measured in the host's font as it is at this call; a later font change is not
// followed unless this runs again.
void UseHostFontForMarkers(Gtk::Widget& host) {
    const Pango::FontDescription font = host.get_style() ? host.get_style()->get_font() : Pango::FontDescription();
    SetMarkerTextWidth([font](const std::string& text) {
        // The probe label's layout is used with the host's font set on it.
        auto layout = ProbeLabel().create_pango_layout(MakeValidUtf8(text));
        layout->set_font_description(font);
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        return w;
    });
}

void HookAllComponents(TDFMView& view, LoadedForm& form) {
    for (const auto& [widget, comp] : form.byWidget_) {
        // The root widget, the root component and frames get no hook.
        if (widget == form.root_.get() || comp == view.FRoot.get() || comp->ClassName == "TFrame") continue;
        auto* box = dynamic_cast<Gtk::EventBox*>(const_cast<Gtk::Widget*>(widget));
        if (!box) continue;  // menu items publish no mouse-down
        const LfmComponent* c = comp;
        // Leaf wrappers lie above their widget and take its clicks; a container's children get
        // theirs first, and a handled press goes no further up.
        box->signal_button_press_event().connect(
            GuardedR<bool, GdkEventButton*>(false, [&view, c](GdkEventButton* e) {
                // Double and triple clicks are swallowed, and only single presses reach the
                // handler. Returning true stops the press from going on to the parent wrappers.
                if (e->type != GDK_BUTTON_PRESS) return true;
                if (view.FHookHandler) view.FHookHandler(*c, ViewerClick{static_cast<int>(e->button), e->time});
                return true;
            }),
            false);
    }
}

}  // namespace qavi
