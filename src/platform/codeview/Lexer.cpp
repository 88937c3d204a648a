#include "platform/codeview/Lexer.h"

namespace qavi::codeview {

namespace {

// Placeholder: the whole line as plain text.
class PlainLexer final : public Lexer {
public:
    explicit PlainLexer(HighlighterKind k) : kind_(k) {}
    HighlighterKind kind() const override { return kind_; }
    LexState lexLine(std::string_view line, LexState in, std::vector<Token>& out) const override {
        if (!line.empty()) out.push_back({0, static_cast<uint32_t>(line.size()), TokenKind::Default});
        return in;
    }

private:
    HighlighterKind kind_;
};

}  // namespace

std::unique_ptr<Lexer> MakeLexer(HighlighterKind kind) {
    if (kind == HighlighterKind::None) return nullptr;
    return std::make_unique<PlainLexer>(kind);
}

std::vector<FoldRange> ComputeFoldRanges(HighlighterKind, const std::vector<std::string>&) {
    return {};
}

}  // namespace qavi::codeview
