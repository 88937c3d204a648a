/*
 * Maps tab indices to what they stand for and names new source files. It uses the tab layout
 * constants of TabModel.h, and GetUniqueFileName for names already taken on disk.
 */
#include "shell/TabModel.h"

#include "common/uCommon.h"

namespace qavi {

TabKind KindOfTab(int tab, int pageCount) {
    // Tabs 0 and 1 count whatever pageCount is. With 2 pages, tab 4 is page 2, which is out of
    // range, so it is None.
    if (tab == ManagerTab) return TabKind::Manager;
    if (tab == EditorTab) return TabKind::Editor;
    const int page = PageOfTab(tab);
    return page >= 0 && page < pageCount ? TabKind::Page : TabKind::None;
}

std::string PageTabCaption(const std::string& shownName) { return ExtractFileName(shownName); }

std::string NewSourceFileName(const std::string& dataDir, int& counter,
                              const std::function<bool(const std::string&)>& heldByPage) {
    const std::string base = IncludeSlash(dataDir) + "Unit.pas";
    ++counter;
    std::string name = GetUniqueFileName(base, std::to_string(counter));
    // A name an open (unsaved) page holds counts as taken as well.
    while (heldByPage && heldByPage(name)) {
        const std::string stem = ExtractFileName(name);  // "Unit" + number + ".pas"
        // The number is cut from between "Unit" (4 characters) and ".pas" (4 characters):
        // "Unit12.pas" gives 12, and text that is no number falls back to counter.
        const int n = StrToIntDef(stem.substr(4, stem.size() - 8), counter);
        name = GetUniqueFileName(base, std::to_string(n + 1));
    }
    return name;
}

}  // namespace qavi
