// The conversion grid as plain data: one row per form-text line of the selected objects, seven
// columns, and the text built back from the rows that stay taken.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qavi {

enum ConvColumn : int {
    ccTake = 0,      // "1" = the row goes into the output, empty = dropped
    ccName = 1,      // property row: the line up to " = " (blank included); else the whole line
    ccNewName = 2,   // new property name, empty = unchanged
    ccEq = 3,        // "=" for a property row, empty otherwise
    ccValue = 4,     // property row: the line after "=" (it starts with the blank)
    ccNewValue = 5,  // new value, empty = unchanged
    ccRemark = 6,    // which rule acted (" u n", " s n", "i Deactivate", ...)
};
inline constexpr int kConvColumnCount = 7;

struct ConvRow {
    std::array<std::string, kConvColumnCount> Cells;

    std::string& operator[](int column) { return Cells.at(static_cast<size_t>(column)); }
    const std::string& operator[](int column) const { return Cells.at(static_cast<size_t>(column)); }
    bool Taken() const { return Cells[ccTake] == "1"; }
    void SetTaken(bool on) { Cells[ccTake] = on ? "1" : ""; }
    bool IsProperty() const { return Cells[ccEq] == "="; }
    bool operator==(const ConvRow&) const = default;
};
using ConvGrid = std::vector<ConvRow>;

// One row per line, every row taken. A line holding " = " is a property row, cut at its first
// " = ": column 1 up to and with the blank, column 3 "=", column 4 the rest after "=". Values
// are kept whole.
ConvGrid FillConversionGrid(const std::vector<std::string>& lines);
// The row of one line, as FillConversionGrid makes it.
ConvRow MakeConvRow(const std::string& line);

// The output line of a row (taken or not): column 1 for other rows; for property rows
// P + "=" + V with P column 1 (its trimmed text replaced by column 2 when that is set) and V
// column 5 when set, else column 4, one blank kept on each side of "=". A row left as filled
// gives back its line byte for byte.
std::string ConvertedLine(const ConvRow& row);
// Appends the output lines of the taken rows to lines.
void BuildConvertedText(const ConvGrid& grid, std::vector<std::string>& lines);

// The "Gehe zu Object:" entries: per row whose trimmed column 1 starts with "object ", the
// trimmed text after "object " (at most 255 bytes, cut at a character boundary) and the row.
struct ObjectComboItem {
    std::string Text;
    int Row = 0;
    bool operator==(const ObjectComboItem&) const = default;
};
std::vector<ObjectComboItem> FillObjectCombo(const ConvGrid& grid);

// The minimum-IDE choice of the conversion window: "Alle" followed by the IDE version names
// of the target framework, and the selected entry (-1: none).
struct MinIdeBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};
inline constexpr const char* kAllEntry = "Alle";
// "Alle" + the Lazarus versions for "LCL", else + the Delphi versions; selected: the entry
// named `selected` (ASCII case ignored), -1 when it is not in the list.
MinIdeBox MakeMinIdeBox(const std::string& targetFW, const std::string& selected);
// The entry preselected when the INI holds none: "Alle" for "LCL", else "Delphi 10 Berlin".
std::string DefaultMinIde(const std::string& targetFW);

}  // namespace qavi
