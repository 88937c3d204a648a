/*
 * Splits form-text lines into grid rows and joins them back, and builds the object jump entries
 * and the minimum-IDE choice of the conversion window. MakeConvRow and ConvertedLine undo each
 * other for an untouched row, so the output changes only where columns 2 or 5 are set or the take
 * flag is cleared.
 */
#include "forms/ConvertGrid.h"

#include "common/uCommon.h"
#include "projects/IdeVersions.h"

namespace qavi {

ConvRow MakeConvRow(const std::string& line) {
    ConvRow row;
    row[ccTake] = "1";
    const size_t p = line.find(" = ");
    if (p == std::string::npos) {
        row[ccName] = line;
    } else {
        // For "Left = 8" p is 4: column 1 gets "Left " and column 4 gets " 8", so both blanks
        // around "=" stay in the cells.
        row[ccName] = line.substr(0, p + 1);
        row[ccEq] = "=";
        row[ccValue] = line.substr(p + 2);
    }
    return row;
}

ConvGrid FillConversionGrid(const std::vector<std::string>& lines) {
    ConvGrid grid;
    grid.reserve(lines.size());
    for (const std::string& line : lines) grid.push_back(MakeConvRow(line));
    return grid;
}

std::string ConvertedLine(const ConvRow& row) {
    if (!row.IsProperty()) return row[ccName];
    std::string p = row[ccName];
    if (!row[ccNewName].empty()) {
        const std::string name = Trim(p);
        // ReplaceAll swaps the trimmed name inside column 1 and keeps its indent, so "  Caption "
        // with "Text" gives "  Text ". A blank column 1 just gets the new name appended.
        p = name.empty() ? p + row[ccNewName] : ReplaceAll(p, name, row[ccNewName]);
    }
    const std::string& v = row[ccNewValue].empty() ? row[ccValue] : row[ccNewValue];
    std::string out = p;
    if (out.empty() || out.back() != ' ') out += ' ';
    out += '=';
    if (!v.empty() && v.front() != ' ') out += ' ';
    out += v;
    return out;
}

void BuildConvertedText(const ConvGrid& grid, std::vector<std::string>& lines) {
    for (const ConvRow& row : grid)
        if (row.Taken()) lines.push_back(ConvertedLine(row));
}

std::vector<ObjectComboItem> FillObjectCombo(const ConvGrid& grid) {
    std::vector<ObjectComboItem> items;
    for (size_t r = 0; r < grid.size(); ++r) {
        const std::string t = Trim(grid[r][ccName]);
        if (StartsWith(t, "object "))
            items.push_back({CutAtCharBoundary(std::string_view(t).substr(7), 255), static_cast<int>(r)});
    }
    return items;
}

MinIdeBox MakeMinIdeBox(const std::string& targetFW, const std::string& selected) {
    MinIdeBox box;
    box.Items.push_back(kAllEntry);
    for (std::string& v : targetFW == "LCL" ? LazarusVersionList() : DelphiVersionList())
        box.Items.push_back(std::move(v));
    for (size_t i = 0; i < box.Items.size(); ++i)
        if (SameTextNoCase(box.Items[i], selected)) {
            box.ItemIndex = static_cast<int>(i);
            break;
        }
    return box;
}

std::string DefaultMinIde(const std::string& targetFW) {
    return targetFW == "LCL" ? kAllEntry : "Delphi 10 Berlin";
}

}  // namespace qavi
