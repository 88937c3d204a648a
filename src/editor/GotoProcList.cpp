/*
 * Builds the go-to-routine list from text lines: each line is checked for routine header keywords
 * and for section markers, and the entries are sorted without regard to case. GotoProcLowered
 * lowers the entry texts once, so FilterGotoProc can run for each new filter and return indices
 * into that same entry order. GotoProcNumber formats a line index for display beside an entry.
 */
#include "editor/GotoProcList.h"

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

std::vector<ProcEntry> GotoProcEntries(const std::vector<std::string>& lines) {
    static const char* const headers[] = {"procedure", "class procedure", "function",
                                          "class function", "constructor", "destructor"};
    static const char* const sections[] = {"implementation", "initialization", "finalization",
                                           "uses", "=class", "= class"};
    std::vector<ProcEntry> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The keywords are ASCII: an ASCII lower case finds them at the same bytes.
        const std::string low = AsciiLower(line);
        const std::string trimmedLow = Trim(low);
        const int index = static_cast<int>(i);
        for (const char* h : headers) {
            const size_t p = trimmedLow.find(h);
            if (p == std::string::npos) continue;
            // An entry is kept only when no blank comes before the keyword in the trimmed line.
            // For "class procedure Foo;", "procedure" follows "class " and is skipped, while
            // "class procedure" at position 0 gives the one entry.
            if (trimmedLow.substr(0, p).find(' ') == std::string::npos) out.push_back({Trim(line), index});
        }
        // Section words are searched anywhere in the untrimmed line, not only at its start.
        for (const char* s : sections)
            if (low.find(s) != std::string::npos) out.push_back({"#" + Trim(line), index});
    }
    std::vector<std::pair<std::string, ProcEntry>> keyed;
    keyed.reserve(out.size());
    for (ProcEntry& e : out) keyed.emplace_back(AsciiLower(e.Text), std::move(e));
    // The sort is stable, so entries with the same lower-cased text keep their line order. Since
    // "#" sorts before letters, section entries come before entries that begin with a letter.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) out[i] = std::move(keyed[i].second);
    return out;
}

std::vector<std::string> GotoProcLowered(const std::vector<ProcEntry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const ProcEntry& e : entries) out.push_back(Utf8Lower(e.Text));
    return out;
}

std::vector<int> FilterGotoProc(const std::vector<std::string>& lowered, std::string_view filter) {
    std::vector<int> out;
    out.reserve(lowered.size());
    const std::string f = Utf8Lower(filter);
    for (size_t i = 0; i < lowered.size(); ++i)
        if (f.empty() || lowered[i].find(f) != std::string::npos) out.push_back(static_cast<int>(i));
    return out;
}

std::string GotoProcNumber(int lineIndex, int lineCount) {
    const size_t digits = std::to_string(std::max(lineCount, 0)).size();
    std::string n = std::to_string(lineIndex);
    // Padding only widens the number. Index 7 with 120 lines gives "[007]", while an index wider
    // than the count, such as 1234 with 99, stays "[1234]".
    if (n.size() < digits) n.insert(0, digits - n.size(), '0');
    return "[" + n + "]";
}

}  // namespace qavi
