// The classes the live viewer knows, one row each: how its widget is built and the layout facts
// of the class (its size when the text gives none, whether it sizes itself, its default Align,
// what its GTK2 widget asks for, how its content is measured, where its picture comes from). A
// new class is a new row here; FormBuilder.cpp builds each WidgetKind, FormLayoutMeasure.cpp
// measures each Measure, FormPictures.cpp reads each PictureFrom.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "viewer/FormLayout.h"

namespace qavi {

// How the widget builder makes the widget of a class: FormBuilder.cpp has one builder each.
enum class WidgetKind : uint8_t {
    Container, GroupBox, ButtonLike, UpDown, HeaderControl, EditLike, SpinEdit, Memo, LabelLike, CheckBox,
    RadioButton, ChoiceGroup, Combo, ListLike, Grid, Pages, TabControl, Range, Image, Shape, Bevel, Arrow, Plain,
    Splitter, StatusBar, NonVisual,
};

// What the content of a class asks for; FormLayoutMeasure.cpp measures each kind.
enum class Measure : uint8_t {
    None,         // its designed size, or what the row's cell and asks say
    Panel,        // nothing between two anchors while it has no controls
    Button,       // its caption (and glyph) in its frame
    ToolButton,   // its bar's button size, its caption and picture
    ChoiceGroup,  // its items in ChildSizing rows, in a frame with its caption
    ComboBox,     // a drop-down list with items shows its rows
    ListRows,     // shows its rows always
    CheckBox,     // its caption and box
    TrackBar,     // at least 39 px high with tick marks
    ScrollBar,    // 16 px thick
    Memo,         // at least 36 x 36
    ButtonEdit,   // an edit with a button: as high as an edit
    Label,        // its caption, lines where it wraps
    StaticText,   // its caption in 2 px, whatever its border
    GroupBox,     // its caption in its frame
    Picture,      // its picture; AutoSize keeps its size while it has none
    Nothing,      // nothing: AutoSize keeps its size
};

// Where the picture a control shows comes from; FormPictures.cpp reads each.
enum class PictureFrom : uint8_t {
    None,
    Picture,     // Picture.Data
    Glyph,       // its own Images list, else Glyph.Data: a strip of NumGlyphs
    ParentList,  // its parent's Images list
    MenuBitmap,  // its menu's Images (or a parent item's SubMenuImages), else Bitmap.Data
};

// On which axes a class sizes itself to its content when the text sets no AutoSize: none,
// both (AutoSize True by default), or only the height whatever AutoSize says of the width.
enum class SelfSize : uint8_t { No, Both, Height };

struct ClassSize {
    int w = 0, h = 0;
};

struct ViewerClass {
    const char* name = "";
    WidgetKind widget = WidgetKind::NonVisual;
    // Its size when the text gives none, as the class library creates it (0 x 0 if not given).
    ClassSize size{};
    SelfSize sizes = SelfSize::No;
    Measure measure = Measure::None;
    PictureFrom picture = PictureFrom::None;
    // Its Align when the text sets none.
    AlignKind align = AlignKind::None;
    // What the GTK2 widget asks for in a ChildSizing cell, whatever its Width and text; 0: its size.
    ClassSize cell{};
    // What it asks for where its size is not held, lying down (standing when vertical);
    // -1: its designed size.
    ClassSize asks{-1, -1};
};

// The rows in the order the loader registers the classes.
const std::vector<ViewerClass>& ViewerClasses();
// The row of a class by its exact name (or in any case); nullptr for a class the viewer does
// not know.
const ViewerClass* FindViewerClass(std::string_view name, bool anyCase = false);

}  // namespace qavi
