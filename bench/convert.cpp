// Converts every object of a generated 5,001-object VCL form to FMX with the standard rules:
// the grid filled, the engine run and the text built. Goal: <= 60 ms.
// Then one value rule of 40,000 pairs on the rows it matches. Goal: <= 50 ms.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "common/uCommon.h"
#include "forms/ConvertEngine.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

// 500 panels of 9 controls each, with captions, fonts, a list and a picture now and then.
std::vector<std::string> BigForm(int& objects) {
    // The loop index k picks the class, and k == 5 (TMemo) and k == 6 (TImage) get extra
    // multi-line properties below.
    static const char* const kinds[] = {"TButton", "TEdit", "TLabel", "TCheckBox", "TComboBox",
                                        "TMemo", "TImage", "TListBox", "TSpeedButton"};
    std::vector<std::string> s = {"object Form1: TForm1", "  Left = 0", "  Top = 0", "  Caption = 'Gross'",
                                  "  Color = clWhite", "  ClientHeight = 600", "  ClientWidth = 800",
                                  "  OldCreateOrder = False", "  PixelsPerInch = 96", "  TextHeight = 13"};
    // Counts the form itself; 500 panels with 9 controls each bring it to 5,001.
    objects = 1;
    for (int p = 0; p < 500; ++p) {
        const std::string panel = "Panel" + std::to_string(p);
        for (const std::string& l : Lines{"  object " + panel + ": TPanel", "    Left = 0", "    Top = " + std::to_string(p * 40),
                              "    Width = 600", "    Height = 40", "    Caption = '" + panel + "'",
                              "    TabOrder = " + std::to_string(p)})
            s.push_back(l);
        ++objects;
        for (int k = 0; k < 9; ++k) {
            // kinds[k] + 1 drops the leading T, and the number runs across panels: panel 2 with k
            // = 3 gives CheckBox21.
            const std::string name = std::string(kinds[k] + 1) + std::to_string(p * 9 + k);
            for (const std::string& l : Lines{"    object " + name + ": " + kinds[k], "      Left = " + std::to_string(k * 60),
                                  "      Top = 4", "      Width = 56", "      Height = 24",
                                  "      Caption = '" + name + "'", "      Font.Charset = DEFAULT_CHARSET",
                                  "      Font.Color = clRed", "      Font.Height = -11", "      Font.Name = 'Tahoma'",
                                  "      Font.Style = [fsBold]", "      ParentFont = False"})
                s.push_back(l);
            if (k == 5)
                for (const char* l : {"      Lines.Strings = (", "        'eins'", "        'zwei')"}) s.push_back(l);
            if (k == 6)
                for (const char* l : {"      Picture.Data = {", "        0A544A504547496D616765", "        FFD9}"})
                    s.push_back(l);
            // Each control closes here and each panel after its inner loop, so object and end
            // lines stay balanced at every depth.
            s.push_back("    end");
            ++objects;
        }
        s.push_back("  end");
    }
    s.push_back("end");
    return s;
}

}  // namespace

int main() {
    const std::string ruleFile = std::string(QAVI_SOURCE_DIR) + "/resources/StdConvert.conv";
    ConvertRuleList rules;
    // Fails when loading reports an error, and also when err is empty but the file gave no rule
    // lines.
    if (const std::string err = LoadConvertLists(rules, "", ruleFile); !err.empty() || rules.Lines.empty()) {
        std::fprintf(stderr, "no rules: %s\n", err.c_str());
        return 1;
    }
    int objects = 0;
    const std::vector<std::string> lines = BigForm(objects);
    const MinIdeBox box = MakeMinIdeBox("FMX", DefaultMinIde("FMX"));
    size_t outLines = 0;
    // Best of five runs; the grid is rebuilt from lines each run, so every run converts the same
    // input, and filling, conversion and text building are all inside the timing.
    const double ms = BestMs(5, [&] {
        ConvGrid grid = FillConversionGrid(lines);
        ConvertFormLines(box, grid, "VCL", "FMX", rules.Parsed());
        std::vector<std::string> out;
        BuildConvertedText(grid, out);
        outLines = out.size();
    });
    std::printf("convert %d objects (%zu lines -> %zu) VCL to FMX with %zu rules: %.1f ms (goal <= 60 ms)\n",
                objects, lines.size(), outLines, rules.Lines.size(), ms);

    // A value rule of 40,000 pairs (a colour table, say), on 1 and on 200 matching rows.
    std::string value = "repl:";
    // Builds repl:c0x,d0;c1x,d1;...;c39999x,d39999, with the separator only before pairs after the
    // first.
    for (int k = 0; k < 40000; ++k) value += (k ? ";c" : "c") + std::to_string(k) + "x,d" + std::to_string(k);
    RuleSet big;
    ConvRule rule;
    rule.SourceFW = "VCL";
    rule.TargetFW = "FMX";
    rule.SourceData = "Color";
    rule.TargetData = "Fill.Color";
    rule.Action = "0";
    rule.Value = value;
    big.Rules.push_back(rule);
    for (int rows : {1, 200}) {
        std::vector<std::string> form = {"object Form1: TForm1"};
        // Row r holds c(r*199)x: with 200 rows the last is c39601x, still below 40,000, so every
        // row has a matching pair in the rule.
        for (int r = 0; r < rows; ++r) form.push_back("  Color = c" + std::to_string(r * 199) + "x");
        form.push_back("end");
        std::string last;
        const double vms = BestMs(5, [&] {
            ConvGrid grid = FillConversionGrid(form);
            ConvertFormLines(box, grid, "VCL", "FMX", big);
            // Row 1's new value is kept from the last run; the first Color line (r = 0) is c0x,
            // whose pair is d0, and the print checks for that.
            last = grid[1][ccNewValue];
        });
        std::printf("value rule of 40000 pairs on %d row(s): %.1f ms (goal <= 50 ms)%s\n", rows, vms,
                    last == " d0" ? "" : " WRONG RESULT");
    }
    return 0;
}
