/*
 * Resolves names written in a project against its folder, purely as text, and maps a version text
 * to an edition name.
 */
#include "common/Project.h"

#include "common/uCommon.h"

#include <algorithm>

namespace qavi {

std::string GetDelphiVersionName(const std::string& version) {
    static const struct {
        const char* key;
        const char* name;
    } table[] = {
        {"12.0", "Delphi 2010"}, {"12.3", "Delphi XE"},  {"13.4", "Delphi XE2"},
        {"14.4", "Delphi XE3"},  {"14.6", "Delphi XE4"}, {"15.0", "Delphi XE5"},
        {"15.1", "Delphi XE5"},  {"15.2", "Delphi XE5"}, {"15.3", "Delphi XE5"},
        {"15.4", "Delphi XE6"},  {"16", "Delphi XE7"},   {"17", "Delphi XE8"},
        {"18", "Delphi 10 Seattle"}, {"19", "Delphi 10 Berlin"},
    };
    std::string result;
    // Substring match over every row in order, so a longer version text can match several keys and
    // the last one decides.
    for (const auto& row : table)
        if (version.find(row.key) != std::string::npos) result = row.name;  // later rows win
    return result;
}

std::string ResolveProjectPath(const std::string& projectDir, const std::string& fileName) {
    // Names already starting with "/" are returned as written, backslashes included.
    if (StartsWith(fileName, "/")) return fileName;
    // Example: "/p/src/" and "..\\lib\\a.pas" join to "/p/src/../lib/a.pas", and the loop leaves
    // "p", "lib", "a.pas", giving "/p/lib/a.pas".
    std::string joined = ReplaceAll(IncludeSlash(projectDir) + fileName, "\\", "/");
    const bool absolute = StartsWith(joined, "/");
    std::vector<std::string> parts;
    size_t pos = 0;
    // The "<=" also visits the segment after the last "/"; pos then passes size and the loop ends.
    while (pos <= joined.size()) {
        size_t next = joined.find('/', pos);
        if (next == std::string::npos) next = joined.size();
        std::string part = joined.substr(pos, next - pos);
        if (part == "..") {
            // ".." above the root of an absolute path is dropped; a relative one is kept, so
            // "a/../../b" becomes "../b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);  // a relative folder climbs above its start
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string out = absolute ? "/" : "";
    out += JoinStrings(parts, "/");
    // A trailing "/" survives, except when no parts remain, leaving "/" or "".
    if (EndsWith(joined, "/") && !parts.empty()) out += '/';
    return out;
}

std::string ExpandProjectFileName(const TProjectState& project, const std::string& fileName) {
    if (!project.CurrentProject) return fileName;
    return ResolveProjectPath(project.CurrentProject->ProjectDir, fileName);
}

const TProjectState& NoProject() {
    // A function-local static, so the reference stays valid for the whole run.
    static const TProjectState none;  // never changed
    return none;
}

}  // namespace qavi
