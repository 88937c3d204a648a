// Fold ranges of the source-editor control and which of them are folded. Pure C++.
// Lines are 0-based; a folded range hides its lines after the first one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codeview/Lexer.h"
#include "platform/codeview/LineStore.h"

namespace qavi::codeview {

// Fold state text: "F1:" and the folded ranges as "first-last" (0-based lines), joined by ",".
std::string EncodeFoldState(const std::vector<std::pair<int, int>>& folded);
// The ranges of a fold state text; an unknown version or a broken entry gives nothing for it.
std::vector<std::pair<int, int>> DecodeFoldState(std::string_view text);

class FoldModel {
public:
    // New ranges (sorted by start, outer first). A range stays folded when a folded range
    // started at the same line. Levels are recomputed from nesting.
    void SetRanges(std::vector<FoldRange> ranges);
    const std::vector<FoldRange>& Ranges() const { return ranges_; }
    bool Folded(size_t i) const { return folded_[i] != 0; }
    // Changes one range; true when something changed.
    bool SetFolded(size_t i, bool on);

    // Index of the range starting at line, else -1.
    int StartingAt(int line) const;
    // Index of the innermost range with start <= line <= end, else -1.
    int InnermostAt(int line) const;

    // Folds the outermost ranges; nested ones keep their state.
    bool FoldAll();
    bool UnfoldAll();
    // 0 unfolds all; n >= 1 unfolds levels below n-1 and folds level n-1 and deeper.
    bool FoldLevel(int n);
    // Unfolds every folded range that hides line; true when something changed.
    bool Reveal(int line);
    bool IsHidden(int line) const;
    // Hidden lines as sorted, disjoint, inclusive [first, last] intervals.
    std::vector<std::pair<int, int>> HiddenIntervals() const;

    // Shifts ranges after an edit; ranges that collapse are dropped.
    void OnEdit(const EditDelta& d);

    // Folded ranges as fold state text, and back: entries matching no range are ignored.
    std::string State() const;
    void SetState(std::string_view text);
    void Clear();

private:
    std::vector<FoldRange> ranges_;
    std::vector<char> folded_;
};

}  // namespace qavi::codeview
