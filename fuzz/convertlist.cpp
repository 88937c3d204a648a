// libFuzzer target: the rule list editor's model and the conversion window's model. The input's
// first line holds the filter choice and search text (separated by "\x02"), the other lines
// are rules and, at the same time, form text for a conversion grid.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FileUtil.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertListModel.h"
#include "forms/ObjConvertModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qavi;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t nl = in.find('\n');
    const std::string_view head = in.substr(0, nl);
    const std::vector<std::string> lines = SplitLines(nl == in.npos ? std::string_view() : in.substr(nl + 1));
    const size_t sep = head.find('\x02');

    ConvertListModel m;
    m.Lines = lines;
    m.SetFilter(std::string(head.substr(0, sep)));
    m.Search = sep == head.npos ? std::string() : std::string(head.substr(sep + 1));
    m.Apply();
    for (int r = 0; r < m.RowCount(); ++r) {
        const int rule = m.RuleOfRow(r);
        if (rule >= static_cast<int>(m.Lines.size())) __builtin_trap();
        m.Status(r);
        for (int c = 0; c < 10; ++c) RuleListCellLook(rule < 0 ? std::string() : m.Lines[static_cast<size_t>(rule)], c);
    }
    // A rule written from the dialog's fields reads back as the same fields.
    for (const std::string& l : lines) {
        const std::string once = BuildRuleLine(RuleLineToFields(l));
        if (BuildRuleLine(RuleLineToFields(once)) != once) __builtin_trap();
        BuildRuleLine(ReverseRule(RuleLineToFields(l)));
    }
    // Moves and exchanges never lose a rule.
    const size_t count = m.Lines.size();
    std::string msg;
    int n = 0;
    m.MoveTo(0, std::string(head.substr(0, sep)), msg, n);
    m.Exchange(0, 1, msg);
    m.Exchange(m.RowCount() - 1, -1, msg);
    if (m.Lines.size() != count) __builtin_trap();

    ConvGrid g = FillConversionGrid(lines);
    const std::vector<int> numbers = OutputLineNumbers(g);
    for (int r = 0; r < static_cast<int>(g.size()); ++r) {
        for (int c = 0; c < kConvColumnCount; ++c) ObjConvertCellLook(g, numbers, r, c);
        FindObjectClass(g, r);
        for (RuleEditorPreset p : {RuleEditorPreset::IgnoreProp, RuleEditorPreset::ReplaceObj, RuleEditorPreset::ShowRule})
            PresetsFor(g, r, p);
    }
    const int row = RowOfOutputLine(g, m.Search);
    if (row < 0 || (row > 0 && row >= static_cast<int>(g.size()))) __builtin_trap();
    FindConvRow(g, m.Search, 0, -1);
    SelectedValuesText(g);
    ToggleTaken(g, 0);
    SetTaken(g, -5, 1 << 20, false);
    return 0;
}
