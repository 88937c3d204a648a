#include "forms/ConvertLists.h"

namespace qavi {

void LoadConvertLists() {}

}  // namespace qavi
