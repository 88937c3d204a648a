// The conversion rule lists: "UserConvert.conv" in the data folder and "StdConvert.conv" among
// the program's files, loaded into ConvList (user rules first: the position is the priority).
#pragma once

#include <string>
#include <vector>

#include "common/data.h"

namespace qavi {

inline constexpr const char* kStdConvertFile = "StdConvert.conv";
inline constexpr const char* kUserConvertFile = "UserConvert.conv";

// The two files as the system finds them: the user file in AppDataDir, the standard file by
// ProgramFilePath (the program folder, else beside the executable).
std::string UserConvertFileName();
std::string StdConvertFileName();

// The rules of a rule file's text: one per line, lines split at CR LF, LF and CR; a last line
// break ends the last rule (no empty rule after it).
std::vector<std::string> SplitRuleText(const std::string& text);

// Refills ConvList and UserConvCount from the two files: the user rules, then the standard
// rules. A missing file adds no rules. A file that cannot be read adds none either; the German
// reason comes back (for both files, one line each), "" when all went well.
std::string LoadConvertLists(const std::string& userFile, const std::string& stdFile);
std::string LoadConvertLists();

}  // namespace qavi
