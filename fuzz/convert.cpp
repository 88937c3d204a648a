// libFuzzer target: rule lines and the conversion engine. The input's first line holds rules
// (separated by "\x02"), the rest is the form text converted with them in every direction.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FileUtil.h"
#include "forms/ConvertEngine.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qavi;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t nl = in.find('\n');
    const std::string_view head = in.substr(0, nl);
    const std::string_view text = nl == in.npos ? std::string_view() : in.substr(nl + 1);

    RuleSet rules;
    for (size_t start = 0; start <= head.size();) {
        size_t end = head.find('\x02', start);
        if (end == head.npos) end = head.size();
        const std::string line(head.substr(start, end - start));
        const ConvRule r = ParseRuleLine(line);
        // Writing and reading a rule gives the same rule.
        const std::string written = FormatRuleLine(r);
        if (FormatRuleLine(ParseRuleLine(written)) != written) __builtin_trap();
        rules.Rules.push_back(r);
        start = end + 1;
    }
    rules.UserCount = static_cast<int>(rules.Rules.size() / 2);

    const std::vector<std::string> lines = SplitLines(text);
    const ConvGrid filled = FillConversionGrid(lines);
    // Rows as filled give the lines back.
    std::vector<std::string> back;
    BuildConvertedText(filled, back);
    if (back != lines) __builtin_trap();

    static const char* const fw[] = {"VCL", "FMX", "LCL"};
    // The IDE lists are made once; the chosen entry (or none) follows the input's size.
    static MinIdeBox boxes[] = {MakeMinIdeBox(fw[0], "Delphi XE7"), MakeMinIdeBox(fw[1], "Delphi XE7"),
                                MakeMinIdeBox(fw[2], "Delphi XE7")};
    for (const char* src : fw)
        for (int d = 0; d < 3; ++d) {
            const char* dst = fw[d];
            ConvGrid g = filled;
            MinIdeBox& box = boxes[d];
            box.ItemIndex = static_cast<int>(size % (box.Items.size() + 1)) - 1;
            ConvertFormLines(box, g, src, dst, rules);
            if (g.size() < filled.size()) __builtin_trap();  // rows are inserted, never removed
            std::vector<std::string> out;
            BuildConvertedText(g, out);
            FillObjectCombo(g);
        }
    return 0;
}
