// Lexes a generated 60,000-line Pascal unit (about 1 MB) and computes its fold ranges.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "platform/codeview/Lexer.h"

using namespace qavi::codeview;

namespace {

// Builds 8 header lines, 200 class declarations of 7 lines each, 2 implementation lines, then
// 39-line routine blocks while at least 40 lines remain free. It pads with empty lines and ends
// with "end.", so for 60,000 the result has exactly 60,000 lines.
std::vector<std::string> MakeUnit(size_t lineCount) {
    std::vector<std::string> l = {"unit Big;", "", "interface", "", "uses", "  SysUtils, Classes;", "",
                                  "type"};
    for (int c = 0; c < 200; ++c) {
        const std::string n = std::to_string(c);
        l.insert(l.end(), {"  TItem" + n + " = class(TObject)", "  private", "    FValue: Integer;",
                           "  public", "    procedure Run" + n + "(const S: string);", "  end;", ""});
    }
    l.insert(l.end(), {"implementation", ""});
    for (int r = 0; l.size() + 40 < lineCount; ++r) {
        const std::string n = std::to_string(r);
        // Each block mixes a two-line brace comment, a string with doubled quotes and #13#10, $FF
        // hex, %101 binary, a line comment, a (* *) comment and compiler directives. This means
        // lexer states crossing line ends are part of the run.
        l.insert(l.end(), {
            "{$REGION 'Part " + n + "'}",
            "{ Runs step " + n + " of the job;",
            "  the text of a comment. }",
            "procedure TItem" + std::to_string(r % 200) + ".Run" + n + "(const S: string);",
            "var",
            "  I, J: Integer;",
            "  Name: string;",
            "",
            "  function Twice(X: Integer): Integer;",
            "  begin",
            "    Result := X * 2;",
            "  end;",
            "",
            "begin",
            "  Name := 'Step ''" + n + "'''#13#10;",
            "  {$IFDEF DEBUG}",
            "  Writeln(Name);",
            "  {$ENDIF}",
            "  try",
            "    for I := 0 to $FF do",
            "    begin",
            "      case I mod 3 of",
            "        0: J := Twice(I);",
            "        1: J := I shl 2; // shift",
            "      else",
            "        J := %101;",
            "      end;",
            "      if J > 10 then",
            "        Inc(FValue, J)",
            "      else",
            "        Dec(FValue);",
            "    end;",
            "  finally",
            "    (* done *)",
            "    FValue := 0;",
            "  end;",
            "end;",
            "{$ENDREGION}",
            "",
        });
    }
    while (l.size() + 1 < lineCount) l.push_back("");
    l.push_back("end.");
    return l;
}

}  // namespace

int main() {
    const std::vector<std::string> lines = MakeUnit(60000);
    size_t bytes = 0;
    for (const auto& s : lines) bytes += s.size() + 1;
    std::printf("Pascal unit: %zu lines, %.2f MB\n", lines.size(), bytes / 1048576.0);

    const auto lexer = MakeLexer(HighlighterKind::Pascal);
    std::vector<Token> tokens;
    // states[i] holds the start state of line i, and the extra last entry holds the state after
    // the final line; the keystroke loop compares with states[i + 1].
    std::vector<LexState> states(lines.size() + 1);
    size_t tokenCount = 0;
    const double lexAll = BestMs(10, [&] {
        tokenCount = 0;
        LexState st = lexer->initialState();
        for (size_t i = 0; i < lines.size(); ++i) {
            states[i] = st;
            // The tokens are cleared per line, so tokenCount sums each line's tokens once.
            tokens.clear();
            st = lexer->lexLine(lines[i], st, tokens);
            tokenCount += tokens.size();
        }
        states[lines.size()] = st;
    });
    std::printf("lex all lines:        %8.2f ms  (%zu tokens)\n", lexAll, tokenCount);

    // A keystroke: one line changes, re-lex from it until a line start state is unchanged.
    std::vector<std::string> edited = lines;
    const size_t at = lines.size() / 2;
    size_t relexed = 0;
    // Re-lexes from the changed line with its stored start state and stops once the end state
    // equals the stored start state of the next line. pop_back then restores the line, so each of
    // the 1,000 runs starts the same. If no state matches, i + 1 reaches lines.size(), which is
    // still a valid index.
    const double keystroke = BestMs(1000, [&] {
        edited[at] += "x";
        relexed = 0;
        LexState st = states[at];
        for (size_t i = at; i < edited.size(); ++i) {
            tokens.clear();
            st = lexer->lexLine(edited[i], st, tokens);
            ++relexed;
            if (st == states[i + 1]) break;
        }
        edited[at].pop_back();
    });
    std::printf("keystroke re-lex:     %8.4f ms  (%zu line)\n", keystroke, relexed);

    // Opening a comment at the top re-lexes everything below it.
    std::vector<std::string> opened = lines;
    // Replaces the empty second line with an opening brace.
    opened[1] = "{";
    const double worst = BestMs(5, [&] {
        LexState st = states[1];
        for (size_t i = 1; i < opened.size(); ++i) {
            tokens.clear();
            st = lexer->lexLine(opened[i], st, tokens);
        }
    });
    std::printf("re-lex after '{' at top: %5.2f ms\n", worst);

    size_t rangeCount = 0;
    const double folds = BestMs(10, [&] { rangeCount = ComputeFoldRanges(HighlighterKind::Pascal, lines).size(); });
    std::printf("fold ranges:          %8.2f ms  (%zu ranges)\n", folds, rangeCount);

    std::vector<std::string> xml = {"<?xml version=\"1.0\"?>", "<root>"};
    // Starting from 2 lines and adding 4 per item, the size is 59,998 just before the last item.
    // The loop adds it to reach 60,002, and the closing tag makes 60,003 lines.
    while (xml.size() < 59999)
        xml.insert(xml.end(), {"  <item id=\"1\" name=\"a &amp; b\">", "    <!-- note -->",
                               "    <value>text</value>", "  </item>"});
    xml.push_back("</root>");
    const double xmlFolds = BestMs(10, [&] { rangeCount = ComputeFoldRanges(HighlighterKind::Xml, xml).size(); });
    std::printf("xml fold ranges:      %8.2f ms  (%zu lines, %zu ranges)\n", xmlFolds, xml.size(), rangeCount);

    // Pathological nesting: 30,000 begin lines, then their ends.
    std::vector<std::string> deep(30000, "begin");
    // The 30,000 "begin" lines are followed by 30,000 "end;" lines, so the nesting peaks at 30,000
    // levels halfway through.
    deep.resize(60000, "end;");
    const double deepFolds = BestMs(5, [&] { rangeCount = ComputeFoldRanges(HighlighterKind::Pascal, deep).size(); });
    std::printf("deeply nested folds:  %8.2f ms  (%zu ranges)\n", deepFolds, rangeCount);
    return 0;
}
