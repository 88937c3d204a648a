// Rules of the project manager's three lists: node kinds, where new entries go, what a drag
// may do, the filter, the default links and the texts of the information strip.
#pragma once

#include <string>
#include <vector>

#include "projects/TreeListFile.h"

namespace qavi {

enum class ManagerList { Projects, Docs, Internet };

// "Projekte", "Dokumentation", "Internet"
std::string ListName(ManagerList list);
// File name of the list in the data folder.
std::string ListFileName(ManagerList list);

// Image indices of the node kinds.
enum ManagerImage { imgMainGroup = 0, imgSubGroup = 1, imgEntry = 2, imgEntryPicture = 3 };
bool IsEntryNode(const TTreeNode* n);
bool IsGroupNode(const TTreeNode* n);  // main group or sub-group

// The predefined items shown while a list file is missing or empty.
void AddPredefinedItems(ManagerList list, TTreeModel& tree);

struct DefaultLink {
    const char* Path;  // NodePath of the link's node
    const char* Url;
    const char* Info;
};
const std::vector<DefaultLink>& DefaultLinks();
// Gives the node at the link's path a new link record; false when no node has that path.
bool AddDefaultLink(TTreeModel& tree, const DefaultLink& link);

// Where a new entry goes (the parent, null for the root level). subProgram: "Unter-Programmeintrag
// einfügen". selected must not be null.
TTreeNode* NewEntryParent(ManagerList list, TTreeNode* selected, bool subProgram);
// Adds the node as last child of NewEntryParent.
TTreeNode* PlaceNewEntry(TTreeModel& tree, ManagerList list, TTreeNode* selected, bool subProgram,
                         std::string text, int image);

// Drag sources as the trees see them.
enum class DragSource { SameTree, OtherTree, RecentFiles, Other };
bool DragAccepted(DragSource source, const TTreeNode* dragged, const TTreeNode* target);
// A drop of a node of the same tree on target: moves it as the rules say. False when nothing
// changed (no rule fits, or target is the node itself or lies below it).
bool DropWithinTree(TTreeModel& tree, TTreeNode* dragged, TTreeNode* target);

// Filter field: the tree (empty text), no change (one character), or the flat list.
enum class FilterState { ShowTree, Unchanged, ShowList };
FilterState FilterStateFor(const std::string& text);
// Entry nodes in item order whose lower-cased text contains the lower-cased filter text.
std::vector<TTreeNode*> FilterEntries(const TTreeModel& tree, const std::string& text);

// Popup visibility for the selected node.
struct PopupState {
    bool AddMainEntryVisible = true;
    bool ShowFolderVisible = true;
    bool NewInstanceEnabled = false;
};
PopupState PopupStateFor(const TTreeNode* selected, bool multiStart);

// Character 2 of a stored text as CR LF, and back.
std::string InfoToText(const std::string& info);
std::string TextToInfo(const std::string& text);

// Lines of the information strip for a project entry.
std::vector<std::string> ProjectDataLines(const std::string& nodeText, const TDataInfo& d);

// The text of the removal question.
std::string RemoveQuestion(const std::string& nodeText, ManagerList list);

}  // namespace qavi
