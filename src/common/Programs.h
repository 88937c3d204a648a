// Starting outside programs and handing documents, folders and links to the desktop.
// Programs are started with an argument vector: no shell, no splitting at blanks. Nothing
// waits for a started program; a child watch reaps it when it ends.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qavi {

// A program could not be started; what() is a German text naming it.
struct ProgramError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Starts argv (argv[0] found on PATH when it has no "/") and returns its process id. onExit,
// when given, receives the wait status once the program has ended (from the main loop).
// Throws ProgramError when nothing could be started.
int StartProcess(const std::vector<std::string>& argv,
                 std::function<void(int status)> onExit = {});

// A program started with pipes on its standard output and error: the output arrives in chunks
// from the main loop while it runs, then its wait status (after all output was read). Nothing
// blocks. Dropping the object drops the callbacks; the program runs on and is reaped.
class OutputProcess {
public:
    OutputProcess() = default;
    ~OutputProcess();
    OutputProcess(const OutputProcess&) = delete;
    OutputProcess& operator=(const OutputProcess&) = delete;

    // Starts argv in workDir ("" for the current folder). Throws ProgramError.
    void Start(const std::vector<std::string>& argv, const std::string& workDir,
               std::function<void(const std::string& chunk)> onOutput,
               std::function<void(int status)> onExit);
    bool Running() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The exit code of a wait status; -1 when the program did not end normally.
int ExitCodeOf(int status);

// The argument vector of RunProgram: Exe, then Param as one argument when it is not empty.
std::vector<std::string> RunProgramArgs(const std::string& Exe, const std::string& Param);
// Starts Exe with Param as its only argument (none when Param is empty). Throws ProgramError.
void RunProgram(const std::string& Exe, const std::string& Param);

// Desktop kinds: 0 none recognised, 1 KDE, 2 GNOME, 3 GNOME with gvfs.
int DetectDesktopFrom(const std::string& gnomeSessionId, const std::string& desktopSession,
                      const std::string& kdeFullSession);
// The kind for this process's environment.
int DetectDesktop();
// The opener program of a desktop kind as its leading arguments; empty for kind 0.
std::vector<std::string> DesktopOpener(int kind);

// The argument vector ShellOpen would start for FileName; empty when nothing would be started.
// Opener (a program) and Params (one argument) replace the desktop opener when given.
std::vector<std::string> ShellOpenArgs(int desktopKind, const std::string& FileName,
                                       const std::string& Opener, const std::string& Params);
// Opens a file, folder or address with a desktop opener. -1 when nothing was started, else 0.
// Handle is not used.
int ShellOpen(int Handle, const std::string& FileName, const std::string& Opener,
              const std::string& Params);

// Hands Path (document, folder or internet address) to the first of "xdg-open", "kfmclient"
// and "gnome-open" found on PATH. True; throws ProgramError when none can be started.
bool OpenDocumentSafe(const std::string& Path);

// The folders of the help pages for a program file, nearest first: "help" beside the program
// (as built), then the folder they are installed to.
std::vector<std::string> HelpFolders(const std::string& programFile);
// The help page Page in the first of those folders that holds it; "" when none does.
std::string FindHelpPage(const std::string& programFile, const std::string& Page);
// The program file the help pages are looked up for: this process's executable (tests set it).
std::string& HelpProgramFile();
// Opens the help page Page with the desktop's opener (as OpenDocumentSafe). Throws ProgramError
// when the page is not installed or no opener can be started.
void ShowHelpTopic(const std::string& Page);

}  // namespace qavi
