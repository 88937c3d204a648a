// Placement of loaded controls as the class library does it: Align in its order (top, bottom,
// left, right, client), BorderSpacing, and Anchors keeping their distances when the parent's
// client area differs from its designed size. Also colours, fonts and captions of loaded
// components as plain values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct LfmComponent;
struct LfmValue;

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const LayoutRect&) const = default;
};

enum class AlignKind { None, Top, Bottom, Left, Right, Client, Custom };

struct Placement {
    LayoutRect design;  // Left, Top, Width, Height
    AlignKind align = AlignKind::None;
    bool akLeft = true, akTop = true, akRight = false, akBottom = false;
    int spL = 0, spT = 0, spR = 0, spB = 0;  // BorderSpacing, Around included
    bool visible = true;
    // Sized to its content (labels, check boxes, radio buttons): natW x natH replace the
    // designed size; a control anchored only right or bottom keeps that edge.
    bool autoSize = false;
    int natW = 0, natH = 0;
};

// Outside values are clamped to what X11 windows can have.
inline constexpr int kMaxCoord = 32767;
int ClampCoord(int64_t v);
int ClampSize(int64_t v);

// The layout of a component as its properties give it (class defaults for Align: a tool bar,
// cool bar and header control at the top, a status bar at the bottom, a splitter at the left).
Placement PlacementOf(const LfmComponent& c);
AlignKind AlignOf(std::string_view ident);

struct Insets {
    int l = 0, t = 0, r = 0, b = 0;
};

// The rectangles of the children in a client area of nowW x nowH whose designed size was
// designW x designH; aligned children share the area inside the insets.
std::vector<LayoutRect> LayoutChildren(const std::vector<Placement>& children, int designW,
                                       int designH, int nowW, int nowH, Insets insets = {});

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
