/*
 * Pure functions behind the conversion window, working on a ConvGrid: they number the taken rows,
 * describe how each cell is drawn, take or drop rows, map a typed output line back to a row,
 * search rows, collect the values of taken property rows and derive rule-editor presets from a
 * row. Row indices are ints checked against the grid, so a row outside it gives an empty look, no
 * change, 0, -1 or empty presets. The numbers vector that ObjConvertCellLook reads comes from
 * OutputLineNumbers and reflects the taken flags at the time it was computed.
 */
#include "forms/ObjConvertModel.h"

#include <algorithm>

#include "common/uCommon.h"
#include "forms/ConvertEngine.h"

namespace qavi {

namespace {

bool InGrid(const ConvGrid& grid, int row) { return row >= 0 && row < static_cast<int>(grid.size()); }

// Returns the trimmed text after the first colon, or empty when there is none; e.g. "Edit1 :
// TEdit" gives "TEdit".
std::string AfterColon(const std::string& s) {
    const size_t c = s.find(':');
    return c == std::string::npos ? std::string() : Trim(s.substr(c + 1));
}

}  // namespace

// Taken rows get 1, 2, 3… in grid order; e.g. taken flags yes, no, yes give 1, 0, 2.
std::vector<int> OutputLineNumbers(const ConvGrid& grid) {
    std::vector<int> n(grid.size(), 0);
    int count = 0;
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i].Taken()) n[i] = ++count;
    return n;
}

ConvCellLook ObjConvertCellLook(const ConvGrid& grid, const std::vector<int>& numbers, int row, int col) {
    ConvCellLook look;
    if (!InGrid(grid, row) || col < 0 || col >= kConvColumnCount) return look;
    const ConvRow& r = grid[static_cast<size_t>(row)];
    // A row is bold when its name column contains " object ", with a space on each side.
    look.Bold = r[ccName].find(" object ") != std::string::npos;
    if (col == ccTake) {
        look.Image = r.Taken() ? 85 : 84;
        // If the numbers vector is shorter than the grid, later rows read as 0 and show no number.
        const int n = static_cast<size_t>(row) < numbers.size() ? numbers[static_cast<size_t>(row)] : 0;
        if (r.Taken() && n > 0) look.LineNumber = std::to_string(n);
        return look;
    }
    if (col == ccRemark) {
        look.Text = r[ccRemark];
        look.Ink = ConvInk::Blue;
        return look;
    }
    // Property rows show the requested column's own text, with the new name and new value in red.
    // Any other row, such as an object line, shows its name in blue across the columns, whichever
    // column is asked for.
    if (r.IsProperty()) {
        look.Text = r[col];
        if (col == ccNewName || col == ccNewValue) look.Ink = ConvInk::Red;
        return look;
    }
    look.Text = r[ccName];
    look.Ink = ConvInk::Blue;
    look.Across = true;
    return look;
}

void ToggleTaken(ConvGrid& grid, int row) {
    if (InGrid(grid, row)) grid[static_cast<size_t>(row)].SetTaken(!grid[static_cast<size_t>(row)].Taken());
}

void SetTaken(ConvGrid& grid, int top, int bottom, bool on) {
    for (int r = std::max(top, 0); r <= bottom && r < static_cast<int>(grid.size()); ++r)
        grid[static_cast<size_t>(r)].SetTaken(on);
}

// Counts taken rows from the top and returns the index of the n-th. A typed value of 0, a negative
// number, text that is not a number, or a number past the last taken row all give row 0. E.g. with
// taken rows at 2, 5 and 9, typing " 2 " gives 5.
int RowOfOutputLine(const ConvGrid& grid, const std::string& typed) {
    const int n = StrToIntDef(Trim(typed), 0);
    int count = 0;
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i].Taken() && ++count == n) return static_cast<int>(i);
    return 0;
}

// The columns are lowercased and joined without a separator, so a match may span two neighbouring
// columns. Skipping the current row makes a repeated search move on to the next hit.
int FindConvRow(const ConvGrid& grid, const std::string& text, int from, int current) {
    const std::string needle = Utf8Lower(text);
    for (int r = std::max(from, 0); r < static_cast<int>(grid.size()); ++r) {
        const ConvRow& row = grid[static_cast<size_t>(r)];
        std::string joined;
        for (int c = ccName; c <= ccRemark; ++c) joined += row[c];
        if (r != current && Utf8Lower(joined).find(needle) != std::string::npos) return r;
    }
    return -1;
}

std::string SelectedValuesText(const ConvGrid& grid) {
    std::string out;
    for (const ConvRow& r : grid) {
        if (!r.Taken() || !r.IsProperty()) continue;
        // A non-blank new value wins; e.g. value "'Hello'" with a blank new value gives Hello.
        std::string v = Trim(r[ccNewValue]).empty() ? r[ccValue] : r[ccNewValue];
        v = Trim(v);
        std::erase(v, '\'');
        out += v + "\n";
    }
    // The final trim drops the newline after the last value.
    return Trim(out);
}

std::string FindObjectClass(const ConvGrid& grid, int row) {
    // Walks upward from the row, clipped to the last row, to the first row whose lowercased name
    // contains "object ". A negative row or an empty grid gives an empty class.
    for (int r = std::min(row, static_cast<int>(grid.size()) - 1); r >= 0; --r) {
        const ConvRow& g = grid[static_cast<size_t>(r)];
        if (AsciiLower(g[ccName]).find("object ") == std::string::npos) continue;
        // An "orgobj:" remark takes precedence over the class written in the name.
        if (g[ccRemark].find("orgobj:") != std::string::npos) return AfterColon(g[ccRemark]);
        if (g[ccName].find(':') == std::string::npos) return ObjectLineClass(Trim(g[ccName]));
        return AfterColon(g[ccName]);
    }
    return {};
}

// For ShowRule, the remark is cut before any "orgobj". A leading "s" selects the standard list,
// anything else the user list. The rest after the first character, trimmed and shortened by
// CutAtCharBoundary to 100, is the rule number. E.g. "s12 orgobj: TEdit" gives Standard and "12".
ConvertListPresets PresetsFor(const ConvGrid& grid, int row, RuleEditorPreset kind) {
    ConvertListPresets p;
    if (kind == RuleEditorPreset::None || !InGrid(grid, row)) return p;
    const ConvRow& r = grid[static_cast<size_t>(row)];
    if (kind == RuleEditorPreset::ShowRule) {
        std::string remark = Trim(r[ccRemark]);
        if (const size_t o = remark.find("orgobj"); o != std::string::npos) remark = Trim(remark.substr(0, o));
        p.RuleList = StartsWith(remark, "s") ? "Standard" : "User";
        p.RuleNo = remark.size() > 1 ? Trim(CutAtCharBoundary(std::string_view(remark).substr(1), 100)) : "";
        return p;
    }
    // Every other kind carries the row's object class. ReplaceObj gets "?" as its replacement.
    p.Class = FindObjectClass(grid, row);
    switch (kind) {
        case RuleEditorPreset::IgnoreProp: p.IgnoreProp = Trim(r[ccName]); break;
        case RuleEditorPreset::ReplaceProp: p.ReplaceProp = Trim(r[ccName]); break;
        case RuleEditorPreset::IgnoreObj: p.IgnoreObj = p.Class; break;
        case RuleEditorPreset::ReplaceObj: p.ReplaceObj = "?"; break;
        default: break;
    }
    return p;
}

}  // namespace qavi
