/*
 * Finds where a word is declared in the project's Pascal sources, and where a file named in quotes
 * on a line may be found. FindDeclaration walks the project files in order and reads each through
 * the LineReader it is handed. It searches the lines with FindDeclarationInLines and sets the
 * hit's file name itself. QuotedName and CursorFileCandidates work apart from the search.
 */
#include "editor/Declarations.h"

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

std::optional<DeclarationHit> FindDeclarationInLines(const std::vector<std::string>& lines, std::string_view word) {
    if (Trim(word).empty()) return std::nullopt;
    const std::string w = AsciiLower(word);
    const std::string keys[] = {"function " + w, "procedure " + w, w + ":", w + " :"};
    std::optional<DeclarationHit> hit;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string low = AsciiLower(lines[i]);
        const bool assignment = low.find(":=") != std::string::npos;
        int p = 0;
        // Keys are tried in order until one matches. On a line containing ":=" only the two
        // routine keys are tried, since "x :=" would otherwise match the key "x :".
        for (size_t k = 0; k < 4 && p == 0; ++k) {
            if (k >= 2 && assignment) break;
            p = PosWholeWord(keys[k], low);
        }
        // Later hits overwrite earlier ones, so the last declaring line wins. The column is p + 11
        // whichever key matched, and File is left empty for the caller to fill.
        if (p > 0) hit = DeclarationHit{"", static_cast<int>(i), p + 11};
    }
    return hit;
}

std::optional<DeclarationHit> FindDeclaration(const std::vector<std::string>& projectFiles, std::string_view word,
                                              const std::function<std::string(const std::string&)>& expand,
                                              const LineReader& read,
                                              const std::function<void(const std::string&)>& onError) {
    if (Trim(word).empty()) return std::nullopt;
    for (const std::string& entry : projectFiles) {
        const std::string f = expand(entry);
        // The extension is lowered first, so ".PAS" qualifies as well.
        if (!ExtInList(AsciiLower(ExtractFileExt(f)), ".pas.inc") || !FileExists(f)) continue;
        std::vector<std::string> lines;
        try {
            lines = read(f);
        } catch (const std::exception&) {
            if (onError) onError(f);
            continue;
        }
        if (auto hit = FindDeclarationInLines(lines, word)) {
            hit->File = f;
            return hit;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ReadSourceLines(const std::string& fileName) {
    std::string text, encoding;
    LoadFileAsUtf8(text, fileName, encoding);
    return SplitLines(text);
}

std::optional<std::string> QuotedName(std::string_view line) {
    const size_t a = line.find('\'');
    if (a == std::string_view::npos) return std::nullopt;
    const size_t b = line.find('\'', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    // Two adjacent quotes give an empty name, not nullopt.
    return std::string(line.substr(a + 1, b - a - 1));
}

std::vector<std::string> CursorFileCandidates(const std::string& name, const std::string& windowDir) {
    std::vector<std::string> out;
    if (Trim(name).empty()) return out;
    // Windows-style names in sources: "\" is read as "/".
    const std::string n = ReplaceAll(name, "\\", "/");
    const std::string dir = windowDir.empty() ? std::string() : IncludeSlash(windowDir);
    if (n[0] != '/' && !dir.empty()) out.push_back(dir + n);
    out.push_back(n[0] == '/' || dir.empty() ? n : AbsolutePath(n));
    const std::string bare = ExtractFileName(n);
    // For "inc/a.inc" the candidates are dir + "inc/a.inc", then the name made absolute, then dir
    // + "a.inc". A name without a folder, whose bare form equals the first candidate, is not
    // listed twice.
    if (!bare.empty() && !dir.empty() && dir + bare != out.front()) out.push_back(dir + bare);
    return out;
}

}  // namespace qavi
