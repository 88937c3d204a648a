// The conversion rule lists (standard and user rules); loaded when the main window is created.
#pragma once

namespace qavi {

// Loads "StdConvert.conv" and "UserConvert.conv". The conversion is not built yet: nothing to load.
void LoadConvertLists();

}  // namespace qavi
