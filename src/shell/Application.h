// Start-up and shut-down of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qavi {

// A write beyond the file-size limit (ulimit -f) fails with EFBIG instead of ending the
// process with SIGXFSZ, so the save reports it and every other text stays.
void IgnoreFileSizeSignal();

// The program's arguments after the toolkit took its options (toolkitParse, as gtk_init does:
// it removes what it uses from argc/argv). Arguments naming an existing file never reach the
// toolkit, so that a file "--gtk-module=x.pas" opens as a file.
std::vector<std::string> CommandLineArguments(int argc, char** argv,
                                              const std::function<void(int&, char**&)>& toolkitParse);

// The main block: start options, title, main window, event loop. Returns the exit code.
int RunApplication(int argc, char** argv);
class TMainForm;
// The event loop of the shown main window. Once the window has closed (by the user or by a
// signal) every file is written, and the process ends at once: background work stops, the
// private temporary folder goes, and the windows are not torn down one by one. Returns (0)
// only when the loop ended while the window was still open.
int RunMainWindow(TMainForm& form);
// SIGTERM, SIGHUP and SIGINT end every open dialog as "Abbrechen" and then close the main
// window without a question or a box (TMainForm::CloseOnSignal). With watchdog the process
// also ends by itself when that has not happened within 2 s of the signal.
void InstallTerminationHandler(bool watchdog = false);

}  // namespace qavi
