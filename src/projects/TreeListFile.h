// The manager's user lists as plain trees, their binary list files ("Projekte.dat",
// "Dokumente.dat", "Internet.dat"), the entry records and the path helpers.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// Data object of an entry node.
struct TNodeData {
    virtual ~TNodeData() = default;
};

// Project entry.
struct TDataInfo : TNodeData {
    std::string ProjectFile;
    std::string DevVersion;
    std::string Info;       // CR LF of the entered text held as character 2
    std::string FrameWork;  // "VCL", "FMX" or "LCL"
    std::string Image;      // PNG bytes of the entry picture; empty when there is none
    bool PictureDropped = false;  // not stored: the stored picture was damaged and left out
};

// Document or link entry.
struct TFileLinkInfo : TNodeData {
    std::string FileName;
    std::string Description;
    std::string Info;
};

class TTreeModel;

// One node: text, image, expanded flag, data and children. The expanded flag is kept even
// when an ancestor is collapsed.
class TTreeNode {
public:
    TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();

    std::string Text;
    int ImageIndex = 0;
    bool Expanded = false;
    std::unique_ptr<TNodeData> Data;

    TTreeNode* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TTreeNode>>& Children() const { return children_; }
    size_t Count() const { return children_.size(); }
    TTreeNode* Child(size_t i) const { return children_[i].get(); }
    // 0 for a root node.
    int Level() const;
    // Position among its siblings.
    size_t Index() const;
    // True when this node is other or one of other's descendants.
    bool IsSelfOrDescendantOf(const TTreeNode* other) const;

    TTreeNode* AddChild(std::string text, int imageIndex = 0);
    TTreeNode* InsertChild(size_t pos, std::string text, int imageIndex = 0);

private:
    friend class TTreeModel;
    TTreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TTreeModel {
public:
    TTreeModel() = default;
    TTreeModel(const TTreeModel&) = delete;
    TTreeModel& operator=(const TTreeModel&) = delete;
    TTreeModel(TTreeModel&&) noexcept;
    TTreeModel& operator=(TTreeModel&&) noexcept;
    ~TTreeModel();

    const std::vector<std::unique_ptr<TTreeNode>>& Roots() const { return roots_; }
    TTreeNode* AddRoot(std::string text, int imageIndex = 0);
    TTreeNode* InsertRoot(size_t pos, std::string text, int imageIndex = 0);
    // Adds a node after the last sibling of sibling (a root when sibling is null).
    TTreeNode* AddSibling(TTreeNode* sibling, std::string text, int imageIndex = 0);
    void Clear();
    bool Empty() const { return roots_.empty(); }

    // Every node in item order (pre-order).
    std::vector<TTreeNode*> Items() const;
    size_t ItemCount() const;
    void ForEach(const std::function<void(TTreeNode&)>& f) const;
    // The same with each node's level (0 for a root).
    void ForEachLevel(const std::function<void(TTreeNode&, int)>& f) const;

    // Removes the node with its subtree.
    void Delete(TTreeNode* node);
    // Moves node (with its subtree) before the node now at position pos among the children of
    // newParent (the roots when null; pos past the end appends). False, nothing changed, when newParent is node itself
    // or one of its descendants, or when the node is not in this tree.
    bool Move(TTreeNode* node, TTreeNode* newParent, size_t pos);
    bool Contains(const TTreeNode* node) const;

    // Sibling list that holds node (the roots for a root node).
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* node);

private:
    friend class TTreeNode;
    // Frees a subtree list without recursion, so a very deep tree cannot exhaust the stack.
    static void ReleaseFlat(std::vector<std::unique_ptr<TTreeNode>>& list);
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

// The texts of the node's ancestors from the root down and its own text, joined by "\";
// empty for no node.
std::string NodePath(const TTreeNode* node);
// First node in item order whose NodePath equals path exactly.
TTreeNode* FindNodeByPath(const TTreeModel& tree, std::string_view path);

// Raised for a damaged list file or picture text; what() is German.
struct TreeListError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Record lines: fields joined by character 1.
std::string DataInfoToLine(const TDataInfo* d);
// A damaged picture is left out (PictureDropped); the entry stays.
std::unique_ptr<TDataInfo> LineToDataInfo(const std::string& line);
std::string FileLinkInfoToLine(const TFileLinkInfo* d);
std::unique_ptr<TFileLinkInfo> LineToFileLinkInfo(const std::string& line);

// Picture text of an entry picture (a PNG) in the text form of a component stream, and back.
// Only an image object whose one binary property is a PNG picture is read back.
std::string ComponentToString(const std::string& png);
std::string StringToComponent(const std::string& text);  // PNG bytes; throws TreeListError
// True when bytes are a PNG that decodes and has a sane size.
bool IsValidPng(const std::string& bytes);

using RecordWriter = std::function<std::string(const TNodeData*)>;
using RecordParser = std::function<std::unique_ptr<TNodeData>(const std::string&)>;

// Serialisers of the three lists.
std::string ProjectRecord(const TNodeData* d);
std::unique_ptr<TNodeData> ParseProjectRecord(const std::string& line);
std::string FileLinkRecord(const TNodeData* d);
std::unique_ptr<TNodeData> ParseFileLinkRecord(const std::string& line);

// Deepest nesting a list file may hold (0 for a root).
constexpr int kTreeListMaxDepth = 1000;

// The whole file image of a tree.
std::string EncodeTreeList(const TTreeModel& tree, const RecordWriter& writer);
// Reads a file image. A count of 0 leaves tree as it was; otherwise tree is replaced. Any
// damage (a negative count, count or length past the bytes present, bytes after the last
// record, negative or odd length, negative level, nesting deeper than kTreeListMaxDepth, a bad
// record) throws TreeListError and leaves tree as it was.
void DecodeTreeList(std::string_view bytes, TTreeModel& tree, const RecordParser& parser);

// Writes the file safely (temporary file, rename). Throws FileError.
void SaveTreeToFile(const TTreeModel& tree, const std::string& fileName, const RecordWriter& writer);

enum class TreeLoadResult {
    Missing,  // no such file: tree untouched
    Loaded,   // tree replaced, or kept for a count of 0
    Failed,   // unreadable or damaged: tree untouched, error holds the German message
};
// note: for a loaded file whose entries lost a damaged picture, a German message naming them
// (else empty). Such an entry shows the plain entry image.
TreeLoadResult LoadTreeFromFile(TTreeModel& tree, const std::string& fileName,
                                const RecordParser& parser, std::string* error = nullptr,
                                std::string* note = nullptr);

}  // namespace qavi
