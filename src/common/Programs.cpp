#include "common/Programs.h"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct ExitWatch {
    std::function<void(int)> onExit;
};

void ChildEnded(GPid pid, gint status, gpointer data) {
    g_spawn_close_pid(pid);
    auto* w = static_cast<ExitWatch*>(data);
    if (w->onExit) w->onExit(status);
}

void FreeWatch(gpointer data) { delete static_cast<ExitWatch*>(data); }

// "scheme:…" (letters, digits, "+", "-", "." before the colon) or "www.…".
bool IsAddress(const std::string& s) {
    if (s.rfind("www.", 0) == 0) return true;
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// What a started program gets for a document: an address as it is, a name as an absolute path.
std::string DocumentArgument(const std::string& name) { return IsAddress(name) ? name : AbsolutePath(name); }

}  // namespace

int StartProcess(const std::vector<std::string>& argv, std::function<void(int status)> onExit) {
    if (argv.empty() || argv.front().empty())
        throw ProgramError("Es wurde kein Programm zum Starten angegeben.");
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, cargv.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        std::string why = error && error->message ? error->message : "";
        if (error) g_error_free(error);
        std::string text = "Das Programm \"" + argv.front() + "\" konnte nicht gestartet werden.";
        if (!why.empty()) text += "\n" + why;
        throw ProgramError(text);
    }
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, ChildEnded, new ExitWatch{std::move(onExit)},
                           FreeWatch);
    return static_cast<int>(pid);
}

std::vector<std::string> RunProgramArgs(const std::string& Exe, const std::string& Param) {
    std::vector<std::string> argv{Exe};
    if (!Param.empty()) argv.push_back(AbsolutePath(Param));
    return argv;
}

void RunProgram(const std::string& Exe, const std::string& Param) {
    StartProcess(RunProgramArgs(Exe, Param));
}

int DetectDesktopFrom(const std::string& gnomeSessionId, const std::string& desktopSession,
                      const std::string& kdeFullSession) {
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
    if (!FileExists(FileName) && !marked) {
        // A folder goes to the desktop opener; on an unknown desktop nothing is started.
        std::vector<std::string> argv = DirectoryExists(FileName) ? DesktopOpener(desktopKind)
                                                                  : std::vector<std::string>{};
        if (!argv.empty()) argv.push_back(AbsolutePath(FileName));
        return argv;
    }
    if (FileName.empty()) return {};
    std::vector<std::string> argv = Opener.empty() ? DesktopOpener(desktopKind)
                                                   : std::vector<std::string>{Opener};
    if (argv.empty()) return {};
    if (!Params.empty()) argv.push_back(Params);
    argv.push_back(DocumentArgument(FileName));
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
        std::unique_ptr<gchar, decltype(&g_free)> found(g_find_program_in_path(argv[0].c_str()), g_free);
        if (!found) continue;
        argv[0] = found.get();
        argv.push_back(DocumentArgument(Path));
        StartProcess(argv);
        return true;
    }
    throw ProgramError("Kein Programm zum Öffnen von \"" + Path +
                       "\" gefunden (xdg-open, kfmclient, gnome-open).");
}

std::string HelpTopicFileName(const std::string& resourcesDir, const std::string& Page) {
    return IncludeSlash(resourcesDir) + "html/" + Page;
}

void ShowHelpTopic(const std::string& Page) {
    ShellOpen(0, HelpTopicFileName(AppFolders().ResourcesDir, Page), "", "");
}

}  // namespace qavi
