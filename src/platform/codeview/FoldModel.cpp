/*
 * Keeps the fold ranges sorted by start line, outer ranges first at equal starts, with a parallel
 * folded_ flag for each range. SetRanges replaces the list and carries folded flags over by start
 * line; OnEdit shifts ranges after a line edit. The queries scan in order and stop once starts
 * pass the line. Fold state is text made of "F1:" and comma-joined first-last pairs, and SetState
 * matches those pairs against the current ranges, so ranges must be set before the state.
 */
#include "platform/codeview/FoldModel.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace qavi::codeview {

namespace {
constexpr std::string_view kFoldVersion = "F1:";

// Needs the whole non-empty view to parse as an int that is not negative; trailing characters or
// overflow fail.
bool ParseInt(std::string_view s, int& v) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0;
}
}  // namespace

// Example: {{3,10},{12,20}} gives "F1:3-10,12-20"; an empty list gives the prefix alone.
std::string EncodeFoldState(const std::vector<std::pair<int, int>>& folded) {
    std::string out(kFoldVersion);
    for (size_t i = 0; i < folded.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(folded[i].first) + '-' + std::to_string(folded[i].second);
    }
    return out;
}

std::vector<std::pair<int, int>> DecodeFoldState(std::string_view text) {
    std::vector<std::pair<int, int>> out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    // Without the exact prefix (after trailing newline, CR and space are stripped) the result is
    // empty.
    if (text.substr(0, kFoldVersion.size()) != kFoldVersion) return out;
    text.remove_prefix(kFoldVersion.size());
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        size_t dash = entry.find('-');
        int a = 0, b = 0;
        // A broken entry is skipped on its own, so "F1:2-5,x,7-7,9-12" gives (2,5) and (9,12).
        if (dash == std::string_view::npos || !ParseInt(entry.substr(0, dash), a) ||
            !ParseInt(entry.substr(dash + 1), b) || b <= a)
            continue;
        out.emplace_back(a, b);
    }
    return out;
}

void FoldModel::SetRanges(std::vector<FoldRange> ranges) {
    // Flags are keyed by start line, not by index, because the new list may put ranges at other
    // indexes.
    std::set<int> foldedStarts;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (folded_[i]) foldedStarts.insert(ranges_[i].startLine);
    std::erase_if(ranges, [](const FoldRange& r) { return r.endLine <= r.startLine || r.startLine < 0; });
    // At equal starts the longer range comes first, so an outer range precedes its inner ones; the
    // level pass, StartingAt and SetState rely on this.
    std::stable_sort(ranges.begin(), ranges.end(), [](const FoldRange& a, const FoldRange& b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    // Nesting depth: the number of enclosing ranges still open.
    std::vector<int> open;
    // The stack holds the ends of the open ranges, and ends smaller than this range's end are
    // popped. For (0,10),(2,5),(6,8) the levels are 0, 1, 1.
    for (auto& r : ranges) {
        while (!open.empty() && open.back() < r.endLine) open.pop_back();
        r.level = static_cast<int>(open.size());
        open.push_back(r.endLine);
    }
    ranges_ = std::move(ranges);
    folded_.assign(ranges_.size(), 0);
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (foldedStarts.count(ranges_[i].startLine)) {
            folded_[i] = 1;
            // Only the first, outermost range with that start inherits the flag.
            foldedStarts.erase(ranges_[i].startLine);  // only the outermost of equal starts
        }
}

bool FoldModel::SetFolded(size_t i, bool on) {
    // Returns false for a bad index or for no change, so callers can OR the results into
    // "changed".
    if (i >= ranges_.size() || (folded_[i] != 0) == on) return false;
    folded_[i] = on ? 1 : 0;
    return true;
}

int FoldModel::StartingAt(int line) const {
    // A binary search works because the list is sorted by start; it finds the first, outermost
    // range of equal starts.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), line,
                               [](const FoldRange& r, int l) { return r.startLine < l; });
    if (it == ranges_.end() || it->startLine != line) return -1;
    return static_cast<int>(it - ranges_.begin());
}

int FoldModel::InnermostAt(int line) const {
    int best = -1;
    // The highest level wins, and the later index wins a tie; the scan stops once starts pass the
    // line.
    for (size_t i = 0; i < ranges_.size() && ranges_[i].startLine <= line; ++i)
        if (ranges_[i].endLine >= line && (best < 0 || ranges_[i].level >= ranges_[best].level))
            best = static_cast<int>(i);
    return best;
}

bool FoldModel::FoldAll() {
    bool changed = false;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (ranges_[i].level == 0) changed |= SetFolded(i, true);
    return changed;
}

bool FoldModel::UnfoldAll() {
    bool changed = false;
    for (size_t i = 0; i < ranges_.size(); ++i) changed |= SetFolded(i, false);
    return changed;
}

bool FoldModel::FoldLevel(int n) {
    if (n <= 0) return UnfoldAll();
    bool changed = false;
    // Example n=2: level-0 ranges unfold, and levels 1 and deeper fold.
    for (size_t i = 0; i < ranges_.size(); ++i) changed |= SetFolded(i, ranges_[i].level >= n - 1);
    return changed;
}

bool FoldModel::Reveal(int line) {
    bool changed = false;
    // A range's own first line stays visible, so only ranges starting before the line count.
    for (size_t i = 0; i < ranges_.size() && ranges_[i].startLine < line; ++i)
        if (folded_[i] && ranges_[i].endLine >= line) changed |= SetFolded(i, false);
    return changed;
}

bool FoldModel::IsHidden(int line) const {
    for (size_t i = 0; i < ranges_.size() && ranges_[i].startLine < line; ++i)
        if (folded_[i] && ranges_[i].endLine >= line) return true;
    return false;
}

std::vector<std::pair<int, int>> FoldModel::HiddenIntervals() const {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < ranges_.size(); ++i) {
        if (!folded_[i]) continue;
        // Sorted starts let each interval merge with the last one only. Folded (2,8) and (4,6)
        // give [3,8].
        int a = ranges_[i].startLine + 1, b = ranges_[i].endLine;
        if (!out.empty() && a <= out.back().second + 1) {
            out.back().second = std::max(out.back().second, b);
        } else {
            out.emplace_back(a, b);
        }
    }
    return out;
}

void FoldModel::OnEdit(const EditDelta& d) {
    if (d.oldCount == d.newCount) return;
    int delta = d.newCount - d.oldCount;
    int blockEnd = d.line + d.oldCount;  // first line after the replaced block
    auto map = [&](int x) {
        if (x < d.line) return x;
        if (x >= blockEnd) return x + delta;
        return std::min(x, d.line + d.newCount - 1);
    };
    std::vector<FoldRange> ranges;
    std::vector<char> folded;
    for (size_t i = 0; i < ranges_.size(); ++i) {
        FoldRange r = ranges_[i];
        r.startLine = map(r.startLine);
        r.endLine = map(r.endLine);
        // A range that maps onto one line is dropped together with its flag.
        if (r.endLine <= r.startLine) continue;
        ranges.push_back(r);
        folded.push_back(folded_[i]);
    }
    ranges_ = std::move(ranges);
    folded_ = std::move(folded);
}

std::string FoldModel::State() const {
    std::vector<std::pair<int, int>> v;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (folded_[i]) v.emplace_back(ranges_[i].startLine, ranges_[i].endLine);
    return EncodeFoldState(v);
}

void FoldModel::SetState(std::string_view text) {
    // Every flag is cleared first, so the state replaces the current folds.
    std::fill(folded_.begin(), folded_.end(), 0);
    for (auto [a, b] : DecodeFoldState(text)) {
        int i = StartingAt(a);
        // Every range starting at a with end b is folded; with -1 the loop does nothing.
        for (; i >= 0 && i < static_cast<int>(ranges_.size()) && ranges_[i].startLine == a; ++i)
            if (ranges_[i].endLine == b) folded_[i] = 1;
    }
}

void FoldModel::Clear() {
    ranges_.clear();
    folded_.clear();
}

}  // namespace qavi::codeview
