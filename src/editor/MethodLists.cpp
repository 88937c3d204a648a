/*
 * Keeps the routine and class lists built from imported Pascal sources and serves the class-member
 * dialog. LoadMethodLists resets the database and reads its three files. ImportMethodFiles passes
 * each source's lines to ImportMethodLines, which cuts routine headers into tagged hints and their
 * blank-free method forms and copies class blocks, merges them into the sorted lists, and then
 * writes all three files back. A file recorded as unreadable at load is not written over.
 */
#include "editor/MethodLists.h"

#include "common/ListFiles.h"

#include <algorithm>
#include <unordered_set>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

constexpr size_t npos = std::string::npos;

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != npos; }

std::string WithoutBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns false and leaves list untouched when the file is missing, unreadable or has an over-long
// line. The last two cases put path into Unreadable, which keeps ImportMethodFiles from writing
// over it.
bool LoadList(const std::string& path, std::vector<std::string>& list, MethodLoadState& state) {
    if (!FileExists(path)) return false;
    std::string text, encoding;
    try {
        LoadFileAsUtf8(text, path, encoding);
    } catch (const std::exception&) {
        state.Unreadable.push_back(path);
        return false;
    }
    std::vector<std::string> lines = SplitLines(text);
    // A line beyond the cap is damage: the list stays empty and the file is not written over.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > kMaxSettingsLineBytes) {
            state.Unreadable.push_back(path);
            state.Damaged.push_back("Die Datei " + path + " ist beschädigt (Zeile " + std::to_string(i + 1) +
                                          " ist länger als " + std::to_string(kMaxSettingsLineBytes / 1024) +
                                          " KB) und wird nicht überschrieben.");
            return false;
        }
    list = std::move(lines);
    return true;
}

}  // namespace

void SortUnique(std::vector<std::string>& items) {
    SortNoCase(items);
    std::vector<std::string> out;
    out.reserve(items.size());
    // Only neighbours are compared. An entry is dropped when its ASCII lower case equals that of
    // the entry kept just before it, so the first of each run stays.
    for (auto& s : items)
        if (out.empty() || AsciiLower(out.back()) != AsciiLower(s)) out.push_back(std::move(s));
    items = std::move(out);
}

size_t AddSortedNoDup(std::vector<std::string>& list, const std::string& s) {
    const std::string key = AsciiLower(s);
    // Needs list sorted by ASCII lower case; lower_bound then finds the first entry not below the
    // key. Example: {"alpha", "Gamma"} with "Beta" stops at "Gamma", inserts at 1 and returns 1. A
    // later "BETA" finds "Beta" there and returns 1 without inserting.
    auto it = std::lower_bound(list.begin(), list.end(), key,
                               [](const std::string& e, const std::string& k) { return AsciiLower(e) < k; });
    if (it != list.end() && AsciiLower(*it) == key) return static_cast<size_t>(it - list.begin());
    return static_cast<size_t>(list.insert(it, s) - list.begin());
}

void MergeSortedNoDup(std::vector<std::string>& list, std::vector<std::string> add) {
    if (add.empty()) return;
    // add is sorted and freed of its own duplicates first, so the merge below walks both lists
    // just once.
    SortUnique(add);
    std::vector<std::string> out;
    out.reserve(list.size() + add.size());
    size_t i = 0, j = 0;
    std::string a, b;  // the lower-cased heads
    while (i < list.size() && j < add.size()) {
        a = AsciiLower(list[i]);
        b = AsciiLower(add[j]);
        if (b < a) {
            out.push_back(std::move(add[j++]));
        } else {
            // On equal keys the list's entry wins and add's is skipped. Example: list {"a", "C"}
            // with add {"c", "b"} becomes {"a", "b", "C"}.
            if (a == b) ++j;  // the entry there stays
            out.push_back(std::move(list[i++]));
        }
    }
    for (; i < list.size(); ++i) out.push_back(std::move(list[i]));
    for (; j < add.size(); ++j) out.push_back(std::move(add[j]));
    list = std::move(out);
}

void LoadMethodLists(MethodDatabase& db, const std::string& dataDir) {
    const std::string dir = IncludeSlash(dataDir);
    // The database is reset first, so a list that fails to load stays empty and the load state
    // holds only this load's findings.
    db = {};
    db.MethodsFile = dir + "Methoden.dat";
    db.HintsFile = dir + "MethodenHints.dat";
    db.ClassFile = dir + "MethodenClass.dat";
    const bool methods = LoadList(db.MethodsFile, db.Methods, db.LoadState);
    const bool hints = LoadList(db.HintsFile, db.Hints, db.LoadState);
    // The files' own order is not relied on: both lists are sorted and deduplicated after loading.
    SortUnique(db.Methods);
    SortUnique(db.Hints);
    // The routine list is the hints without blanks: rebuilt when only the hints are there.
    if (hints && !methods && !FileExists(db.MethodsFile)) {
        // This rebuild runs only when Methoden.dat does not exist at all. An existing but
        // unreadable or damaged one is not rebuilt, so its entries are not replaced.
        std::vector<std::string> again;
        again.reserve(db.Hints.size());
        for (const std::string& h : db.Hints) again.push_back(WithoutBlanks(h));
        MergeSortedNoDup(db.Methods, std::move(again));
    }
    // Classes keeps file order, unsorted, because its blocks depend on the line sequence.
    LoadList(db.ClassFile, db.Classes, db.LoadState);
}

std::string CutRoutineHeader(std::string_view line, std::string_view keyword, const std::string* next) {
    const std::string low = AsciiLower(line);
    if (!Contains(low, keyword) || Contains(low, "external")) return {};
    std::string t = Trim(line);
    const size_t at = AsciiLower(t).find(keyword);
    // The keyword must have no blank before it in the trimmed line, so "class function Foo" is not
    // taken for "function".
    if (at == npos || Contains(std::string_view(t).substr(0, at), " ")) return {};
    // With a dot, the text after the first dot is kept, which drops both the keyword and the class
    // name. "procedure TForm1.Click(Sender: TObject);" gives "Click(Sender: TObject);".
    if (const size_t dot = t.find('.'); dot != npos)
        t = Trim(CutAtCharBoundary(std::string_view(t).substr(dot + 1), 1000));
    else
        t = Trim(ReplaceAll(t, keyword, ""));
    // A function without parameters loses its result type: "function Count: Integer;" becomes
    // "Count".
    if (keyword == "function" && !Contains(t, "(") && !Contains(t, ")"))
        if (const size_t colon = t.find(':'); colon != npos) t = t.substr(0, colon);
    if (!Contains(t, "(") && Contains(t, ")") && next) t += Trim(*next);
    return t;
}

bool ClosesClassBlock(std::string_view line) {
    const std::string low = AsciiLower(line);
    // Only whole words count. "backend;" and "ending;" are passed over, "end;" and "end ;" close
    // the block, and "end." does not.
    for (size_t p = low.find("end"); p != npos; p = low.find("end", p + 1)) {
        if (p > 0 && IsIdentChar(low[p - 1])) continue;
        size_t q = p + 3;
        if (q < low.size() && IsIdentChar(low[q])) continue;
        while (q < low.size() && (low[q] == ' ' || low[q] == '\t')) ++q;
        if (q < low.size() && low[q] == ';') return true;
    }
    return false;
}

int ImportMethodLines(const std::vector<std::string>& lines, const std::string& unit, MethodDatabase& db) {
    // Every hint and class line of this unit carries the tag, for example "[Main]" for unit Main.
    // The dialog shows lines only up to it.
    const std::string tag = "[" + unit + "]";
    int classes = 0;
    bool inBlock = false;
    // New entries are merged in at the end; what is there already is looked up by key.
    std::unordered_set<std::string> hintKeys, classLines(db.Classes.begin(), db.Classes.end());
    // hintKeys grows with each new entry, so a header repeated within this import is taken once.
    // classLines holds exact tagged lines, so a class already imported does not start a second
    // block.
    for (const std::string& h : db.Hints) hintKeys.insert(AsciiLower(h));
    std::vector<std::string> newHints, newMethods;
    auto addClassLine = [&](std::string s) {
        classLines.insert(s);
        db.Classes.push_back(std::move(s));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
        for (std::string_view keyword : {std::string_view("procedure"), std::string_view("function")}) {
            const std::string t = CutRoutineHeader(line, keyword, next);
            if (t.empty()) continue;
            std::string entry = t + tag;
            if (!hintKeys.insert(AsciiLower(entry)).second) continue;
            newMethods.push_back(WithoutBlanks(entry));
            newHints.push_back(std::move(entry));
        }
        const std::string s = line + tag;
        const std::string low = AsciiLower(s);
        // A header names a class but has no ";" and no ":=", which excludes forward declarations
        // such as "TFoo = class;". The check runs on the tagged line, so the same header from
        // another unit counts as new.
        if ((Contains(low, "=class") || Contains(low, "= class")) && !Contains(low, ";") && !Contains(low, ":=") &&
            !classLines.count(s)) {
            // A header met while a block is still open separates the two blocks with an empty
            // line, because ClassMembers stops at the first empty line.
            if (inBlock) addClassLine("");
            inBlock = true;
            ++classes;
        }
        // This check runs before the append below, so the closing line is stored as a plain "end;"
        // plus an empty separator rather than with its tag.
        if (inBlock && ClosesClassBlock(line)) {
            inBlock = false;
            addClassLine("end;");
            addClassLine("");
        }
        // The header line itself lands here too, because inBlock has just been set.
        if (inBlock) addClassLine(s);
    }
    // A block left open at the end of the file is closed, so that blocks stay apart.
    if (inBlock) {
        addClassLine("end;");
        addClassLine("");
    }
    MergeSortedNoDup(db.Hints, std::move(newHints));
    MergeSortedNoDup(db.Methods, std::move(newMethods));
    return classes;
}

std::string ImportOutcome::Message() const {
    return "Zu " + std::to_string(Before) + " Methoden wurden " + std::to_string(Added) + " Methoden und " +
           std::to_string(Classes) + " Klassen hinzugefügt";
}

ImportOutcome ImportMethodFiles(MethodDatabase& db, const std::vector<std::string>& files) {
    ImportOutcome o;
    // Merging never removes an entry from Methods, so Added is never negative.
    o.Before = static_cast<int>(db.Methods.size());
    for (const std::string& f : files) {
        if (!FileExists(f)) continue;
        std::string text, encoding;
        try {
            LoadFileAsUtf8(text, f, encoding);
        } catch (const std::exception&) {
            o.Failed.push_back("Fehler beim Laden der Datei " + f);
            continue;
        }
        std::string unit = ExtractFileName(f);
        // The unit name is the file name without its extension: "Main.pas" gives "Main".
        unit = unit.substr(0, unit.size() - ExtractFileExt(unit).size());
        o.Classes += ImportMethodLines(SplitLines(text), unit, db);
    }
    o.Added = static_cast<int>(db.Methods.size()) - o.Before;
    const std::pair<const std::string*, const std::vector<std::string>*> outputs[] = {
        {&db.ClassFile, &db.Classes}, {&db.MethodsFile, &db.Methods}, {&db.HintsFile, &db.Hints}};
    const auto& unreadable = db.LoadState.Unreadable;
    for (const auto& [path, list] : outputs) {
        // An empty path means LoadMethodLists was never run on db, so nothing is written.
        if (path->empty()) continue;
        if (std::find(unreadable.begin(), unreadable.end(), *path) != unreadable.end()) {
            o.Failed.push_back("Die Datei " + *path + " konnte beim Start nicht gelesen werden und wird nicht überschrieben.");
            continue;
        }
        try {
            // A write failure is reported by its exception text, and the other files are still
            // written.
            WriteFileAtomic(*path, JoinLines(*list));
        } catch (const std::exception& e) {
            o.Failed.push_back(e.what());
        }
    }
    return o;
}

std::vector<std::string> ClassHeaders(const std::vector<std::string>& classList) {
    std::vector<std::string> out;
    for (const std::string& line : classList) {
        const std::string low = AsciiLower(line);
        if (Contains(low, "=class") || Contains(low, "= class")) out.push_back(line);
    }
    return out;
}

std::vector<std::string> ClassMembers(const std::vector<std::string>& classList, const std::string& header) {
    std::vector<std::string> out;
    auto it = std::find(classList.begin(), classList.end(), header);
    // A header that is not found gives an empty result. A found block includes the header and its
    // "end;" line, since the import puts the empty line after "end;".
    for (; it != classList.end() && !it->empty(); ++it) out.push_back(*it);
    return out;
}

std::string ClassUnitStatus(const std::string& header) {
    const size_t b = header.find('[');
    if (b == npos) return {};
    // The unit text starts at the bracket: "TFoo = class(TBar)[Main]" gives "Unit = [Main]".
    return "Unit = " + CutAtCharBoundary(std::string_view(header).substr(b), 20);
}

std::vector<std::string> FilterClassLines(const std::vector<std::string>& lines, const std::string& filter) {
    if (filter.empty()) return lines;
    const std::string f = Utf8Lower(filter);
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (Contains(Utf8Lower(line), f)) out.push_back(line);
    return out;
}

std::string ClassLineShown(const std::string& line) { return line.substr(0, line.find('[')); }

std::string MemberInsertText(const std::string& member, bool withParameters) {
    const std::string low = AsciiLower(member);
    std::string_view keyword;
    if (Contains(low, "procedure")) keyword = "procedure";
    else if (Contains(low, "function")) keyword = "function";
    if (keyword.empty()) {
        // Other lines insert the name before their colon, so "    Count: Integer;[Main]" gives
        // "Count". Lines without a colon, such as a class header or "end;", insert nothing.
        const size_t colon = member.find(':');
        return colon == npos ? std::string() : Trim(std::string_view(member).substr(0, colon));
    }
    const size_t at = low.find(keyword) + keyword.size();
    std::string rest = Trim(CutAtCharBoundary(std::string_view(member).substr(at), 1000));
    if (withParameters) {
        // Without the unit marker at its end.
        if (!rest.empty() && rest.back() == ']')
            if (const size_t b = rest.rfind('['); b != npos) rest.erase(b);
        return rest;
    }
    // Cut at the bracket; a routine without parameters at the first blank, ";", ":" or "[".
    size_t cut = rest.find('(');
    if (cut == npos) cut = rest.find_first_of(" ;:[");
    // Example: "procedure Paint(Canvas: TCanvas);[Main]" gives " Paint(" here, and "Paint(Canvas:
    // TCanvas);" with parameters. "function Count: Integer;[Main]" has no bracket and is cut at
    // the colon to " Count(".
    return " " + Trim(std::string_view(rest).substr(0, cut == npos ? rest.size() : cut)) + "(";
}

}  // namespace qavi
