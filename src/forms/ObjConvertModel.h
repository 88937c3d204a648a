// The conversion window without its window: output line numbers, the look of each cell, taking
// rows, going to lines and searching, the values copied, and the presets for the rule editor.
#pragma once

#include <string>
#include <vector>

#include "forms/ConvertGrid.h"
#include "forms/ConvertListModel.h"

namespace qavi {

// Per row the output line number of a taken row (taken rows counted from the top), 0 for a
// dropped one.
std::vector<int> OutputLineNumbers(const ConvGrid& grid);

// How one cell of the conversion grid is drawn.
enum class ConvInk { Default, Red, Blue };
struct ConvCellLook {
    std::string Text;
    ConvInk Ink = ConvInk::Default;
    bool Bold = false;        // a row of an object line
    int Image = -1;           // column 0: 85 taken, 84 dropped
    std::string LineNumber;   // column 0 of a taken row
    bool Across = false;      // the text starts 4 pixels right of column 0 and runs across columns 1 to 5
};
ConvCellLook ObjConvertCellLook(const ConvGrid& grid, const std::vector<int>& numbers, int row, int col);

void ToggleTaken(ConvGrid& grid, int row);
// Takes (or drops) rows top to bottom (clipped to the grid).
void SetTaken(ConvGrid& grid, int top, int bottom, bool on);

// "Gehe zu Zeile:": the row whose output line number is the number typed (no number counts as
// 0); row 0 when no taken row has it.
int RowOfOutputLine(const ConvGrid& grid, const std::string& typed);
// The first row from `from` on whose columns 1 to 6, joined, contain text (any case) and that
// is not the current row; -1 when there is none.
int FindConvRow(const ConvGrid& grid, const std::string& text, int from, int current);

// "Kopiere ausgewählte Werte": the value of each taken property row (column 5 when it is not
// blank, else column 4), trimmed and without "'", one per line; the whole text trimmed.
std::string SelectedValuesText(const ConvGrid& grid);

// The class of the object the row belongs to: the nearest object line at or above it, the text
// after its first ":" - or, when its remark holds "orgobj:", the class before the replacement.
std::string FindObjectClass(const ConvGrid& grid, int row);

// What the popup items and the rule editor button ask the rule editor to do.
enum class RuleEditorPreset { None, IgnoreProp, ReplaceProp, IgnoreObj, ReplaceObj, ShowRule };
ConvertListPresets PresetsFor(const ConvGrid& grid, int row, RuleEditorPreset kind);

}  // namespace qavi
