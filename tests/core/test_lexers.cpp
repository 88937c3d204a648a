#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "test_project_util.h"

using namespace qavi::codeview;

namespace {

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
    return "!";
}

using projtest::Split;

// Lexes the lines in order, carrying the state, and writes the tokens (symbols left out)
// as "K(begin) C({x})", lines separated by " | ".
std::string Render(HighlighterKind kind, const std::string& text) {
    const auto lexer = MakeLexer(kind);
    std::string result;
    LexState st = lexer->initialState();
    std::vector<Token> tokens;
    bool firstLine = true;
    for (const std::string& line : Split(text)) {
        tokens.clear();
        st = lexer->lexLine(line, st, tokens);
        if (!firstLine) result += " |";
        firstLine = false;
        for (const Token& t : tokens) {
            if (t.kind == TokenKind::Symbol) continue;
            result += ' ';
            result += Abbrev(t.kind);
            result += '(' + line.substr(t.start, t.length) + ')';
        }
    }
    return result.empty() || result[0] != ' ' ? result : result.substr(1);
}

struct Case {
    HighlighterKind kind;
    const char* text;
    const char* expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Render(c.kind, c.text), c.expected) << c.text;
}

}  // namespace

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
    std::mt19937 rng(7);
    const std::string alphabet = "{}()*$%#'\"<>/!-[]?&;:=.@^ \t\nabcBEGINend0123\xc3\xa4";
    for (HighlighterKind kind : {HighlighterKind::Pascal, HighlighterKind::Xml, HighlighterKind::Html,
                                 HighlighterKind::Ini, HighlighterKind::Batch}) {
        const auto lexer = MakeLexer(kind);
        ASSERT_TRUE(lexer);
        EXPECT_EQ(lexer->kind(), kind);
        LexState st = lexer->initialState();
        std::vector<Token> tokens;
        for (int n = 0; n < 3000; ++n) {
            std::string line;
            for (int k = rng() % 40; k > 0; --k) line += alphabet[rng() % alphabet.size()];
            tokens.assign(1, Token{99, 1, TokenKind::Comment});  // earlier content stays
            st = lexer->lexLine(line, st, tokens);
            ASSERT_EQ(tokens[0], (Token{99, 1, TokenKind::Comment}));
            uint32_t pos = 0;
            for (size_t i = 1; i < tokens.size(); ++i) {
                const Token& t = tokens[i];
                ASSERT_GE(t.start, pos) << line;
                ASSERT_GT(t.length, 0u) << line;
                ASSERT_LE(t.start + t.length, line.size()) << line;
                ASSERT_NE(t.kind, TokenKind::Default);
                if (i > 1) {
                    ASSERT_FALSE(t.kind == tokens[i - 1].kind && t.start == pos) << line;
                }
                pos = t.start + t.length;
            }
        }
    }
    EXPECT_EQ(MakeLexer(HighlighterKind::None), nullptr);
}
