// Start-up and shut-down of the program.
#pragma once

namespace qavi {

// The main block: start options, title, main window, event loop. Returns the exit code.
int RunApplication(int argc, char** argv);

}  // namespace qavi
