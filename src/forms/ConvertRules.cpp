/*
 * Converts between a rule line of ten fields joined by kRuleSep and a ConvRule, and maps field
 * numbers 1..10 to its members. ParseRuleLine fills fields through the mutable Field overload;
 * FormatRuleLine reads them through the const overload and cleans each field. RuleRemark names the
 * file a rule came from and its position within that file.
 */
#include "forms/ConvertRules.h"

#include <stdexcept>

#include "common/uCommon.h"

namespace qavi {

namespace {

// Removes the separator, CR and LF, so a field can neither split the line nor shift the fields
// after it.
std::string CleanField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != kRuleSep && c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

std::string& ConvRule::Field(int index) {
    switch (index) {
        case 1: return SourceFW;
        case 2: return TargetFW;
        case 3: return SourceComp;
        case 4: return SourceData;
        case 5: return TargetData;
        case 6: return TargetComp;
        case 7: return Action;
        case 8: return ExceptComp;
        case 9: return MinIDE;
        case 10: return Value;
        default: throw std::out_of_range("rule field " + std::to_string(index));
    }
}

const std::string& ConvRule::Field(int index) const {
    static const std::string none;
    // An index outside 1..10 gets a shared empty string instead of reaching the throwing overload.
    if (index < 1 || index > kRuleFieldCount) return none;
    return const_cast<ConvRule*>(this)->Field(index);
}

int ConvRule::ActionCode() const {
    int code = -1;
    // A field that is not a decimal integer gives -1, like an unknown code.
    return TryStrToInt(Action, code) ? code : -1;
}

ConvRule ParseRuleLine(std::string_view line) {
    ConvRule r;
    // One pass over the separators; the same fields GetToken gives.
    size_t start = 0;
    // start <= size lets a line ending in the separator give an empty last field; e.g. "a" +
    // separator gives field 1 "a" and field 2 "", and fields 3..10 keep their defaults.
    for (int k = 1; k <= kRuleFieldCount && start <= line.size(); ++k) {
        const size_t end = line.find(kRuleSep, start);
        r.Field(k) = std::string(line.substr(start, end == line.npos ? line.npos : end - start));
        if (end == line.npos) break;
        start = end + 1;
    }
    return r;
}

std::string FormatRuleLine(const ConvRule& rule) {
    std::string out;
    for (int k = 1; k <= kRuleFieldCount; ++k) {
        if (k > 1) out += kRuleSep;
        out += CleanField(rule.Field(k));
    }
    return out;
}

std::string RuleRemark(int index, int userCount) {
    // E.g. with userCount 3, index 2 gives " u 2" and index 5 gives " s 2".
    return index < userCount ? " u " + std::to_string(index)
                             : " s " + std::to_string(index - userCount);
}

}  // namespace qavi
