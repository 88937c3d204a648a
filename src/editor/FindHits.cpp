/*
 * Builds and reads the find bar's hit entries, turns them into the shown list text and Pango
 * markup with the term's first occurrence in red, picks which current hit belongs to a stored
 * entry, and prepares the search and replace histories. MakeHitEntry writes the five Sep-joined
 * fields, and ParseHitEntry reads them back by position. HitShownText and HitMarkup both parse the
 * entry again, so the field order and separator must stay the same on both sides. Loaded histories
 * are cut to the last HistoryLimit items. AddToHistory only refuses duplicates and never cuts.
 */
#include "editor/FindHits.h"

#include <algorithm>
#include <cstdlib>

#include "common/uCommon.h"
#include "editor/ProcScanner.h"
#include "platform/base/FileBase.h"

namespace qavi {

namespace {

// GetToken counts fields by this byte, so a file name, term or line holding it would shift every
// later field.
constexpr char Sep = '\1';
constexpr size_t HistoryLimit = 50;

// ASCII and Latin-1 capitals to small letters; the UTF-8 length stays.
std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
            // Skips the continuation byte so it is never taken for a lead byte.
            ++i;
        }
    }
    return out;
}

int NumberOr0(std::string_view s) {
    int v = 0;
    return TryStrToInt(s, v) ? v : 0;
}

void KeepLast(std::vector<std::string>& items) {
    // Erases from the front, so the newest 50 items, which stand at the end, are kept.
    if (items.size() > HistoryLimit) items.erase(items.begin(), items.end() - static_cast<long>(HistoryLimit));
}

}  // namespace

// Example: "a.pas", 120, 4, "x", "  x := 1;" gives "a.pas" Sep "120" Sep "(4)" Sep "x" Sep "x :=
// 1;".
std::string MakeHitEntry(const std::string& file, int position, int line, const std::string& term,
                         std::string_view lineText) {
    std::string e;
    e.reserve(file.size() + term.size() + lineText.size() + 24);
    e += file;
    e += Sep;
    e += std::to_string(position);
    e += Sep;
    e += "(" + std::to_string(line) + ")";
    e += Sep;
    e += term;
    e += Sep;
    e += Trim(lineText);
    return e;
}

HitEntry ParseHitEntry(std::string_view entry) {
    HitEntry h;
    h.File = GetToken(Sep, entry, 1);
    h.Position = NumberOr0(GetToken(Sep, entry, 2));
    std::string line = GetToken(Sep, entry, 3);
    // "(4)" gives 4; a field without both parentheses is parsed as it stands.
    if (line.size() >= 2 && line.front() == '(' && line.back() == ')') line = line.substr(1, line.size() - 2);
    h.Line = NumberOr0(line);
    h.Term = GetToken(Sep, entry, 4);
    h.Text = GetToken(Sep, entry, 5);
    return h;
}

// Only a strictly smaller distance replaces best, so ties keep the earlier start: starts {10, 30}
// and position 20 give 0; empty starts give -1.
int RefoundHit(const std::vector<int>& starts, int position) {
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const long long d = std::llabs(static_cast<long long>(starts[i]) - position);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

std::string StaleHitText(const HitEntry& hit) {
    return "Zeile " + std::to_string(static_cast<long long>(hit.Line) + 1) + ": \"" + hit.Term + "\" fehlt";
}

std::string HitShownText(std::string_view entry) {
    const HitEntry h = ParseHitEntry(entry);
    return h.File + " : " + "(" + std::to_string(static_cast<long long>(h.Line) + 1) + ")" + "  " + h.Text;
}

size_t HitRedRun(std::string_view shown, std::string_view term) {
    if (term.empty()) return std::string::npos;
    // Both sides fold with the same length-keeping rule, so the offset found is also a byte offset
    // in shown.
    return FoldCase(shown).find(FoldCase(term));
}

std::string HitMarkup(std::string_view entry) {
    const std::string shown = MakeValidUtf8(HitShownText(entry));
    const std::string term = MakeValidUtf8(ParseHitEntry(entry).Term);
    const size_t p = HitRedRun(shown, term);
    if (p == std::string::npos) return EscapeMarkup(shown);
    // The three parts are escaped one by one so the span tags are the only markup.
    return EscapeMarkup(shown.substr(0, p)) + "<span foreground=\"red\">" +
           EscapeMarkup(shown.substr(p, term.size())) + "</span>" + EscapeMarkup(shown.substr(p + term.size()));
}

std::vector<std::string> FindHistoryFromFile(std::vector<std::string> lines) {
    for (std::string& s : lines) s = HistoryItem(s);
    KeepLast(lines);
    return lines;
}

std::vector<std::string> ReplHistoryFromFile(std::vector<std::string> lines) {
    // Blank lines go before the cut, so up to 50 non-blank items remain.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& s) { return Trim(s).empty(); }),
                lines.end());
    for (std::string& s : lines) s = HistoryItem(s);
    KeepLast(lines);
    return lines;
}

std::string HistoryItem(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

bool AddToHistory(std::vector<std::string>& items, std::string_view text) {
    const std::string item = HistoryItem(text);
    // The comparison is exact after line breaks become blanks: "Foo" and "foo" are two items.
    if (std::find(items.begin(), items.end(), item) != items.end()) return false;
    items.push_back(item);
    return true;
}

}  // namespace qavi
