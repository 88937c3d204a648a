#include "viewer/LfmPasses.h"

#include <algorithm>
#include <unordered_set>

#include <glib.h>

#include "common/uCommon.h"

namespace qavi {

namespace {

bool Has(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

// Whether s holds lowerSub (lower-case) in any letter case.
bool HasNoCase(std::string_view s, std::string_view lowerSub) {
    if (lowerSub.size() > s.size()) return false;
    for (size_t i = 0; i + lowerSub.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < lowerSub.size() && g_ascii_tolower(s[i + k]) == lowerSub[k]) ++k;
        if (k == lowerSub.size()) return true;
    }
    return false;
}

bool IsIdentChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Builds a Pascal string literal with inner quotes doubled, so O'Neil gives 'O''Neil'.
std::string Quoted(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r + "'";
}

// A property line: neither the root line nor an object line.
bool IsPropertyLine(const LfmLines& lines, size_t i) {
    return i > 0 && ObjectKeyword(lines[i].Text).empty();
}

// An event assignment: " On" (else " BeforeExecute", else " Dialog.On") before the first " = ".
bool IsEventLine(std::string_view t) {
    size_t p = t.find(" On");
    if (p == std::string_view::npos) p = t.find(" BeforeExecute");
    if (p == std::string_view::npos) p = t.find(" Dialog.On");
    const size_t eq = t.find(" = ");
    return p != std::string_view::npos && eq != std::string_view::npos && p < eq;
}

// End of the root area: the first object line, or the root's own "end".
size_t RootAreaEnd(const LfmLines& lines) {
    if (lines.empty()) return 0;
    const int rootIndent = IndentOf(lines[0].Text);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& t = lines[i].Text;
        if (!ObjectKeyword(t).empty()) return i;
        // An "end" indented deeper than the root does not end the area.
        if (IndentOf(t) <= rootIndent && Trim(t) == "end") return i;
    }
    return lines.size();
}

// Deletes only the first line in the root area that contains any of texts, then stops. Every line
// in that area is a property line, since the area ends at the first object line.
void DropFirstInRootArea(LfmLines& lines, std::initializer_list<std::string_view> texts) {
    const size_t end = RootAreaEnd(lines);
    for (size_t i = 1; i < end; ++i) {
        for (std::string_view t : texts) {
            if (Has(lines[i].Text, t)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
}

// Keeps the lines for which keep(index) holds, in place; keep sees the lines in order, each
// still at its old index.
template <class Keep>
void Compact(LfmLines& lines, Keep keep) {
    // w never passes i, so lines[i] is still intact when keep(i) reads it, while the indices below
    // w already hold the kept lines.
    size_t w = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!keep(i)) continue;
        if (w != i) lines[w] = std::move(lines[i]);
        ++w;
    }
    lines.resize(w);
}

template <class Pred>
void DropPropertyLines(LfmLines& lines, Pred pred) {
    Compact(lines, [&](size_t i) { return !(IsPropertyLine(lines, i) && pred(lines[i].Text)); });
}

// The lines still to be examined by the object-line pass: lines a step just wrote (a stack,
// taken first) in front of the rest of the input.
struct LineSource {
    LfmLines& in;
    size_t next = 0;
    // Stack of written lines. Its back is taken first, so lines meant to come out in order are
    // pushed in reverse.
    std::vector<LfmLine> pending;

    bool Empty() const { return pending.empty() && next >= in.size(); }
    size_t Left() const { return pending.size() + (in.size() - next); }
    // k counts ahead from the next line to be taken: first down the stack from its top, then
    // through the input from next.
    const LfmLine& Peek(size_t k) const {
        if (k < pending.size()) return pending[pending.size() - 1 - k];
        return in[next + (k - pending.size())];
    }
    LfmLine Take() {
        if (!pending.empty()) {
            LfmLine l = std::move(pending.back());
            pending.pop_back();
            return l;
        }
        return std::move(in[next++]);
    }
    void Push(LfmLine l) { pending.push_back(std::move(l)); }
    // Drops the following lines indented deeper than indent.
    void SkipBody(int indent) {
        while (!Empty() && IndentOf(Peek(0).Text) > indent) Take();
    }
    // Finds the first following line, searched up to the next object line (nested or sibling),
    // that contains key in any letter case. The pointer may be invalidated by a later Push or
    // Take, so callers copy the line first.
    const LfmLine* FindProperty(std::string_view key) const {
        const std::string k = AsciiLower(key);
        for (size_t i = 0; i < Left(); ++i) {
            const LfmLine& l = Peek(i);
            if (!ObjectKeyword(l.Text).empty()) return nullptr;
            if (HasNoCase(l.Text, k)) return &l;
        }
        return nullptr;
    }
};

// Replaces the first word (the keyword) of an object line.
std::string WithKeyword(const std::string& line, std::string_view keyword) {
    // For example, "  inline Frame1: TFrame1" with "object" gives "  object Frame1: TFrame1".
    const int ind = IndentOf(line);
    const size_t kwLen = ObjectKeyword(line).size();
    return line.substr(0, static_cast<size_t>(ind)) + std::string(keyword) +
           line.substr(static_cast<size_t>(ind) + kwLen);
}

// Deletes the lines that assign one of names as a whole identifier.
void DropReferences(LfmLines& lines, const std::unordered_set<std::string>& names) {
    if (names.empty()) return;
    // Checks every " = " in the line and reads the identifier right after it. The run stops at
    // '.', so "X.Y" counts as a reference to X, and the whole line goes, whatever object it
    // belongs to.
    auto refers = [&](const std::string& t) {
        for (size_t p = t.find(" = "); p != std::string::npos; p = t.find(" = ", p + 1)) {
            size_t e = p + 3;
            while (e < t.size() && IsIdentChar(t[e])) ++e;
            if (e > p + 3 && names.count(t.substr(p + 3, e - p - 3))) return true;
        }
        return false;
    };
    Compact(lines, [&](size_t i) { return !refers(lines[i].Text); });
}

// Adds delta to the integer after the first '=' and rewrites it after one space, so "    Left =
// 100" with 34 gives "    Left = 134". A line without '=' or without a number is returned
// unchanged.
std::string WithValue(const std::string& line, int delta) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return line;
    int v = 0;
    if (!TryStrToInt(line.substr(eq + 1), v)) return line;
    return line.substr(0, eq + 1) + " " + std::to_string(static_cast<long long>(v) + delta);
}

}  // namespace

// Keys are matched by substring search in this text, with a dotted key cut to its prefix and a dot
// ("Font.Name" is looked up as "Font."). Any key that occurs inside the list is therefore kept.
const char* const kRootPropertyAllowList =
    "Left,Top,Width,Height,Font.,Caption,ClientHeight,ClientWidth,Position,PixelsPerInch,"
    "TextHeight,Icon.,Scaled,AutoSize,Align,TabOrder,HorzScrollBar.,VertScrollBar,Color;"
    "ActiveControl,Menu,DesignSize";

LfmLines MakeLfmLines(const std::vector<std::string>& texts) {
    LfmLines r;
    r.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) r.push_back({texts[i], static_cast<int>(i)});
    return r;
}

std::vector<std::string> LfmTexts(const LfmLines& lines) {
    std::vector<std::string> r;
    r.reserve(lines.size());
    for (const auto& l : lines) r.push_back(l.Text);
    return r;
}

// Counts leading spaces only; a tab ends the count, although ObjectKeyword skips tabs.
int IndentOf(std::string_view line) {
    int n = 0;
    while (static_cast<size_t>(n) < line.size() && line[static_cast<size_t>(n)] == ' ') ++n;
    return n;
}

// Returns the first word after blanks if it is object, inherited or inline in any case and is
// followed by a blank or the end of the line. The view points into line, which ObjectNameOf uses
// to find where the name starts. "objects" or "object:" gives empty.
std::string_view ObjectKeyword(std::string_view line) {
    size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
    size_t e = b;
    while (e < line.size() && IsIdentChar(line[e])) ++e;
    if (e < line.size() && line[e] != ' ' && line[e] != '\t') return {};
    const std::string_view w = line.substr(b, e - b);
    for (std::string_view kw : {"object", "inherited", "inline"})
        if (SameTextNoCase(w, kw)) return w;
    return {};
}

bool IsObjectLine(const LfmLines& lines, size_t index) {
    return index > 0 && index < lines.size() && !ObjectKeyword(lines[index].Text).empty();
}

// Takes the trimmed text between the keyword and the first ':', so "  object Button1: TButton"
// gives "Button1"; without a ':' the result is empty.
std::string ObjectNameOf(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view kw = ObjectKeyword(line);
    size_t from = 0;
    if (!kw.empty()) from = static_cast<size_t>(kw.data() - line.data()) + kw.size();
    if (from > colon) return {};
    return Trim(line.substr(from, colon - from));
}

// Takes the trimmed text after the first ':' up to any '[', so "  inherited Frame1: TFrame1 [2]"
// gives "TFrame1".
std::string ObjectClassOf(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view rest = line.substr(colon + 1);
    const size_t br = rest.find('[');
    if (br != std::string_view::npos) rest = rest.substr(0, br);
    return Trim(rest);
}

// Each entry is the object's name, ':' and the trimmed line, for lines with " On" before " = ".
// Lines before the first object line belong to the root and get an empty name.
std::vector<std::string> CollectEvents(const LfmLines& lines) {
    std::vector<std::string> events;
    std::string current;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& t = lines[i].Text;
        if (IsObjectLine(lines, i)) current = ObjectNameOf(t);
        const size_t on = t.find(" On");
        const size_t eq = t.find(" = ");
        if (on != std::string::npos && eq != std::string::npos && on < eq)
            events.push_back(current + ":" + Trim(t));
    }
    return events;
}

void DropDisabledLines(LfmLines& lines) {
    // Only property lines are removed, so the components show with their default Enabled.
    DropPropertyLines(lines, [](const std::string& t) { return Has(t, " Enabled = False"); });
}

void DropRootVisibleTrue(LfmLines& lines) { DropFirstInRootArea(lines, {" Visible = True"}); }

// Finds the first TActionManager object line, then rewrites the first StyleName line anywhere
// after it and stops. Anything after the old value is cut off, and nothing changes unless both
// lines exist.
void FixActionManagerStyle(LfmLines& lines) {
    size_t i = 1;
    while (i < lines.size() && !Has(lines[i].Text, ": TActionManager")) ++i;
    for (; i < lines.size(); ++i) {
        std::string& t = lines[i].Text;
        const size_t p = t.find("StyleName =");
        if (p != std::string::npos) {
            t = t.substr(0, p) + "StyleName = 'Platform Default'";
            return;
        }
    }
}

void DropMdiFormStyle(LfmLines& lines) {
    DropFirstInRootArea(lines, {" FormStyle = fsMDIChild", " FormStyle = fsMDIForm"});
}

void DropEventLines(LfmLines& lines) {
    DropPropertyLines(lines, [](const std::string& t) { return IsEventLine(t); });
}

// Variant for plain strings, with no root exception: every line whose first word is not an object
// keyword is tested.
void DropEventLines(std::vector<std::string>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (auto& t : lines)
        if (!(ObjectKeyword(t).empty() && IsEventLine(t))) out.push_back(std::move(t));
    lines = std::move(out);
}

// Keeps the root-area lines whose key is in kRootPropertyAllowList. The root line and every line
// after the area are copied unchanged.
void FilterRootProperties(LfmLines& lines) {
    const size_t end = RootAreaEnd(lines);
    if (end <= 1) return;
    const std::string_view allow = kRootPropertyAllowList;
    LfmLines out;
    out.reserve(lines.size());
    out.push_back(std::move(lines[0]));
    bool keep = false;
    for (size_t i = 1; i < end; ++i) {
        const std::string& t = lines[i].Text;
        const size_t eq = t.find('=');
        std::string key = eq == std::string::npos ? std::string() : Trim(t.substr(0, eq));
        const size_t dot = key.find('.');
        if (dot != std::string::npos) key = key.substr(0, dot) + ".";
        // A line without '=' (a continuation of a multi-line value) follows the decision of the
        // last keyed line. A kept Icon.Data keeps its data lines, and a dropped value drops them
        // too.
        if (!key.empty()) keep = allow.find(key) != std::string_view::npos;
        if (keep)
            out.push_back(std::move(lines[i]));
        else
            keep = false;
    }
    for (size_t i = end; i < lines.size(); ++i) out.push_back(std::move(lines[i]));
    lines = std::move(out);
}

// Drops the property lines containing propText that follow an object line containing classText.
// Both matches are by substring, and the match is reset at every object line, nested ones
// included.
void DropClassProperty(LfmLines& lines, std::string_view classText, std::string_view propText) {
    bool match = false;
    Compact(lines, [&](size_t i) {
        if (IsObjectLine(lines, i))
            match = Has(lines[i].Text, classText);
        else if (match && Has(lines[i].Text, propText))
            return false;
        return true;
    });
}

const std::vector<std::pair<std::string, std::string>>& ClassPropertyPairs() {
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"TRadioButton", "State"},     {"TNotebook", "Font.Height"}, {"TNotebook", "Font.Size"},
        {"TNotebook", "Font.Name"},    {"TNotebook", "Font.CharSet"}, {"TNotebook", "ParentFont"},
        {"TPage", "Caption"},          {"TPage", "ClientWidth"},     {"TPage", "ClientHeight"},
    };
    return pairs;
}

// One sweep computes what restarting after every change would: a change only touches the line
// at hand and the lines after it, so the lines before never match again. Lines a step writes are
// examined next; references to replaced objects are deleted at the end.
void ObjectLinePass(LfmLines& lines, bool designView,
                    const std::function<bool(std::string_view)>& known, ObjectPassOut& res) {
    LineSource src{lines, 0, {}};
    LfmLines out;
    out.reserve(lines.size() + 16);
    std::unordered_set<std::string> dropNames;
    std::string curClass;
    int amIndent = 0;

    while (!src.Empty()) {
        LfmLine l = src.Take();
        const std::string& t = l.Text;
        // The first line taken is the root: it is written as it comes and is never treated as a
        // property or object line.
        const bool root = out.empty();
        const std::string kw = root ? std::string() : AsciiLower(ObjectKeyword(t));
        const bool prop = !root && kw.empty();
        // In design view, hidden controls are shown by dropping their Visible = False.
        if (prop && designView && Has(t, " Visible = False")) continue;
        if (prop && (Has(t, "DoubleBuffered") || Has(t, " ShowCaption = ") ||
                     Has(t, " DrawingStyle = ")))
            continue;
        // The line is rewritten to start with object and put back, so the next turn handles it as
        // an object line.
        if (kw == "inline") {
            l.Text = WithKeyword(t, "object");
            src.Push(std::move(l));
            continue;
        }
        if (prop && Has(t, " OldCreateOrder = ")) continue;
        // The body is skipped, and the object becomes a 30-pixel top-aligned TPanel named AAA_
        // plus the name, with a caption naming the object and its class. Lines are pushed in
        // reverse so they come out as object line, Height, Align, Caption. The closing "end", at
        // the object's own indent, is not skipped and closes the panel.
        if (kw == "inherited") {
            const std::string name = ObjectNameOf(t), cls = ObjectClassOf(t);
            const int ind = IndentOf(t);
            const std::string in2(static_cast<size_t>(ind) + 2, ' ');
            src.SkipBody(ind);
            src.Push({in2 + "Caption = " + Quoted("Inherited " + name + ": " + cls), -1});
            src.Push({in2 + "Align = alTop", -1});
            src.Push({in2 + "Height = 30", -1});
            src.Push({std::string(static_cast<size_t>(ind), ' ') + "object AAA_" + name + ": TPanel",
                      l.Orig});
            continue;
        }
        // Lines indented deeper than a TActionManager's object line pass through after the drops
        // above, so its nested object lines are not checked against known.
        if (Has(t, ": TActionManager")) {
            curClass = "TActionManager";
            amIndent = IndentOf(t);
            out.push_back(std::move(l));
            continue;
        }
        if (curClass == "TActionManager" && IndentOf(t) > amIndent) {
            out.push_back(std::move(l));
            continue;
        }
        if (kw == "object") {
            const size_t colon = t.find(':');
            // An object line without ':' has only a class. It gets the class without its first
            // letter plus the output size as its name, so TTimer with 42 lines written gives
            // Timer42.
            const bool nameless = colon == std::string::npos;
            std::string cls, name;
            if (!nameless) {
                cls = ObjectClassOf(t);
                name = ObjectNameOf(t);
            } else {
                const std::string rest = Trim(std::string_view(t).substr(
                    static_cast<size_t>(IndentOf(t)) + ObjectKeyword(t).size()));
                cls = rest.substr(0, rest.find_first_of(" \t"));
                if (!cls.empty()) {
                    // out is first cleared of references to replaced objects, so the size the
                    // generated name uses is taken after that deletion.
                    DropReferences(out, dropNames);
                    dropNames.clear();
                    name = cls.substr(1) + std::to_string(out.size());
                }
            }
            curClass = cls;
            // An unknown class is listed once in Missing, and each of its occurrences goes into
            // Unknown with its input index.
            if (!cls.empty() && !known(cls)) {
                if (std::find(res.Missing.begin(), res.Missing.end(), cls) == res.Missing.end())
                    res.Missing.push_back(cls);
                res.Unknown.emplace_back(cls, l.Orig);
                const int ind = IndentOf(t);
                std::string objLine;
                // A nameless line gets the generated name and TPanel in place of its class; a
                // named one only has its class after the ':' replaced.
                if (nameless) {
                    objLine = t;
                    const size_t p = objLine.find(cls);
                    objLine.replace(p, cls.size(), name + ": TPanel");
                } else {
                    objLine = t;
                    const size_t p = objLine.find(cls, colon + 1);
                    objLine.replace(p, cls.size(), "TPanel");
                }
                // Copies the object's own Left, Top, Width, Height and Align lines (the first of
                // each, searched up to the next object line) before its body, nested objects
                // included, is skipped.
                std::vector<LfmLine> kept;
                for (std::string_view key : {" Left ", " Top ", " Width ", " Height ", " ALign "})
                    if (const LfmLine* f = src.FindProperty(key)) kept.push_back(*f);
                // A hidden object stays hidden, except in the design view.
                if (const LfmLine* f = src.FindProperty(" Visible "); f && !designView) kept.push_back(*f);
                src.SkipBody(ind);
                const std::string in2(static_cast<size_t>(ind) + 2, ' ');
                // The lines are pushed in reverse, so the result reads: object line, the kept
                // lines in key order, Caption = '@' plus the class, then Tag = the input index.
                // The rewritten object line is examined again on the next turn.
                src.Push({in2 + "Tag = " + std::to_string(l.Orig), -1});
                src.Push({in2 + "Caption = " + Quoted("@" + cls), -1});
                for (auto it = kept.rbegin(); it != kept.rend(); ++it) src.Push(*it);
                src.Push({objLine, l.Orig});
                // Lines assigning this name are deleted from out before the next nameless object
                // and once more at the end.
                if (!name.empty()) dropNames.insert(name);
                continue;
            }
        }
        out.push_back(std::move(l));
    }
    DropReferences(out, dropNames);
    lines = std::move(out);
}

void DropReferencesTo(LfmLines& lines, std::string_view name) {
    if (name.empty()) return;
    DropReferences(lines, {std::string(name)});
}

// Returns the whole text of the first line, from index from on, that contains key in any case. It
// gives empty at the next object line; an "end" does not stop the search.
std::string FindPropertyLine(const LfmLines& lines, std::string_view key, size_t from) {
    const std::string k = AsciiLower(key);
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& t = lines[i].Text;
        if (IsObjectLine(lines, i)) return {};
        if (HasNoCase(t, k)) return t;
    }
    return {};
}

// Lists the class name, caption abbreviation and colour name of each non-visual component that
// gets a marker.
const std::vector<MarkerRow>& MarkerTable() {
    static const std::vector<MarkerRow> rows = {
        {"TPopupMenu", "PM", "clSkyBlue"},
        {"TMainMenu", "MM", "clLime"},
        {"TApplicationProperties", "APP", "clLime"},
        {"TTimer", "TIM", "clGray"},
        {"TIdTCPClient", "TCPC", "clGray"},
        {"TIdTCPServer", "TCPS", "clGray"},
        {"TIdMessage", "TMSG", "clGray"},
        {"TIdHTTP", "HTTP", "clGray"},
        {"TClientDataSet", "TCD", "clGray"},
        {"TDataSource", "TDS", "clGray"},
        {"TImageList", "IL", "clSkyBlue"},
        {"TSaveDialog", "SD", "clGreen"},
        {"TOpenDialog", "OD", "clYellow"},
        {"TOpenTextFileDialog", "OD", "clYellow"},
    };
    return rows;
}

// Markers are written before the root's closing line; they are panels of class TPanel, which no
// row names, so they are gathered apart and put in place at the end.
void AddMarkerPanels(LfmLines& lines, const TextWidthFn& textWidth) {
    // last ends as the index of the last non-blank line, taken as the root's closing "end". With
    // fewer than two such lines nothing is added.
    size_t last = lines.size();
    while (last > 0 && Trim(lines[last - 1].Text).empty()) --last;
    if (last < 2) return;
    --last;
    LfmLines tail;
    // Each name ends in the line count at that moment, so every marker and label added gets a
    // different name.
    auto count = [&] { return std::to_string(lines.size() + tail.size()); };
    auto add = [&](std::string s) { tail.push_back({std::move(s), -1}); };
    // Every object line before the root's end is checked, at any depth. Left and Top are the
    // object's own lines, or empty lines when it has none.
    for (size_t i = 1; i < last; ++i) {
        if (!IsObjectLine(lines, i)) continue;
        const std::string cls = ObjectClassOf(lines[i].Text);
        for (const MarkerRow& row : MarkerTable()) {
            if (cls != row.ClassName) continue;
            const std::string left = FindPropertyLine(lines, " Left ", i + 1);
            const std::string top = FindPropertyLine(lines, " Top ", i + 1);
            const std::string name = ObjectNameOf(lines[i].Text);
            add("  Object Du_" + cls + "_" + count() + ": TPanel");
            add(left);
            add(top);
            add(std::string("    Caption = '") + row.Abbrev + "'");
            add("    Hint = " + Quoted(name + ": " + cls));
            add("    ShowHint = True");
            add("    Width = 32");
            add("    Height = 32");
            add(std::string("    Color = ") + row.Colour);
            if (cls == "TPopupMenu") add("    PopupMenu = " + name);
            add("  end");
            const std::string m = count();
            // The label is as wide as the name plus 12 and centred under the 32-pixel marker. With
            // w = 40 it is 52 wide and Left moves by 17 - 26 = -9, while Top + 34 puts it just
            // below the marker.
            const int w = textWidth ? textWidth(name) : 0;
            add("  Object HL_Label" + m + ": TPanel");
            add(left.empty() ? left : WithValue(left, 17 - (w + 12) / 2));
            add(top.empty() ? top : WithValue(top, 34));
            add("    Width = " + std::to_string(w + 12));
            add("    Height = 16");
            add("    Font.Height = -10");
            add("    BevelOuter = bvNone");
            add("    Caption = " + Quoted(name));
            add("  end");
            break;
        }
    }
    // All markers go in front of the root's closing line, at indent 2, as children of the root.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last),
                 std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
}

bool IsMarkerName(std::string_view name) { return StartsWith(name, "Du_T") || StartsWith(name, "HL_Label"); }

void RewriteFormLines(LfmLines& lines, bool runTime,
                      const std::function<bool(std::string_view)>& known, ObjectPassOut& out,
                      const TextWidthFn& textWidth) {
    // runTime false is the design view: only there are disabled lines dropped, hidden objects
    // shown and markers added.
    if (!runTime) DropDisabledLines(lines);
    DropRootVisibleTrue(lines);
    FixActionManagerStyle(lines);
    DropMdiFormStyle(lines);
    DropEventLines(lines);
    FilterRootProperties(lines);
    for (const auto& [cls, prop] : ClassPropertyPairs()) DropClassProperty(lines, cls, prop);
    // ObjectLinePass runs after the drops, so the lines it writes are not touched by them. The
    // TPanel markers added afterwards are never checked against known.
    ObjectLinePass(lines, !runTime, known, out);
    if (!runTime) AddMarkerPanels(lines, textWidth);
}

}  // namespace qavi
