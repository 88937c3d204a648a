// Placement of loaded controls as the class library does it: Align in its order (top, bottom,
// left, right, client), BorderSpacing, and Anchors keeping their distances when the parent's
// client area differs from its designed size. Also colours, fonts and captions of loaded
// components as plain values. The rules are in FormLayout*.cpp, one file per rule family (each
// names its rule forms in tests/fixtures/lcl-layout-rules/); the values in FormValues.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct LfmComponent;
struct LfmValue;

struct Insets {
    int l = 0, t = 0, r = 0, b = 0;
};

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const LayoutRect&) const = default;
};

enum class AlignKind { None, Top, Bottom, Left, Right, Client, Custom };

// Where one side of a control is tied (AnchorSide…): to a sibling by name or to the parent,
// at the other control's top/left, bottom/right or centre.
enum class SideRef { Top, Bottom, Center };
struct AnchorTie {
    std::string control;  // "" none
    bool toParent = false;
    SideRef side = SideRef::Top;
};

struct Placement {
    std::string name;
    LayoutRect design;  // Left, Top, Width, Height
    AlignKind align = AlignKind::None;
    bool akLeft = true, akTop = true, akRight = false, akBottom = false;
    AnchorTie tie[4];   // left, top, right, bottom
    int spL = 0, spT = 0, spR = 0, spB = 0;  // BorderSpacing, Around included
    int minW = 0, maxW = 0, minH = 0, maxH = 0;  // Constraints; 0 = none
    bool visible = true;
    // Sized to its content on each axis (natW x natH); an axis held by two anchors, or filled
    // by its Align, keeps the size the anchors or the Align give.
    bool autoSize = false;  // both axes
    bool autoH = false;     // the height only (edits, combo boxes)
    int natW = 0, natH = 0;
    bool toolButton = false;  // a tool bar's button or separator: natW x natH is its size
    bool natGiven = false;    // natW x natH come from the text, not from the widget
    // In a ChildSizing cell: the size the control asks for there (0: its size before the
    // layout), and where it sits in its cell on each axis (BorderSpacing.CellAlign…).
    int cellW = 0, cellH = 0;
    // In a cell it asks for the height its widget asks for (natH) though it is not AutoSize.
    bool cellNatH = false;
    // What it asks for where its size is not held (aligned across, between two anchors) and it
    // does not size itself: its caption's size, a container's content; -1: its designed size.
    int prefW = -1, prefH = -1;
    int inner = 0;  // BorderSpacing.InnerBorder: added on each side of the content size
    bool emptyPanel = false;  // a panel without controls: asks for no size between two anchors
    // In what an AutoSize container asks for: tied below a sibling and held at the bottom by
    // the container, the room above it counts HorizontalSpacing (rule form tiedheldbelow).
    bool gapAcross = false;
    // The design view's picture of a non-visual component: it stays at its Left and Top and
    // takes no part in what an AutoSize container asks for or moves, as the LCL has no control there.
    bool marker = false;
    // Held by the container at both sides of an axis (set by AskedPlacements): it asks for its
    // spacing and size there wherever it sits, and the AutoSize shift does not count it.
    bool spanH = false, spanV = false;
    // An AutoSize label with WordWrap: its height when its width is held at w; empty otherwise.
    std::function<int(int w)> heightAt;
    // And the width of its widest line there.
    std::function<int(int w)> widthAt;
    // And what it asks for where its width is held: its lines broken at its designed width
    // (-1: not such a label).
    int wrapW = -1, wrapH = -1;
    enum class Cell : uint8_t { Fill, LeftTop, Center, RightBottom };
    Cell inCellH = Cell::Fill, inCellV = Cell::Fill;
};

// The size of a text in the font a component shows; only the widget toolkit can tell it, so
// the widget builder measures it and tests fill it in.
using LayoutTextSize = std::function<std::pair<int, int>(const LfmComponent& c, const std::string& text)>;
// The placement of a child as its container lays it out: PlacementOf, and the content size of
// tool buttons, AutoSize buttons and empty labels from their captions. Other content sizes
// (natW x natH of labels, check boxes, edits) come from the widget.
Placement PlaceChild(const LfmComponent& c, const LayoutTextSize& text);
// The caption with a line end where a label w px wide breaks it: at the spaces before words
// that do not fit, and between the characters of a word wider than w.
std::string WrapCaption(const LfmComponent& c, const std::string& caption, int w, const LayoutTextSize& text);

// ChildSizing of a container.
struct ChildSizing {
    int leftRight = 0, topBottom = 0, horz = 0, vert = 0;
    // The room between controls tied one below the other when not VerticalSpacing (-1): what
    // an AutoSize container with a Layout asks for counts HorizontalSpacing there.
    int tiedVert = -1;
    int TiedVert() const { return tiedVert >= 0 ? tiedVert : vert; }
    int layout = 0;  // 0 none, 1 left to right then top to bottom, 2 top to bottom then left to right
    int perLine = 0;
    // Enlarge… and Shrink… of the cells when the client area is wider or higher than they ask:
    // 0 they keep their size, 1 scaled, 2 each the same more or less, 3 the spaces between.
    int enlargeH = 0, enlargeV = 0, shrinkH = 0, shrinkV = 0;
    // A tool bar: its controls in rows from the left (Indent), by their Left, buttons
    // ButtonHeight high; a row full up to the client width starts the next (Wrapable).
    bool toolBar = false;
    int indent = 1, buttonH = 22;
    bool wrap = true;
    // A vertical bar: its controls in a column by their Left and Top, each below the one
    // before it, those that do not size themselves ButtonWidth wide.
    bool vertical = false;
    int buttonW = 24;
    // An AutoSize container held on both sides of an axis by its parent: there a child's right
    // or bottom held by Anchors alone keeps the place the text gives it.
    bool keepFarX = false, keepFarY = false;
    // What such a container asked with its content moved by the shift, -1 unknown: there it
    // keeps no more room at the far side than it had then (rule form shiftheldwhole).
    int askedW = -1, askedH = -1;
};
ChildSizing ChildSizingOf(const LfmComponent& c);
// How a radio or check group lays out its items: Columns of them per row (per column with
// ColumnLayout clVerticalThenHorizontal), rows and columns sharing what is left equally; its
// LeftRightSpacing is 6, a check group's TopBottomSpacing too, unless the text sets them.
ChildSizing ChoiceItemSizing(const LfmComponent& group);
// An item of a radio or check group with a caption of textW x textH: caption and box, text + 23
// x text + 4, at its cell's left and centred in its height.
Placement ChoiceItemPlacement(int textW, int textH);

// A tool button's size (its style, the bar's ButtonWidth/ButtonHeight, ShowCaptions and image
// size) from the width of its caption in the bar's font.
void ToolButtonSize(const LfmComponent& button, int captionWidth, int& w, int& h, int captionHeight = 0);
// A tool bar lays out its controls in a column: aligned left or right, or higher than wide and
// neither aligned nor AutoSize.
bool ToolBarVertical(const LfmComponent& bar);
// The content size of a button (TButton, TBitBtn, TSpeedButton, TToggleBox) with a caption of
// textW x textH: the text with its frame, and the glyph of a BitBtn Kind beside it.
void ButtonContentSize(const LfmComponent& button, int textW, int textH, int& w, int& h);
// The caption a button shows: its own, else for a TBitBtn the one of its Kind.
std::string ButtonCaption(const LfmComponent& button);
// The caption a menu item or tool button shows: its own, else its Action's.
std::string ActionCaption(const LfmComponent& c);
// What a component takes from its Action when it sets none itself: Caption, Hint, Checked,
// Enabled, Visible, ImageIndex. "" when neither has the property.
std::string ActionProp(const LfmComponent& c, std::string_view prop);
// Tool bar insets: for each side in EdgeBorders (default: the top) 1 px for each of EdgeOuter
// and EdgeInner that is not esNone.
Insets ToolBarInsets(const LfmComponent& bar);
// The height of an AutoSize cool bar: its edges and its bands' rows, its designed height when
// there is nothing in it; -1 for a vertical one.
int CoolBarHeight(const LfmComponent& bar);
// Where a cool bar puts the control of one of its bands; false for a control of no band.
bool CoolBandRect(const LfmComponent& control, LayoutRect& r);

// What the loading takes away but the class library's layout still uses: the glyph a TBitBtn's
// Kind gives it (kept as "LayoutGlyph", as the loader sets every Kind to bkCustom) and a tool
// button's ShowCaption. Placeholders get nothing back: they lay out as the panels the passes
// leave. original is the text before the passes; a text that does not parse changes nothing.
void KeepLayoutFacts(LfmComponent& root, const std::string& original);

// Outside values are clamped to what X11 windows can have.
inline constexpr int kMaxCoord = 32767;
int ClampCoord(int64_t v);
int ClampSize(int64_t v);

// The layout of a component as its properties give it (class defaults for Align: a tool bar,
// cool bar and header control at the top, a status bar at the bottom, a splitter at the left).
Placement PlacementOf(const LfmComponent& c);
AlignKind AlignOf(std::string_view ident);


// The rectangles of the children in a client area of nowW x nowH whose designed size was
// designW x designH; aligned children share the area inside the insets. A child the AutoSize
// shift moves is anchored anew at its far sides: from baseW x baseH, the size the container
// had when it moved it (a form's before it takes its content's size), or, at -1, it keeps
// its size there.
std::vector<LayoutRect> LayoutChildren(const std::vector<Placement>& children, int designW,
                                       int designH, int nowW, int nowH, Insets insets = {},
                                       const ChildSizing& cs = {}, int shiftX = 0, int shiftY = 0,
                                       int baseW = -1, int baseH = -1);
// The children as an AutoSize container lays them out for its content size: a control held
// on both sides of an axis by the container (or its distance to it) takes what it asks for
// there, from its near side; one tied to a sibling on its far side keeps the size they give,
// or, free at the top, hangs from the sibling below in what it asks for.
std::vector<Placement> AskedPlacements(std::vector<Placement> children);
// The client size an AutoSize container takes for its children (the rectangles from a layout
// of AskedPlacements in its designed size), and the shift that moves its freely placed
// children to its left and top spacing; the layout is then made again with that shift. A
// control tied at its far side to a sibling asks for the whole chain to the container's far
// side. A tool bar without controls on an axis gives -1 there: it keeps its size.
// Rectangles are in the container's coordinates, its insets (border, bevel) inside; w x h
// leaves them out. axes, when given, tells on which axes some child asks for room at all (a
// control centred across in the container, and what hangs on it, asks for no width).
struct ContentAxes {
    bool w = false, h = false;
};
void ContentSize(const std::vector<Placement>& children, const std::vector<LayoutRect>& rects,
                 const ChildSizing& cs, int& w, int& h, int& dx, int& dy, Insets insets = {},
                 ContentAxes* axes = nullptr);

// The inset of aligned children of a panel: BorderWidth plus BevelWidth for each bevel.
Insets PanelInsets(const LfmComponent& c);
// The designed client size of a container: ClientWidth/ClientHeight, else Width/Height.
void DesignClientSize(const LfmComponent& c, int& w, int& h);

// A colour value: a "cl" name or $00BBGGRR. False for system colours (clBtnFace, clDefault,
// clWindow ...), which keep the style's colour.
bool ColorToRgb(const LfmValue& v, uint32_t& rgb);
bool ColorNameToRgb(std::string_view name, uint32_t& rgb);

struct FontChoice {
    std::string Name;  // "" or "default": the style's family
    int PixelHeight = 0;  // from Font.Height; 0 = not set
    double Points = 0;    // from Font.Size; 0 = not set
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool HasColor = false;
    uint32_t Rgb = 0;
    bool IsDefault() const {
        return (Name.empty() || Name == "default") && PixelHeight == 0 && Points == 0 && !Bold &&
               !Italic && !Underline && !StrikeOut && !HasColor;
    }
};
// The font a component shows: its parent's (ParentFont, the default when it sets no font)
// or the default font with its own Font.* values.
FontChoice ResolveFont(const LfmComponent& c);

// Pango markup of a caption: "&x" underlines x, "&&" is "&", markup characters escaped.
std::string CaptionMarkup(std::string_view caption);
// The caption without its mnemonic marks.
std::string CaptionText(std::string_view caption);

// Pictures in Picture.Data / Glyph.Data: the graphic's bytes (a PNG, BMP, ICO, JPEG ... file)
// without the class name and size in front; "" when the data is not of that shape.
std::string GraphicFileBytes(std::string_view data);

// The names of a file filter "Name|*.pas|Name2|*.txt" (every other field), at most max of them.
std::vector<std::string> FilterNames(std::string_view filter, size_t max);

}  // namespace qavi
