#include "platform/codeview/LineStates.h"

#include <algorithm>

namespace qavi::codeview {

void LineStates::Reset(const Lexer* lexer, int lineCount) {
    lexer_ = lexer;
    states_.assign(static_cast<size_t>(lineCount) + 1, 0);
    if (lexer_) states_[0] = lexer_->initialState();
    painted_.assign(static_cast<size_t>(lineCount), 0);
    valid_ = 1;
    known_ = 1;
    dirtyEnd_ = 0;
}

void LineStates::ClearPainted() { std::fill(painted_.begin(), painted_.end(), 0); }

void LineStates::OnEdit(const EditDelta& d) {
    int delta = d.newCount - d.oldCount;
    int blockEnd = d.line + d.oldCount;  // entry index of the state after the old block
    // Interior entries of the block are replaced; the entry after the block keeps its old
    // value as the convergence reference.
    EditDelta entries{d.line + 1, d.oldCount - 1, d.newCount - 1};
    LexState fill = states_[static_cast<size_t>(std::min(blockEnd, static_cast<int>(states_.size()) - 1))];
    SpliceLines(states_, entries, fill);
    SpliceLines(painted_, d, static_cast<uint8_t>(0));
    if (valid_ > d.line + 1) valid_ = d.line + 1;
    if (known_ > blockEnd) {
        known_ += delta;
    } else {
        known_ = std::min(known_, d.line + 1);
    }
    if (dirtyEnd_ > blockEnd) dirtyEnd_ += delta;
    dirtyEnd_ = std::max(dirtyEnd_, d.line + d.newCount);
    known_ = std::max(known_, valid_);
}

int LineStates::LexUpTo(const std::vector<std::string>& lines, int line, int maxLines) {
    int n = LineCount();
    line = std::min(line, n);
    if (!lexer_) {
        valid_ = n + 1;
        return 0;
    }
    int lexed = 0;
    while (valid_ <= line && (maxLines < 0 || lexed < maxLines)) {
        int j = valid_ - 1;  // lex line j from its known start state
        scratch_.clear();
        LexState out = lexer_->lexLine(lines[static_cast<size_t>(j)], states_[static_cast<size_t>(j)], scratch_);
        ++lexed;
        size_t e = static_cast<size_t>(j) + 1;
        if (valid_ < known_ && valid_ >= dirtyEnd_ && states_[e] == out) {
            valid_ = known_;  // converged: everything known before the edit holds again
            dirtyEnd_ = 0;
            continue;
        }
        if (states_[e] != out || valid_ >= known_) {
            if (e < painted_.size() && states_[e] != out) painted_[e] = 0;
            states_[e] = out;
        }
        ++valid_;
        if (valid_ > known_) known_ = valid_;
        if (valid_ > dirtyEnd_) dirtyEnd_ = 0;
    }
    return lexed;
}

}  // namespace qavi::codeview
