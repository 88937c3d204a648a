/*
 * Tests the model behind the object conversion window, a grid of rows whose fixed columns hold a
 * take flag, a name, "=", the old value, the new value and a remark. Prop and Line build rows, and
 * Sample gives two object blocks with a property row that is not taken, a new value and rule
 * remarks. The free functions number the output lines of the rows that are taken, map a typed line
 * back to a row, search, copy values, choose how a cell looks, find the object class and fill
 * presets for the rule editor. The take flag is the state they share: after each change to it,
 * OutputLineNumbers has to be computed again.
 */
#include <gtest/gtest.h>

#include "forms/ObjConvertModel.h"

using namespace qavi;

namespace {

// A property row: the take flag is "1" or "", and the "=" sits in a column of its own between name
// and value.
ConvRow Prop(const std::string& name, const std::string& value, const std::string& newValue = "",
             bool taken = true, const std::string& remark = "") {
    ConvRow r;
    r[ccTake] = taken ? "1" : "";
    r[ccName] = name;
    r[ccEq] = "=";
    r[ccValue] = value;
    r[ccNewValue] = newValue;
    r[ccRemark] = remark;
    return r;
}

// An object or end line keeps its whole text in the name column.
ConvRow Line(const std::string& text, bool taken = true, const std::string& remark = "") {
    ConvRow r;
    r[ccTake] = taken ? "1" : "";
    r[ccName] = text;
    r[ccRemark] = remark;
    return r;
}

ConvGrid Sample() {
    return {Line("  object Button1: TButton"),                  // 0
            Prop("    Caption ", " 'OK'", "", true, " s 4"),     // 1
            Prop("    Left ", " 8", "", false),                  // 2
            Prop("    Hint ", " 'a'", " 'b'"),                   // 3
            Line("  end"),                                       // 4
            Line("  object Panel1: TLayout", true, " u 2 orgobj: TPanel"),  // 5
            Prop("    Align ", " alClient", "", true, "i Deactivate"),      // 6
            Line("  end")};                                      // 7
}

}  // namespace

TEST(ObjConvertWindow, OutputNumbersSkipDroppedRowsAndFollowToggles) {
    ConvGrid g = Sample();
    // Only rows that are taken get numbers, counting on without gaps. The dropped Left row (2)
    // shows 0.
    EXPECT_EQ(OutputLineNumbers(g), (std::vector<int>{1, 2, 0, 3, 4, 5, 6, 7}));
    ToggleTaken(g, 1);
    EXPECT_EQ(OutputLineNumbers(g), (std::vector<int>{1, 0, 0, 2, 3, 4, 5, 6}));
    SetTaken(g, 1, 2, true);
    EXPECT_EQ(OutputLineNumbers(g)[3], 4);
    // The end of the range runs past the grid and stops at its last row, which then shows 0.
    SetTaken(g, 6, 99, false);
    EXPECT_EQ(OutputLineNumbers(g).back(), 0);
    ToggleTaken(g, 42);  // out of range: nothing
}

TEST(ObjConvertWindow, GoToOutputLine) {
    const ConvGrid g = Sample();
    struct Case {
        std::string typed;
        int row;
    };
    for (const Case& c : {Case{"1", 0}, Case{"3", 3}, Case{" 4", 4}, Case{"x", 0}, Case{"99", 0}, Case{"0", 0}})
        EXPECT_EQ(RowOfOutputLine(g, c.typed), c.row) << c.typed;
}

TEST(ObjConvertWindow, SearchSkipsTheCurrentRow) {
    const ConvGrid g = Sample();
    // Matching ignores case and starts at the given row, but it skips the current row. From row 8,
    // past the end, nothing is found.
    EXPECT_EQ(FindConvRow(g, "END", 0, -1), 4);
    EXPECT_EQ(FindConvRow(g, "end", 4, 4), 7);   // the button again: the next match
    EXPECT_EQ(FindConvRow(g, "end", 8, 4), -1);
    EXPECT_EQ(FindConvRow(g, "deactivate", 0, -1), 6);  // the remark column counts
    EXPECT_EQ(FindConvRow(g, "'b'", 0, -1), 3);
}

TEST(ObjConvertWindow, CopiedValuesAreTakenPropertyValuesWithoutQuotes) {
    // Only property rows that are taken give a value: the new value where one is set ("b" rather
    // than "a"), without blanks and quotes, joined by "\n" with none at the end.
    EXPECT_EQ(SelectedValuesText(Sample()), "OK\nb\nalClient");
}

TEST(ObjConvertWindow, CellLooks) {
    const ConvGrid g = Sample();
    const std::vector<int> n = OutputLineNumbers(g);
    ConvCellLook l = ObjConvertCellLook(g, n, 0, ccTake);
    // The take cell of a taken row shows image 85 and its output number; the dropped row 2 shows
    // 84 and no number.
    EXPECT_EQ(l.Image, 85);
    EXPECT_EQ(l.LineNumber, "1");
    EXPECT_TRUE(l.Bold);
    l = ObjConvertCellLook(g, n, 2, ccTake);
    EXPECT_EQ(l.Image, 84);
    EXPECT_EQ(l.LineNumber, "");
    l = ObjConvertCellLook(g, n, 0, ccNewValue);  // an object line runs across the columns
    EXPECT_TRUE(l.Across);
    EXPECT_EQ(l.Text, "  object Button1: TButton");
    EXPECT_EQ(l.Ink, ConvInk::Blue);
    l = ObjConvertCellLook(g, n, 3, ccNewValue);
    EXPECT_EQ(l.Text, " 'b'");
    // A new value that is set is drawn red, and a rule remark is drawn blue.
    EXPECT_EQ(l.Ink, ConvInk::Red);
    EXPECT_FALSE(l.Bold);
    EXPECT_EQ(ObjConvertCellLook(g, n, 3, ccValue).Ink, ConvInk::Default);
    EXPECT_EQ(ObjConvertCellLook(g, n, 1, ccRemark).Ink, ConvInk::Blue);
}

TEST(ObjConvertWindow, ObjectClassAndPresets) {
    const ConvGrid g = Sample();
    // The class comes from the nearest object line above; for Panel1 the "orgobj:" class in the
    // remark counts, not TLayout.
    EXPECT_EQ(FindObjectClass(g, 3), "TButton");
    EXPECT_EQ(FindObjectClass(g, 6), "TPanel");  // the class before the replacement
    EXPECT_EQ(FindObjectClass({Line("    Left = 1")}, 0), "");

    // Class is filled in each time, along with the one field of the chosen kind. Property names
    // come trimmed, and ReplaceObj on an object line gives "?".
    ConvertListPresets p = PresetsFor(g, 3, RuleEditorPreset::IgnoreProp);
    EXPECT_EQ(p.Class, "TButton");
    EXPECT_EQ(p.IgnoreProp, "Hint");
    p = PresetsFor(g, 1, RuleEditorPreset::ReplaceProp);
    EXPECT_EQ(p.ReplaceProp, "Caption");
    p = PresetsFor(g, 6, RuleEditorPreset::IgnoreObj);
    EXPECT_EQ(p.IgnoreObj, "TPanel");
    p = PresetsFor(g, 0, RuleEditorPreset::ReplaceObj);
    EXPECT_EQ(p.ReplaceObj, "?");
    EXPECT_EQ(p.Class, "TButton");
    EXPECT_FALSE(PresetsFor(g, 0, RuleEditorPreset::None).Any());
}

TEST(ObjConvertWindow, ShownRuleFromTheRemark) {
    struct Case {
        std::string remark, list, no;
    };
    // " s N" selects the Standard list, and " u N" or "i word" the User list, with N or the word
    // as the rule number. An empty remark gives User and no number, and an "orgobj:" part is
    // ignored.
    for (const Case& c : {Case{" s 4", "Standard", "4"}, Case{" u 2 orgobj: TButton", "User", "2"},
                          Case{"i Deactivate", "User", "Deactivate"}, Case{"", "User", ""},
                          Case{" s 0 orgobj: TPanel", "Standard", "0"}}) {
        ConvGrid g = {Line("  end", true, c.remark)};
        const ConvertListPresets p = PresetsFor(g, 0, RuleEditorPreset::ShowRule);
        EXPECT_EQ(p.RuleList, c.list) << c.remark;
        EXPECT_EQ(p.RuleNo, c.no) << c.remark;
    }
}
