// The classes the live viewer knows, one row each: how its widget is built and the layout facts
// of the class (its size when the text gives none, whether it sizes itself, its default Align,
// what its GTK2 widget asks for). A new class is a new row here; FormBuilder.cpp builds each
// WidgetKind, FormLayoutMeasure.cpp measures what a class's content asks for.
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
// The row of a class by its exact name; nullptr for a class the viewer does not know.
const ViewerClass* FindViewerClass(std::string_view name);

}  // namespace qavi
