// Routine, structure, section and Basic lists of the editor window.
#include <gtest/gtest.h>

#include "editor/ProcScanner.h"

using namespace qavi;

namespace {

using Entries = std::vector<ProcEntry>;

// Expected result of one scan; the entry line numbers are 0-based indices into `lines`.
struct ScanCase {
    const char* name;
    std::vector<std::string> lines;
    Entries routines;
    Entries structure;
    // -1 where a case expects no implementation line.
    int implLine;
    bool isProgram;
};

// Compares all four lists and fields so one case checks a whole scan, naming the case on failure.
void Check(const ScanCase& c, const ProcLists& r) {
    EXPECT_EQ(r.Routines, c.routines) << c.name;
    EXPECT_EQ(r.Structure, c.structure) << c.name;
    EXPECT_EQ(r.ImplLine, c.implLine) << c.name;
    EXPECT_EQ(r.IsProgram, c.isProgram) << c.name;
}

}  // namespace

TEST(ProcScanner, PascalTable) {
    // Routine text is what follows the keyword, so "constructor" leaves a leading blank and "class
    // function" leaves none; structure entries start with "#". Routines sort case-insensitively: "
    // tfoo.create" before " tform1...", and entries led by a blank come before "TFoo.Make".
    const ScanCase cases[] = {
        {"unit",
         {"unit U;", "interface", "uses SysUtils;", "type", "  TForm1 = class(TForm)",
          "    procedure Button1Click(Sender: TObject);", "  end;", "implementation",
          "procedure TForm1.Button1Click(Sender: TObject);", "begin", "end;", "class function TFoo.Make: TFoo;",
          "  constructor TFoo.Create;", "initialization", "end."},
         {{" TFoo.Create;", 12}, {" TForm1.Button1Click(Sender: TObject);", 8}, {"TFoo.Make: TFoo;", 11}},
         {{"#interface", 1}, {"#uses", 2}, {"#TForm1 = class(TForm)", 4}, {"#implementation", 7},
          {"#initialization", 13}},
         7,
         false},
        {"program",
         {"program P;", "procedure A;", "begin", "end;", "begin", "end."},
         {{" A;", 1}},
         {{"#begin", 4}},
         1,
         true},
        {"library: every header counts and moves the implementation line",
         {"Library Lib;", "uses", "   uses X;", "    uses Y;", "function F: Integer;", "begin", "end;",
          "procedure G;", "begin", "end;", "exports F;", "Begin", "end."},
         {{" F: Integer;", 4}, {" G;", 7}},
         {{"#uses", 1}, {"#uses", 2}, {"#begin", 11}},
         7,
         true},
        {"interface only: no routine counts",
         {"unit I;", "interface", "procedure A;", "function B: Integer;", "  constructor Create;", "end."},
         {},
         {{"#interface", 1}},
         -1,
         false},
        {"nested routine and tab-indented header",
         {"unit N;", "implementation", "procedure Outer;", "  procedure Inner(a: Integer);", "  begin",
          "  end;", "\tfunction Tabbed: Boolean;", "begin", "end;", "  destructor TX.Destroy;", "end."},
         {{" Outer;", 2}, {" Tabbed: Boolean;", 6}, {" TX.Destroy;", 9}},
         {{"#implementation", 1}},
         1,
         false},
        {"class with methods, fields and an interface type",
         {"unit C;", "interface", "type", "  TFoo = class(TObject)", "    FBar: TBar;", "    FList: class of TFoo;",
          "    class procedure Make;", "  end;", "  IMyInterface = interface", "  IOther = interface(IUnknown)",
          "  TRec = object // old style", "implementation", "class procedure TFoo.Make;", "begin", "end;",
          "inline procedure Q;", "finalization", "end."},
         {{"TFoo.Make;", 12}},
         {{"#interface", 1}, {"#TFoo = class(TObject)", 3}, {"#class procedure Make;", 6},
          {"#IOther = interface(IUnknown)", 9}, {"#TRec = object // old style", 10}, {"#implementation", 11},
          {"#class procedure TFoo.Make;", 12}, {"#inline procedure Q;", 15},
          {"#finalization", 16}},
         11,
         false},
        {"text after end. is scanned as well; myprocedure counts",
         {"unit E;", "implementation", "end.", "procedure Junk;", "myprocedure X;"},
         {{" Junk;", 3}, {"re X;", 4}},
         {{"#implementation", 1}},
         1,
         false},
        {"empty text", {}, {}, {}, -1, false},
    };
    // The program flag passed in is false, so IsProgram comes from the text alone.
    for (const ScanCase& c : cases) Check(c, ScanPascal(c.lines, false));
}

TEST(ProcScanner, ProgramFlagKeptOnlyForEmptyText) {
    // With no lines there is no header to read, so the flag passed in is returned.
    EXPECT_TRUE(ScanPascal({}, true).IsProgram);
    EXPECT_FALSE(ScanPascal({"unit U;"}, true).IsProgram);
    EXPECT_FALSE(ScanPascal({"programs;"}, false).IsProgram);  // whole word only
    // The keyword is matched in capitals and after a brace comment.
    EXPECT_TRUE(ScanPascal({"{ test } PROGRAM x;"}, false).IsProgram);
}

TEST(ProcScanner, RoutinesSortWithoutRegardToCaseAndKeepDuplicates) {
    ProcLists r = ScanPascal({"program P;", "procedure b;", "procedure A;", "procedure B;", "procedure b;"}, false);
    EXPECT_EQ(r.Routines, (Entries{{" A;", 2}, {" b;", 1}, {" B;", 3}, {" b;", 4}}));
}

TEST(ProcScanner, SectionsAndBasic) {
    // Section entries are the trimmed text with its 0-based line.
    Check({"ini", {"[A]", "x=1", " [B] ", "[half", "y=[1]"}, {{"[A]", 0}, {"[B]", 2}, {"y=[1]", 4}}, {}, -1, false},
          ScanSections({"[A]", "x=1", " [B] ", "[half", "y=[1]"}));
    // Basic: a Declare line is listed with "#", "End Sub" and "Private Sub" lines are not, and the
    // rest sort by text.
    Check({"basic",
           {"Declare Function Beep Lib \"k\" ()", "Sub Main()", "  End Sub", "Public Sub Go()",
            "Public Function Calc() As Long", "Private Sub Hidden()", "Function Plain()"},
           {{"#Declare Function Beep Lib \"k\" ()", 0}, {"Function Plain()", 6}, {"Public Function Calc() As Long", 4},
            {"Public Sub Go()", 3}, {"Sub Main()", 1}},
           {},
           0,
           false},
          ScanBasic({"Declare Function Beep Lib \"k\" ()", "Sub Main()", "  End Sub", "Public Sub Go()",
                     "Public Function Calc() As Long", "Private Sub Hidden()", "Function Plain()"}));
}

TEST(ProcScanner, EntriesAreCutOnACharacterBoundary) {
    std::string name(251, 'x');
    // The entry is a blank plus 251 'x' and "ä", 254 bytes; "ö" would end at byte 256, so it is
    // dropped whole.
    name += "äöü";  // the 255-byte cut falls inside "ö"
    ProcLists r = ScanPascal({"program P;", "procedure " + name + ";"}, false);
    ASSERT_EQ(r.Routines.size(), 1u);
    EXPECT_EQ(r.Routines[0].Text, " " + std::string(251, 'x') + "ä");
    EXPECT_LE(r.Routines[0].Text.size(), MaxEntryBytes);
    ProcLists s = ScanSections({"[" + std::string(300, 'y') + "]"});
    // Plain ASCII is cut at exactly the limit.
    EXPECT_EQ(s.Routines[0].Text.size(), MaxEntryBytes);
}

TEST(ProcScanner, FilterDrawingAndMarkup) {
    Entries e{{" TFoo.Create;", 12}, {" TForm1.Button1Click(Sender: TObject);", 8}, {"TFoo.Make: TFoo;", 11}};
    // Filtering uses lowered texts; the pattern "TFOO" still matches, so the pattern is compared
    // without regard to case too.
    const auto lowered = LoweredTexts(e);
    EXPECT_EQ(FilterEntries(lowered, "button"), (std::vector<int>{1}));
    EXPECT_EQ(FilterEntries(lowered, "TFOO"), (std::vector<int>{0, 2}));
    // An empty pattern keeps every entry.
    EXPECT_EQ(FilterEntries(lowered, ""), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(FilterEntries(lowered, "zz"), (std::vector<int>{}));

    struct Draw {
        const char* entry;
        const char* shown;
        bool method;
    } draws[] = {
        {" TForm1.Button1Click(Sender: TObject);", " TForm1.Button1Click", true},
        {"TFoo.Make: TFoo;", "TFoo.Make", true},
        {" A;", " A", false},
        {" F: Integer;", " F", false},
        {" X(a: TA.B);", " X", false},
    };
    for (const Draw& d : draws) {
        EXPECT_EQ(RoutineShownText(d.entry), d.shown);
        EXPECT_EQ(RoutineIsMethod(RoutineShownText(d.entry)), d.method) << d.entry;
    }
    // All five characters that are special in markup are escaped.
    EXPECT_EQ(EscapeMarkup("a<b>&'\"c"), "a&lt;b&gt;&amp;&#39;&quot;c");
}

TEST(ProcScanner, NestedRoutinesAndPreselect) {
    const std::vector<std::string> lines{"procedure Outer;", "  procedure Inner(a: Integer);", "  begin",
                                         "  end;",           "  function Calc: Integer;",      "begin",
                                         "end;"};
    EXPECT_EQ(NestedRoutines(lines, 3), (Entries{{"Inner", 1}, {"Calc", 4}, {"BEGIN", 5}}));
    // The caret on the last line: the scan starts there, never past the end.
    EXPECT_EQ(NestedRoutines(lines, 7), (Entries{{"Inner", 1}, {"Calc", 4}, {"BEGIN", 5}}));
    // Text without routine headers gives no entries.
    EXPECT_EQ(NestedRoutines({"unit U;", "var x: Integer;"}, 1), Entries{});
    EXPECT_EQ(NestedRoutines({}, 1), Entries{});

    const std::vector<std::string> code{"procedure TA.B;", "begin", "  x.y := 1;", "end;"};
    // Only these cases fix the results: the second argument is a line, and where it lies past the
    // last line or other arguments are too small, the answer is -1.
    EXPECT_EQ(GotoProcPreselect(code, 1, 3), 1);   // line 2 holds no "."
    EXPECT_EQ(GotoProcPreselect(code, 1, 1), -1);
    EXPECT_EQ(GotoProcPreselect(code, 2, 3), 0);   // line 3 holds one
    EXPECT_EQ(GotoProcPreselect(code, 2, 0), -1);
    EXPECT_EQ(GotoProcPreselect(code, 4, 3), -1);  // below the last line
}
