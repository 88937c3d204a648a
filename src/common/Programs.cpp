/*
 * Starts outside programs with GLib's asynchronous spawn and reports their end from the main loop.
 * StartProcess and OutputProcess::Start both spawn with G_SPAWN_DO_NOT_REAP_CHILD and add a child
 * watch whose heap data the watch's destroy notify deletes. OutputProcess shares one State,
 * through shared_ptr, between itself and its two pipe watches and its child watch, so the State
 * lives on until the last watch is gone even after the object is destroyed. The end is reported
 * once the child has exited and both pipes have reached their end, in whatever order those happen.
 * The rest builds argument vectors for desktop openers and locates help pages beside the program.
 */
#include "common/Programs.h"

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "common/uCommon.h"

namespace qavi {

namespace {

// An unset variable reads as "".
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Heap holder for the callback; the child watch owns it and FreeWatch deletes it when the watch is
// removed.
struct ExitWatch {
    std::function<void(int)> onExit;
};

// Releases the pid, then hands the raw wait status (ExitCodeOf decodes it) to the callback.
void ChildEnded(GPid pid, gint status, gpointer data) {
    g_spawn_close_pid(pid);
    auto* w = static_cast<ExitWatch*>(data);
    if (w->onExit) w->onExit(status);
}

void FreeWatch(gpointer data) { delete static_cast<ExitWatch*>(data); }

}  // namespace

int StartProcess(const std::vector<std::string>& argv, std::function<void(int status)> onExit) {
    if (argv.empty() || argv.front().empty())
        throw ProgramError("Es wurde kein Programm zum Starten angegeben.");
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    // GLib takes char**; the pointers stay valid because argv outlives the synchronous spawn call.
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    // DO_NOT_REAP_CHILD is needed for g_child_watch_add_full to see the exit; the watch reaps
    // instead.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, cargv.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        // The message is copied before the GError is freed.
        std::string why = error && error->message ? error->message : "";
        if (error) g_error_free(error);
        std::string text = "Das Programm \"" + argv.front() + "\" konnte nicht gestartet werden.";
        if (!why.empty()) text += "\n" + why;
        throw ProgramError(text);
    }
    // The watch takes ownership of the ExitWatch; FreeWatch runs when the source is removed after
    // the child ends.
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, ChildEnded, new ExitWatch{std::move(onExit)},
                           FreeWatch);
    return static_cast<int>(pid);
}

// ---------------------------------------------------------------- programs with output

struct OutputProcess::State {
    std::function<void(const std::string&)> onOutput;
    std::function<void(int)> onExit;
    // Pipe watches not yet at their end; exited and status are set by ProcessEnded; finished makes
    // the report happen once.
    int openPipes = 0;
    bool exited = false;
    bool finished = false;
    int status = 0;

    // The end is reported once the program has ended and both pipes are read to their end.
    void MaybeFinish() {
        // Called from all three events, so whichever of the two pipe ends and the exit comes last
        // reports.
        if (finished || !exited || openPipes > 0) return;
        finished = true;
        onOutput = nullptr;
        // Moved to a local first, so the callback may start a new run or drop its owner without
        // destroying the function while it runs.
        auto f = std::move(onExit);
        onExit = nullptr;
        if (f) f(status);
    }
};

namespace {

// One per pipe; fd becomes -1 once PipeReadable has closed it, so FreePipeWatch does not close it
// twice.
struct PipeWatch {
    std::shared_ptr<OutputProcess::State> state;
    int fd;
};

gboolean PipeReadable(GIOChannel*, GIOCondition, gpointer data) {
    auto* w = static_cast<PipeWatch*>(data);
    char buf[4096];
    // At most 4096 bytes per wakeup; the watch fires again while more is readable.
    ssize_t n = ::read(w->fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return TRUE;
    if (n > 0) {
        if (w->state->onOutput) w->state->onOutput(std::string(buf, static_cast<size_t>(n)));
        return TRUE;
    }
    ::close(w->fd);
    w->fd = -1;
    --w->state->openPipes;
    auto keep = w->state;  // the callback may drop its owner
    keep->MaybeFinish();
    // FALSE removes the source, which runs FreePipeWatch.
    return FALSE;
}

void FreePipeWatch(gpointer data) {
    auto* w = static_cast<PipeWatch*>(data);
    if (w->fd >= 0) ::close(w->fd);
    delete w;
}

struct ProcessWatch {
    std::shared_ptr<OutputProcess::State> state;
};

void ProcessEnded(GPid pid, gint status, gpointer data) {
    g_spawn_close_pid(pid);
    // A local copy of the shared_ptr keeps the State alive through MaybeFinish.
    auto keep = static_cast<ProcessWatch*>(data)->state;
    keep->exited = true;
    keep->status = status;
    keep->MaybeFinish();
}

void FreeProcessWatch(gpointer data) { delete static_cast<ProcessWatch*>(data); }

void WatchPipe(const std::shared_ptr<OutputProcess::State>& state, int fd) {
    GIOChannel* ch = g_io_channel_unix_new(fd);
    // The channel must not close the fd; PipeReadable or FreePipeWatch does.
    g_io_channel_set_close_on_unref(ch, FALSE);
    // Counted before the watch exists, so an exit seen earlier cannot finish while this pipe is
    // still open.
    ++state->openPipes;
    g_io_add_watch_full(ch, G_PRIORITY_DEFAULT, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                        PipeReadable, new PipeWatch{state, fd}, FreePipeWatch);
    // Drops this function's reference; the added watch holds its own.
    g_io_channel_unref(ch);
}

}  // namespace

// Only silences the callbacks; the watches keep the State until the pipes end and the child is
// reaped.
OutputProcess::~OutputProcess() {
    if (state_) {
        state_->onOutput = nullptr;
        state_->onExit = nullptr;
    }
}

// False before any Start.
bool OutputProcess::Running() const { return state_ && !state_->finished; }

void OutputProcess::Start(const std::vector<std::string>& argv, const std::string& workDir,
                          std::function<void(const std::string&)> onOutput, std::function<void(int)> onExit) {
    if (argv.empty() || argv.front().empty())
        throw ProgramError("Es wurde kein Programm zum Starten angegeben.");
    std::vector<char*> cargv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    GPid pid = 0;
    int out = -1, err = -1;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    // stdin is not piped (nullptr); an empty workDir keeps the current folder.
    if (!g_spawn_async_with_pipes(workDir.empty() ? nullptr : workDir.c_str(), cargv.data(), nullptr, flags,
                                  nullptr, nullptr, &pid, nullptr, &out, &err, &error)) {
        std::string why = error && error->message ? error->message : "";
        if (error) g_error_free(error);
        std::string text = "Das Programm \"" + argv.front() + "\" konnte nicht gestartet werden.";
        if (!why.empty()) text += "\n" + why;
        throw ProgramError(text);
    }
    // Reached only after a successful spawn, so a failing Start leaves an earlier run reporting.
    if (state_) {  // an earlier run reports nothing more
        state_->onOutput = nullptr;
        state_->onExit = nullptr;
    }
    state_ = std::make_shared<State>();
    state_->onOutput = std::move(onOutput);
    state_->onExit = std::move(onExit);
    // Both pipes are watched before the child watch is added.
    WatchPipe(state_, out);
    WatchPipe(state_, err);
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, ProcessEnded, new ProcessWatch{state_}, FreeProcessWatch);
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::vector<std::string> RunProgramArgs(const std::string& Exe, const std::string& Param) {
    std::vector<std::string> argv{Exe};
    // Param stays one argument even when it holds blanks.
    if (!Param.empty()) argv.push_back(Param);
    return argv;
}

void RunProgram(const std::string& Exe, const std::string& Param) {
    StartProcess(RunProgramArgs(Exe, Param));
}

int DetectDesktopFrom(const std::string& gnomeSessionId, const std::string& desktopSession,
                      const std::string& kdeFullSession) {
    // Traced: no session id with DESKTOP_SESSION "kde" or any KDE_FULL_SESSION gives 1; none of
    // these gives 0; any other session id, or DESKTOP_SESSION "gnome", gives 2.
    if (gnomeSessionId == "this-is-deprecated") return 3;
    if (gnomeSessionId.empty() && desktopSession != "gnome")
        return !kdeFullSession.empty() || desktopSession == "kde" ? 1 : 0;
    return 2;
}

int DetectDesktop() {
    return DetectDesktopFrom(Env("GNOME_DESKTOP_SESSION_ID"), Env("DESKTOP_SESSION"),
                             Env("KDE_FULL_SESSION"));
}

std::vector<std::string> DesktopOpener(int kind) {
    switch (kind) {
        case 1: return {"kfmclient", "exec"};
        case 2: return {"gnome-open"};
        case 3: return {"gvfs-open"};
        default: return {};
    }
}

std::vector<std::string> ShellOpenArgs(int desktopKind, const std::string& FileName,
                                       const std::string& Opener, const std::string& Params) {
    const std::string lower = AsciiLower(FileName);
    bool marked = false;
    for (const char* m : {".htm", ".de", ".txt", "mailto", "http:", "www."})
        if (lower.find(m) != std::string::npos) marked = true;
    // Neither an existing file nor marked: only an existing folder is opened, with the desktop
    // opener and the name.
    if (!FileExists(FileName) && !marked) {
        // A folder goes to the desktop opener; on an unknown desktop nothing is started.
        std::vector<std::string> argv = DirectoryExists(FileName) ? DesktopOpener(desktopKind)
                                                                  : std::vector<std::string>{};
        if (!argv.empty()) argv.push_back(FileName);
        return argv;
    }
    if (FileName.empty()) return {};
    // Opener replaces the desktop opener; Params comes before the file name.
    std::vector<std::string> argv = Opener.empty() ? DesktopOpener(desktopKind)
                                                   : std::vector<std::string>{Opener};
    if (argv.empty()) return {};
    if (!Params.empty()) argv.push_back(Params);
    argv.push_back(FileName);
    return argv;
}

int ShellOpen(int /*Handle*/, const std::string& FileName, const std::string& Opener,
              const std::string& Params) {
    const std::vector<std::string> argv = ShellOpenArgs(DetectDesktop(), FileName, Opener, Params);
    if (argv.empty()) return -1;
    try {
        StartProcess(argv);
    } catch (const ProgramError&) {
        return -1;
    }
    return 0;
}

bool OpenDocumentSafe(const std::string& Path) {
    const std::vector<std::vector<std::string>> openers = {
        {"xdg-open"}, {"kfmclient", "exec"}, {"gnome-open"}};
    for (std::vector<std::string> argv : openers) {
        // The full path found on PATH replaces the name; unique_ptr frees GLib's string.
        std::unique_ptr<gchar, decltype(&g_free)> found(g_find_program_in_path(argv[0].c_str()), g_free);
        if (!found) continue;
        argv[0] = found.get();
        argv.push_back(Path);
        // A ProgramError from this start propagates; later openers are not tried.
        StartProcess(argv);
        return true;
    }
    throw ProgramError("Kein Programm zum Öffnen von \"" + Path +
                       "\" gefunden (xdg-open, kfmclient, gnome-open).");
}

#ifndef QAVI_HELP_INSTALL_DIR
// Appended to the program's folder, so it is relative to where the executable lies.
#define QAVI_HELP_INSTALL_DIR "../share/qavi/help"
#endif

std::vector<std::string> HelpFolders(const std::string& programFile) {
    const std::string dir = ExtractFilePath(programFile);
    return {dir + "help", dir + QAVI_HELP_INSTALL_DIR};
}

std::string FindHelpPage(const std::string& programFile, const std::string& Page) {
    // An empty page or one with "/" is refused, so only a file directly in a help folder can be
    // found.
    if (Page.empty() || Page.find('/') != std::string::npos) return {};
    for (const std::string& folder : HelpFolders(programFile))
        if (FileExists(IncludeSlash(folder) + Page)) return IncludeSlash(folder) + Page;
    return {};
}

std::string& HelpProgramFile() {
    // Read once on first call from /proc/self/exe; "" when the link cannot be read. Returned by
    // reference so it can be overwritten.
    static std::string file = [] {
        std::unique_ptr<gchar, decltype(&g_free)> exe(g_file_read_link("/proc/self/exe", nullptr), g_free);
        return std::string(exe ? exe.get() : "");
    }();
    return file;
}

void ShowHelpTopic(const std::string& Page) {
    const std::string file = FindHelpPage(HelpProgramFile(), Page);
    if (file.empty()) {
        const std::vector<std::string> folders = HelpFolders(HelpProgramFile());
        // HelpFolders always returns two entries, so both indexes exist.
        throw ProgramError("Die Hilfeseite \"" + Page + "\" ist nicht installiert.\nGesucht in: " + folders[0] +
                           ", " + folders[1]);
    }
    OpenDocumentSafe(file);
}

}  // namespace qavi
