/*
 * Holds the viewer's class table as one static vector built on first use, and a lookup by class
 * name over it. Each row is written with C++20 designated initializers, so any field a row leaves
 * out keeps the default from ViewerClass: size 0 x 0, no self sizing, no measure, no picture,
 * Align None, cell 0 x 0 and asks -1 x -1. FindViewerClass builds two hash maps over the same rows
 * once, one keyed by the exact name and one by its ASCII lower case. It hands out pointers into
 * the vector, which stays in place for the rest of the program.
 */
#include "viewer/ViewerClasses.h"

#include <string>
#include <unordered_map>

#include "common/uCommon.h"

namespace qavi {

namespace {

using W = WidgetKind;
using S = SelfSize;
using M = Measure;
using P = PictureFrom;

}  // namespace

// The vector is a function-local static, so it is built on the first call and every later call
// returns the same object. Rows can therefore be referred to by pointer and by the string_view of
// their name.
const std::vector<ViewerClass>& ViewerClasses() {
    // Designators must follow the member order of ViewerClass (name, widget, size, sizes, measure,
    // picture, align, cell, asks), or the row does not compile. TSplitter, for example, sets size
    // 5 x 1, Align Left and asks 0 x 0, and keeps no self sizing and no measure.
    static const std::vector<ViewerClass> rows = {
    {.name = "TForm", .widget = W::Container},
    {.name = "TFrame", .widget = W::Container},
    {.name = "TPanel", .widget = W::Container, .size = {1, 1}, .measure = M::Panel},
    {.name = "TMemo", .widget = W::Memo, .size = {36, 36}, .measure = M::Memo, .cell = {156, 36}},
    {.name = "TTimer", .widget = W::NonVisual},
    {.name = "TListBox", .widget = W::ListLike, .size = {1, 1}, .cell = {104, 83}},
    {.name = "TSplitter", .widget = W::Splitter, .size = {5, 1}, .align = AlignKind::Left, .asks = {0, 0}},
    {.name = "TPairSplitter", .widget = W::Container},
    {.name = "TEdit", .widget = W::EditLike, .size = {1, 25}, .sizes = S::Height, .cell = {83, 0}},
    {.name = "TCheckBox", .widget = W::CheckBox, .size = {21, 21}, .sizes = S::Both, .measure = M::CheckBox},
    {.name = "TCheckGroup", .widget = W::ChoiceGroup, .size = {1, 1}, .measure = M::ChoiceGroup},
    {.name = "TButton", .widget = W::ButtonLike, .size = {1, 1}, .measure = M::Button},
    {.name = "TLabel", .widget = W::LabelLike, .size = {1, 1}, .sizes = S::Both, .measure = M::Label},
    {.name = "TRadioGroup", .widget = W::ChoiceGroup, .size = {1, 1}, .measure = M::ChoiceGroup},
    {.name = "TSpeedButton", .widget = W::ButtonLike, .measure = M::Button, .picture = P::Glyph},
    {.name = "TImage", .widget = W::Image, .measure = M::Picture, .picture = P::Picture, .asks = {94, 94}},
    {.name = "TImageList", .widget = W::NonVisual},
    {.name = "TStringGrid", .widget = W::Grid, .size = {200, 100}, .asks = {78, 52}},
    {.name = "TDrawGrid", .widget = W::Grid, .size = {200, 100}, .asks = {78, 52}},
    {.name = "TBitBtn", .widget = W::ButtonLike, .size = {1, 1}, .measure = M::Button, .picture = P::Glyph},
    {.name = "TShape", .widget = W::Shape, .measure = M::Nothing, .asks = {68, 68}},
    {.name = "TNotebook", .widget = W::Pages},
    {.name = "TSpinEdit", .widget = W::SpinEdit, .size = {1, 25}, .sizes = S::Height, .cell = {52, 0}},
    {.name = "TFloatSpinEdit", .widget = W::SpinEdit, .size = {1, 25}, .sizes = S::Height, .cell = {52, 0}},
    {.name = "TArrow", .widget = W::Arrow, .measure = M::Nothing},
    {.name = "TCheckListBox", .widget = W::ListLike, .size = {1, 1}, .asks = {104, 83}},
    {.name = "TComboBox", .widget = W::Combo, .size = {1, 27}, .sizes = S::Height, .measure = M::ComboBox, .cell = {104, 0}},
    {.name = "TFilterComboBox", .widget = W::Combo, .sizes = S::Height},
    {.name = "TPageControl", .widget = W::Pages, .size = {1, 1}},
    {.name = "TTabControl", .widget = W::TabControl},
    {.name = "TTabSheet", .widget = W::Container, .picture = P::ParentList},
    {.name = "TRadioButton", .widget = W::RadioButton, .size = {21, 21}, .sizes = S::Both, .measure = M::CheckBox},
    {.name = "TValueListEditor", .widget = W::Grid},
    {.name = "TPaintBox", .widget = W::Plain, .measure = M::Nothing, .asks = {109, 109}},
    {.name = "TScrollBox", .widget = W::Container, .size = {1, 1}},
    {.name = "TScrollBar", .widget = W::Range, .size = {1, 16}, .measure = M::ScrollBar, .asks = {126, 16}},
    {.name = "TBevel", .widget = W::Bevel, .measure = M::Nothing, .asks = {52, 52}},
    {.name = "TGroupBox", .widget = W::GroupBox, .size = {1, 1}, .measure = M::GroupBox},
    {.name = "TTreeView", .widget = W::ListLike, .size = {121, 97}, .asks = {126, 101}},
    {.name = "TProgressBar", .widget = W::Range, .size = {1, 1}, .asks = {104, 21}},
    {.name = "TTrackBar", .widget = W::Range, .size = {1, 39}, .measure = M::TrackBar, .asks = {104, 39}},
    {.name = "TMenuItem", .widget = W::NonVisual, .picture = P::MenuBitmap},
    {.name = "TMainMenu", .widget = W::NonVisual},
    {.name = "TListView", .widget = W::ListLike, .size = {1, 1}, .asks = {260, 156}},
    {.name = "TPopupMenu", .widget = W::NonVisual},
    {.name = "TStatusBar", .widget = W::StatusBar, .size = {1, 21}, .align = AlignKind::Bottom, .asks = {78, 21}},
    {.name = "TColorButton", .widget = W::ButtonLike},
    {.name = "TColorDialog", .widget = W::NonVisual},
    {.name = "TColorBox", .widget = W::Combo, .size = {1, 25}, .sizes = S::Height, .measure = M::ListRows, .cell = {104, 0}},
    {.name = "TCoolBar", .widget = W::Container, .size = {1, 75}, .align = AlignKind::Top},
    {.name = "TControlBar", .widget = W::Container},
    {.name = "THeaderControl", .widget = W::HeaderControl, .align = AlignKind::Top},
    {.name = "TToolBar", .widget = W::Container, .size = {1, 32}, .align = AlignKind::Top},
    {.name = "TToolButton", .widget = W::ButtonLike, .measure = M::ToolButton, .picture = P::ParentList},
    {.name = "TPage", .widget = W::Container},
    {.name = "TUpDown", .widget = W::UpDown},
    {.name = "TFindDialog", .widget = W::NonVisual},
    {.name = "TReplaceDialog", .widget = W::NonVisual},
    {.name = "TStaticText", .widget = W::LabelLike, .size = {1, 1}, .measure = M::StaticText},
    {.name = "TFileListBox", .widget = W::ListLike},
    {.name = "TLabeledEdit", .widget = W::EditLike, .sizes = S::Height},
    {.name = "TAction", .widget = W::NonVisual},
    {.name = "TPopupNotifier", .widget = W::NonVisual},
    {.name = "TPrintDialog", .widget = W::NonVisual},
    {.name = "TPrinterSetupDialog", .widget = W::NonVisual},
    {.name = "TSaveDialog", .widget = W::NonVisual},
    {.name = "TOpenDialog", .widget = W::NonVisual},
    {.name = "TOpenPictureDialog", .widget = W::NonVisual},
    {.name = "TSavePictureDialog", .widget = W::NonVisual},
    {.name = "TSelectDirectoryDialog", .widget = W::NonVisual},
    {.name = "TFontDialog", .widget = W::NonVisual},
    {.name = "TCalculatorDialog", .widget = W::NonVisual},
    {.name = "TCalendarDialog", .widget = W::NonVisual},
    {.name = "TActionList", .widget = W::NonVisual},
    {.name = "TFileOpen", .widget = W::NonVisual},
    {.name = "TFileSaveAs", .widget = W::NonVisual},
    {.name = "TFileExit", .widget = W::NonVisual},
    {.name = "TEditCopy", .widget = W::NonVisual},
    {.name = "TEditCut", .widget = W::NonVisual},
    {.name = "TEditDelete", .widget = W::NonVisual},
    {.name = "TEditPaste", .widget = W::NonVisual},
    {.name = "TEditSelectAll", .widget = W::NonVisual},
    {.name = "TEditUndo", .widget = W::NonVisual},
    {.name = "TSearchFind", .widget = W::NonVisual},
    {.name = "TSearchFindFirst", .widget = W::NonVisual},
    {.name = "TSearchFindNext", .widget = W::NonVisual},
    {.name = "TSearchReplace", .widget = W::NonVisual},
    {.name = "TToggleBox", .widget = W::ButtonLike, .size = {1, 1}, .measure = M::Button},
    {.name = "TTrayIcon", .widget = W::NonVisual},
    {.name = "TMaskEdit", .widget = W::EditLike, .size = {1, 25}, .sizes = S::Height, .cell = {83, 0}},
    {.name = "TDateEdit", .widget = W::EditLike, .sizes = S::Height, .measure = M::ButtonEdit},
    {.name = "TCalcEdit", .widget = W::EditLike, .sizes = S::Height, .measure = M::ButtonEdit},
    {.name = "TDirectoryEdit", .widget = W::EditLike, .sizes = S::Height, .measure = M::ButtonEdit},
    {.name = "TFileNameEdit", .widget = W::EditLike, .sizes = S::Height, .measure = M::ButtonEdit},
    {.name = "TApplicationProperties", .widget = W::NonVisual},
    };
    // The reference stays valid after return because the vector is static.
    return rows;
}

// Both maps are built only once, on the first call, from the rows as they stand then. Exact-case
// lookups never touch the lower-case map.
const ViewerClass* FindViewerClass(std::string_view name, bool anyCase) {
    static const std::unordered_map<std::string_view, const ViewerClass*> byName = [] {
        // Keys are views of the rows' name literals, which live as long as the program, so no
        // string is copied.
        std::unordered_map<std::string_view, const ViewerClass*> m;
        for (const ViewerClass& r : ViewerClasses()) m.emplace(r.name, &r);
        return m;
    }();
    static const std::unordered_map<std::string, const ViewerClass*> byLower = [] {
        std::unordered_map<std::string, const ViewerClass*> m;
        // emplace keeps the first row when two names fold to the same lower case, matching the
        // table's order.
        for (const ViewerClass& r : ViewerClasses()) m.emplace(AsciiLower(r.name), &r);
        return m;
    }();
    // An exact hit is returned whatever anyCase says.
    if (const auto it = byName.find(name); it != byName.end()) return it->second;
    if (!anyCase) return nullptr;
    // With anyCase, "tbutton" or "TBUTTON" folds to "tbutton" and finds the TButton row; without
    // anyCase both give nullptr.
    const auto it = byLower.find(AsciiLower(name));
    return it == byLower.end() ? nullptr : it->second;
}

}  // namespace qavi
