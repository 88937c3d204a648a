/*
 * Holds the rules of the project manager's three tree lists, working only on TTreeModel and
 * TTreeNode. A node's kind is its ImageIndex (main group, sub-group, entry, entry with picture),
 * so every rule below reads the image, not the node's depth. AddPredefinedItems builds the starter
 * groups, and AddDefaultLink then fills nodes found by their path, so it only succeeds after those
 * groups exist. NewEntryParent, DragAccepted and DropWithinTree share the same kind tests. The
 * filter, popup and text helpers only read nodes or strings.
 */
#include "projects/ManagerRules.h"

#include <glib.h>

#include "common/uCommon.h"

namespace qavi {

// The switch covers every enumerator; the trailing empty return is reached only by a value outside
// them.
std::string ListName(ManagerList list) {
    switch (list) {
        case ManagerList::Projects: return "Projekte";
        case ManagerList::Docs: return "Dokumentation";
        case ManagerList::Internet: return "Internet";
    }
    return {};
}

std::string ListFileName(ManagerList list) {
    switch (list) {
        case ManagerList::Projects: return "Projekte.dat";
        case ManagerList::Docs: return "Dokumente.dat";
        case ManagerList::Internet: return "Internet.dat";
    }
    return {};
}

// Both entry images count, so the pictured link entries of the Internet list match as well as
// plain entries; a null node gives false.
bool IsEntryNode(const TTreeNode* n) {
    return n && (n->ImageIndex == imgEntry || n->ImageIndex == imgEntryPicture);
}

bool IsGroupNode(const TTreeNode* n) {
    return n && (n->ImageIndex == imgMainGroup || n->ImageIndex == imgSubGroup);
}

void AddPredefinedItems(ManagerList list, TTreeModel& tree) {
    struct Group {
        const char* text;
        std::vector<const char*> children;
    };
    std::vector<Group> groups;
    // Children of the Projects and Docs lists become sub-groups, while the Internet list's
    // children are link entries and take imgEntryPicture instead.
    int childImage = imgSubGroup;
    switch (list) {
        case ManagerList::Projects:
            groups = {{"Aktuelle Projekte", {"VCL", "FMX", "LCL"}}, {"Archiv", {"VCL", "FMX", "LCL"}}};
            break;
        case ManagerList::Docs:
            groups = {{"PDF-Dateien", {"TMS", "Gnostice", "ImageEn"}},
                      {"CHM-Dateien", {"RichView", "ScaleRichview"}}};
            break;
        case ManagerList::Internet:
            groups = {{"Emba", {"Homepage", "Community", "Quality-Central"}},
                      {"Apple", {"Developer", "Dokumentation", "Downloads"}},
                      {"Zendrova", {"Entwickler-Homepage", "Firemonkey-Blog"}},
                      {"Delphi", {"Delphi-Praxis", "Delphi-Treff", "SwissDelphiCenter"}},
                      {"Lazarus", {"Homepage", "Deutsches Forum"}}};
            childImage = imgEntryPicture;
            break;
    }
    // Each group becomes an expanded root whose children keep the listed order; root text and
    // child text joined by a backslash form the paths that DefaultLinks names.
    for (const Group& g : groups) {
        TTreeNode* root = tree.AddRoot(g.text, imgMainGroup);
        root->Expanded = true;
        for (const char* c : g.children) root->AddChild(c, childImage);
    }
}

const std::vector<DefaultLink>& DefaultLinks() {
    // Function-local static: built on the first call and then shared by reference with every
    // caller.
    static const std::vector<DefaultLink> links = {
        {"Emba\\Quality-Central", "https://quality.embarcadero.com", "Seite für Fehlermeldungen"},
        {"Emba\\Homepage", "https://www.embarcadero.com", "Unternehmens-Seite"},
        {"Emba\\Community", "https://community.embarcadero.com", "Unternehmens-Seite"},
        {"Apple\\Developer", "https://developer.apple.com", "Entwickler-Seite für Apple-Programme"},
        {"Apple\\Dokumentation", "https://developer.apple.com/documentation", "Entwickler-Dokumentation"},
        {"Apple\\Downloads", "https://developer.apple.com/download", "Download-Seite für Entwickler"},
        {"Delphi\\Delphi-Praxis", "https://www.delphipraxis.net", "Deutsche Delphi-Community"},
        {"Delphi\\Delphi-Treff", "https://www.delphi-treff.de", "Deutsche Delphi-Community"},
        {"Delphi\\SwissDelphiCenter", "https://www.swissdelphicenter.ch", "Tipps für Delphi-Entwickler"},
        {"Lazarus\\Homepage", "https://www.lazarus-ide.org", "Offizielle Lazarus-Seite"},
        {"Lazarus\\Deutsches Forum", "https://www.lazarusforum.de", "Tipps und Hilfe für Lazarus-Entwickler"},
        // The maker's own pages: no address is known.
        {"Zendrova\\Entwickler-Homepage", "", ""},
        {"Zendrova\\Firemonkey-Blog", "", ""},
    };
    return links;
}

// The node's previous Data record is replaced; the stored info goes through InfoToText and Trim,
// so its character-2 breaks arrive as CR LF.
bool AddDefaultLink(TTreeModel& tree, const DefaultLink& link) {
    TTreeNode* n = FindNodeByPath(tree, link.Path);
    if (!n) return false;
    auto d = std::make_unique<TFileLinkInfo>();
    d->FileName = link.Url;
    d->Info = Trim(InfoToText(link.Info));
    n->Data = std::move(d);
    return true;
}

// In the Projects list, a selected sub-group takes the new entry as a child, and so does any node
// when subProgram is set; otherwise the entry goes beside the selection. E.g. a selected entry
// under a sub-group gives that sub-group, and a selected main group gives null, the root level.
// The other lists take any group as parent.
TTreeNode* NewEntryParent(ManagerList list, TTreeNode* selected, bool subProgram) {
    if (list == ManagerList::Projects) {
        if (selected->ImageIndex == imgSubGroup || subProgram) return selected;
        return selected->Parent();
    }
    if (IsGroupNode(selected)) return selected;
    return selected->Parent();
}

TTreeNode* PlaceNewEntry(TTreeModel& tree, ManagerList list, TTreeNode* selected, bool subProgram,
                         std::string text, int image) {
    TTreeNode* parent = NewEntryParent(list, selected, subProgram);
    // A null parent means the root level, so the entry becomes a new root.
    return parent ? parent->AddChild(std::move(text), image) : tree.AddRoot(std::move(text), image);
}

// Recent files may land on any node but a main group. A node of the same tree is refused on itself
// or its subtree, and a main group is accepted only on another main group; other trees and other
// sources are always refused.
bool DragAccepted(DragSource source, const TTreeNode* dragged, const TTreeNode* target) {
    if (!target) return false;
    switch (source) {
        case DragSource::RecentFiles: return target->ImageIndex != imgMainGroup;
        case DragSource::SameTree:
            if (!dragged || target->IsSelfOrDescendantOf(dragged)) return false;
            if (dragged->ImageIndex == imgMainGroup) return target->ImageIndex == imgMainGroup;
            return true;
        case DragSource::OtherTree:
        case DragSource::Other: return false;
    }
    return false;
}

bool DropWithinTree(TTreeModel& tree, TTreeNode* dragged, TTreeNode* target) {
    if (!dragged || !target || !tree.Contains(dragged) || !tree.Contains(target)) return false;
    if (target->IsSelfOrDescendantOf(dragged)) return false;
    // Position of a node among its siblings, or the sibling count when it is not found.
    auto indexIn = [&](TTreeNode* n) {
        auto& list = tree.SiblingsOf(n);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == n) return i;
        return list.size();
    };
    // Main group on main group: placed at the target's position among the roots. Sub-group on main
    // group: appended as last child. Sub-group on entry: placed at the entry's position beside it.
    // Entry on any group: appended as last child. Any other pair changes nothing.
    const int s = dragged->ImageIndex, t = target->ImageIndex;
    if (s == imgMainGroup && t == imgMainGroup) return tree.Move(dragged, target->Parent(), indexIn(target));
    if (s == imgSubGroup && t == imgMainGroup) return tree.Move(dragged, target, target->Count());
    if (s == imgSubGroup && t == imgEntry) return tree.Move(dragged, target->Parent(), indexIn(target));
    if (IsEntryNode(dragged) && IsGroupNode(target)) return tree.Move(dragged, target, target->Count());
    return false;
}

// For valid UTF-8 the code counts characters, not bytes, so a single two-byte letter such as "ä"
// still leaves the view unchanged. Invalid text falls back to its byte count.
FilterState FilterStateFor(const std::string& text) {
    if (text.empty()) return FilterState::ShowTree;
    glong chars = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)
                      ? g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))
                      : static_cast<glong>(text.size());
    return chars < 2 ? FilterState::Unchanged : FilterState::ShowList;
}

std::vector<TTreeNode*> FilterEntries(const TTreeModel& tree, const std::string& text) {
    // Lower-casing is ASCII-only, so non-ASCII letters match only in the same case. An empty
    // filter text gives find position 0, so every entry matches.
    const std::string needle = AsciiLower(text);
    std::vector<TTreeNode*> out;
    tree.ForEach([&](TTreeNode& n) {
        if (IsEntryNode(&n) && AsciiLower(n.Text).find(needle) != std::string::npos) out.push_back(&n);
    });
    return out;
}

PopupState PopupStateFor(const TTreeNode* selected, bool multiStart) {
    // With no selection both menu items keep their default of visible. A selection shows the
    // main-entry item only on a root node and the folder item only on an entry.
    PopupState p;
    if (selected) {
        p.AddMainEntryVisible = selected->Parent() == nullptr;
        p.ShowFolderVisible = IsEntryNode(selected);
    }
    p.NewInstanceEnabled = multiStart;
    return p;
}

// Only CR LF pairs are converted back, so a lone LF or CR stays as it is in the stored form.
std::string InfoToText(const std::string& info) { return ReplaceAll(info, "\x02", "\r\n"); }

std::string TextToInfo(const std::string& text) { return ReplaceAll(text, "\r\n", "\x02"); }

std::vector<std::string> ProjectDataLines(const std::string& nodeText, const TDataInfo& d) {
    return {"Projekt-Name: " + nodeText, "Entwickelt mit: " + d.DevVersion, "FrameWork: " + d.FrameWork,
            "Projektdatei: " + d.ProjectFile};
}

std::string RemoveQuestion(const std::string& nodeText, ManagerList list) {
    return "Eintrag löschen\r\rSoll der Eintrag \"" + nodeText + "\" aus der Liste \"" + ListName(list) +
           "\" wirklich gelöscht werden?";
}

}  // namespace qavi
