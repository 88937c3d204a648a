/*
 * Builds the project page's tree as a flat vector of nodes in tree order, where each node's
 * descendants follow it with higher levels. ProjectTree caches its tail (the last node and its
 * ancestors) so that appends below the end need no scan. ListFolder lists one folder once, the
 * group helpers match its names against masks and add root groups, and BuildProjectTree picks a
 * Delphi, Lazarus or script layout by the read's kind before FinishTree expands and selects the
 * project group. The rest maps filter text, file information and node commands to plain values for
 * the page.
 */
#include "projects/ProjectTree.h"

#include "common/Project.h"
#include "common/uCommon.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <iterator>
#include <sys/stat.h>
#include <unordered_set>

namespace qavi {

// ---------------------------------------------------------------- tree

int ProjectTree::AddRoot(const std::string& text, int image) {
    // A new root is appended at level 0, so it becomes the last node and the tail holds only it.
    Nodes.push_back({0, text, image, false});
    const int at = static_cast<int>(Nodes.size()) - 1;
    tail_.assign(1, at);
    tailSize_ = Nodes.size();
    return at;
}

// Scans forward while levels exceed i's level. For levels 0,1,2,1,0 and i=1, it stops at index 3
// (level 1 is not above 1), and Steps grows by 2.
int ProjectTree::SubtreeEnd(int i) const {
    const int level = Nodes[static_cast<size_t>(i)].Level;
    int j = i + 1;
    while (j < static_cast<int>(Nodes.size()) && Nodes[static_cast<size_t>(j)].Level > level) ++j;
    Steps += static_cast<size_t>(j - i);
    return j;
}

// Walks back to the first node with a lower level, which is the parent in tree order; a root walks
// to the start and gets -1.
int ProjectTree::Parent(int i) const {
    const int level = Nodes[static_cast<size_t>(i)].Level;
    for (int j = i - 1; j >= 0; --j) {
        ++Steps;
        if (Nodes[static_cast<size_t>(j)].Level < level) return j;
    }
    return -1;
}

bool ProjectTree::OnTail(int node) {
    // tailSize_ differing from the node count marks the cache stale; Remove forces this with
    // SIZE_MAX, which no size can equal.
    if (tailSize_ != Nodes.size()) {
        // Nodes changed from outside: walk back from the last node once.
        tail_.clear();
        tailSize_ = Nodes.size();
        if (Nodes.empty()) return false;
        int j = static_cast<int>(Nodes.size()) - 1;
        // The rebuild sizes the tail by the last node's level and fills it from the back. For
        // levels 0,1,2,1 it gives [-1,3], skips index 2 (level 2) and index 1 (level 1, not
        // lower), then sets slot 0 to index 0 and stops at level 0.
        tail_.assign(static_cast<size_t>(std::max(Nodes[static_cast<size_t>(j)].Level, 0)) + 1, -1);
        int level = static_cast<int>(tail_.size()) - 1;
        tail_[static_cast<size_t>(level)] = j;
        for (--j; j >= 0 && level > 0; --j) {
            ++Steps;
            const int l = Nodes[static_cast<size_t>(j)].Level;
            if (l >= 0 && l < level) tail_[static_cast<size_t>(level = l)] = j;
        }
    }
    const int level = Nodes[static_cast<size_t>(node)].Level;
    // A node is on the tail when the slot for its level holds it; then its subtree reaches the end
    // of Nodes.
    return level >= 0 && static_cast<size_t>(level) < tail_.size() && tail_[static_cast<size_t>(level)] == node;
}

int ProjectTree::Insert(int parent, std::vector<TreeNode> block) {
    const int level = Nodes[static_cast<size_t>(parent)].Level + 1;
    for (TreeNode& n : block) n.Level = level;
    // If the parent is on the tail, its subtree ends at the end of Nodes and the block is simply
    // appended; otherwise SubtreeEnd finds the insertion point.
    const bool atEnd = OnTail(parent);
    const int at = atEnd ? static_cast<int>(Nodes.size()) : SubtreeEnd(parent);
    const int count = static_cast<int>(block.size());
    Nodes.insert(Nodes.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    if (atEnd) {
        // After an append, the slots below the new level still hold the parent and its ancestors,
        // and the last inserted node becomes the deepest slot.
        tail_.resize(static_cast<size_t>(level));
        tail_.push_back(static_cast<int>(Nodes.size()) - 1);
    } else {
        // For a mid-vector insert, every cached index at or after the insertion point moves. With
        // levels A0,B1,C0 and a child added to A, it goes in at 2, C moves to 3, and the tail [2]
        // becomes [3].
        for (int& t : tail_)
            if (t >= at) t += count;
    }
    tailSize_ = Nodes.size();
    // Selection and top item shift with the nodes they point at, so they keep naming the same
    // nodes.
    if (Selected >= at) Selected += count;
    if (TopItem >= at) TopItem += count;
    return at;
}

int ProjectTree::AddChild(int parent, const std::string& text, int image) {
    return Insert(parent, {TreeNode{0, text, image, false}});
}

int ProjectTree::AddChildren(int parent, const std::vector<std::string>& texts, int image) {
    std::vector<TreeNode> block;
    block.reserve(texts.size());
    for (const auto& t : texts) block.push_back({0, t, image, false});
    return Insert(parent, std::move(block));
}

// Out-of-range indices are ignored.
void ProjectTree::Remove(int i) {
    if (i < 0 || i >= static_cast<int>(Nodes.size())) return;
    const int end = SubtreeEnd(i);
    const int n = end - i;
    Nodes.erase(Nodes.begin() + i, Nodes.begin() + end);
    // An index inside the removed range becomes -1; one after it moves back by the removed count.
    auto fix = [&](int& idx) {
        if (idx >= end)
            idx -= n;
        else if (idx >= i)
            idx = -1;
    };
    fix(Selected);
    fix(TopItem);
    tailSize_ = SIZE_MAX;
}

void ProjectTree::Clear() {
    Nodes.clear();
    Selected = TopItem = -1;
    tail_.clear();
    tailSize_ = 0;
}

// ---------------------------------------------------------------- folder

FolderListing ListFolder(const std::string& folder) {
    // A folder that cannot be opened yields an empty listing; entries whose stat fails are
    // skipped, as are entries that are neither directories nor regular files.
    FolderListing out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    const std::string base = IncludeSlash(folder);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a folder is listed among Dirs.
        if (::stat((base + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            out.Dirs.push_back(name);
        else if (S_ISREG(st.st_mode))
            out.Files.push_back(name);
    }
    ::closedir(d);
    // The folder search has no order of its own; names come sorted.
    std::sort(out.Files.begin(), out.Files.end());
    // The byte-order sort runs first, and SortNoCase then gives the case-insensitive order that
    // the group helpers rely on.
    std::sort(out.Dirs.begin(), out.Dirs.end());
    SortNoCase(out.Files);
    SortNoCase(out.Dirs);
    return out;
}

namespace {
// Lowers only ASCII letters; bytes of other characters must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A star records where it stands in the mask and the name. On a mismatch, the match restarts after
// the star, with the star taking one more name character. For "unit1.pas" against "*.pas", the
// star absorbs "unit1" before ".pas" matches. A "?" consumes one byte.
bool Glob(const char* n, const char* m) {
    // Iterative wildcard match with one back-track point.
    const char *starM = nullptr, *starN = nullptr;
    while (*n) {
        if (*m == '*') {
            starM = ++m;
            starN = n;
        } else if (*m == '?' || (*m && Lower(*m) == Lower(*n))) {
            ++m;
            ++n;
        } else if (starM) {
            m = starM;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*m == '*') ++m;
    return *m == 0;
}

// Entries are split at ';', trimmed, and dropped when empty, so "*.pas; ;*.dfm" gives two masks.
std::vector<std::string> SplitMasks(const std::string& masks) {
    std::vector<std::string> out;
    for (int i = 1; i <= TokenCount(';', masks); ++i) {
        std::string m = Trim(GetToken(';', masks, i));
        if (!m.empty()) out.push_back(m);
    }
    return out;
}

std::unordered_set<std::string> LowerSet(const std::vector<std::string>& items) {
    std::unordered_set<std::string> s;
    s.reserve(items.size() * 2);
    for (const auto& i : items) s.insert(AsciiLower(i));
    return s;
}

std::string LowerExt(const std::string& name) { return AsciiLower(ProjectNameExt(name)); }
}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    // The shortcut also accepts names without a dot, which Glob would reject for "*.*".
    if (mask == "*.*" || mask == "*") return true;
    return Glob(name.c_str(), mask.c_str());
}

bool HasFilesWithMask(const std::string& folder, const std::string& mask) {
    // Lists the folder again on each call.
    for (const auto& f : ListFolder(folder).Files)
        if (MatchesMask(f, mask)) return true;
    return false;
}

// ---------------------------------------------------------------- groups

void AddUnitsNotInProject(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                          const std::string& masks, int groupImage,
                          const std::vector<std::string>& projectFiles) {
    // Files are excluded by a lower-cased comparison with the project list; a file matching two
    // masks is collected twice.
    const auto listed = LowerSet(projectFiles);
    std::vector<std::string> names;
    for (const auto& mask : SplitMasks(masks))
        for (const auto& f : folder.Files)
            if (MatchesMask(f, mask) && !listed.count(AsciiLower(f))) names.push_back(f);
    if (names.empty()) return;
    SortNoCase(names);
    const int group = tree.AddRoot(caption, groupImage);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string ext = LowerExt(names[i]);
        // After the case-insensitive sort, "Main.dfm" or "Main.lfm" comes directly before
        // "Main.pas", so a form followed by its unit is added as unit then form, both as children
        // of the group.
        if (ext == ".dfm" || ext == ".lfm") {
            if (i + 1 < names.size() &&
                AsciiLower(names[i + 1]) == AsciiLower(ProjectChangeExt(names[i], ".pas"))) {
                tree.AddChild(group, names[i + 1], imgUnit);
                tree.AddChild(group, names[i], imgUnitWithForm);
                ++i;
            } else {
                tree.AddChild(group, names[i], imgUnitWithForm);
            }
        } else {
            tree.AddChild(group, names[i], imgUnit);
        }
    }
}

void AddFileGroup(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                  const std::string& mask, int groupImage, int itemImage) {
    std::vector<std::string> names;
    // The "DIR" caption takes the sub-folders and ignores the mask.
    if (caption == "DIR")
        names = folder.Dirs;
    else
        for (const auto& f : folder.Files)
            if (MatchesMask(f, mask)) names.push_back(f);
    if (names.empty()) return;
    const int group = tree.AddRoot(caption, groupImage);
    for (const auto& n : names) tree.AddChild(group, n, itemImage);
}

void AddImageGroup(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                   const std::string& masks, int groupImage, int itemImage) {
    // The group is created at the first match only; names follow mask order and then folder order,
    // without a further sort.
    int group = -1;
    for (const auto& mask : SplitMasks(masks))
        for (const auto& f : folder.Files) {
            if (!MatchesMask(f, mask)) continue;
            if (group < 0) group = tree.AddRoot(caption, groupImage);
            tree.AddChild(group, f, itemImage);
        }
}

void AddOtherFiles(ProjectTree& tree, const std::string& caption, const FolderListing& folder,
                   const std::string& mask, int groupImage, int itemImage) {
    std::unordered_set<std::string> shown;
    // Collects the text of every non-root node already present, with exact case. Only groups added
    // earlier are excluded, so this must run after them.
    for (const auto& n : tree.Nodes)
        if (n.Level >= 1) shown.insert(n.Text);
    std::vector<std::string> names;
    for (const auto& f : folder.Files)
        if (MatchesMask(f, mask) && !shown.count(f) && !ExtInList(LowerExt(f), ".a.po.dcu.db.lrs"))
            names.push_back(f);
    if (names.empty()) return;
    SortNoCase(names);
    const int group = tree.AddRoot(caption, groupImage);
    for (const auto& n : names) tree.AddChild(group, n, itemImage);
}

void AddFilesToNode(ProjectTree& tree, int node, const FolderListing& folder, const std::string& mask,
                    int image) {
    std::vector<std::string> names;
    for (const auto& f : folder.Files)
        if (MatchesMask(f, mask)) names.push_back(f);
    if (!names.empty()) tree.AddChildren(node, names, image);
}

// ---------------------------------------------------------------- whole trees

namespace {

// "Projektdateien" with the project file and the option file.
int AddProjectGroup(ProjectTree& tree, const TProject& p, int projectImage) {
    // The project group is the first root, so later groups follow it. Children added to it
    // afterwards go through the mid-vector insert path.
    const int group = tree.AddRoot("Projektdateien", imgProjectGroup);
    tree.AddChild(group, p.ProjectFileName, projectImage);
    if (!p.OptionsFile.empty()) tree.AddChild(group, p.OptionsFile, imgOptionsFile);
    return group;
}

// "Units": the listed entries except those of skipExts; a unit whose form is listed gets it
// as its child (formExts in order of preference).
void AddUnitsGroup(ProjectTree& tree, const std::vector<std::string>& files, const char* skipExts,
                   const std::vector<std::string>& formExts, const char* unitExt) {
    const int group = tree.AddRoot("Units", imgUnitsGroup);
    // Units keep the project's order. Form lookup uses lower-cased names, and the first form
    // extension found wins: with FormExt ".fmx", the order is .fmx, .dfm, .lfm.
    const auto listed = LowerSet(files);
    for (const auto& f : files) {
        const std::string ext = LowerExt(f);
        // Skipped extensions leave listed forms visible only as children of their units.
        if (ExtInList(ext, skipExts)) continue;
        if (ext != unitExt) {
            tree.AddChild(group, f, imgNone);
            continue;
        }
        std::string form;
        for (const auto& fe : formExts) {
            std::string candidate = ProjectChangeExt(f, fe);
            if (listed.count(AsciiLower(candidate))) {
                form = candidate;
                break;
            }
        }
        const int unit = tree.AddChild(group, f, form.empty() ? imgUnit : imgUnitWithForm);
        if (!form.empty()) tree.AddChild(unit, form, imgFormFile);
    }
}

void FinishTree(ProjectTree& tree, int projectGroup) {
    // The whole project group subtree is expanded, plus every root titled "Units"; the project
    // group becomes both the selection and the top item.
    const int end = tree.SubtreeEnd(projectGroup);
    for (int i = projectGroup; i < end; ++i) tree.Nodes[static_cast<size_t>(i)].Expanded = true;
    for (auto& n : tree.Nodes)
        if (n.Level == 0 && n.Text == "Units") n.Expanded = true;
    tree.Selected = projectGroup;
    tree.TopItem = projectGroup;
}

ProjectTree DelphiTree(const ProjectReadResult& r, const FolderListing& folder) {
    ProjectTree tree;
    const bool package = r.Kind == ProjectKind::DelphiPackage;
    const int project = AddProjectGroup(tree, r.Project, package ? imgDpkFile : imgDprFile);
    // The read's own form extension is tried first, then the remaining ones in fixed order.
    std::vector<std::string> formExts = {r.FormExt};
    for (const char* fe : {".dfm", ".fmx", ".lfm"})
        if (r.FormExt != fe) formExts.push_back(fe);
    AddUnitsGroup(tree, r.Files, ".dfm.dpr.dproj.lpi.fmx", formExts, ".pas");
    AddUnitsNotInProject(tree, "(Units)", folder, "*.pas;*" + r.FormExt, imgOtherUnitsGroup, r.Files);
    AddFileGroup(tree, "TXT", folder, "*.txt", imgTxtGroup, imgTextFile);
    AddFileGroup(tree, "INC", folder, "*.inc", imgIncGroup, imgTextFile);
    AddFileGroup(tree, "EXE", folder, "*.exe", imgExeGroup, imgExeFile);
    AddFileGroup(tree, "DLL", folder, "*.dll", imgExeGroup, imgExeFile);
    AddFileGroup(tree, "BAT", folder, "*.bat", imgBatGroup, imgBatFile);
    AddImageGroup(tree, "IMG", folder, "*.bmp;*.ico;*.jpg;*.png;*.gif;*.tif", imgIncGroup, imgOtherFile);
    AddFileGroup(tree, "DIR", folder, "*.*", imgDirGroup, imgSubFolder);
    AddOtherFiles(tree, "???", folder, "*.*", imgOtherGroup, imgOtherFile);
    AddFilesToNode(tree, project, folder, "*.manifest", imgBatFile);
    AddFilesToNode(tree, project, folder, "*.chm", imgChmFile);
    if (!package) AddFilesToNode(tree, project, folder, "*.res", imgBatFile);
    FinishTree(tree, project);
    return tree;
}

ProjectTree LazarusTree(const ProjectReadResult& r, const FolderListing& folder) {
    ProjectTree tree;
    const int project = AddProjectGroup(tree, r.Project, imgLprFile);
    AddUnitsGroup(tree, r.Files, ".lfm.lpr.lpi", {".lfm"}, ".pas");
    AddUnitsNotInProject(tree, "(Units)", folder, "*.pas;*.lfm", imgOtherUnitsGroup, r.Files);
    AddFileGroup(tree, "TXT", folder, "*.txt", imgTxtGroup, imgTextFile);
    AddFileGroup(tree, "INC", folder, "*.inc", imgIncGroup, imgTextFile);
    AddFileGroup(tree, "EXE", folder, "*.exe", imgExeGroup, imgExeFile);
    AddFileGroup(tree, "BAT", folder, "*.bat", imgBatGroup, imgBatFile);
    AddOtherFiles(tree, "???", folder, "*.*", imgOtherGroup, imgOtherFile);
    AddFilesToNode(tree, project, folder, "*.manifest", imgBatFile);
    AddFilesToNode(tree, project, folder, "*.chm", imgChmFile);
    AddFilesToNode(tree, project, folder, "*.res", imgBatFile);
    FinishTree(tree, project);
    return tree;
}

// A script project shows its own file and the listed scripts with their forms.
ProjectTree ScriptTree(const ProjectReadResult& r) {
    ProjectTree tree;
    const int project = AddProjectGroup(tree, r.Project, imgDprFile);
    // The script layout lists all entries but the first, guarding against an empty list. It has no
    // folder groups.
    AddUnitsGroup(tree, std::vector<std::string>(r.Files.begin() + (r.Files.empty() ? 0 : 1), r.Files.end()),
                  ".sfm", {".sfm"}, ".psc");
    FinishTree(tree, project);
    return tree;
}

}  // namespace

ProjectTree BuildProjectTree(const ProjectReadResult& read, const FolderListing& folder) {
    switch (read.Kind) {
        case ProjectKind::Delphi:
        case ProjectKind::DelphiPackage: return DelphiTree(read, folder);
        case ProjectKind::Lazarus: return LazarusTree(read, folder);
        case ProjectKind::Script: return ScriptTree(read);
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

ProjectTree BuildProjectTree(const ProjectReadResult& read) {
    // A script read never lists its folder.
    return BuildProjectTree(read, read.Kind == ProjectKind::Script ? FolderListing{}
                                                                    : ListFolder(read.Project.ProjectDir));
}

// ---------------------------------------------------------------- filter

FilterMode FilterModeFor(const std::string& text) {
    size_t chars = 0;
    // UTF-8 continuation bytes are not counted, so "ä" (two bytes) is one character and gives
    // Unchanged.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars == 0) return FilterMode::Tree;
    if (chars == 1) return FilterMode::Unchanged;
    return FilterMode::List;
}

std::vector<int> FilterNodes(const ProjectTree& tree, const std::string& text,
                             const std::vector<std::string>& projectFiles) {
    const auto listed = LowerSet(projectFiles);
    const std::string needle = AsciiLower(text);
    std::vector<int> out;
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const TreeNode& n = tree.Nodes[i];
        if (n.Level < 1) continue;
        const std::string lower = AsciiLower(n.Text);
        // The node's whole lower-cased text must equal a project entry, so files that appear only
        // through the folder listing never match.
        if (lower.find(needle) != std::string::npos && listed.count(lower)) out.push_back(static_cast<int>(i));
    }
    return out;
}

int FilterItemImage(const std::string& name) {
    const std::string ext = LowerExt(name);
    if (ext == ".dfm" || ext == ".fmx" || ext == ".lfm") return imgUnitWithForm;
    if (ext == ".dpr") return imgDprFile;
    if (ext == ".dproj") return imgOptionsFile;
    if (ext == ".lpr") return imgLprFile;
    return imgUnit;
}

std::string FilterItemText(const std::string& name, const std::string& frameWork) {
    const std::string ext = LowerExt(name);
    // A project file shows its framework, for example "Demo.dpr" with "FMX" gives "Demo.dpr
    // (FMX)".
    if (ext == ".dpr" || ext == ".lpr") return name + " (" + frameWork + ")";
    return name;
}

// ---------------------------------------------------------------- file info and commands

FileInfoTexts FileInfoFor(const std::string& fullName) {
    struct stat st {};
    // An empty struct is returned when the file is missing or stat fails.
    if (!FileExists(fullName) || ::stat(fullName.c_str(), &st) != 0) return {};
    return {" " + fullName,
            " " + FormatFileSize(static_cast<int64_t>(st.st_size)) + " (" + GetFileDateText(fullName) + ")"};
}

NodeAction DoubleClickAction(const TreeNode& node) {
    // Group roots (level 0) have no action; files are told apart by their node image.
    if (node.Level < 1) return NodeAction::Nothing;
    if (node.Image == imgSubFolder) return NodeAction::ShowFolder;
    if (node.Image == imgOtherFile) return NodeAction::OpenWithDesktop;
    return NodeAction::OpenThis;
}

NodeAction OpenInEditorAction(const std::string& fileName) {
    if (ExtInList(LowerExt(fileName), ".exe.chm.res.bmp.jpg.png.ico.zip.rtf.doc.hlp.chm"))
        return NodeAction::OpenWithDesktop;
    return NodeAction::OpenInEditor;
}

std::string FolderOfNode(const TProjectState& project, const TreeNode& node) {
    std::string full = ExpandProjectFileName(project, node.Text);
    // A sub-folder node is its own folder. For a file, the trailing '/' is dropped unless the
    // folder is "/" itself, so "/a/b/x.pas" gives "/a/b".
    if (node.Image == imgSubFolder) return full;
    std::string dir = ExtractFilePath(full);
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Sub-folder nodes cannot be deleted; every other node can.
bool CanDeleteNode(const TreeNode& node) { return node.Image != imgSubFolder; }

std::vector<std::string> DeleteQuestionLines(const std::string& fullName) {
    return {"Löschbestätigung:", "", "Datei ", fullName, "löschen?"};
}

}  // namespace qavi
