/*
 * Finds a file named like another but with a given extension, taking the exact spelling when it
 * exists and otherwise scanning the folder for the same stem with the extension in any letter
 * case. The list form tries each extension in turn, and CompanionPath falls back to the plain
 * renamed name.
 */
#include "common/Companions.h"

#include <dirent.h>

#include <memory>

#include "common/uCommon.h"

namespace qavi {

std::string FindCompanion(std::string_view fileName, std::string_view ext) {
    if (fileName.empty()) return "";
    const std::string exact = ChangeFileExt(fileName, ext);
    if (FileExists(exact)) return exact;
    const std::string dir = ExtractFilePath(exact);
    const std::string name = ExtractFileName(exact);
    // stem is the number of bytes before the new extension. For example, "UNIT1.PAS" with ".dfm"
    // gives name "UNIT1.dfm" and stem 5, so an entry must be 9 bytes long, begin with exactly
    // "UNIT1" and end in ".dfm" in any case.
    const size_t stem = name.size() - ext.size();
    const std::string lowerExt = AsciiLower(ext);
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d) return "";
    std::string best;  // the smallest matching name, so the answer does not hang on the listing order
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view n = e->d_name;
        if (n.size() != name.size() || n.substr(0, stem) != std::string_view(name).substr(0, stem) ||
            AsciiLower(n.substr(stem)) != lowerExt)
            continue;
        if ((best.empty() || n < best) && FileExists(dir + std::string(n))) best = n;
    }
    return best.empty() ? "" : dir + best;
}

std::string FindCompanion(std::string_view fileName, std::initializer_list<std::string_view> exts) {
    for (std::string_view ext : exts)
        if (std::string f = FindCompanion(fileName, ext); !f.empty()) return f;
    return "";
}

std::string CompanionPath(std::string_view fileName, std::string_view ext) {
    std::string f = FindCompanion(fileName, ext);
    return f.empty() ? ChangeFileExt(fileName, ext) : f;
}

}  // namespace qavi
