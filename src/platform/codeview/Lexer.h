// Line lexers of the source-editor control. Pure C++: a lexer turns one line into tokens,
// starting in the state the previous line ended in, so an edit re-lexes from its line on
// until the state at a line start is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qavi::codeview {

enum class HighlighterKind { None, Pascal, Xml, Ini, Html, Batch };

enum class TokenKind : uint8_t {
    Default,
    Keyword,
    Comment,
    String,
    Number,
    Directive,     // Pascal {$...}
    IdeDirective,  // Pascal {%...}
    Symbol,
    Tag,           // XML/HTML element names and brackets
    AttrName,
    AttrValue,
    Entity,        // &amp; ...
    Section,       // INI [section]
    Key,           // INI key
    Value,         // INI value
    Label,         // batch :label
    Variable,      // batch %var%
};

struct Token {
    uint32_t start = 0;   // byte offset in the line
    uint32_t length = 0;  // bytes
    TokenKind kind = TokenKind::Default;
    bool operator==(const Token&) const = default;
};

using LexState = uint32_t;

class Lexer {
public:
    virtual ~Lexer() = default;
    virtual HighlighterKind kind() const = 0;
    virtual LexState initialState() const { return 0; }
    // Lexes one line (without its line break) from state `in`, appending tokens in order
    // (gaps are Default); returns the state at the start of the next line.
    virtual LexState lexLine(std::string_view line, LexState in, std::vector<Token>& out) const = 0;
};

// nullptr for HighlighterKind::None.
std::unique_ptr<Lexer> MakeLexer(HighlighterKind kind);

// What a fold range encloses.
enum class FoldKind : uint8_t {
    Block,        // begin/try/case/asm/repeat ... end (until); batch ( ... )
    Routine,      // procedure/function header down to its final end
    Type,         // class/record/object/interface ... end
    Section,      // unit interface/implementation/initialization/finalization
    Region,       // {$REGION} / {%Region} ... end region
    Conditional,  // {$IFDEF} ... {$ENDIF}
    Comment,      // a comment over several lines, or a run of // lines
    Element,      // XML/HTML element over several lines
    IniSection,   // [section] down to the line before the next section
};

// A foldable range: its first and last line (0-based, inclusive, last > first).
struct FoldRange {
    int startLine = 0;
    int endLine = 0;
    int level = 0;  // nesting depth, 0 = outermost
    FoldKind kind = FoldKind::Block;
    bool operator==(const FoldRange&) const = default;
};

// All fold ranges of a text, sorted by start line (then by outer before inner). The same
// text always gives the same ranges; two ranges never share both first and last line.
std::vector<FoldRange> ComputeFoldRanges(HighlighterKind kind, const std::vector<std::string>& lines);
// The same over lines the caller keeps elsewhere: lineAt(i) for i < lineCount; each view
// needs to stay valid only until the next call.
std::vector<FoldRange> ComputeFoldRanges(HighlighterKind kind, size_t lineCount,
                                         const std::function<std::string_view(size_t)>& lineAt);

}  // namespace qavi::codeview
