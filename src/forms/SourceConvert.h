// The conversion commands of an editor window on the objects selected in the structure tree:
// the caption refresh, copy-and-convert, the tree-view and image-list conversions through the
// viewer programs, and the test form of a converted selection.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Project.h"
#include "forms/ConvertCommands.h"
#include "forms/ImageListData.h"

namespace qavi {

class NamedItems;
class Tchild_Source;
class TStructurePage;

// The conversion window: copy-and-convert hands it the converted session and the page. Until
// one is set, the converted text goes to the clipboard as the window's "In Zw.Abl.+
// schließen" would put it there.
using ObjConvertWindowFn = std::function<void(ConvertSession& session, Tchild_Source& source)>;
ObjConvertWindowFn& ObjConvertWindowHook();

// "Aktionen" opened: FConvertFrameWork of the page (from the open project's framework when
// there is one), the captions of bnConv1, bnConv2 and the menu items (found in items by name),
// and whether the tree-view and image-list items are enabled (exactly one node selected).
void Aktionen1Click(Tchild_Source& child, const NamedItems& items, int selectedNodes, const TProjectState& project);

// Copy-and-convert with the loaded rules; senderCaption is the caption of the menu item that
// names the target.
void mnu_CopyAndConvertClick(Tchild_Source& child, TStructurePage& page, const std::string& senderCaption,
                             const ConvertRuleList& rules);
// Tree view and image list to the viewer programs; caption is the menu item's caption.
void mnu_ConvertTreeViewClick(Tchild_Source& child, TStructurePage& page, const std::string& caption);
void mnu_ConvertImageListClick(Tchild_Source& child, TStructurePage& page, const std::string& caption);

// The test form of the converted output: written into the exchange folder in the encoding of
// the page's form text, then shown by the viewer of the target. Returns the file written.
std::string StartTestForm(const std::string& convertType, Tchild_Source& source,
                          const std::vector<std::string>& output);

}  // namespace qavi
