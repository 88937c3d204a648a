#include "editor/MethodLists.h"

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

MethodLists& Methods() {
    static MethodLists lists;
    return lists;
}

void SortUnique(std::vector<std::string>& items) {
    SortNoCase(items);
    std::vector<std::string> out;
    out.reserve(items.size());
    for (auto& s : items)
        if (out.empty() || AsciiLower(out.back()) != AsciiLower(s)) out.push_back(std::move(s));
    items = std::move(out);
}

void LoadMethodLists(const std::string& dataDir) {
    MethodLists& m = Methods();
    const std::string dir = IncludeSlash(dataDir);
    m.MethodsFile = dir + "Methoden.dat";
    m.MethodHintsFile = dir + "MethodenHints.dat";
    m.MethodClassFile = dir + "MethodenClass.dat";
    if (FileExists(m.MethodsFile) && FileExists(m.MethodHintsFile)) {
        LoadStringList(m.MethodsFile, m.MethodList);
        SortUnique(m.MethodList);
        LoadStringList(m.MethodHintsFile, m.MethodHintList);
        SortUnique(m.MethodHintList);
    }
    if (FileExists(m.MethodClassFile)) LoadStringList(m.MethodClassFile, m.MethodClassList);
}

}  // namespace qavi
