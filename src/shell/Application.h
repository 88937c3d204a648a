// Start-up and shut-down of the program.
#pragma once

namespace qavi {

// The main block: start options, title, main window, event loop. Returns the exit code.
int RunApplication(int argc, char** argv);
// SIGTERM ends every open dialog as "Abbrechen" and then closes the main window the normal way,
// once per signal.
void InstallTerminationHandler();

}  // namespace qavi
