// One conversion rule: a line of ten fields joined by character 1, as stored in
// "StdConvert.conv" and "UserConvert.conv".
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qavi {

inline constexpr char kRuleSep = '\x01';
inline constexpr int kRuleFieldCount = 10;

// Column captions of the ten fields, in field order.
inline constexpr std::array<const char*, kRuleFieldCount> kRuleFieldHeaders = {
    "Quell-FW", "Ziel-FW", "Quell-Komp", "Quell-Daten", "Ziel-Daten",
    "Ziel-Komp", "Aktion", "Ausnahme-Komp", "Min-IDE", "Wert"};

// Action codes (field 7 as decimal text) and their texts, in code order.
enum ConvAction : int {
    caReplaceProp = 0,  // rename the property (field 5), value rule of field 10
    caIgnoreProp = 1,   // drop the property with its continuation lines
    caInsertProp = 2,   // insert field 5 " = " field 10 under the object line
    caReplaceObj = 3,   // new class of field 6
    caIgnoreObj = 4,    // drop the whole object block
};
inline constexpr int kConvActionCount = 5;
inline constexpr std::array<const char*, kConvActionCount> kConvActionTexts = {
    "Eigenschaft ersetzen", "Eigenschaft ignorieren", "Eigenschaft einfügen", "Objekt ersetzen",
    "Objekt ignorieren"};

// The framework names a rule can name.
inline constexpr std::array<const char*, 3> kFrameworks = {"VCL", "FMX", "LCL"};

// Prefix of a value rule in field 10, and the hint the rule dialog shows for it.
inline constexpr const char* kValueRulePrefix = "repl:";
inline constexpr const char* kValueRuleHint = "(z.B: repl:wert1,wert2;wert3,wert4)";

// Beyond the plain fields:
// - a class list (fields 3 and 8) names an object by its class or by the class an object rule
//   gave it; "TForm" also names the form (the object at the outermost level); excluded classes
//   hold back ignore rules as well;
// - field 4 of a property rule ending in "*" names every property starting with the text
//   before it ("Padding.*", "AnchorSide*");
// - field 4 of an object rule is a condition on the object's own lines: "Name = Value", "Name",
//   or either with "!" before it (see ObjectConditionHolds);
// - a value rule's pairs can hold value forms in braces ({bgr}, {argb}, {n}, {-n}, {else},
//   {drop}; see ValueRule in ConvertEngine.h).
// A rule for Left or Top that names its classes applies also to objects without a Width.
struct ConvRule {
    std::string SourceFW;    // 1 "Quell-FW"
    std::string TargetFW;    // 2 "Ziel-FW"
    std::string SourceComp;  // 3 "Quell-Komp": classes, comma-separated; empty = all
    std::string SourceData;  // 4 "Quell-Daten": property name
    std::string TargetData;  // 5 "Ziel-Daten": new or inserted property name
    std::string TargetComp;  // 6 "Ziel-Komp": new class
    std::string Action;      // 7 "Aktion": the code as decimal text
    std::string ExceptComp;  // 8 "Ausnahme-Komp": excluded classes
    std::string MinIDE;      // 9 "Min-IDE": IDE version name or empty
    std::string Value;       // 10 "Wert": "repl:" list or inserted value

    // Field 1..10; an index outside gives an empty text (Field) or throws std::out_of_range.
    const std::string& Field(int index) const;
    std::string& Field(int index);
    // The action code, -1 when field 7 is no decimal integer.
    int ActionCode() const;
    bool operator==(const ConvRule&) const = default;
};

// Reads the ten fields; missing fields are empty, fields after the tenth are ignored.
ConvRule ParseRuleLine(std::string_view line);
// The ten fields joined by character 1. Character 1, CR and LF inside a field are removed, so
// the result is always one rule line of ten fields.
std::string FormatRuleLine(const ConvRule& rule);

// The remark of rule `index` of the rule list whose first userCount entries are user rules:
// " u " + index, else " s " + (index - userCount) - the rule's position in its own file.
std::string RuleRemark(int index, int userCount);

}  // namespace qavi
