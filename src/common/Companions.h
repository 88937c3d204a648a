// Files that belong to another by name: the form file beside a unit, the unit of a form, the
// options beside a project. Their extensions may be written in any letter case on disk
// (UNIT1.DFM beside UNIT1.PAS, as copied from Windows).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qavi {

// The existing regular file named like fileName with its extension replaced by ext, the new
// extension compared without regard to case; the exact spelling wins. "" when none.
std::string FindCompanion(std::string_view fileName, std::string_view ext);
// The first of exts found so, in their order; "" when none.
std::string FindCompanion(std::string_view fileName, std::initializer_list<std::string_view> exts);
// FindCompanion, or the name with ext when no such file exists.
std::string CompanionPath(std::string_view fileName, std::string_view ext);

}  // namespace qavi
