/*
 * Finds routine headers and landmarks in source lines by plain substring tests on
 * ASCII-lower-cased copies, for Pascal, bracketed section files and Basic. Each scanner returns
 * ProcLists whose entries pair a text with its 0-based line index; Routines are sorted
 * case-insensitively while Structure keeps scan order. Lowering changes only A to Z, so a byte
 * position found in a lowered copy also indexes the original line. The remaining functions serve a
 * list built from those entries: filtering, the text shown for a routine, the routines nested in
 * the one around the caret, a preselected row and escaping for markup.
 */
#include "editor/ProcScanner.h"

#include <algorithm>
#include <array>

#include "common/uCommon.h"

namespace qavi {

namespace {

constexpr size_t npos = std::string_view::npos;

// Bytes counted as letters by the whole-word test: ASCII letters and the bytes of the
// accented letters it knows (so most UTF-8 letters).
const std::array<bool, 256>& LetterBytes() {
    // Built once; every byte of each UTF-8 letter in the string is marked, lead and continuation
    // bytes alike.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        const std::string_view letters =
            "abcdefghijklmnopqrstuvwxyzüäöABCDEFGHIJKLMNOPQRSTUVWXYZÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ";
        for (char c : letters) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    return table;
}

bool IsLetter(std::string_view s, size_t i) {
    // A position past the end is no letter, so the end of a line counts as a word boundary.
    return i < s.size() && LetterBytes()[static_cast<unsigned char>(s[i])];
}

// 1-based position of the first occurrence of word in the lower-cased line when no letter
// touches it; 0 otherwise (only the first occurrence counts).
size_t WholeWordPos(std::string_view lower, std::string_view word) {
    size_t p = lower.find(word);
    if (p == npos) return 0;
    // Only the first hit is tested: "programs program" gives 0, since a letter follows the first
    // "program".
    if ((p > 0 && IsLetter(lower, p - 1)) || IsLetter(lower, p + word.size())) return 0;
    return p + 1;
}

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

void LowerInto(std::string_view s, std::string& out) {
    out.assign(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

std::string Entry(std::string_view s) { return CutAtCharBoundary(s, MaxEntryBytes); }

// An index at or past the end gives an empty view instead of throwing.
std::string_view From(std::string_view s, size_t index) { return index < s.size() ? s.substr(index) : ""; }

bool HasBlank(std::string_view s) { return s.find(' ') != npos; }

// The keyword occurs and the text before it holds no blank.
bool KeywordCounts(std::string_view lower, std::string_view keyword) {
    size_t p = lower.find(keyword);
    // Only a blank before the keyword rules it out, a tab does not: "end sub" fails for "sub"
    // since "end " holds a blank, while "public sub" passes as "public sub".
    return p != npos && !HasBlank(lower.substr(0, p));
}

bool StartsNoCase(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

void SortRoutines(std::vector<ProcEntry>& v) {
    std::vector<std::pair<std::string, ProcEntry>> keyed;
    keyed.reserve(v.size());
    // Keys are lowered once; the stable sort keeps equal names in line order.
    for (auto& e : v) keyed.emplace_back(AsciiLower(e.Text), std::move(e));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    v.clear();
    for (auto& k : keyed) v.push_back(std::move(k.second));
}

std::string_view CutBefore(std::string_view s, char c) {
    size_t p = s.find(c);
    return p == npos ? s : s.substr(0, p);
}

}  // namespace

ProcLists ScanPascal(const std::vector<std::string>& lines, bool isProgram) {
    ProcLists r;
    r.IsProgram = isProgram;
    if (!lines.empty()) {
        std::string first;
        LowerInto(lines.front(), first);
        // The first line overrides the caller's isProgram; the argument stands only for an empty
        // text.
        r.IsProgram = WholeWordPos(first, "library") > 0 || WholeWordPos(first, "program") > 0;
    }
    struct Header {
        std::string_view keyword;
        size_t skip;         // entry = trimmed line from this byte on
        bool inTrimmedLine;  // the no-blank test looks at the trimmed line
    };
    static constexpr Header headers[] = {
        {"procedure", 9, false},   {"class procedure", 16, false}, {"function", 8, false},
        {"class function", 15, false}, {"constructor", 11, true},  {"destructor", 10, true},
    };
    std::string lower, lowerTrimmed;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view trimmed = TrimView(line);
        const int index = static_cast<int>(i);
        LowerInto(line, lower);
        LowerInto(trimmed, lowerTrimmed);
        for (const Header& h : headers) {
            // procedure and function are tested on the untrimmed line, so a header indented with
            // blanks does not count ("  procedure X;" has "  " before the keyword); constructor
            // and destructor are tested trimmed and count when indented.
            if (!KeywordCounts(h.inTrimmedLine ? lowerTrimmed : lower, h.keyword)) continue;
            // In a unit, headers before the implementation line are skipped; in a program every
            // header counts and moves ImplLine to its own line.
            if (r.ImplLine == -1 && !r.IsProgram) continue;
            r.Routines.push_back({Entry(From(trimmed, h.skip)), index});
            if (r.IsProgram) r.ImplLine = index;
        }
        auto add = [&](std::string_view text) { r.Structure.push_back({Entry(text), index}); };
        const std::string hash = "#" + std::string(trimmed);
        // Only the first line holding implementation anywhere, while ImplLine is still unset, is
        // added and marks ImplLine.
        if (lower.find("implementation") != npos && r.ImplLine == -1) {
            add(hash);
            r.ImplLine = index;
        }
        // p is 1-based, so uses must start within the first four bytes of the untrimmed line; at
        // column 0 p is 1.
        if (size_t p = WholeWordPos(lower, "uses"); p > 0 && p < 5) add("#uses");
        // Lines with a colon are not taken as class, interface or object landmarks.
        const bool colon = line.find(':') != npos;
        if (!colon && WholeWordPos(lower, "class") > 0) add(hash);
        if (!colon && WholeWordPos(lower, "interface") > 0) add(hash);
        if (!colon && r.ImplLine == -1 && lower.find("object ") != npos) add(hash);
        if (lower.find("inline ") != npos) add(hash);
        if (lower.find("initialization") != npos) add(hash);
        if (lower.find("finalization") != npos) add(hash);
    }
    if (r.IsProgram) {
        // Searched from the end: the last line beginning with begin at column 0, in any case, is
        // appended after every other landmark.
        for (size_t i = lines.size(); i-- > 0;) {
            if (StartsNoCase(lines[i], "begin")) {
                r.Structure.push_back({"#begin", static_cast<int>(i)});
                break;
            }
        }
    }
    SortRoutines(r.Routines);
    return r;
}

ProcLists ScanSections(const std::vector<std::string>& lines) {
    ProcLists r;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Both brackets only need to occur somewhere on the line, in any order.
        if (line.find('[') != npos && line.find(']') != npos)
            r.Routines.push_back({Entry(TrimView(line)), static_cast<int>(i)});
    }
    SortRoutines(r.Routines);
    return r;
}

ProcLists ScanBasic(const std::vector<std::string>& lines) {
    ProcLists r;
    std::string lowerTrimmed;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = TrimView(lines[i]);
        LowerInto(trimmed, lowerTrimmed);
        // Each keyword is tried on its own, so a line is added once for every keyword that counts
        // on it.
        for (std::string_view keyword : {"sub", "public sub", "function", "public function"})
            if (KeywordCounts(lowerTrimmed, keyword))
                r.Routines.push_back({Entry(trimmed), static_cast<int>(i)});
        // Any line holding declare becomes a #-marked routine, and ImplLine ends on the last such
        // line.
        if (lowerTrimmed.find("declare") != npos) {
            r.Routines.push_back({Entry("#" + std::string(trimmed)), static_cast<int>(i)});
            r.ImplLine = static_cast<int32_t>(i);
        }
    }
    SortRoutines(r.Routines);
    return r;
}

std::vector<std::string> LoweredTexts(const std::vector<ProcEntry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const ProcEntry& e : entries) out.push_back(AsciiLower(e.Text));
    return out;
}

std::vector<int> FilterEntries(const std::vector<std::string>& lowered, std::string_view filter) {
    std::vector<int> out;
    const std::string f = AsciiLower(filter);
    for (size_t i = 0; i < lowered.size(); ++i)
        if (f.empty() || lowered[i].find(f) != npos) out.push_back(static_cast<int>(i));
    return out;
}

std::string RoutineShownText(std::string_view entry) {
    // Cut at the first '(' then ':' then ';': "TForm1.Foo(a: Integer): Boolean;" shows as
    // "TForm1.Foo".
    return std::string(CutBefore(CutBefore(CutBefore(entry, '('), ':'), ';'));
}

bool RoutineIsMethod(std::string_view shown) { return shown.find('.') != npos; }

std::vector<ProcEntry> NestedRoutines(const std::vector<std::string>& lines, int caretY) {
    std::vector<ProcEntry> items;
    if (lines.empty()) return items;
    // From the line below the caret line (the last line at most) up to the first.
    int start = std::clamp(caretY, 0, static_cast<int>(lines.size()) - 1);
    int header = -1;
    for (int i = start; i >= 0; --i) {
        // The enclosing header must start its line; the upward search stops at the first one
        // found.
        if (StartsNoCase(lines[i], "function") || StartsNoCase(lines[i], "procedure")) {
            header = i;
            break;
        }
    }
    if (header < 0) return items;
    std::string lower;
    for (int i = header + 1; i < static_cast<int>(lines.size()); ++i) {
        // A begin at column 0 ends the list and is added as BEGIN; without one the scan runs to
        // the last line. The header line itself is never listed.
        if (StartsNoCase(lines[i], "begin")) {
            items.push_back({"BEGIN", i});
            break;
        }
        const std::string_view trimmed = TrimView(lines[i]);
        LowerInto(trimmed, lower);
        for (std::string_view keyword : {"function", "procedure"}) {
            size_t p = lower.find(keyword);
            if (p == npos) continue;
            // p comes from the lowered copy of trimmed, which has the same length, so the name
            // starts right after the keyword: "  procedure Inner(x: Integer);" gives "Inner".
            std::string_view name = trimmed.substr(p + keyword.size());
            name = CutBefore(CutBefore(CutBefore(name, '('), ':'), ';');
            items.push_back({Entry(TrimView(name)), i});
            // A line holding both keywords is added once, for function.
            break;
        }
    }
    return items;
}

int GotoProcPreselect(const std::vector<std::string>& lines, int caretY, int itemCount) {
    if (caretY < 0 || caretY >= static_cast<int>(lines.size())) return -1;
    // On a line without a dot the second item is preselected when there are two or more; with a
    // dot the first, if any; otherwise -1.
    if (lines[caretY].find('.') == npos) return itemCount > 1 ? 1 : -1;
    return itemCount > 0 ? 0 : -1;
}

std::string EscapeMarkup(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // The five characters with meaning in XML-style markup become entities, so the text shows as
    // written.
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace qavi
