// Lexer states at the start of every line, computed lazily. Pure C++.
// After an edit only the edited lines are lexed again, and the lines after them only until
// the state at a line start equals the one known before the edit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "platform/codeview/LineStore.h"

namespace qavi::codeview {

class LineStates {
public:
    // Starts over for `lineCount` lines; nothing is lexed yet.
    void Reset(const Lexer* lexer, int lineCount);
    // Adjusts to an edit of the lines (call after the lines changed).
    void OnEdit(const EditDelta& d);
    // Makes the start states of lines 0..line correct. At most maxLines lines are lexed when
    // maxLines >= 0; returns the number lexed.
    int LexUpTo(const std::vector<std::string>& lines, int line, int maxLines = -1);
    // Lexes on from the first unknown state, at most maxLines lines; returns the number lexed.
    int LexSome(const std::vector<std::string>& lines, int maxLines) {
        return LexUpTo(lines, LineCount(), maxLines);
    }
    // True when every start state is known.
    bool Complete() const { return valid_ > LineCount(); }
    // Number of lines with a known start state (from the top).
    int ValidLines() const { return valid_; }
    // Start state of line (only meaningful for line < ValidLines()).
    LexState StateAt(int line) const { return states_[static_cast<size_t>(line)]; }
    int LineCount() const { return static_cast<int>(painted_.size()); }

    // Whether the line's colours were applied since its text or start state last changed.
    bool Painted(int line) const { return painted_[static_cast<size_t>(line)] != 0; }
    void SetPainted(int line, bool on) { painted_[static_cast<size_t>(line)] = on ? 1 : 0; }
    void ClearPainted();

private:
    const Lexer* lexer_ = nullptr;
    std::vector<LexState> states_;  // lineCount + 1 entries: the state at the start of line i
    std::vector<uint8_t> painted_;
    std::vector<Token> scratch_;
    int valid_ = 1;     // entries [0, valid_) are correct
    int known_ = 1;     // entries [valid_, known_) were correct before the pending edits
    int dirtyEnd_ = 0;  // entries below this may not be compared for convergence
};

}  // namespace qavi::codeview
