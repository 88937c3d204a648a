/*
 * Checks the code-view lexers by rendering each token of a line as a short kind code plus its text
 * and comparing the result with an expected string. Render calls lexLine once per line and passes
 * on the state it returns, so comments, directives and strings that span lines carry over. Symbol
 * tokens are left out of the rendering. The case tables go through RunCases, which adds the input
 * text to any failure. The last test feeds random lines to five lexer kinds and checks that tokens
 * are appended after earlier content, are ordered, non-empty and in bounds, and that adjacent
 * tokens of one kind are merged.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "test_project_util.h"

using namespace qavi::codeview;

namespace {

// Maps each TokenKind to the code used in the expected strings. Section, Key, Value and Variable
// get longer codes so they cannot be confused with S, K and V.
const char* Abbrev(TokenKind k) {
    switch (k) {
    case TokenKind::Default: return "?";
    case TokenKind::Keyword: return "K";
    case TokenKind::Comment: return "C";
    case TokenKind::String: return "S";
    case TokenKind::Number: return "N";
    case TokenKind::Directive: return "D";
    case TokenKind::IdeDirective: return "I";
    case TokenKind::Symbol: return "Y";
    case TokenKind::Tag: return "T";
    case TokenKind::AttrName: return "A";
    case TokenKind::AttrValue: return "V";
    case TokenKind::Entity: return "E";
    case TokenKind::Section: return "Sec";
    case TokenKind::Key: return "Key";
    case TokenKind::Value: return "Val";
    case TokenKind::Label: return "L";
    case TokenKind::Variable: return "Var";
    }
    // Reached only for a value that matches none of the cases, so a stray kind shows up as "!" in
    // the rendered text.
    return "!";
}

using projtest::Split;

// Lexes the lines in order, carrying the state, and writes the tokens (symbols left out)
// as "K(begin) C({x})", lines separated by " | ".
std::string Render(HighlighterKind kind, const std::string& text) {
    // A fresh lexer for each call, so state left by an earlier case cannot leak into this one.
    const auto lexer = MakeLexer(kind);
    std::string result;
    // The state returned for one line is the input for the next; only the first line starts from
    // initialState.
    LexState st = lexer->initialState();
    std::vector<Token> tokens;
    bool firstLine = true;
    for (const std::string& line : Split(text)) {
        // lexLine appends to the vector (the ordering test relies on this), so it has to be
        // emptied for each line.
        tokens.clear();
        st = lexer->lexLine(line, st, tokens);
        // Every token adds its own leading space, so a separator " |" followed by a token reads "
        // | ". A line with no tokens adds only " |". For example, "(* open", "" and "*) begin"
        // give "C((* open) | | C(*)) K(begin)", and a last line with no tokens leaves a trailing "
        // |".
        if (!firstLine) result += " |";
        firstLine = false;
        for (const Token& t : tokens) {
            if (t.kind == TokenKind::Symbol) continue;
            result += ' ';
            result += Abbrev(t.kind);
            // start and length are byte offsets into this line.
            result += '(' + line.substr(t.start, t.length) + ')';
        }
    }
    // Strips the one leading space left by the first token. An input with no tokens at all renders
    // as "".
    return result.empty() || result[0] != ' ' ? result : result.substr(1);
}

// text may hold several lines separated by '\n'. expected is the Render output.
struct Case {
    HighlighterKind kind;
    const char* text;
    const char* expected;
};

// EXPECT_EQ rather than ASSERT, so every case in the table runs and reports even after one of them
// fails.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Render(c.kind, c.text), c.expected) << c.text;
}

}  // namespace

// A doubled quote stays inside its string, and #nn or #$nn codes join the quoted parts next to
// them into one String token. $, % and & prefixes and exponents make Number tokens, while a bare
// prefix makes nothing. "1..10" gives two numbers. Keywords match in any case, but not as part of
// a longer identifier or after &.
TEST(Lexers, PascalTokens) {
    const auto P = HighlighterKind::Pascal;
    RunCases({
        {P, "begin x := 'it''s'; end;", "K(begin) S('it''s') K(end)"},
        {P, "s := 'a'#13#10'b' + #$0D;", "S('a'#13#10'b') S(#$0D)"},
        {P, "x := $FF + %101 + 1.5e3 + &17 + 2;", "N($FF) N(%101) N(1.5e3) N(&17) N(2)"},
        {P, "for i := 1..10 do", "K(for) N(1) N(10) K(do)"},
        {P, "BEGIN End ProCedure cLaSs", "K(BEGIN) K(End) K(ProCedure) K(cLaSs)"},
        {P, "&begin x1 begin2 Überbegin", ""},
        {P, "{$IFDEF X} {%Region 'a'} { c } (* d *) (*$R+*) // e",
         "D({$IFDEF X}) I({%Region 'a'}) C({ c }) C((* d *)) D((*$R+*)) C(// e)"},
        {P, "(* { *) begin", "C((* { *)) K(begin)"},
        {P, "{ a (* b } end", "C({ a (* b }) K(end)"},
        {P, "x := '{' + '//' + '(*'; end", "S('{') S('//') S('(*') K(end)"},
        {P, "x := # + $ + %2;", "N(2)"},
        {P, "TFoo = class(TObject) private", "K(class) K(private)"},
        // State carried over lines.
        {P, "x { open\nstill begin\n} end", "C({ open) | C(still begin) | C(}) K(end)"},
        {P, "(* open\n\n*) begin", "C((* open) | | C(*)) K(begin)"},
        {P, "(*) begin\n*)", "C((*) begin) | C(*))"},
        {P, "{$IFDEF\nX} begin", "D({$IFDEF) | D(X}) K(begin)"},
        {P, "{%Region\nx}", "I({%Region) | I(x})"},
        // A string ends with its line.
        {P, "s := 'abc\nbegin", "S('abc) | K(begin)"},
    });
}

// Directive words are keywords only where Delphi reads them as such.
TEST(Lexers, PascalDirectiveWordsInTheirContext) {
    const auto P = HighlighterKind::Pascal;
    RunCases({
        {P, "property Items[Index: Integer]: string read GetItem write SetItem; default;",
         "K(property) K(string) K(read) K(write) K(default)"},
        {P, "property X: Integer index 3 read FX stored False default 0 nodefault;",
         "K(property) K(index) N(3) K(read) K(stored) K(default) N(0) K(nodefault)"},
        {P, "property Intf: IFoo read FIntf\n  implements IFoo;", "K(property) K(read) | K(implements)"},
        {P, "property Id: Integer readonly dispid 201;\nproperty W: Integer writeonly dispid 2;",
         "K(property) K(readonly) K(dispid) N(201) | K(property) K(writeonly) K(dispid) N(2)"},
        {P, "read := x; write(x); Index := Default; name := stored;", ""},
        {P, "try\nexcept\n  on E: Exception do\n  begin\n  end;\n  on EAbort do ;\nend;\non := x;",
         "K(try) | K(except) | K(on) K(do) | K(begin) | K(end) | K(on) K(do) | K(end) |"},
        {P, "procedure Paint(var M: TMessage); message WM_PAINT;",
         "K(procedure) K(var) K(message)"},
        {P, "class procedure Run; static; inline;\nprocedure Go; override; final;",
         "K(class) K(procedure) K(static) K(inline) | K(procedure) K(override) K(final)"},
        {P, "procedure P; register; export; varargs;\nfunction W: Integer; winapi; platform;",
         "K(procedure) K(register) K(export) K(varargs) | K(function) K(winapi) K(platform)"},
        {P, "function F(A: Integer): Integer; stdcall;\n  external 'x.dll' name 'F2' index 4;",
         "K(function) K(stdcall) | K(external) S('x.dll') K(name) S('F2') K(index) N(4)"},
        {P, "procedure Register;\nvar message: Integer; final: Boolean;", "K(procedure) | K(var)"},
        {P, "TCb = procedure(X: Integer) stdcall;\nTP = procedure(X: Integer) register;",
         "K(procedure) K(stdcall) | K(procedure) K(register)"},
        {P, "exports Foo name 'Bar' index 2, Baz;\nname := x;", "K(exports) K(name) S('Bar') K(index) N(2) |"},
        {P, "TH = class helper for TFoo\nTR = record helper for TRec\nhelper := x;",
         "K(class) K(helper) K(for) | K(record) K(helper) K(for) |"},
        {P, "TProc = reference to procedure(A: Integer);\nreference := x;",
         "K(reference) K(to) K(procedure) |"},
        {P, "package Pkg;\nrequires\n  rtl;\ncontains\n  U in 'U.pas';\nend.",
         "K(package) | K(requires) | | K(contains) | K(in) S('U.pas') | K(end)"},
        {P, "unit U;\nvar package, requires: Integer;", "K(unit) | K(var)"},
        {P, "TDisp = class\nautomated\n  procedure A;\nend;\nautomated := x;",
         "K(class) | K(automated) | K(procedure) | K(end) |"},
    });
}

TEST(Lexers, PascalCharactersNumbersAndMultiLineStrings) {
    const auto P = HighlighterKind::Pascal;
    RunCases({
        {P, "s := 'a'^M^J'b' + ^[ + #13^I;", "S('a'^M^J'b') S(^[) S(#13^I)"},
        {P, "p := q^; PInt = ^Integer; x := P^.Next;", ""},
        {P, "x := 1_000_000 + $FF_FF + %1010_0101 + 1_0.5_0;", "N(1_000_000) N($FF_FF) N(%1010_0101) N(1_0.5_0)"},
        {P, "x := _a + 1_;", "N(1)"},
        {P, "s := '''\n  begin ' ''\n  ''';\nbegin", "S(''') | S(  begin ' '') | S(  ''') | K(begin)"},
        {P, "s := '''''\n  '''\n  ''''' + 'x';", "S(''''') | S(  ''') | S(  ''''') S('x')"},
        {P, "s := '''x'''; begin", "S('''x''') K(begin)"},
    });
}

TEST(Lexers, MarkupTokens) {
    const auto X = HighlighterKind::Xml, H = HighlighterKind::Html;
    RunCases({
        {X, "<a href=\"x\">t &amp; &#65; & u</a>", "T(<a) A(href) V(\"x\") T(>) E(&amp;) E(&#65;) T(</a>)"},
        {X, "<ns:a/><b />", "T(<ns:a/><b) T(/>)"},
        {X, "a < b", ""},
        {X, "<!-- a\nb <x>\nc -->x<b/>", "C(<!-- a) | C(b <x>) | C(c -->) T(<b/>)"},
        {X, "<![CDATA[ <x>\n]]><y>", "S(<![CDATA[ <x>) | S(]]>) T(<y>)"},
        {X, "<?xml version=\"1.0\"\n?><r>", "D(<?xml version=\"1.0\") | D(?>) T(<r>)"},
        {X, "<a b=\"1\n2\" c='3'>", "T(<a) A(b) V(\"1) | V(2\") A(c) V('3') T(>)"},
        {X, "<a\nb = '1'>", "T(<a) | A(b) V('1') T(>)"},
        {X, "<!DOCTYPE n [ <!ENTITY x \"y\"> ]><n>", "D(<!DOCTYPE n [ <!ENTITY x \"y\"> ]>) T(<n>)"},
        {H, "<td width=50 nowrap>", "T(<td) A(width) V(50) A(nowrap) T(>)"},
        {H, "<SCRIPT>if (a<b) x=\"</p>\";\n</Script><p>", "T(<SCRIPT>) | T(</Script><p>)"},
        {H, "<style>\np < q {}\n</style>", "T(<style>) | | T(</style>)"},
        {H, "<!DOCTYPE html><!-- c -->", "D(<!DOCTYPE html>) C(<!-- c -->)"},
    });
}

TEST(Lexers, IniTokens) {
    RunCases({{HighlighterKind::Ini,
               "; top\n  # also\n[Sec]\nkey = value ; kept\n  Key2=\nnovalue\n[open",
               "C(; top) | C(# also) | Sec([Sec]) | Key(key) Val(value ; kept) | Key(Key2) | | Sec([open)"}});
}

TEST(Lexers, BatchTokens) {
    const auto B = HighlighterKind::Batch;
    RunCases({
        {B, "@echo off", "K(echo) K(off)"},
        {B, "rem if for %x%\n@REM x\n:: note\n  :label rest", "C(rem if for %x%) | C(REM x) | C(:: note) | L(:label rest)"},
        {B, "goto :eof\ncall :sub 1\nGOTO end", "K(goto) L(:eof) | K(call) L(:sub) N(1) | K(GOTO) L(end)"},
        {B, "echo %PATH% and %~dp0 and %1 !x! 100%", "K(echo) Var(%PATH%) Var(%~dp0) Var(%1) Var(!x!)"},
        {B, "for %%i in (*.txt) do echo %%~nxi", "K(for) Var(%%i) K(in) K(do) K(echo) Var(%%~nxi)"},
        {B, "set x=\"a b\" & rem c", "K(set) S(\"a b\") C(rem c)"},
        {B, "echo.if & echo:for", "K(echo) K(echo)"},
        {B, "if exist a.txt (\n  echo Hi) else echo (x)", "K(if) K(exist) | K(echo) K(else) K(echo)"},
    });
}

// Every lexer keeps its tokens in order, inside the line and apart, whatever bytes it gets,
// and touching tokens of one kind come as one.
TEST(Lexers, TokensStayOrderedOnAnyInput) {
    // A fixed seed, so a failing line can be reproduced from the message.
    std::mt19937 rng(7);
    // Holds the delimiters of all five languages, letters from keywords, digits, a tab, a newline
    // inside a line and two bytes above 0x7F. The newline and these bytes test input the lexers
    // would not get from split text.
    const std::string alphabet = "{}()*$%#'\"<>/!-[]?&;:=.@^ \t\nabcBEGINend0123\xc3\xa4";
    for (HighlighterKind kind : {HighlighterKind::Pascal, HighlighterKind::Xml, HighlighterKind::Html,
                                 HighlighterKind::Ini, HighlighterKind::Batch}) {
        const auto lexer = MakeLexer(kind);
        ASSERT_TRUE(lexer);
        EXPECT_EQ(lexer->kind(), kind);
        // The state is carried through all 3000 random lines of one kind, so lexing also starts
        // from states left behind by broken input.
        LexState st = lexer->initialState();
        std::vector<Token> tokens;
        for (int n = 0; n < 3000; ++n) {
            std::string line;
            // Lengths run from 0 to 39, so empty lines are included.
            for (int k = rng() % 40; k > 0; --k) line += alphabet[rng() % alphabet.size()];
            // A sentinel whose start of 99 can lie past the line's end. It must survive unchanged,
            // and the checks below skip it.
            tokens.assign(1, Token{99, 1, TokenKind::Comment});  // earlier content stays
            st = lexer->lexLine(line, st, tokens);
            ASSERT_EQ(tokens[0], (Token{99, 1, TokenKind::Comment}));
            // End of the previous token. The first real token only has to start at or after 0.
            uint32_t pos = 0;
            for (size_t i = 1; i < tokens.size(); ++i) {
                const Token& t = tokens[i];
                ASSERT_GE(t.start, pos) << line;
                ASSERT_GT(t.length, 0u) << line;
                ASSERT_LE(t.start + t.length, line.size()) << line;
                ASSERT_NE(t.kind, TokenKind::Default);
                if (i > 1) {
                    // A token of the same kind that starts exactly where the previous one ends
                    // must have been merged into it. A gap or a change of kind is allowed.
                    ASSERT_FALSE(t.kind == tokens[i - 1].kind && t.start == pos) << line;
                }
                pos = t.start + t.length;
            }
        }
    }
    // None has no lexer, so callers must handle a null result.
    EXPECT_EQ(MakeLexer(HighlighterKind::None), nullptr);
}
