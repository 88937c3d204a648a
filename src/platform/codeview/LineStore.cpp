/*
 * Keeps the text as a vector of lines without breaks, plus a running byte total and a
 * trailing-break flag, so ByteLength needs no walk over the text. SetText splits and Text joins
 * with LF. Insert and Erase edit in place and return an EditDelta naming the lines replaced, which
 * per-line arrays replay through SpliceLines. Columns are byte offsets clamped to the line length;
 * line indices are not checked.
 */
#include "platform/codeview/LineStore.h"

#include <algorithm>

namespace qavi::codeview {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx); "é" stored as two bytes
// counts once.
int Utf8Length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Returns the index of the lead byte of character `chars`; a count past the end, or a negative
// one, which never reaches zero, gives s.size().
int Utf8ByteIndex(std::string_view s, int chars) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == 0) return static_cast<int>(i);
            --chars;
        }
    }
    return static_cast<int>(s.size());
}

// One empty line, so the rule of at least one line holds before any SetText.
LineStore::LineStore() : lines_(1) {}

void LineStore::SetText(std::string_view text) {
    lines_.clear();
    lineBytes_ = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines_.emplace_back(text.substr(start, i - start));
        // CR LF is one break and a lone CR is one break. Example: "a\r\nb\n" gives lines "a" and
        // "b" with the trailing break set.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    trailingBreak_ = !text.empty() && start == text.size();
    // Example: "" gives one empty line and no trailing break; "x\n" gives only "x" with the flag
    // set, not an extra empty line.
    if (start < text.size() || lines_.empty()) lines_.emplace_back(text.substr(start));
    for (const auto& l : lines_) lineBytes_ += l.size();
}

std::string LineStore::Text() const {
    std::string out;
    out.reserve(ByteLength());
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    if (trailingBreak_) out += '\n';
    return out;
}

size_t LineStore::ByteLength() const {
    // Example: lines "ab" and "c" with a trailing break give 3 + 1 + 1 = 5. This relies on lines_
    // never being empty.
    return lineBytes_ + lines_.size() - 1 + (trailingBreak_ ? 1 : 0);
}

EditDelta LineStore::Insert(TextPos pos, std::string_view text) {
    std::string& line = lines_[static_cast<size_t>(pos.line)];
    size_t col = std::min(static_cast<size_t>(pos.col), line.size());
    lineBytes_ += text.size();
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
        line.insert(col, text);
        return {pos.line, 1, 1};
    }
    // lineBytes_ counts line content only, so the LF bytes counted above are taken back out.
    lineBytes_ -= std::count(text.begin(), text.end(), '\n');
    std::string tail = line.substr(col);
    line.erase(col);
    line.append(text.substr(0, nl));
    std::vector<std::string> added;
    size_t start = nl + 1;
    while (true) {
        size_t next = text.find('\n', start);
        if (next == std::string_view::npos) {
            // The rest of the original line moves to the end of the last inserted line. Example:
            // "x\ny" at column 1 of "ab" gives "ax" and "yb", delta {line, 1, 2}.
            added.emplace_back(std::string(text.substr(start)) + tail);
            break;
        }
        added.emplace_back(text.substr(start, next - start));
        start = next + 1;
    }
    int n = static_cast<int>(added.size());
    lines_.insert(lines_.begin() + pos.line + 1, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    return {pos.line, 1, n + 1};
}

EditDelta LineStore::Erase(TextPos from, TextPos to) {
    if (to < from) std::swap(from, to);
    std::string& first = lines_[static_cast<size_t>(from.line)];
    size_t fc = std::min(static_cast<size_t>(from.col), first.size());
    if (from.line == to.line) {
        size_t tc = std::min(static_cast<size_t>(to.col), first.size());
        // The swap made to.col >= from.col on one line, and both are clamped to the same size, so
        // tc - fc cannot wrap.
        lineBytes_ -= tc - fc;
        first.erase(fc, tc - fc);
        return {from.line, 1, 1};
    }
    const std::string& last = lines_[static_cast<size_t>(to.line)];
    size_t tc = std::min(static_cast<size_t>(to.col), last.size());
    size_t removed = first.size() - fc;
    for (int i = from.line + 1; i < to.line; ++i) removed += lines_[static_cast<size_t>(i)].size();
    removed += tc;
    lineBytes_ -= removed;
    std::string tail = last.substr(tc);
    first.erase(fc);
    first += tail;
    lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
    // Example: erasing (0,1) to (2,1) over "ab","cd","ef" removes 1 + 2 + 1 = 4 bytes and leaves
    // "af", delta {0, 3, 1}.
    return {from.line, to.line - from.line + 1, 1};
}

std::string LineStore::Slice(TextPos from, TextPos to) const {
    if (to < from) std::swap(from, to);
    std::string out;
    for (int i = from.line; i <= to.line; ++i) {
        const std::string& l = lines_[static_cast<size_t>(i)];
        size_t b = i == from.line ? std::min(static_cast<size_t>(from.col), l.size()) : 0;
        size_t e = i == to.line ? std::min(static_cast<size_t>(to.col), l.size()) : l.size();
        if (i > from.line) out += '\n';
        // Lines between the ends are copied whole; an end at column 0 of a later line yields a
        // final "\n".
        if (e > b) out.append(l, b, e - b);
    }
    return out;
}

}  // namespace qavi::codeview
