// The private temporary folder of the process: made on first use (mode 0700) below the
// system's temporary folder and removed with everything in it when the program ends.
#pragma once

#include <string>

namespace qavi {

// The folder with a trailing "/". Throws FileError when it cannot be made.
const std::string& PrivateTempDir();

}  // namespace qavi
