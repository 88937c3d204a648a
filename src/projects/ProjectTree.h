// The project tree as data (level, text, image per node, in tree order), the groups of the
// project folder's files, the filter list and the commands' choices. The page shows it.
#pragma once

#include "projects/ProjectReaders.h"

#include <string>
#include <vector>

namespace qavi {

// Image indices of the tree (and of the filter list).
enum TreeImage : int {
    imgNone = -1,
    imgBatFile = 5,
    imgTextFile = 18,
    imgFilterActive = 22,
    imgSubFolder = 38,
    imgUnit = 39,
    imgUnitWithForm = 56,
    imgDprFile = 60,
    imgFilterEmpty = 62,
    imgLprFile = 65,
    imgDpkFile = 66,
    imgOptionsFile = 68,
    imgFormFile = 69,
    imgProjectGroup = 70,
    imgUnitsGroup = 71,
    imgTxtGroup = 72,
    imgExeGroup = 73,
    imgExeFile = 74,
    imgChmFile = 75,
    imgBatGroup = 76,
    imgIncGroup = 77,
    imgOtherUnitsGroup = 78,
    imgDirGroup = 79,
    imgOtherGroup = 80,
    imgOtherFile = 81,
};

struct TreeNode {
    int Level = 0;
    std::string Text;
    int Image = imgNone;
    bool Expanded = false;
    bool operator==(const TreeNode&) const = default;
};

// Nodes in tree order: each node's children follow it with a level one higher.
class ProjectTree {
public:
    std::vector<TreeNode> Nodes;
    int Selected = -1;  // node index, -1 for none
    int TopItem = -1;
    // Nodes passed over by the searches for a subtree's end or a parent (tests bound it).
    mutable size_t Steps = 0;

    int AddRoot(const std::string& text, int image);
    // Appended as the last child of parent; returns the new node's index. Adding below the
    // last node or one of its ancestors takes no search.
    int AddChild(int parent, const std::string& text, int image);
    // The texts appended as the last children of parent in one insertion; returns the index of
    // the first.
    int AddChildren(int parent, const std::vector<std::string>& texts, int image);
    // Index of the node after the last descendant of i.
    int SubtreeEnd(int i) const;
    int Parent(int i) const;
    // Removes node i with its descendants, fixing the selection.
    void Remove(int i);
    void Clear();
    bool Empty() const { return Nodes.empty(); }

private:
    // The last node and its ancestors, by level; valid while Nodes has tailSize_ nodes.
    std::vector<int> tail_;
    size_t tailSize_ = 0;
    bool OnTail(int node);
    int Insert(int parent, std::vector<TreeNode> block);
};

// The files and sub-folders of one folder (no recursion), sorted without regard to case.
struct FolderListing {
    std::vector<std::string> Files;
    std::vector<std::string> Dirs;
};
FolderListing ListFolder(const std::string& folder);

// Whether a bare file name matches a mask: "*" and "?" wildcards, letter case ignored; "*.*"
// matches every name.
bool MatchesMask(const std::string& name, const std::string& mask);
bool HasFilesWithMask(const std::string& folder, const std::string& mask);

// Group helpers; each searches the listing only.
void AddUnitsNotInProject(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                          const std::string& masks, int groupImage,
                          const std::vector<std::string>& projectFiles);
void AddFileGroup(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                  const std::string& mask, int groupImage, int itemImage);
void AddImageGroup(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                   const std::string& masks, int groupImage, int itemImage);
void AddOtherFiles(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                   const std::string& mask, int groupImage, int itemImage);
void AddFilesToNode(ProjectTree& tree, int node, const FolderListing& folder, const std::string& mask,
                    int image);

// The whole tree of a read, from a listing of its project folder.
ProjectTree BuildProjectTree(const ProjectReadResult& read, const FolderListing& folder);
ProjectTree BuildProjectTree(const ProjectReadResult& read);  // lists the project folder

// ---- Filter field ----
enum class FilterMode { Tree, Unchanged, List };
// "" shows the tree again, one character changes nothing, two or more show the list.
FilterMode FilterModeFor(const std::string& text);
// Nodes of level 1 or more whose text contains the text (ASCII letter case ignored) and that
// the project file list holds; in tree order.
std::vector<int> FilterNodes(const ProjectTree& tree, const std::string& text,
                             const std::vector<std::string>& projectFiles);
int FilterItemImage(const std::string& name);
std::string FilterItemText(const std::string& name, const std::string& frameWork);

// ---- File information below the tree ----
struct FileInfoTexts {
    std::string Name;      // " " + full name
    std::string SizeDate;  // " " + size + " (" + date + ")"
};
// Both texts empty when the file does not exist.
FileInfoTexts FileInfoFor(const std::string& fullName);

// ---- What the commands do with a node ----
enum class NodeAction {
    Nothing,
    ShowFolder,       // the desktop shows the folder
    OpenWithDesktop,  // documents, pictures, archives: the desktop's opener
    OpenThis,         // the main window opens it by type (double-click)
    OpenInEditor,     // the main window's open-by-type with the full name
};
NodeAction DoubleClickAction(const TreeNode& node);
NodeAction OpenInEditorAction(const std::string& fileName);
// The folder the folder command shows for a node of project's tree: the sub-folder itself or
// the file's folder.
std::string FolderOfNode(const TProjectState& project, const TreeNode& node);
bool CanDeleteNode(const TreeNode& node);

// The memo lines of the delete question.
std::vector<std::string> DeleteQuestionLines(const std::string& fullName);

}  // namespace qavi
