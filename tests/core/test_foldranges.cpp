/*
 * Tests the fold ranges ComputeFoldRanges finds for each highlighter kind. Ranges are rendered as
 * "start-end Kind@level", with lines counted from 0, and compared with expected strings case by
 * case. The Pascal unit also goes through the second entry point, which takes a line count and a
 * function returning each line. Other tests cover Pascal constructs, unbalanced code, XML, HTML,
 * INI and batch text, plus random word soups checked against the rules a range list keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "test_project_util.h"

using namespace qavi::codeview;

namespace {

using projtest::Split;

// Short labels for the rendered form; "?" catches a value outside the listed kinds.
const char* Name(FoldKind k) {
    switch (k) {
    case FoldKind::Block: return "Block";
    case FoldKind::Routine: return "Routine";
    case FoldKind::Type: return "Type";
    case FoldKind::Section: return "Section";
    case FoldKind::Region: return "Region";
    case FoldKind::Conditional: return "Cond";
    case FoldKind::Comment: return "Comment";
    case FoldKind::Element: return "Element";
    case FoldKind::IniSection: return "Ini";
    }
    return "?";
}

// "2-29 Section@0, 11-17 Type@1"
std::string Render(const std::vector<FoldRange>& ranges) {
    std::string s;
    for (const FoldRange& r : ranges) {
        if (!s.empty()) s += ", ";
        s += std::to_string(r.startLine) + '-' + std::to_string(r.endLine) + ' ' + Name(r.kind) + '@' +
             std::to_string(r.level);
    }
    return s;
}

std::string Folds(HighlighterKind kind, const std::string& text) {
    return Render(ComputeFoldRanges(kind, Split(text)));
}

struct Case {
    const char* what;
    const char* text;
    const char* expected;
};

void RunCases(HighlighterKind kind, const std::vector<Case>& cases) {
    // On failure the case name and its text are printed.
    for (const Case& c : cases) EXPECT_EQ(Folds(kind, c.text), c.expected) << c.what << "\n" << c.text;
}

const char* const kUnit = R"(unit Sample;

interface

uses
  Classes;

type
  TFwd = class;
  TMeta = class of TObject;
  TDerivedFwd = class(TObject);
  TShape = class(TObject)
  private
    FName: string;
  public
    class function Create2: TShape;
    procedure Draw; virtual;
  end;

  TRec = packed record
    case Kind: Integer of
      0: (A: Integer);
      1: (B: Double);
  end;

  IShape = interface
    ['{8F0B7B51-1C1A-4C8E-9D0A-000000000001}']
    procedure Draw;
  end;

implementation

{$REGION 'Helpers'}
function Twice(X: Integer): Integer;
begin
  Result := X * 2;
end;
{$ENDREGION}

{ TShape:
  draws itself; begin and end in here do not count }
class function TShape.Create2: TShape;
begin
  Result := TShape.Create;
end;

procedure TShape.Draw;
var
  I: Integer;

  procedure Inner;
  begin
    Writeln('end');
  end;

begin
  try
    case I of
      1: Inner;
    end;
  finally
    {$IFDEF DEBUG}
    Writeln('x');
    {$ENDIF}
  end;
end;

end.)";

}  // namespace

TEST(FoldRanges, PascalUnit) {
    const auto ranges = ComputeFoldRanges(HighlighterKind::Pascal, Split(kUnit));
    // The interface section runs from 2 to 29, the line before implementation, and the forward
    // declarations at 8-10 and the uses clause open nothing. The record's variant case stays
    // inside Type 19-23, and try...finally...end is one Block, 56-64. The words in the brace
    // comment 39-40 and the 'end' string at 52 close nothing.
    EXPECT_EQ(Render(ranges),
              "2-29 Section@0, 11-17 Type@1, 19-23 Type@1, 25-28 Type@1, "
              "30-66 Section@0, 32-37 Region@1, 33-36 Routine@2, 34-36 Block@3, 39-40 Comment@1, "
              "41-44 Routine@1, 42-44 Block@2, 46-65 Routine@1, 50-53 Routine@2, 51-53 Block@3, "
              "55-65 Block@2, 56-64 Block@3, 57-59 Block@4, 61-63 Cond@4");
    // The same text gives the same ranges, through either entry point.
    const auto lines = Split(kUnit);
    // The count-and-accessor entry point must give the identical vector.
    EXPECT_EQ(ComputeFoldRanges(HighlighterKind::Pascal, lines.size(),
                                [&](size_t i) { return std::string_view(lines[i]); }),
              ranges);
}

// A single // line makes no range, and an unterminated brace comment runs to the last line, 8. A
// lone {$ENDIF} is ignored, and regions and conditionals pair apart, so 0-2 and 1-3 overlap, both
// at level 0.
TEST(FoldRanges, PascalConstructs) {
    // The program header opens nothing, so the main begin gives 1-5 and repeat..until gives 2-4.
    // An anonymous method gets only its begin..end block, 3-5. In the interface a two-line routine
    // header opens nothing, while in implementation its Routine starts at the header's first line,
    // 5, and its Block at 7.
    RunCases(HighlighterKind::Pascal, {
        {"program with main block and repeat",
         "program P;\nbegin\n  repeat\n    Inc(I);\n  until I > 3;\nend.", "1-5 Block@0, 2-4 Block@1"},
        {"anonymous method inside a routine",
         "procedure Run;\nbegin\n  Go(procedure\n    begin\n      X;\n    end);\nend;",
         "0-6 Routine@0, 1-6 Block@1, 3-5 Block@2"},
        {"procedural types and forward/external routines open nothing",
         "type\n  TProc = procedure of object;\n  TFunc = reference to function: Integer;\n"
         "procedure A; forward;\nfunction MsgBox(H: Integer): Integer; stdcall;\n  external 'user32.dll';\n"
         "procedure A;\nbegin\nend;",
         "6-8 Routine@0, 7-8 Block@1"},
        {"asm block: its words are not Pascal",
         "procedure Fast; assembler;\nasm\n  and eax, 1\n  or eax, ebx\nend;", "0-4 Routine@0, 1-4 Block@1"},
        {"routine headers of the interface section are declarations",
         "unit U;\ninterface\nprocedure A(const X: Integer;\n  var Y: string);\nimplementation\n"
         "procedure A(const X: Integer;\n  var Y: string);\nbegin\nend;\nend.",
         "1-3 Section@0, 4-8 Section@0, 5-8 Routine@1, 7-8 Block@2"},
        {"generic constraints and class helper",
         "type\n  TBox<T: class, constructor> = class\n  end;\n  TKeep<R: record> = record\n  end;\n"
         "  THelp = class helper for TObject\n  end;\n  IFwd = interface;\n  IFoo = interface(IInterface)\n  end;",
         "1-2 Type@0, 3-4 Type@0, 5-6 Type@0, 8-9 Type@0"},
        {"nested record in a variant part",
         "type\n  TV = record\n    case Integer of\n      0: (R: record\n            X: Integer;\n          end);\n  end;",
         "1-6 Type@0, 3-5 Type@1"},
        {"keywords in strings and comments never count",
         "procedure S;\nbegin\n  X := 'begin'; // case try\n  { end }\n  (* end *)\nend;",
         "0-5 Routine@0, 1-5 Block@1"},
        {"a multi-line string: the words inside open nothing",
         "procedure S;\nbegin\n  X := '''\n    begin try case\n    ''';\nend;",
         "0-5 Routine@0, 1-5 Block@1"},
        {"comments: block over lines, runs of // lines, single // line",
         "// one\n// two\nx;\n// alone\n(* a\n b *)\n{ unterminated\nbegin\n", "0-1 Comment@0, 4-5 Comment@0, 6-8 Comment@0"},
        {"IDE regions and {$IF}..{$IFEND}, an extra {$ENDIF}",
         "{%Region 'r'}\n{$IF Defined(X)}\nA;\n{$IFEND}\n{%EndRegion}\n{$ENDIF}", "0-4 Region@0, 1-3 Cond@1"},
        {"conditionals and regions pair independently",
         "{$IFDEF A}\n{$REGION}\n{$ENDIF}\n{$ENDREGION}", "0-2 Cond@0, 1-3 Region@0"},
    });
}

TEST(FoldRanges, PascalUnbalanced) {
    RunCases(HighlighterKind::Pascal, {
        {"a missing end: the next routine is still right",
         "procedure A;\nbegin\n  if X then\n  begin\n    Y;\nend;\n\nprocedure B;\nbegin\n  Z;\nend;",
         "0-5 Routine@0, 3-5 Block@1, 7-10 Routine@0, 8-10 Block@1"},
        {"an extra end: the next routine is still right",
         "procedure A;\nbegin\n  Y;\nend;\nend;\nprocedure B;\nbegin\n  Z;\nend;",
         "0-3 Routine@0, 1-3 Block@1, 5-8 Routine@0, 6-8 Block@1"},
        {"a class without end before a method body",
         "type\n  TFoo = class\n    procedure X;\n\nprocedure TFoo.X;\nbegin\n  Y;\nend;",
         "4-7 Routine@0, 5-7 Block@1"},
        {"a missing end before implementation",
         "unit U;\ninterface\ntype\n  T = class\nimplementation\nprocedure P;\nbegin\nend;\nend.",
         "1-3 Section@0, 4-7 Section@0, 5-7 Routine@1, 6-7 Block@2"},
        {"lone words", "end;\nend.\nuntil\nbegin\ntry\nclass\nprocedure\nfunction X(", ""},
        {"empty text", "", ""},
    });
}

TEST(FoldRanges, XmlAndHtml) {
    RunCases(HighlighterKind::Xml, {
        {"elements, comment, CDATA and a self-closed element over lines",
         "<?xml version=\"1.0\"?>\n<root>\n  <!-- a comment\n       over lines -->\n  <item id=\"1\"\n"
         "        name=\"x\"/>\n  <item>\n    <![CDATA[ </item> ]]>\n  </item>\n</root>",
         "1-9 Element@0, 2-3 Comment@1, 6-8 Element@1"},
        {"names are case-sensitive; stray and missing end tags",
         "<a>\n<b>\n</B>\n</x>\n</a>\n<c>\n<d>", "0-4 Element@0"},
    });
    // Void elements such as meta, link, br, IMG and input open nothing, and tag names ignore case,
    // so </DIV> closes <div>. The "</div>" inside the script is raw text, and p and li left open
    // give no range.
    RunCases(HighlighterKind::Html, {
        {"void elements, unclosed p and li, raw script",
         "<html>\n<head>\n  <meta charset=\"utf-8\">\n  <link rel=\"stylesheet\" href=\"a.css\">\n"
         "  <script>\n    if (a < b) document.write(\"</div>\");\n  </script>\n</head>\n<body>\n"
         "  <p>First\n  <p>Second<br>\n  <ul>\n    <li>One\n    <li>Two\n  </ul>\n"
         "  <IMG src=\"x.png\">\n  <div>\n    <input type=\"text\">\n  </DIV>\n</body>\n</html>",
         "0-20 Element@0, 1-7 Element@1, 4-6 Element@2, 8-19 Element@1, 11-14 Element@2, 16-18 Element@2"},
    });
}

TEST(FoldRanges, IniAndBatch) {
    // A section runs from its header to the line before the next one, so [Eins] is 1-3 with its
    // blank line, and [Drei], alone on the last line, has no range.
    RunCases(HighlighterKind::Ini, {
        {"sections end before the next one",
         "; top\n[Eins]\na=1\n\n[Zwei]\nb=2\n[Drei]", "1-3 Ini@0, 4-5 Ini@0"},
        {"last section runs to the end", "[A]\nx=1\n; c\n", "0-3 Ini@0"},
    });
    RunCases(HighlighterKind::Batch, {
        {"parenthesis blocks",
         "@echo off\nif exist x (\n  echo yes\n) else (\n  echo no)\nfor %%i in (*.txt) do (\n"
         "  rem (\n  echo %%i^)\n)\n)",
         "1-3 Block@0, 3-4 Block@0, 5-8 Block@0"},
    });
    // Kind None folds nothing, even over words Pascal would pair.
    EXPECT_TRUE(ComputeFoldRanges(HighlighterKind::None, Split("begin\nend")).empty());
}

// On any soup of the words that open and close ranges, ranges stay inside the text, come
// sorted outer before inner, never repeat a span, and each level counts the ranges around it.
TEST(FoldRanges, InvariantsOnRandomText) {
    const std::vector<std::pair<HighlighterKind, std::vector<std::string>>> vocab = {
        {HighlighterKind::Pascal,
         {"begin", "end", "end.", "try", "case", "of", "asm", "repeat", "until", "record", "class", "object",
          "interface", "implementation", "initialization", "procedure", "function", "TFoo.X", "X", "=", ";",
          ":", "(", ")", "forward;", "{", "}", "(*", "*)", "//", "'", "{$IFDEF A}", "{$ENDIF}", "{$REGION}",
          "{$ENDREGION}", "{%Region}", "var", "packed", "<", ">", ","}},
        {HighlighterKind::Xml, {"<a>", "</a>", "<b", ">", "/>", "</b>", "<!--", "-->", "\"", "<![CDATA[", "]]>", "x"}},
        {HighlighterKind::Html, {"<p>", "<li>", "</ul>", "<ul>", "<br>", "<div>", "</div>", "<script>", "</script>",
                                 "<a", ">", "'", "<!--", "-->"}},
        {HighlighterKind::Ini, {"[s]", "k=v", "; c", ""}},
        {HighlighterKind::Batch, {"(", ")", "echo", "rem", "\"", "^", "if", "x", "%a%", "::"}},
    };
    // A fixed seed and a linear congruential step give the same texts on every run; >> 8 drops the
    // low bits, which repeat with short periods.
    uint32_t seed = 1;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (const auto& [kind, words] : vocab) {
        for (int round = 0; round < 60; ++round) {
            // Up to 59 lines, each with up to 4 words.
            std::vector<std::string> lines(next() % 60);
            for (std::string& line : lines)
                for (int k = next() % 5; k > 0; --k) line += words[next() % words.size()] + ' ';
            const auto ranges = ComputeFoldRanges(kind, lines);
            // Two runs over the same lines must agree.
            ASSERT_EQ(ComputeFoldRanges(kind, lines), ranges);
            for (size_t i = 0; i < ranges.size(); ++i) {
                const FoldRange& r = ranges[i];
                ASSERT_GE(r.startLine, 0);
                // Every range spans at least two lines.
                ASSERT_GT(r.endLine, r.startLine);
                ASSERT_LT(r.endLine, static_cast<int>(lines.size()));
                if (i > 0) {
                    const FoldRange& p = ranges[i - 1];
                    // Ranges are ordered by start line, and for a shared start the longer range
                    // comes first.
                    ASSERT_TRUE(p.startLine < r.startLine || (p.startLine == r.startLine && p.endLine > r.endLine));
                }
                int around = 0;
                for (const FoldRange& o : ranges)
                    around += &o != &r && o.startLine <= r.startLine && o.endLine >= r.endLine;
                ASSERT_EQ(r.level, around);
            }
        }
    }
}
