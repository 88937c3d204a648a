// The object tree of a form text (".dfm", ".fmx", ".lfm" in text form) and the property and
// event rows of one object, as plain data.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// Pictures of the class image list, indices 0 to 42.
inline constexpr int kClassImageCount = 43;

struct FormNode {
    std::string Text;      // the line without indentation and "object ", page caption appended
    std::string LineText;  // the whole line the node was built from
    int Line = 0;          // 0-based index of that line
    int Image = 1;         // class image
    int Level = 0;         // 0 for a root
    int Parent = -1;       // index into FormTree::Nodes, -1 for a root
    std::vector<int> Children;
};

struct FormTree {
    std::vector<FormNode> Nodes;  // in tree order (a parent before its children)

    bool Empty() const { return Nodes.empty(); }
    int Count() const { return static_cast<int>(Nodes.size()); }
    const FormNode& operator[](int i) const { return Nodes.at(static_cast<size_t>(i)); }
    // Nodes sharing n's parent (the roots for a root), n included, in order.
    std::vector<int> Siblings(int n) const;
    int PrevSibling(int n) const;  // -1 when none
    int NextSibling(int n) const;  // -1 when none
    // The node whose line is `line`, -1 when none.
    int NodeAtLine(int line) const;
};

// The rest of the line after its leading tabs and blanks; depth = their number / 2.
std::string SkipIndent(std::string_view line, int& depth);

// The class image of a node text: the start value, then each row of the class table in order,
// the last row that hits winning.
int ClassImageOf(std::string_view nodeText, int startImage);

// Builds the tree from lines of UTF-8 text.
FormTree ParseFormLinesToTree(const std::vector<std::string>& lines);

// ParseFormLinesToTree a line at a time, so that a long text can be read in pieces.
class FormTreeParser {
public:
    FormTreeParser();
    ~FormTreeParser();
    FormTreeParser(FormTreeParser&&) noexcept;
    FormTreeParser& operator=(FormTreeParser&&) noexcept;
    // Reads the next line.
    void Add(const std::string& line);
    // The number of lines read.
    int LineCount() const { return lines_; }
    // The tree of the lines read, which are `lines` (the parser is empty afterwards). With
    // leftOut: only what the structure tree shows (LimitTree), leftOut the number left out.
    FormTree Finish(const std::vector<std::string>& lines, int* leftOut = nullptr);

private:
    struct State;
    std::unique_ptr<State> s_;
    int lines_ = 0;
};
// Builds the tree from the bytes of a form text as read from a file: lines split at CR LF, LF
// or CR; a text that is not valid UTF-8 is read as code page 1252, so node texts are valid.
FormTree ParseFormTextToTree(std::string_view text);

// What the structure tree shows of a very large or deep form: the first maxNodes nodes in
// tree order, none deeper than maxLevel (a root is level 0).
inline constexpr int kShownTreeNodes = 20000;
inline constexpr int kShownTreeLevel = 200;
// Drops the other nodes (their numbers close up); returns how many went.
int LimitTree(FormTree& tree, int maxNodes = kShownTreeNodes, int maxLevel = kShownTreeLevel);
// The one line saying what was left out.
std::string TreeLimitText(int leftOut, int maxNodes = kShownTreeNodes, int maxLevel = kShownTreeLevel);

// Nodes whose text contains needle, compared with A to Z lower-cased, in tree order.
std::vector<int> SearchNodes(const FormTree& tree, std::string_view needle);

// The nodes "select all" selects: the objects directly below the first node.
std::vector<int> SelectAllObjects(const FormTree& tree);

// ---- property and event rows of one object ----

struct GridRow {
    std::string Name;
    std::string Value;
    int Line = 0;  // 0-based index of the form-text line shown
};

struct ObjectRows {
    std::vector<GridRow> Props;
    std::vector<GridRow> Events;
};

// Reads the rows of the object whose line is objectLine from the lines after it; lineAt(i)
// gives line i of a text of lineCount lines.
ObjectRows ReadObjectRows(int lineCount, const std::function<std::string(int)>& lineAt,
                          int objectLine);
ObjectRows ReadObjectRows(const std::vector<std::string>& lines, int objectLine);

// Caption of the events page: "Ereignisse (n)", or "Ereignisse" without events.
std::string EventsPageCaption(size_t eventCount);
// Text of the object counter: n + " obj".
std::string ObjectCountText(size_t count);

// ---- form files ----

// The form file beside fileName: the first of ".dfm", ".fmx", ".lfm" that exists, its extension
// in any letter case; "" when none.
std::string FormFileOf(const std::string& fileName);
// The bytes of a form file as text: a binary form is converted to its text form. Throws
// FileError (its text the reason) when it cannot be read, StreamFormatError for a damaged
// binary form.
std::string ReadFormFileText(const std::string& formFile);

}  // namespace qavi
