// The conversion rule lists: "UserConvert.conv" in the data folder and "StdConvert.conv" among
// the program's files, loaded into one ConvertRuleList (user rules first: the position is the
// priority). The main window keeps the loaded list; the conversion windows reach it through
// ConvertHost.
#pragma once

#include <string>
#include <vector>

#include "forms/ConvertEngine.h"

namespace qavi {

// The conversion rules in priority order; the first UserCount of them are user rules.
struct ConvertRuleList {
    std::vector<std::string> Lines;
    int UserCount = 0;
    RuleSet Parsed() const { return ParseRuleList(Lines, UserCount); }
};

inline constexpr const char* kStdConvertFile = "StdConvert.conv";
inline constexpr const char* kUserConvertFile = "UserConvert.conv";

// The two files as the system finds them: the user file in AppDataDir, the standard file by
// ProgramFilePath (the program folder, else beside the executable).
std::string UserConvertFileName();
std::string StdConvertFileName();

// The rules of a rule file's text: one per line, lines split at CR LF, LF and CR; a last line
// break ends the last rule (no empty rule after it).
std::vector<std::string> SplitRuleText(const std::string& text);

// Refills rules from the two files: the user rules, then the standard rules. A missing file adds no rules. A file that cannot be read adds none either; the German
// reason comes back (for both files, one line each), "" when all went well.
std::string LoadConvertLists(ConvertRuleList& rules, const std::string& userFile, const std::string& stdFile);
std::string LoadConvertLists(ConvertRuleList& rules);

}  // namespace qavi
