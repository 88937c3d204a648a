// The conversion engine: applies the ordered rule list to the rows of a conversion grid
// (rename, revalue, drop and insert properties, replace and drop objects).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/ConvertGrid.h"
#include "forms/ConvertRules.h"

namespace qavi {

// Rules in priority order; the first UserCount are user rules (for the remarks).
struct RuleSet {
    std::vector<ConvRule> Rules;
    int UserCount = 0;
};
RuleSet ParseRuleList(const std::vector<std::string>& lines, int userCount);

// Applies rules to grid for a conversion from sourceFW to targetFW ("VCL", "FMX", "LCL");
// minIDE is the conversion window's minimum-IDE choice.
void ConvertFormLines(const MinIdeBox& minIDE, ConvGrid& grid, const std::string& sourceFW,
                      const std::string& targetFW, const RuleSet& rules);

// ---- the steps, on their own ----

// Column 1 of row and of the rows two blanks deeper, up to the object's end line.
std::vector<std::string> CollectPropertyNames(const ConvGrid& grid, int row);
// Whether an entry, trimmed, equals name (ASCII case ignored).
bool HasProperty(const std::vector<std::string>& names, std::string_view name);
// The class of an object line: the first word after its first ":", or the second word of a
// line without ":" (an unnamed object); a position after it ("TCheckBox[0]") is no part of it.
std::string ObjectLineClass(std::string_view line);
// Whether cls occurs in list as a whole word (ASCII case ignored; any occurrence counts).
bool ClassInList(std::string_view cls, std::string_view list);
// A value rule of field 10 ("repl:old,new;old2,new2") split into its pairs once.
// Besides plain texts a pair can hold a value form in braces, matched against the whole
// trimmed value:
//   {bgr}   a VCL/LCL colour number ($00BBGGRR or decimal)   -> {argb} gives xFFRRGGBB
//   {argb}  an FMX colour number (xAARRGGBB, $AARRGGBB)       -> {bgr} gives $00BBGGRR
//   {n}     a number without sign, {-n} a negative number     -> {n} / {-n} give the whole
//           number of its size without / with "-"
//   {else}  any value no earlier pair of the list matched
// and {drop} as new text drops the property when its old text matches.
struct ValuePair {
    std::string Old, New;
    bool Substring = false;  // the old text held "*"
    int OldForm = 0, NewForm = 0;  // value forms, 0 = plain text
};
struct ValueRule {
    bool Valid = false;  // field 10 starts with "repl:"
    std::vector<ValuePair> Pairs;
    // For long lists: (hash of the old text, pair) of the plain pairs, sorted, and the
    // value-form pairs in order, so that a short value is matched against the few pairs whose
    // old text it holds.
    std::vector<std::pair<size_t, int>> Index;
    std::vector<int> FormPairs;
    size_t LongestOld = 0;
};
ValueRule CompileValueRule(std::string_view rule);
// Applies the value rule of field 10 to value v. An old text with "*" (removed) is replaced
// anywhere, one without only where it stands as a whole word; an empty old text is skipped.
// drop (when given) tells whether a {drop} pair matched.
std::string ApplyValueRule(const ValueRule& rule, std::string v, bool* drop = nullptr);
std::string ApplyValueRule(std::string_view rule, std::string v);
// Whether an object rule's condition (field 4) holds for the object whose line is grid row
// `row`: empty holds always; "Name = Value" holds when one of the object's own property lines
// has that name and value, "Name" when it has that property; "!" before it negates.
bool ObjectConditionHolds(const ConvGrid& grid, int row, std::string_view condition);
// An FMX value holding ".000" read as a decimal number with "." as separator, rounded to the
// nearest integer (halves to even); false when it is no number.
bool RoundFmxValue(std::string_view value, std::string& integerText);

}  // namespace qavi
