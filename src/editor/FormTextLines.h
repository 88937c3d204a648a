// Line lookups of the "Form-Text" page and of the jumps the live viewer asks for. Pure C++.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/ProcScanner.h"

namespace qavi {

// The object list FObjectLines: every line whose lower-cased text holds "object ", and every
// "inherited" and "inline" object line, trimmed, with its 0-based index; sorted without regard to case (equal texts in line order).
std::vector<ProcEntry> CollectObjectLines(const std::vector<std::string>& lines);
// The object name of an object line or structure node text: the last word before the first
// ":" ("  inherited Button1: TButton" gives "Button1"); "" when there is none.
std::string ObjectNameInText(std::string_view text);
// The first object entry (an "object", "inherited" or "inline" line) of the object named name,
// in any letter case; -1 when none.
int FindObjectEntry(const std::vector<ProcEntry>& objects, std::string_view name);
// The first routine entry, in list order, holding "." + handler whose line lies below implLine;
// -1 when none.
int FindHandlerEntry(const std::vector<ProcEntry>& routines, int implLine, std::string_view handler);

}  // namespace qavi
