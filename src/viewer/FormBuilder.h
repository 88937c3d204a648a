// Turns a loaded component model into GTK widgets: one builder per WidgetKind (a known class's
// row in ViewerClasses names its kind), containers that place their children as the class
// library does, inert non-visual components.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/menu.h>
#include <gtkmm/radiobutton.h>

#include "viewer/FormLayout.h"

namespace qavi {

class TDFMView;
struct LfmComponent;

// A container placing its children by Align, Anchors and BorderSpacing. designW x designH is
// the client size the children were designed for.
class LayoutFixed : public Gtk::Fixed {
public:
    LayoutFixed(int designW, int designH, Insets insets = {});
    // clients: the child's own LayoutFixed when it is a container, its pages' for a page control.
    void Put(Gtk::Widget& child, const Placement& placement, std::vector<LayoutFixed*> clients = {});
    // A widget filling the whole area below the children (a panel's caption).
    void PutBackground(Gtk::Widget& w);
    // The size asked for (default: the designed size).
    void SetRequest(int w, int h);
    // Drawn frame of a panel: 0 none, 1 raised, -1 lowered.
    void SetBevel(int outer, int inner, int width);
    // Etched lines along the sides a tool bar's EdgeBorders name (2 px each).
    void SetEdges(Insets edges) { edges_ = edges; }
    void SetChildSizing(const ChildSizing& cs) { sizing_ = cs; }
    // Asks for the size of its children instead of the designed size (AutoSize).
    // keepUnasked: on an axis where no child asks for room it keeps its size (a form), else it
    // asks for none.
    void SetAutoSize(bool on, bool keepUnasked = false) {
        autoSize_ = on;
        keepUnasked_ = keepUnasked;
    }
    // The page a notebook shows: the notebook, AutoSize or not, asks for its content, for
    // 78 x 52 when none of its children asks for room.
    void SetShownPage() { shownPage_ = true; }
    // A scroll box's client: asks for its children's content, the area its scroll bars scroll.
    void SetScrolled(bool on) { scrolled_ = on; }
    // A scrolling form's HorzScrollBar.Range: its children are laid out at least that wide.
    void SetRangeWidth(int w) { rangeW_ = w; }

protected:
    void on_size_request(Gtk::Requisition* r) override;
    void on_size_allocate(Gtk::Allocation& a) override;
    bool on_expose_event(GdkEventExpose* e) override;
    void on_remove(Gtk::Widget* w) override;

private:
    struct Child {
        Gtk::Widget* w;
        Placement placement;
        std::vector<LayoutFixed*> clients;
    };
    std::vector<Child> children_;
    Gtk::Widget* background_ = nullptr;
    int designW_, designH_, reqW_, reqH_;
    Insets insets_;
    ChildSizing sizing_;
    bool autoSize_ = false, keepUnasked_ = false;
    // Its parent asks for its content size (its size follows what it asks for there); the size
    // with its insets from the last request, -1 when not asked.
    bool asked_ = false;
    int contentW_ = -1, contentH_ = -1;
    bool shownPage_ = false;
    int shiftX_ = 0, shiftY_ = 0;
    std::vector<Placement> Measured() const;
    bool scrolled_ = false;
    int rangeW_ = 0;
    void ScrollRequest(Gtk::Requisition* r);
    int bevelOuter_ = 0, bevelInner_ = 0, bevelWidth_ = 1;
    Insets edges_;
    // The width an AutoSize tool bar was given: its rows wrap at it (-1 before the first).
    int barW_ = -1;
    // The width a container with cells of wrapping labels was given: it asks for the height
    // of its lines there (-1 before the first).
    int wrapW_ = -1;
};

// The widgets of one loaded form.
class LoadedForm {
public:
    LoadedForm();
    ~LoadedForm();
    LoadedForm(const LoadedForm&) = delete;
    LoadedForm& operator=(const LoadedForm&) = delete;

    // The root: an event box the size of the form, to be put into a window.
    Gtk::EventBox& Root() { return *root_; }
    // The widget made for the component of that name (exact case), nullptr when none.
    Gtk::Widget* Find(const std::string& name) const;
    // The component a widget was made for, nullptr when none.
    const LfmComponent* ComponentOf(const Gtk::Widget* w) const;
    // The client area of a container component (where its children are placed).
    LayoutFixed* ClientOf(const std::string& name) const;
    // Popup menus are kept by name, never attached to a control.
    Gtk::Menu* Popup(const std::string& name) const;
    int Width = 0, Height = 0;

    // Filled by the builder.
    std::unique_ptr<Gtk::EventBox> root_;
    std::map<std::string, Gtk::Widget*> byName_;
    std::map<const Gtk::Widget*, const LfmComponent*> byWidget_;
    std::map<std::string, LayoutFixed*> clients_;
    std::map<std::string, std::unique_ptr<Gtk::Menu>> popups_;
    std::vector<std::unique_ptr<Gtk::RadioButton>> radioAnchors_;
};

// Builds the widgets of the view's last load; nullptr when it has no root. The model must
// outlive the result.
std::unique_ptr<LoadedForm> BuildLoadedForm(const TDFMView& view);
// Whether a widget builder exists for the class (any case; every row of ViewerClasses has one).
bool HasWidgetBuilder(std::string_view className);
// Measures marker label texts in the font of the given widget (the host window).
void UseHostFontForMarkers(Gtk::Widget& host);

// Gives every loaded object's widget the view's mouse-down handler (FHookHandler, read at each
// press): each reports its own presses, once. Menu items and the root take none.
void HookAllComponents(TDFMView& view, LoadedForm& form);

}  // namespace qavi
