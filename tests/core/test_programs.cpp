/*
 * Tests how external programs are started and how the desktop opener is chosen. StubPath puts
 * recording shell stubs first on PATH, so each test can read back the exact argument vector a
 * started program received. Starting reports failures as ProgramError, and a callback gets the raw
 * wait status. Desktop detection turns three environment values into a kind number, and that kind
 * picks the opener command. OutputProcess delivers merged output and then the status. Child
 * watches and output only arrive while the GLib main context is iterated, so each test keeps
 * iterating it until its record or callback shows up.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/Programs.h"
#include "common/uCommon.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

// A temporary folder with stub programs that record their arguments (NUL-separated) in a
// file named after the stub; the folder is put in front of PATH while the object lives.
class StubPath {
public:
    StubPath() {
        // mkdtemp replaces the six X in place and creates a uniquely named folder, so each
        // StubPath gets its own folder, including the one made on each pass of the first test.
        char tmpl[] = "/tmp/qavi-programs-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        const char* p = std::getenv("PATH");
        // An unset PATH is saved as the empty string, so the destructor sets PATH to "" rather
        // than unsetting it.
        oldPath_ = p ? p : "";
        ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    // Restores PATH before deleting the folder. A ScopedEnv that changes PATH inside a test must
    // be declared after its StubPath, so that it is destroyed first and the saved values unwind in
    // order.
    ~StubPath() {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // Writes a stub into sub (relative to the folder) and returns its full path.
    std::string AddStub(const std::string& name, const std::string& sub = "") {
        fs::path folder = dir_ / sub;
        fs::create_directories(folder);
        fs::path exe = folder / name;
        // The stub writes each argument followed by a NUL into a .tmp file and renames it onto
        // out-<name> only when done, so ArgsOf never reads a half-written record. With no
        // arguments the record is an empty file. Records go to the folder root whatever sub the
        // stub sits in.
        std::ofstream(exe) << "#!/bin/sh\n"
                           << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << Out(name)
                           << ".tmp'\n"
                           << "mv '" << Out(name) << ".tmp' '" << Out(name) << "'\n";
        // fs::permissions replaces the mode by default, leaving rwx for the owner only; without
        // the execute bit the stub could not be started.
        fs::permissions(exe, fs::perms::owner_all);
        return exe.string();
    }
    std::string Out(const std::string& name) const { return (dir_ / ("out-" + name)).string(); }
    // Waits (running the main context, so the child watch reaps) until the stub has written
    // its record, then returns the recorded arguments.
    std::vector<std::string> ArgsOf(const std::string& name) const {
        // Up to 2000 passes of 10 ms, about 20 s. Each pass first drains all pending events
        // without blocking, so the child watch can reap the stub. If no record appears, the read
        // below yields no arguments and the caller's comparison fails.
        for (int i = 0; i < 2000 && !fs::exists(Out(name)); ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            ::usleep(10000);
        }
        std::ifstream in(Out(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::string> args;
        std::string s = ss.str(), cur;
        // Each NUL ends one argument, so the record a b\0 gives {"a b"} and an empty record gives
        // {}.
        for (char c : s) {
            if (c == '\0') {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return args;
    }
    std::string Dir() const { return dir_.string(); }

private:
    fs::path dir_;
    std::string oldPath_;
};

// Sets a variable, or unsets it for a null value, for the object's lifetime, and restores the
// previous state, including absence, on destruction.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        // had_ is taken before the change, so a variable that was absent is unset again rather
        // than set to an empty string.
        had_ = std::getenv(name) != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace

// Each value gets a fresh stub folder, so a record from an earlier pass cannot satisfy ArgsOf. The
// $(touch x) value would create ./x if any shell evaluated the parameter.
TEST(Programs, RunProgramPassesTheParameterAsOneArgument) {
    const std::string tricky[] = {"a b", "a \"b\" c.pas", "it's; $(touch x) `id` * ~ \\n", "-x"};
    for (const std::string& param : tricky) {
        StubPath stubs;
        stubs.AddStub("qavi-stub");
        RunProgram("qavi-stub", param);
        EXPECT_EQ(stubs.ArgsOf("qavi-stub"), std::vector<std::string>{param}) << param;
        EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
    }
    StubPath stubs;
    stubs.AddStub("qavi-stub");
    // An empty parameter adds no argument at all, not one empty argument.
    RunProgram("qavi-stub", "");
    EXPECT_EQ(stubs.ArgsOf("qavi-stub"), std::vector<std::string>{});
}

TEST(Programs, ProgramPathWithBlanksIsOneProgram) {
    StubPath stubs;
    // The stub sits in a folder whose name has a blank and is started by its full path, so the
    // blank must not split the program name.
    const std::string exe = stubs.AddStub("ide", "My Tools");
    RunProgram(exe, "/home/u/Projekt eins/App.dpr");
    EXPECT_EQ(stubs.ArgsOf("ide"), std::vector<std::string>{"/home/u/Projekt eins/App.dpr"});
}

TEST(Programs, StartFailureRaisesAndExitIsReported) {
    StubPath stubs;
    EXPECT_THROW(RunProgram("qavi-no-such-program", "x"), ProgramError);
    EXPECT_THROW(RunProgram(stubs.Dir() + "/missing/ide", ""), ProgramError);
    // An empty argument vector is refused like a program that cannot start.
    EXPECT_THROW(StartProcess({}), ProgramError);
    try {
        RunProgram("qavi-no-such-program", "");
    } catch (const ProgramError& e) {
        // Only this part of the message is checked: the quoted program name and the German
        // start-failure text.
        EXPECT_NE(std::string(e.what()).find("\"qavi-no-such-program\" konnte nicht gestartet werden"),
                  std::string::npos);
    }
    // The child watch reaps the program and hands on its exit status.
    bool ended = false;
    int status = -1;
    // The callback receives the raw wait status, which WIFEXITED and WEXITSTATUS decode below. The
    // loop blocks in the main context until the child watch fires.
    StartProcess({"sh", "-c", "exit 3"}, [&](int s) {
        ended = true;
        status = s;
    });
    while (!ended) g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(Programs, DesktopKinds) {
    // In this table, session "kde" or KDE_FULL_SESSION "true" gives 1, session "gnome" gives 2,
    // and everything else gives 0. A GNOME session id of "this-is-deprecated" gives 3 over any
    // other value, and a different non-empty id ("Default") gives 2 even with a kde session.
    struct Case {
        const char* gnomeId;
        const char* session;
        const char* kdeFull;
        int kind;
    } cases[] = {
        {"", "kde", "", 1},
        {"", "gnome", "", 2},
        {"", "", "true", 1},
        {"", "xfce", "", 0},
        {"", "", "", 0},
        {"this-is-deprecated", "kde", "true", 3},
        {"this-is-deprecated", "", "", 3},
        {"Default", "kde", "", 2},
        {"", "KDE", "", 0},  // compared exactly
        {"", "Gnome", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectDesktopFrom(c.gnomeId, c.session, c.kdeFull), c.kind)
            << c.gnomeId << "|" << c.session << "|" << c.kdeFull;

    // DetectDesktop reads the same three variables. ScopedEnv b also undoes the direct setenv and
    // unsetenv of DESKTOP_SESSION below when the test ends.
    ScopedEnv a("GNOME_DESKTOP_SESSION_ID", nullptr), b("DESKTOP_SESSION", "kde"),
        k("KDE_FULL_SESSION", nullptr);
    EXPECT_EQ(DetectDesktop(), 1);
    ::setenv("DESKTOP_SESSION", "gnome", 1);
    EXPECT_EQ(DetectDesktop(), 2);
    ::unsetenv("DESKTOP_SESSION");
    EXPECT_EQ(DetectDesktop(), 0);

    // Each kind maps to the command prefix that the opened name is appended to; kind 0 has none.
    EXPECT_EQ(DesktopOpener(0), std::vector<std::string>{});
    EXPECT_EQ(DesktopOpener(1), (std::vector<std::string>{"kfmclient", "exec"}));
    EXPECT_EQ(DesktopOpener(2), std::vector<std::string>{"gnome-open"});
    EXPECT_EQ(DesktopOpener(3), std::vector<std::string>{"gvfs-open"});
}

TEST(Programs, ShellOpenArgumentVectors) {
    StubPath stubs;
    const std::string file = stubs.Dir() + "/Mein Dokument.pdf";
    std::ofstream(file) << "x";
    const std::string folder = stubs.Dir() + "/Ein Ordner";
    fs::create_directories(folder);
    using V = std::vector<std::string>;
    // An explicit opener replaces the desktop one, and params go in as a single argument before
    // the name. URLs, MAILTO and a missing .htm path are passed on. A missing .pas path, an empty
    // name, or kind 0 without an opener give an empty vector, meaning nothing is started.
    struct Case {
        int kind;
        std::string name, opener, params;
        V argv;
    } cases[] = {
        {1, file, "", "", {"kfmclient", "exec", file}},
        {2, file, "", "", {"gnome-open", file}},
        {0, file, "", "", {}},                   // no opener known: nothing
        {0, folder, "", "", {}},                 // never runs the folder name itself
        {3, folder, "", "", {"gvfs-open", folder}},
        {2, "/nirgends/hilfe.htm", "", "", {"gnome-open", "/nirgends/hilfe.htm"}},
        {2, "http://example.org/a b", "", "", {"gnome-open", "http://example.org/a b"}},
        {1, "MAILTO:x@y.de", "", "", {"kfmclient", "exec", "MAILTO:x@y.de"}},
        {2, "/nirgends/unit.pas", "", "", {}},   // missing, no marker
        {2, "", "", "", {}},
        {0, file, "viewer", "", {"viewer", file}},
        {0, file, "viewer", "--new window", {"viewer", "--new window", file}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellOpenArgs(c.kind, c.name, c.opener, c.params), c.argv) << c.kind << " " << c.name;
}

TEST(Programs, ShellOpenAndOpenDocumentStartTheOpener) {
    StubPath stubs;
    stubs.AddStub("gnome-open");
    // The quotes and blanks in this name must reach the opener unchanged, as one argument.
    const std::string file = stubs.Dir() + "/a \"b\" c.txt";
    std::ofstream(file) << "x";
    {
        ScopedEnv a("GNOME_DESKTOP_SESSION_ID", nullptr), b("DESKTOP_SESSION", "gnome");
        // With DESKTOP_SESSION "gnome", ShellOpen returns 0 after starting the gnome-open stub,
        // which receives the file as its only argument.
        EXPECT_EQ(ShellOpen(0, file, "", ""), 0);
        EXPECT_EQ(stubs.ArgsOf("gnome-open"), std::vector<std::string>{file});
    }
    {
        ScopedEnv a("GNOME_DESKTOP_SESSION_ID", nullptr), b("DESKTOP_SESSION", nullptr),
            k("KDE_FULL_SESSION", nullptr);
        // No desktop variable is set, so there is no opener and the result is -1.
        EXPECT_EQ(ShellOpen(0, file, "", ""), -1);
    }
    {
        // The opener is missing: nothing started.
        ScopedEnv a("GNOME_DESKTOP_SESSION_ID", "this-is-deprecated");
        // PATH holds only the stub folder, which has no gvfs-open, so the opener for this session
        // id cannot start. ShellOpen returns -1 here instead of throwing.
        ScopedEnv p("PATH", stubs.Dir().c_str());
        EXPECT_EQ(ShellOpen(0, file, "", ""), -1);
    }

    stubs.AddStub("xdg-open");
    EXPECT_TRUE(OpenDocumentSafe("https://example.org/?a=1&b=2"));
    EXPECT_EQ(stubs.ArgsOf("xdg-open"), std::vector<std::string>{"https://example.org/?a=1&b=2"});
    // A PATH naming a folder that does not exist finds no xdg-open, and OpenDocumentSafe throws.
    // This ScopedEnv is destroyed before stubs, so the stub PATH is restored first.
    ScopedEnv p("PATH", (stubs.Dir() + "/leer").c_str());
    EXPECT_THROW(OpenDocumentSafe(file), ProgramError);
}

TEST(Programs, HelpPagesBesideTheProgramThenInstalled) {
    // The folder beside the executable comes first, then ../share/qavi/help relative to it; the
    // path is not normalised.
    EXPECT_EQ(HelpFolders("/opt/q/bin/qavi"),
              (std::vector<std::string>{"/opt/q/bin/help", "/opt/q/bin/../share/qavi/help"}));
    StubPath dirs;
    const std::string built = dirs.Dir() + "/build/", installed = dirs.Dir() + "/inst/";
    fs::create_directories(built + "help");
    fs::create_directories(installed + "bin");
    fs::create_directories(installed + "share/qavi/help");
    std::ofstream(built + "help/Index.htm") << "<html></html>";
    std::ofstream(installed + "share/qavi/help/Index.htm") << "<html></html>";
    // FindHelpPage returns the page in the first listed folder that has it: the build tree finds
    // help/ beside the program, and the installed tree falls through to share. A missing page
    // gives "". So does a name with .., even though ../help/Index.htm would reach an existing file
    // here.
    EXPECT_EQ(FindHelpPage(built + "qavi", "Index.htm"), built + "help/Index.htm");
    EXPECT_EQ(FindHelpPage(installed + "bin/qavi", "Index.htm"), installed + "bin/../share/qavi/help/Index.htm");
    EXPECT_EQ(FindHelpPage(built + "qavi", "fehlt.htm"), "");
    EXPECT_EQ(FindHelpPage(built + "qavi", "../help/Index.htm"), "");

    // A page that is not installed is reported, not handed to the desktop.
    const std::string saved = HelpProgramFile();
    // HelpProgramFile() yields the stored program path by reference. The test points it at a
    // folder with no help and restores it afterwards; EXPECT_THROW catches the throw, so the
    // restore always runs.
    HelpProgramFile() = dirs.Dir() + "/nirgends/qavi";
    EXPECT_THROW(ShowHelpTopic("Index.htm"), ProgramError);
    HelpProgramFile() = saved;
}

namespace {
// Runs the main context until done() or about 10 s have passed.
void IterateUntil(const std::function<bool()>& done) {
    // Each pass drains pending events without blocking before sleeping 10 ms.
    for (int i = 0; i < 1000 && !done(); ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        ::usleep(10000);
    }
}
}  // namespace

TEST(Programs, OutputProcessCollectsBothStreamsThenTheExitCode) {
    struct Case {
        const char* script;
        std::string output;
        int code;
    };
    // stdout and stderr arrive in one string. The 200000-byte case only ends if the pipe is read
    // while the child runs. The kill case ends by a signal, which ExitCodeOf reports as -1. status
    // starts at -100 so a callback that never ran stays visible.
    const Case cases[] = {
        {"printf 'a\\nb'; printf 'c' >&2; exit 3", "a\nbc", 3},
        {"exit 0", "", 0},
        {"head -c 200000 /dev/zero | tr '\\0' x", std::string(200000, 'x'), 0},  // more than a pipe holds
        {"kill -9 $$", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        OutputProcess p;
        std::string out;
        int status = -100;
        bool ended = false;
        // status = st, ended = true sets both through the comma operator.
        p.Start({"/bin/sh", "-c", c.script}, "", [&](const std::string& s) { out += s; },
                [&](int st) { status = st, ended = true; });
        EXPECT_TRUE(p.Running());
        IterateUntil([&] { return ended; });
        ASSERT_TRUE(ended);
        EXPECT_FALSE(p.Running());
        // Both streams arrive, in any order between them.
        std::string sorted = out, want = c.output;
        // Sorting both strings compares them as multisets of characters, so "a\nbc" also matches
        // "ca\nb" whichever stream arrives first.
        std::sort(sorted.begin(), sorted.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sorted, want);
        EXPECT_EQ(ExitCodeOf(status), c.code);
    }
    // The working folder is the one given; a program dropped before it ends reports nothing.
    {
        OutputProcess p;
        std::string out;
        // pwd shows the child runs in the given working folder. An empty end callback is accepted.
        p.Start({"/bin/sh", "-c", "pwd"}, "/usr", [&](const std::string& s) { out += s; }, {});
        IterateUntil([&] { return !p.Running(); });
        EXPECT_EQ(out, "/usr\n");
    }
    bool called = false;
    {
        // p is destroyed at the end of this block while the child still sleeps. The 0.5 s of
        // iterations below outlast the 0.2 s sleep, and neither callback may run.
        OutputProcess p;
        p.Start({"/bin/sh", "-c", "sleep 0.2; echo spät"}, "", [&](const std::string&) { called = true; },
                [&](int) { called = true; });
    }
    for (int i = 0; i < 50; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        ::usleep(10000);
    }
    EXPECT_FALSE(called);
    OutputProcess p;
    // A program path that does not exist throws from Start and leaves the process not running.
    EXPECT_THROW(p.Start({"/nirgends/dcc32"}, "", {}, {}), ProgramError);
    EXPECT_FALSE(p.Running());
}
