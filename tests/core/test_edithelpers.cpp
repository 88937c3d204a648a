// Copy routine, indenting, templates, the search term, and the go-to-routine entries.
#include <gtest/gtest.h>

#include "editor/EditHelpers.h"
#include "editor/GotoProcList.h"

using namespace qavi;

using Strings = std::vector<std::string>;
using Range = std::optional<std::pair<int, int>>;

TEST(EditHelpers, CopyRoutineTable) {
    // The caret in CopyRoutineRange is 1-based, while the result is a 0-based inclusive pair of
    // line indices from the routine header to its closing "end;".
    const Strings unit = {"implementation", "procedure A;", "var x: Integer;", "begin", "  x := 1;", "end;",
                          "procedure B;",   "begin",        "end;",            "end."};
    const Strings nested = {"procedure Outer;", "  procedure Inner(a: Integer);", "  begin", "    a := 1;",
                            "  end;",           "begin",                          "  Inner(1);", "end;", "end."};
    const Strings statement = {"procedure A;", "begin", "  x := 1;", "end;", "", "  y := MyFunction(2);",
                               "  z := 3;"};
    struct Case {
        const char* name;
        const Strings& lines;
        int caretY;
        Range expected;
    };
    const Case cases[] = {
        {"body of the first routine", unit, 5, Range({1, 5})},
        {"on the header", unit, 2, Range({1, 5})},
        {"last routine of the unit", unit, 8, Range({6, 8})},
        {"caret on the last line", unit, 10, Range({6, 8})},
        {"nested routine stops before the outer begin", nested, 4, Range({1, 4})},
        {"outer routine from its body", nested, 7, Range({0, 7})},
        {"a call of a *function* counts as header", statement, 6, Range({5, 6})},
        {"no header above the caret", Strings{"unit A;", "interface"}, 1, std::nullopt},
        {"empty text", Strings{}, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyRoutineRange(c.lines, c.caretY), c.expected) << c.name;
}

TEST(EditHelpers, IndentAndUnindent) {
    // Indenting always adds two blanks, even to an empty line.
    EXPECT_EQ(IndentLine("a"), "  a");
    EXPECT_EQ(IndentLine(""), "  ");
    // Unindenting removes two leading blanks only when both are there, so one blank or a tab
    // stays, and four blanks become two.
    const Strings in = {"a", " b", "\tc", "  d", "    e"};
    const Strings out = {"a", " b", "\tc", "d", "  e"};
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(UnindentLine(in[i]), out[i]) << in[i];
}

TEST(EditHelpers, Templates) {
    // There are eleven template names, each with non-empty text, while an unknown name such as
    // "Nichts" gives an empty string.
    EXPECT_EQ(CodeTemplateItems().size(), 11u);
    for (const std::string& item : CodeTemplateItems()) EXPECT_FALSE(CodeTemplateText(item).empty()) << item;
    EXPECT_EQ(CodeTemplateText("{$REGION }"), "{$REGION }");
    EXPECT_EQ(CodeTemplateText("Procedure-Rumpf"), "Procedure ();\nVar\n\nbegin\n\nend;");
    EXPECT_EQ(CodeTemplateText("Function-Rumpf"), "Function (): ;\nVar\nbegin\nend;");
    EXPECT_EQ(CodeTemplateText("Unit-Rahmen"),
              "unit Unit1;\n\ninterface\n\nimplementation\n\nInitialization\n\nFinalization\n\nend.");
    EXPECT_EQ(CodeTemplateText("Nichts"), "");
}

TEST(EditHelpers, SearchTerm) {
    // The term is the trimmed first line. 79 characters are accepted and 80 are refused, and empty
    // or blank text gives no term.
    EXPECT_EQ(SearchTermOf("  Foo "), std::optional<std::string>("Foo"));
    EXPECT_EQ(SearchTermOf("Foo\nBar"), std::optional<std::string>("Foo"));
    EXPECT_EQ(SearchTermOf(std::string(79, 'x')), std::optional<std::string>(std::string(79, 'x')));
    EXPECT_FALSE(SearchTermOf(std::string(80, 'x')));
    EXPECT_FALSE(SearchTermOf(""));
    EXPECT_FALSE(SearchTermOf("   "));
    // Characters count, not bytes: 79 umlauts are fine.
    std::string umlauts;
    for (int i = 0; i < 79; ++i) umlauts += "ä";
    EXPECT_TRUE(SearchTermOf(umlauts));
}

namespace {

// Entry rows are 0-based indices into these lines.
const Strings GotoUnit = {"unit U;",
                          "interface",
                          "uses SysUtils;",
                          "type",
                          "  TFoo = class(TObject)",
                          "    procedure Bar;",
                          "    class function Make: TFoo;",
                          "  end;",
                          "implementation",
                          "procedure TFoo.Bar;",
                          "begin end;",
                          "class function TFoo.Make: TFoo;",
                          "begin end;",
                          "// causes trouble"};

}  // namespace

TEST(GotoProcList, SortedEntriesOfAUnit) {
    // Entries are sorted without regard to case: "#implementation" comes before "#TFoo", and '#'
    // entries come before routine headers. The last line becomes a '#' entry because "causes"
    // contains "uses". "unit", "interface", "type", "begin" and "end" lines give no entry.
    const std::vector<ProcEntry> expected = {
        {"#// causes trouble", 13},       {"#implementation", 8},
        {"#TFoo = class(TObject)", 4},    {"#uses SysUtils;", 2},
        {"class function Make: TFoo;", 6}, {"class function TFoo.Make: TFoo;", 11},
        {"procedure Bar;", 5},            {"procedure TFoo.Bar;", 9}};
    EXPECT_EQ(GotoProcEntries(GotoUnit), expected);
}

TEST(GotoProcList, HeaderRules) {
    struct Case {
        const char* line;
        Strings texts;
    };
    // A line may give two entries, as "uses A; // implementation" matches both markers. A header
    // after a statement on the same line gives none, while "ProcedureList..." at the start of a
    // line is listed, trimmed.
    const Case cases[] = {
        {"//procedure Old;", {"//procedure Old;"}},
        {"  ProcedureList.Add(x);", {"ProcedureList.Add(x);"}},
        {"x := 1; procedure A;", {}},
        {"  constructor TFoo.Create;", {"constructor TFoo.Create;"}},
        {"destructor TFoo.Destroy; override;", {"destructor TFoo.Destroy; override;"}},
        {"uses A; // implementation", {"#uses A; // implementation", "#uses A; // implementation"}},
        {"TBar=class", {"#TBar=class"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Strings got;
        for (const ProcEntry& e : GotoProcEntries({c.line})) got.push_back(e.Text);
        EXPECT_EQ(got, c.texts) << c.line;
    }
}

TEST(GotoProcList, FilterAndNumbers) {
    const auto entries = GotoProcEntries(GotoUnit);
    const auto lowered = GotoProcLowered(entries);
    // The filter returns positions in the sorted list: 4 and 5 are the two "class function
    // ...Make" entries, whatever the case of the query. An empty filter keeps all eight.
    EXPECT_EQ(FilterGotoProc(lowered, "make"), (std::vector<int>{4, 5}));
    EXPECT_EQ(FilterGotoProc(lowered, "MAKE"), (std::vector<int>{4, 5}));
    EXPECT_TRUE(FilterGotoProc(lowered, "zzz").empty());
    EXPECT_EQ(FilterGotoProc(lowered, "").size(), 8u);
    // Unicode letters compare without case too.
    const auto umlaut = GotoProcLowered({{"procedure Ändern;", 0}});
    EXPECT_EQ(FilterGotoProc(umlaut, "äNDERN").size(), 1u);
    // The number is padded to the digit count of the second argument: 1234 has four digits, so 7
    // gives "[0007]", while 9 gives one digit and 100 gives three.
    EXPECT_EQ(GotoProcNumber(7, 1234), "[0007]");
    EXPECT_EQ(GotoProcNumber(7, 9), "[7]");
    EXPECT_EQ(GotoProcNumber(12, 100), "[012]");
    EXPECT_EQ(GotoProcNumber(0, 0), "[0]");
}
