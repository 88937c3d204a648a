/*
 * Runs an editor window's conversion commands on the objects selected in the structure tree.
 * Aktionen1Click detects the framework and relabels and enables the menu. Copy-and-convert builds
 * a ConvertSession from the selected objects' text and hands it to the function held by
 * ObjConvertWindowHook. The tree-view and image-list commands check a single node, write its block
 * (or, for image lists, its pictures as PNGs) into the exchange folder and start a viewer program
 * on them. StartTestForm writes a test form there in the form text's encoding. Exchange files are
 * named after the object, so the name is checked first.
 */
#include "forms/SourceConvert.h"

#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/menuitem.h>

#include <algorithm>

#include "common/FileUtil.h"
#include "common/Project.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/FormCommands.h"
#include "forms/StructurePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/MenuTable.h"

namespace qavi {

namespace {

// The default window hook converts the whole grid as it stands and puts the text on the clipboard
// as valid UTF-8; the source page is unused.
void PutOnClipboard(ConvertSession& s, Tchild_Source&) {
    std::vector<std::string> out;
    BuildConvertedText(s.Grid, out);
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(JoinLines(out)));
}

// A menu item missing from items is skipped. The caption is converted from its mnemonic form to
// GTK's.
void SetMenuCaption(const NamedItems& items, const char* name, const std::string& caption) {
    if (auto* m = items.FindAs<Gtk::MenuItem>(name)) m->set_label(MnemonicToGtk(caption));
}

// The one node the tree-view and image-list commands act on, with its block and name; false
// (after the message) when it is not a node of kind `kind` or its text changed meanwhile.
struct NodeBlock {
    std::vector<std::string> Block;
    std::string Name;
};
bool TakeNodeBlock(Tchild_Source& child, TStructurePage& page, const char* kind, const char* message,
                   NodeBlock& out) {
    const int n = page.SelectedNode();
    // The kind is matched as a lowercase substring of the node text; e.g. "ttreeview" is found in
    // "object TreeView1: TTreeView".
    if (n < 0 || AsciiLower(page.Tree()[n].Text).find(kind) == std::string::npos) {
        ShowMessage(message);
        return false;
    }
    const std::vector<std::string> lines = child.FormMemo().Lines();
    // An empty form text returns false without a message.
    if (lines.empty() || (lines.size() == 1 && lines[0].empty())) return false;
    // CheckObjects tests that the node still matches the editor's lines. On Stale the tree is
    // rebuilt before the message, so a retry acts on current nodes.
    const CommandResult check = CheckObjects(lines, page.Tree(), {n});
    if (check.Status == CommandStatus::Stale) page.UpdateObjectsFromEditor();
    if (check.Status != CommandStatus::Nothing) {
        ShowMessage(check.Message);
        return false;
    }
    out.Block = ObjectBlockForConversion(lines, page.Tree()[n].Line);
    out.Name = NodeObjectName(page.Tree()[n].Text);
    // The name becomes part of a file name in the exchange folder.
    if (!IsSafeObjectName(out.Name)) {
        ShowMessage(kMsgUnsafeObjectName);
        return false;
    }
    return true;
}

// Writes <name>.txt into the exchange folder with WriteFileAtomic and returns its path.
std::string WriteExchangeText(const std::string& name, const std::vector<std::string>& block) {
    const std::string file = ExchangeFolder() + name + ".txt";
    WriteFileAtomic(file, JoinLines(block));
    return file;
}

}  // namespace

// The function-local static makes the hook exist on first use. Callers replace the window by
// assigning to the returned reference.
ObjConvertWindowFn& ObjConvertWindowHook() {
    static ObjConvertWindowFn hook = PutOnClipboard;
    return hook;
}

void Aktionen1Click(Tchild_Source& child, const NamedItems& items, int selectedNodes, const TProjectState& project) {
    const std::optional<TProject>& open = project.CurrentProject;
    // DetectFrameWork gets the file name, whether a project is open, that project's framework
    // (empty when none) and the previous value.
    child.FConvertFrameWork = DetectFrameWork(child.FFileName, open.has_value(), open ? open->FrameWork : "",
                                              child.FConvertFrameWork);
    const ConvTargets t = TargetsOf(child.FConvertFrameWork);
    const ConvCaptions c = CaptionsFor(t);
    if (auto* b = items.FindAs<Gtk::Button>("bnConv1")) SetToolCaption(*b, c.bnConv1);
    if (auto* b = items.FindAs<Gtk::Button>("bnConv2")) SetToolCaption(*b, c.bnConv2);
    SetMenuCaption(items, "mnu_ConvertImageList", c.mnu_ConvertImageList);
    SetMenuCaption(items, "mnu_ConvertTreeView", c.mnu_ConvertTreeView);
    SetMenuCaption(items, "mnu_CopyAndConvert", c.mnu_CopyAndConvert);
    // An empty LCL caption leaves that item's label as it is.
    if (!c.mnu_ConvertToLCL.empty()) SetMenuCaption(items, "mnu_ConvertToLCL", c.mnu_ConvertToLCL);
    // The tree-view and image-list items need exactly one selected node.
    for (const char* name : {"mnu_ConvertImageList", "mnu_ConvertTreeView"})
        if (Gtk::Widget* w = items.Find(name)) w->set_sensitive(selectedNodes == 1);
}

void mnu_CopyAndConvertClick(Tchild_Source& child, TStructurePage& page, const std::string& senderCaption,
                             const ConvertRuleList& rules) {
    const std::vector<int> nodes = page.SelectedNodes();
    // A selection that contains node 0, the tree's root, is refused as a whole.
    if (std::find(nodes.begin(), nodes.end(), 0) != nodes.end()) {
        ShowMessage(kMsgFormNodeNotConvertible);
        return;
    }
    std::vector<std::string> lines;
    page.GetSelectedObjectsText(lines);
    if (lines.empty()) return;
    // The target persists across calls, so a caption that names no target reuses the last one
    // chosen.
    static std::string target;  // the last one chosen: a caption that names none keeps it
    target = TargetFromCaption(senderCaption, target);
    // The last IDE used for this target is read from the settings, defaulting to
    // DefaultMinIde(target).
    const std::string lastIde = IniReadString("LastToConvertIDE", target, DefaultMinIde(target));
    ConvertSession s = MakeConvertSession(std::move(lines), child.FConvertFrameWork, target, lastIde, rules);
    // The hook is a std::function that may have been cleared, so it is tested before the call.
    if (ObjConvertWindowHook()) ObjConvertWindowHook()(s, child);
}

void mnu_ConvertTreeViewClick(Tchild_Source& child, TStructurePage& page, const std::string& caption) {
    NodeBlock nb;
    if (!TakeNodeBlock(child, page, "ttreeview", kMsgSelectTreeView, nb)) return;
    const std::string folder = ExchangeFolder();
    const ViewerStart v = TreeViewStart(caption, folder + nb.Name + ".txt");
    // When no viewer program matches the caption, nothing is written.
    if (v.Program.empty()) return;
    // The block is written before the viewer starts, so the viewer finds its input file.
    WriteExchangeText(nb.Name, nb.Block);
    StartViewer(v);
}

void mnu_ConvertImageListClick(Tchild_Source& child, TStructurePage& page, const std::string& caption) {
    NodeBlock nb;
    if (!TakeNodeBlock(child, page, "timagelist", kMsgSelectImageList, nb)) return;
    const std::string folder = ExchangeFolder();
    const std::string firstPng = folder + nb.Name + "_0.png";
    const ViewerStart v = ImageListStart(caption, child.FConvertFrameWork, folder + nb.Name + ".txt", firstPng);
    if (v.Program.empty()) return;
    // The viewer's argument decides the input: if it names <name>_0.png, the pictures are written
    // as <name>_0.png, <name>_1.png, and so on; otherwise the text block is written. When the list
    // data cannot be read, no picture is written, the error text is not shown, and the viewer
    // still starts.
    if (v.Argument.find(firstPng) == std::string::npos) {
        WriteExchangeText(nb.Name, nb.Block);
    } else {
        // The images of the list as PNG files, when its data can be read.
        std::vector<ImageListImage> images;
        std::string error;
        if (LoadImageListFromLines(nb.Block, images, error))
            for (size_t i = 0; i < images.size(); ++i)
                SaveImageAsPng(images[i], folder + nb.Name + "_" + std::to_string(i) + ".png");
    }
    StartViewer(v);
}

std::string StartTestForm(const std::string& convertType, Tchild_Source& source,
                          const std::vector<std::string>& output) {
    const TestForm t = MakeTestForm(convertType, source.FormMemo().Lines(), output);
    // An empty file name means this convert type has no test form: nothing is written, nothing is
    // started, and the result is empty.
    if (t.FileName.empty()) return {};
    const std::string file = ExchangeFolder() + t.FileName;
    const std::string enc = source.FFormSaved.SaveEncoder();
    SaveTextWithEncoding(file, JoinLines(t.Lines), enc);
    // The viewer's argument is its prefix directly followed by the file's path.
    StartViewer({t.Program, t.ArgumentPrefix + file});
    return file;
}

}  // namespace qavi
