// The lines of the source-editor control as plain strings, kept in step with the widget's
// buffer. Pure C++. Lines hold no line breaks; there is always at least one line.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codeview/SearchEngine.h"

namespace qavi::codeview {

// An edit replaced lines [line, line + oldCount) by [line, line + newCount).
struct EditDelta {
    int line = 0;
    int oldCount = 1;
    int newCount = 1;
    bool operator==(const EditDelta&) const = default;
};

// Applies an EditDelta to a per-line array: the replaced entries become `fill`.
template <class T>
void SpliceLines(std::vector<T>& v, const EditDelta& d, const T& fill) {
    int n = static_cast<int>(v.size());
    int first = std::min(d.line, n);
    int last = std::min(d.line + d.oldCount, n);
    if (d.oldCount == d.newCount && last - first == d.oldCount) {
        std::fill(v.begin() + first, v.begin() + last, fill);
        return;
    }
    v.erase(v.begin() + first, v.begin() + last);
    v.insert(v.begin() + first, static_cast<size_t>(d.newCount), fill);
}

// Number of UTF-8 characters (lead bytes) in s.
int Utf8Length(std::string_view s);
// Byte index of character `chars` in s (clamped to s.size()).
int Utf8ByteIndex(std::string_view s, int chars);

class LineStore {
public:
    LineStore();

    // String-list rules: breaks at CR LF, LF or CR; a final break adds no line but is noted.
    void SetText(std::string_view text);
    // Lines joined by LF, plus a final LF when TrailingBreak().
    std::string Text() const;
    bool TrailingBreak() const { return trailingBreak_; }
    void SetTrailingBreak(bool on) { trailingBreak_ = on; }

    const std::vector<std::string>& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    // True for the empty text (one empty line and no final break): a string list of 0 lines.
    bool Empty() const { return lines_.size() == 1 && lines_[0].empty() && !trailingBreak_; }
    const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
    // Byte length of Text().
    size_t ByteLength() const;

    // Inserts text (LF breaks only) at pos (byte column).
    EditDelta Insert(TextPos pos, std::string_view text);
    // Erases [from, to).
    EditDelta Erase(TextPos from, TextPos to);
    // Text of [from, to), lines joined by LF.
    std::string Slice(TextPos from, TextPos to) const;

private:
    std::vector<std::string> lines_;
    size_t lineBytes_ = 0;  // sum of line sizes
    bool trailingBreak_ = false;
};

}  // namespace qavi::codeview
