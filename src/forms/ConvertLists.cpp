/*
 * Loads the user and the standard conversion rule files into one ConvertRuleList, user rules
 * first. AppendRuleFile reads a file as UTF-8, splits it into rules with SplitRuleText and appends
 * them; it turns any exception into a German message. LoadConvertLists records how many rules came
 * from the user file, then appends the standard file and joins the two messages with a line break.
 */
#include "forms/ConvertLists.h"

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

// Appends the rules of fileName to list; the reason when the file is there but unreadable.
std::string AppendRuleFile(const std::string& fileName, std::vector<std::string>& list) {
    // A missing file is no error: nothing is appended and the reason stays empty.
    if (!FileExists(fileName)) return {};
    try {
        std::string text, encoding;
        LoadFileAsUtf8(text, fileName, encoding);
        // Rules are appended in file order; on an exception, rules already pushed before the throw
        // stay in the list.
        for (std::string& rule : SplitRuleText(text)) list.push_back(std::move(rule));
        return {};
    } catch (const std::exception& e) {
        return "Die Konvertierungsliste \"" + fileName + "\" konnte nicht gelesen werden: " +
               e.what();
    }
}

}  // namespace

std::string UserConvertFileName() { return IncludeSlash(AppFolders().AppDataDir) + kUserConvertFile; }
std::string StdConvertFileName() { return ProgramFilePath(kStdConvertFile); }

std::vector<std::string> SplitRuleText(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR followed by LF counts as one break and skips 2; a lone CR or LF skips 1. E.g.
        // "a\r\nb\n" gives "a" then "b"; start then equals the size, so no empty last rule is
        // added.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string LoadConvertLists(ConvertRuleList& rules, const std::string& userFile, const std::string& stdFile) {
    rules.Lines.clear();
    std::string errors = AppendRuleFile(userFile, rules.Lines);
    // Taken before the standard file is appended, so UserCount counts the user file's rules even
    // when the standard file fails.
    rules.UserCount = static_cast<int>(rules.Lines.size());
    if (std::string e = AppendRuleFile(stdFile, rules.Lines); !e.empty())
        errors += (errors.empty() ? "" : "\n") + e;
    return errors;
}

std::string LoadConvertLists(ConvertRuleList& rules) {
    return LoadConvertLists(rules, UserConvertFileName(), StdConvertFileName());
}

}  // namespace qavi
