// Plain-text search over the lines of the source-editor control. Pure C++.
// Positions are (line, byte column), both 0-based; matches never span a line break.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qavi::codeview {

// Search options, combined with |.
using SearchOptions = unsigned;
constexpr SearchOptions ssoMatchCase = 1;   // compare letters exactly (else ASCII and Latin-1 letters fold)
constexpr SearchOptions ssoWholeWord = 2;   // no word character directly before or after the hit
constexpr SearchOptions ssoReplace = 4;     // replace the next hit
constexpr SearchOptions ssoReplaceAll = 8;  // replace every hit from the start position to the end
constexpr SearchOptions ssoPrompt = 16;     // accepted and ignored: nobody is asked

struct TextPos {
    int line = 0;
    int col = 0;  // byte index in the line
    auto operator<=>(const TextPos&) const = default;
};

struct SearchHit {
    int line = 0;
    int col = 0;     // byte index of the hit in its line
    int length = 0;  // bytes
    bool operator==(const SearchHit&) const = default;
};

// Letters, digits, "_" and every byte of a non-ASCII character.
bool IsWordByte(unsigned char c);

// The word (IsWordByte run) that touches byte column col of line; empty when none.
// start receives the word's byte column.
std::string WordAt(std::string_view line, int col, int* start = nullptr);

// First hit at or after `from`; nullopt for none or an empty pattern.
std::optional<SearchHit> FindNext(const std::vector<std::string>& lines, TextPos from,
                                  std::string_view pattern, SearchOptions options);

// Every hit at or after `from`, in text order, hits not overlapping.
std::vector<SearchHit> FindAll(const std::vector<std::string>& lines, TextPos from,
                               std::string_view pattern, SearchOptions options);

// Every hit within one line (from byte column `from`).
void FindInLine(std::string_view line, int lineIndex, int from, std::string_view pattern,
                SearchOptions options, std::vector<SearchHit>& out);

}  // namespace qavi::codeview
