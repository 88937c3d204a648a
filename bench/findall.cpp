// Search in project files over a generated project of 6,000 real-shaped units (about 170 MB,
// every fifth in code page 1252 with CR LF): six kinds of term, each timed for the engine
// alone and for the window with its tree filled, against `LC_ALL=C grep -rFin` (`-rFiw` for
// whole words) over the same folder in the same run; medians of 5. Then the import of a
// 60,000-line unit into the method database.
#include <gtkmm/main.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BenchCorpus.h"
#include "BenchUnit.h"
#include "BenchUtil.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "editor/FindAll.h"
#include "editor/MethodLists.h"

// Declared here so RunMs can pass a filtered copy of the process environment to posix_spawnp.
extern char** environ;

using namespace qavi;

namespace {

// Wall time of a program run with its output in a file (grep stops early when it writes to
// /dev/null).
double RunMs(const std::vector<std::string>& argv, const std::string& outFile) {
    // The char pointers point into the strings of argv, which stays alive for the whole call, so
    // no copies are needed.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // LC_ALL=C comes first, then every inherited variable except those starting with "LC_" or
    // "LANG" (which also drops LANGUAGE), so no locale setting from the caller can override the C
    // locale for grep.
    std::vector<std::string> envStore = {"LC_ALL=C"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) envStore.push_back(*e);
    std::vector<char*> env;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output (fd 1) is opened on outFile and truncated on every run, so the
    // file afterwards holds only the last run's output.
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The clock starts before the spawn, so the time includes process start-up, as it would for
    // someone running grep by hand.
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // If the spawn fails, the function returns -1 without waiting; the callers in main do not look
    // at the return value.
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Counts the lines getline yields, so a last line without a newline still counts; a file that
// cannot be opened gives 0.
size_t LineCount(const std::string& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Runs f `runs` times, sorts the wall times and returns the element at size/2; for 5 runs that is
// the third smallest. runs must be at least 1, or v[0] is read from an empty vector.
template <class F>
double MedianMs(int runs, F f) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        v.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The project the window searches, as the main window hands it over.
struct BenchHost : FindAllHost {
    // main fills ProjectFiles with the generated files; Project() hands this state to the window
    // on every call.
    TProjectState project;
    const TProjectState& Project() override { return project; }
};

// The one-minute load average, or -1 if getloadavg cannot deliver it. It is printed before and
// after the rows, so a busy machine shows up beside the timings.
double LoadAverage() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    // mkdtemp replaces the XXXXXX in tmpl in place, which is why tmpl is a mutable string and not
    // a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    const std::string units = dir + "/units";
    std::filesystem::create_directories(units);
    const int unitCount = 6000;
    size_t bytes = 0;
    // WriteProject returns the paths of the written units and sets bytes to their total size,
    // which is printed in MB.
    const std::vector<std::string> files = benchcorpus::WriteProject(units, unitCount, bytes);
    BenchHost host;
    host.project.ProjectFiles = files;
    std::printf("project: %d units, %.1f MB (every 5th code page 1252 with CR LF), %u worker threads, load %.2f\n",
                unitCount, bytes / 1e6, SearchThreadCount(), LoadAverage());

    const std::string out = dir + "/grep.out";
    // A warm-up run with -c whose output is ignored; it reads every file once, so the first timed
    // grep and engine rows don't pay for disk reads.
    RunMs({"grep", "-rFic", "x", units}, out);  // the files into the page cache

    // The window is shown and the event queue is drained before any timing, so realizing the
    // widgets is not counted in the first window row.
    TF_FindAll w(&host);
    w.show();
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
    struct Row {
        const char* name;
        const char* term;
        bool words;
    } rows[] = {
        {"a word in every file", "counter", false}, {"a word with many hits", "torrent", false},
        {"a word in no file", "Quaxelbrumm", false}, {"an umlaut word", "Größe", false},
        {"whole words", "counter", true},           {"whole words, umlauts", "Größe", true},
    };
    std::printf("%-24s %-12s %9s %9s %8s %7s %8s %7s %7s\n", "row", "term", "hits", "grep", "grep ms", "engine",
                "x grep", "window", "x grep");
    std::printf("(hits: lines the engine finds; grep: lines grep prints, its -i folds ASCII only; ms: medians of 5)\n");
    bool held = true;
    double worstShare = 0;
    for (const Row& row : rows) {
        // Whole-word rows use -rFiw without -n, the others -rFin; in both cases grep prints one
        // line per matching line, which is what LineCount compares with the engine's hits.
        const std::vector<std::string> grepArgs = {"grep", row.words ? "-rFiw" : "-rFin", row.term, units};
        const double grepMs = MedianMs(5, [&] { RunMs(grepArgs, out); });
        const size_t grepLines = LineCount(out);
        int hits = 0;
        // hits keeps the value of the last of the five runs. {false, row.words} matches the window
        // settings made below: upper/lower case check off, whole words as the row says.
        const double engineMs = MedianMs(5, [&] {
            hits = TotalHits(SearchFiles(files, row.term, {false, row.words}, SearchThreadCount()));
        });
        // The same search on one thread, with its result discarded, shows how much of the engine
        // time the worker threads save.
        const double oneThreadMs = MedianMs(5, [&] { (void)SearchFiles(files, row.term, {false, row.words}, 1); });
        w.cbFind.get_entry()->set_text(row.term);
        w.cbCheckUpperSize.set_active(false);
        w.cbWholeWords.set_active(row.words);
        // Each run clicks start, waits for the search, then drains the events, so the time
        // includes filling the tree and not just the search.
        const double windowMs = MedianMs(5, [&] {
            w.bnStartSearchClick();
            w.WaitForSearch();
            while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
        });
        // The difference of two medians can come out negative from noise. worstShare starts at 0,
        // so a negative share is never reported as the worst.
        const double share = windowMs - engineMs;
        worstShare = std::max(worstShare, share);
        // A row holds only if its engine median is at most 0.8 of grep's; for example, grep at 500
        // ms allows the engine at most 400 ms.
        held = held && engineMs <= 0.8 * grepMs;
        std::printf("%-24s %-12s %9d %9zu %8.0f %7.0f %7.2fx %7.0f %6.2fx  (window's share %.0f ms; engine on one thread %.0f ms, %.2fx)\n",
                    row.name, row.term, hits, grepLines, grepMs, engineMs, engineMs / grepMs, windowMs, windowMs / grepMs,
                    share, oneThreadMs, oneThreadMs / grepMs);
        // The window's hit label must read "Gefunden: " followed by the engine's count from its
        // last run; a different text is printed and marks the whole bench as not held.
        if (w.lbFound.get_text() != "Gefunden: " + std::to_string(hits)) {
            std::printf("  window and engine disagree: %s\n", w.lbFound.get_text().c_str());
            held = false;
        }
    }
    std::printf("engine <= 0.8x grep on every row: %s; window's share at most %.0f ms (target <= 100); load %.2f\n",
                held ? "yes" : "NO", worstShare, LoadAverage());
    // Called once after all rows, before the import part starts.
    w.Suchergebnisentfernen1Click();

    // Import of a 60,000-line unit.
    MethodDatabase db;
    // The method lists are loaded from the temporary folder, not from the user's settings.
    LoadMethodLists(db, dir);
    std::string unit = MakeUnit(60000);
    const std::string unitFile = dir + "/BigUnit.pas";
    std::ofstream(unitFile, std::ios::binary) << unit;
    // Each run first empties Methods, Hints and Classes, so every import starts from an empty
    // database and db.Methods.size() afterwards counts a single import.
    const double importMs = BestMs(3, [&] {
        db.Methods.clear();
        db.Hints.clear();
        db.Classes.clear();
        ImportMethodFiles(db, {unitFile});
    });
    std::printf("import of a %zu-line unit: %.0f ms, %zu methods (target <= 200 ms)\n", LineCount(unitFile),
                importMs, db.Methods.size());

    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    std::filesystem::remove_all(dir, ec);
    return 0;
}
