/*
 * Turns the lines of a form text into a flat tree of nodes that each hold their parent index,
 * level and children, then trims the tree, gives each node a class image and adds page captions.
 * FormTreeParser feeds one line at a time to a Builder that remembers the last node added, and the
 * line's indentation depth decides whether it becomes a sibling, a child or a node higher up.
 * Finish hands the tree out, empties the parser, and needs the same lines again to look up page
 * captions. ReadObjectRows walks the lines after an object line and sorts them into property and
 * event rows, folding multi-line values into one row.
 */
#include "forms/FormTree.h"

#include <glib.h>

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/OpenLimit.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "platform/streaming/BinaryForm.h"

namespace qavi {

namespace {

// One row of the class table: a substring to look for in a node text and the class image index it
// gives.
struct ClassRow {
    const char* Text;
    int Image;
};

// Case-sensitive substring tests on the node text, applied in this order.
const ClassRow kClassTable[] = {
    {" TImage", 2},           {" TLabel", 7},          {" TEdit", 4},
    {" TComboBox", 5},        {" TPanel", 6},          {" TButton", 3},
    {" TShape", 8},           {" TBitBtn", 9},         {" TMemo", 10},
    {" TStringGrid", 11},     {" TTimer", 12},         {" TListBox", 13},
    {" TCheckBox", 14},       {" TPopupMenu", 15},     {" TMainMenu", 16},
    {" TMenuItem", 17},       {" TTreeView", 18},      {" TBevel", 19},
    {" TListView", 20},       {" TSpeedButton", 21},   {" TGroupBox", 22},
    {" TRadioButton", 23},    {" TSplitter", 24},      {" TNotebook", 26},
    {" TTrackBar", 27},       {" TProgressBar", 28},   {" TOpenDialog", 29},
    {" TSaveDialog", 30},     {" TOpenPictureDialog", 31}, {" TSavePictureDialog", 32},
    {" TColorDialog", 33},    {"TPage", 34},           {" TActionList", 35},
    {" TApplicationEvents", 36}, {" TStatusBar", 37},  {" TPaintBox", 38},
    {" TColorBox", 39},       {" TFlowAnimation", 40}, {" TColorAnimation", 40},
    {" TFloatAnimation", 40}, {" TGlowEffect", 41},
};
// The last row: a whole word in any case.
constexpr const char* kLightWord = "TLight";
constexpr int kLightImage = 42;

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool ValidUtf8(std::string_view s) {
    return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

// Collects the nodes; current is the index of the last node added, -1 before the first, and
// FormTreeParser::Add places each new line relative to it.
struct Builder {
    FormTree tree;
    int current = -1;

    int Add(int parent, std::string text, std::string lineText, int line) {
        FormNode n;
        n.Text = std::move(text);
        n.LineText = std::move(lineText);
        n.Line = line;
        n.Parent = parent;
        // A child is one level below its parent, so a parent at level 2 gives 3.
        n.Level = parent < 0 ? 0 : tree.Nodes[static_cast<size_t>(parent)].Level + 1;
        tree.Nodes.push_back(std::move(n));
        const int idx = tree.Count() - 1;
        // The new node is always the last one, so each Children list stays in tree order.
        if (parent >= 0) tree.Nodes[static_cast<size_t>(parent)].Children.push_back(idx);
        current = idx;
        return idx;
    }
    const FormNode& Node(int i) const { return tree.Nodes[static_cast<size_t>(i)]; }
};

}  // namespace

// Roots have no Children list to share, so for a root the whole vector is scanned for nodes with
// Parent below 0.
std::vector<int> FormTree::Siblings(int n) const {
    const int parent = (*this)[n].Parent;
    if (parent >= 0) return (*this)[parent].Children;
    std::vector<int> roots;
    for (int i = 0; i < Count(); ++i)
        if (Nodes[static_cast<size_t>(i)].Parent < 0) roots.push_back(i);
    return roots;
}

// The loop starts at the second sibling, so the first sibling, or a node not found, gives -1.
int FormTree::PrevSibling(int n) const {
    const std::vector<int> s = Siblings(n);
    for (size_t k = 1; k < s.size(); ++k)
        if (s[k] == n) return s[k - 1];
    return -1;
}

int FormTree::NextSibling(int n) const {
    const std::vector<int> s = Siblings(n);
    for (size_t k = 0; k + 1 < s.size(); ++k)
        if (s[k] == n) return s[k + 1];
    return -1;
}

// Linear scan; the first node built from that line wins.
int FormTree::NodeAtLine(int line) const {
    for (int i = 0; i < Count(); ++i)
        if (Nodes[static_cast<size_t>(i)].Line == line) return i;
    return -1;
}

// A tab and a blank each count as one character and two make one level, so four blanks give depth
// 2 and three give depth 1.
std::string SkipIndent(std::string_view line, int& depth) {
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    depth = static_cast<int>(n / 2);
    return std::string(line.substr(n));
}

// Every row is tried, so a later hit overrides an earlier one, and the whole-word test for
// kLightWord comes last and beats them all; "TPage" has no leading blank and so also hits inside
// longer names such as "TPageControl".
int ClassImageOf(std::string_view nodeText, int startImage) {
    int image = startImage;
    for (const ClassRow& row : kClassTable)
        if (Has(nodeText, row.Text)) image = row.Image;
    if (PosWholeWord(kLightWord, nodeText) > 0) image = kLightImage;
    return image;
}

// Builder lives only in this file; State wraps it so FormTreeParser can hold it behind a
// unique_ptr and stay movable.
struct FormTreeParser::State {
    Builder b;
};

FormTreeParser::FormTreeParser() : s_(std::make_unique<State>()) {}
FormTreeParser::~FormTreeParser() = default;
FormTreeParser::FormTreeParser(FormTreeParser&&) noexcept = default;
FormTreeParser& FormTreeParser::operator=(FormTreeParser&&) noexcept = default;

void FormTreeParser::Add(const std::string& line) {
    Builder& b = s_->b;
    // Every line is counted, including the ones dropped, so a node's Line is its index in the
    // whole text.
    const int i = lines_++;
    int depth = 0;
    const std::string rest = SkipIndent(line, depth);
    // Every "object " in the line is removed, not only a leading one.
    std::string text = ReplaceAll(rest, "object ", "");
    // The first line always becomes a root, whatever it holds.
    if (b.current < 0) {
        b.Add(-1, std::move(text), line, i);
        return;
    }
    const FormNode& cur = b.Node(b.current);
    // Same depth as the current node: an "end" closing a nested object is skipped, and any other
    // line, even an "end" at depth 0, becomes a sibling of the current node.
    if (depth == cur.Level) {
        if (depth > 0 && rest == "end") return;
        b.Add(cur.Parent, std::move(text), line, i);
    } else if (depth == cur.Level + 1) {
        if (Has(rest, "object ")) b.Add(b.current, std::move(text), line, i);
    } else if (depth < cur.Level) {
        int p = cur.Parent;
        while (b.Node(p).Level > depth) p = b.Node(p).Parent;
        if (rest != "end") b.Add(b.Node(p).Parent, std::move(text), line, i);
    }
}

// Swaps in a fresh State and resets the line count, so the same parser can read another text
// afterwards.
FormTree FormTreeParser::Finish(const std::vector<std::string>& lines, int* leftOut) {
    FormTree tree = std::move(s_->b.tree);
    s_ = std::make_unique<State>();
    lines_ = 0;
    // Images and captions depend on a node alone: only those kept need them.
    if (leftOut) *leftOut = LimitTree(tree);
    for (int k = 0; k < tree.Count(); ++k) {
        FormNode& n = tree.Nodes[static_cast<size_t>(k)];
        // The first node starts from image 0, every other node from image 1, before the class
        // table can override it.
        n.Image = ClassImageOf(n.Text, k == 0 ? 0 : 1);
    }
    for (FormNode& n : tree.Nodes) {
        if (!Has(n.Text, "TPage")) continue;
        const size_t capLine = static_cast<size_t>(n.Line) + 3;
        if (capLine >= lines.size() || !Has(lines[capLine], "Caption")) continue;
        n.Text += " (" + Trim(ReplaceAll(GetToken('=', lines[capLine], 2), "'", "")) + ")";
    }
    return tree;
}

FormTree ParseFormLinesToTree(const std::vector<std::string>& lines) {
    FormTreeParser parser;
    for (const std::string& line : lines) parser.Add(line);
    return parser.Finish(lines);
}

FormTree ParseFormTextToTree(std::string_view text) {
    if (ValidUtf8(text)) return ParseFormLinesToTree(SplitLines(text));
    // Text that is not valid UTF-8 is converted as a whole from code page 1252 before splitting.
    return ParseFormLinesToTree(SplitLines(ConvertToUtf8(text, kEncCp1252)));
}

// One pass in tree order: a node is kept while fewer than maxNodes are kept, its level is at most
// maxLevel, and its parent was kept, so dropping a node drops its whole subtree. renumbered maps
// each old index to its new one, -1 for a dropped node.
int LimitTree(FormTree& tree, int maxNodes, int maxLevel) {
    // A parent comes before its children: what is kept is a tree again.
    std::vector<int> renumbered(tree.Nodes.size(), -1);
    std::vector<FormNode> kept;
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        FormNode& n = tree.Nodes[i];
        // Once maxNodes are kept, every later node counts as left out.
        if (static_cast<int>(kept.size()) >= maxNodes) break;
        if (n.Level > maxLevel || (n.Parent >= 0 && renumbered[static_cast<size_t>(n.Parent)] < 0)) continue;
        renumbered[i] = static_cast<int>(kept.size());
        kept.push_back(std::move(n));
    }
    const int leftOut = tree.Count() - static_cast<int>(kept.size());
    // With nothing dropped, old and new indices are the same, so no remapping is needed.
    if (leftOut == 0) {
        tree.Nodes = std::move(kept);
        return 0;
    }
    // Parent and child indices are rewritten to the new numbering; children that were dropped
    // leave their lists.
    for (FormNode& n : kept) {
        if (n.Parent >= 0) n.Parent = renumbered[static_cast<size_t>(n.Parent)];
        std::vector<int> children;
        for (int c : n.Children)
            if (renumbered[static_cast<size_t>(c)] >= 0) children.push_back(renumbered[static_cast<size_t>(c)]);
        n.Children = std::move(children);
    }
    tree.Nodes = std::move(kept);
    return leftOut;
}

std::string TreeLimitText(int leftOut, int maxNodes, int maxLevel) {
    return "Die Struktur zeigt h\xC3\xB6" "chstens " + std::to_string(maxNodes) + " Objekte bis zur Ebene " +
           std::to_string(maxLevel) + "; " + std::to_string(leftOut) + " weitere sind weggelassen.";
}

// An empty needle hits every node, since find of an empty string always succeeds.
std::vector<int> SearchNodes(const FormTree& tree, std::string_view needle) {
    const std::string n = AsciiLower(needle);
    std::vector<int> hits;
    for (int i = 0; i < tree.Count(); ++i)
        if (Has(AsciiLower(tree[i].Text), n)) hits.push_back(i);
    return hits;
}

std::vector<int> SelectAllObjects(const FormTree& tree) {
    if (tree.Empty()) return {};
    return tree[0].Children;
}

namespace {

// An event: the property name (the text before the first "=") begins with "On" after the
// indentation of a property line.
bool IsEventLine(std::string_view key) {
    // At least one leading blank or tab is required, so a key beginning with "On" at column 0 does
    // not count; "  OnClick " does.
    size_t n = 0;
    while (n < key.size() && (key[n] == ' ' || key[n] == '\t')) ++n;
    return n > 0 && key.substr(n, 2) == "On";
}

// Object lines that end the rows of the object before them.
bool StartsObject(std::string_view line) {
    // "object " anywhere in the line counts, as do "inherited " and "inline " at the start of the
    // unindented text.
    if (Has(line, "object ")) return true;
    int depth = 0;
    const std::string rest = SkipIndent(line, depth);
    return StartsWith(rest, "inherited ") || StartsWith(rest, "inline ");
}

}  // namespace

// Reading stops at the next object line, so a nested child object also ends its parent's rows, or
// at an unindented "end"; indented "end" lines are skipped. Each row keeps the index of its line.
ObjectRows ReadObjectRows(int lineCount, const std::function<std::string(int)>& lineAt,
                          int objectLine) {
    ObjectRows rows;
    bool multiLine = false;  // inside the continuation lines of a "{ }" or "( )" value
    for (int i = objectLine + 1; i < lineCount; ++i) {
        const std::string line = lineAt(i);
        if (StartsObject(line) || line == "end") break;
        const std::string key = GetToken('=', line, 1);
        const std::string value = GetToken('=', line, 2);
        const std::string trimmedKey = Trim(key);
        // Continuation lines of an open value are swallowed until one of them closes it.
        if (multiLine) {
            // "}" closes binary data, "')" a list of strings, a line ending in ")" any list.
            if (Has(key, "}") || Has(key, "')") || EndsWith(Trim(line), ")")) multiLine = false;
            continue;
        }
        if (trimmedKey == "end") continue;
        if (IsEventLine(key)) {
            rows.Events.push_back({trimmedKey, Trim(value), i});
            continue;
        }
        rows.Props.push_back({trimmedKey, Trim(value), i});
        GridRow& row = rows.Props.back();
        const std::string trimmedLine = Trim(line);
        // A value counts as binary for the named data keys or whenever the line contains " = {"; a
        // list is "Lines.Strings" or any " = (" line.
        const bool binary = trimmedKey == "Picture.Data" || trimmedKey == "Glyph.Data" ||
                            trimmedKey == "Icon.Data" || trimmedKey == "Bitmap" || Has(line, " = {");
        const bool list = trimmedKey == "Lines.Strings" || Has(line, " = (");
        // A value that opens and closes on its own line is shown as written.
        if (binary && !EndsWith(trimmedLine, "}")) {
            multiLine = true;
            // The row shows only the first line's value with the closing bracket appended, and the
            // following lines are skipped.
            row.Value = value + " }";
        } else if (list && !EndsWith(trimmedLine, ")")) {
            multiLine = true;
            row.Value = value + " )";
        }
    }
    return rows;
}

// Adapts a vector of lines to the callback form.
ObjectRows ReadObjectRows(const std::vector<std::string>& lines, int objectLine) {
    return ReadObjectRows(static_cast<int>(lines.size()),
                          [&](int i) { return lines[static_cast<size_t>(i)]; }, objectLine);
}

std::string EventsPageCaption(size_t eventCount) {
    return eventCount > 0 ? "Ereignisse (" + std::to_string(eventCount) + ")" : "Ereignisse";
}

std::string ObjectCountText(size_t count) { return std::to_string(count) + " obj"; }

std::string FormFileOf(const std::string& fileName) { return FindCompanion(fileName, {".dfm", ".fmx", ".lfm"}); }

// The size is checked before reading and the read is capped at kOpenLimitBytes. A binary form is
// converted to text; a text form comes back as the bytes read, with no encoding conversion.
std::string ReadFormFileText(const std::string& formFile) {
    if (const std::string tooLarge = TooLargeToOpen(formFile); !tooLarge.empty()) throw FileError(tooLarge);
    std::string bytes, error;
    if (!ReadFileBytes(formFile, bytes, &error, kOpenLimitBytes))
        throw FileError(error.empty() ? "Die Datei kann nicht gelesen werden." : error);
    if (TestFormStreamFormat(bytes) == fsBinary) return BinaryFormToText(bytes);
    return bytes;
}

}  // namespace qavi
