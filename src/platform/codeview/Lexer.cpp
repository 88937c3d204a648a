/*
 * Builds a line lexer for each highlighter kind by wrapping a scanner function in ScanLexer.
 * lexLine hands the scanner a TokenSink over the caller's output vector, so the scanner reports
 * raw tokens while the sink drops Default and empty ones and joins touching tokens of one kind.
 * Whatever state the scanner returns is passed on as the start state of the next line.
 */
#include "platform/codeview/Lexer.h"

#include "platform/codeview/LexBatch.h"
#include "platform/codeview/LexIni.h"
#include "platform/codeview/LexMarkup.h"
#include "platform/codeview/LexPascal.h"

namespace qavi::codeview {

namespace {

// Collects the coloured tokens of one line; touching tokens of one kind become one.
class TokenSink {
public:
    // base_ is the vector's size when the sink is made, so merging only ever extends tokens this
    // sink appended, never tokens already in out.
    explicit TokenSink(std::vector<Token>& out) : out_(out), base_(out.size()) {}
    // The last argument is ignored. Example: tok(0,3,Keyword) then tok(3,2,Keyword) leaves one
    // token {0,5}; a later tok(6,1,Keyword) starts a new token because byte 5 is a gap.
    void tok(uint32_t start, uint32_t length, TokenKind kind, uint8_t) {
        if (kind == TokenKind::Default || length == 0) return;
        if (out_.size() > base_) {
            Token& last = out_.back();
            if (last.kind == kind && last.start + last.length == start) {
                last.length += length;
                return;
            }
        }
        out_.push_back({start, length, kind});
    }

private:
    std::vector<Token>& out_;
    size_t base_;
};

// ScanFn is a non-type template parameter naming one scanner instantiation; ScanLexer holds no
// state, so lexLine is const and one instance serves every line.
template <HighlighterKind K, auto ScanFn>
class ScanLexer final : public Lexer {
public:
    HighlighterKind kind() const override { return K; }
    LexState lexLine(std::string_view line, LexState in, std::vector<Token>& out) const override {
        TokenSink sink(out);
        return ScanFn(line, in, sink);
    }
};

}  // namespace

std::unique_ptr<Lexer> MakeLexer(HighlighterKind kind) {
    switch (kind) {
    case HighlighterKind::Pascal:
        return std::make_unique<ScanLexer<HighlighterKind::Pascal, pas::Scan<TokenSink>>>();
    case HighlighterKind::Xml:
        return std::make_unique<ScanLexer<HighlighterKind::Xml, markup::Scan<false, TokenSink>>>();
    case HighlighterKind::Html:
        return std::make_unique<ScanLexer<HighlighterKind::Html, markup::Scan<true, TokenSink>>>();
    case HighlighterKind::Ini:
        return std::make_unique<ScanLexer<HighlighterKind::Ini, ini::Scan<TokenSink>>>();
    case HighlighterKind::Batch:
        return std::make_unique<ScanLexer<HighlighterKind::Batch, bat::Scan<TokenSink>>>();
    case HighlighterKind::None:
        break;
    }
    // None and any value outside the listed enumerators give null, which callers must check.
    return nullptr;
}

}  // namespace qavi::codeview
