// Search in project files over a generated project of 10,000 units (about 200 MB): the
// search window with each option set, tree filled included, against `LC_ALL=C grep -Fin`
// (and `rg -Fin` when installed) over the same files. Then the import of a 60,000-line unit
// into the method database.
#include <gtkmm/main.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BenchUnit.h"
#include "BenchUtil.h"
#include "common/data.h"
#include "common/uCommon.h"
#include "editor/FindAll.h"
#include "editor/MethodLists.h"

extern char** environ;

using namespace qavi;

namespace {

// About 20 KB of Pascal; "Counter" on a few lines of one unit in eight.
std::string MakeProjectUnit(int n) {
    std::string s = "unit U" + std::to_string(n) + ";\n\ninterface\n\nuses SysUtils, Classes;\n\ntype\n";
    s += "  TWorker" + std::to_string(n) + " = class(TObject)\n  private\n    FValue: Integer;\n";
    s += "  public\n    procedure Run(const AValue: Integer);\n  end;\n\nimplementation\n\n";
    int r = 0;
    while (s.size() < 20000) {
        s += "procedure TWorker" + std::to_string(n) + ".Step" + std::to_string(r) + "(const AValue: Integer);\n";
        s += "var\n  i, total: Integer;\nbegin\n  total := 0;\n  for i := 0 to AValue do\n  begin\n";
        s += "    if i mod 3 = 0 then\n      FValue := FValue + i // the running value\n";
        if (n % 8 == 0 && r % 4 == 0) s += "    else if i = 7 then Inc(Counter)\n";
        s += "    else\n      total := total + i * 42;\n  end;\n  FValue := FValue + total;\nend;\n\n";
        ++r;
    }
    return s + "end.\n";
}

// Wall time of a program run with its output in a file (grep stops early when it writes to
// /dev/null).
double RunMs(const std::vector<std::string>& argv, const std::string& outFile) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore = {"LC_ALL=C"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) envStore.push_back(*e);
    std::vector<char*> env;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

size_t LineCount(const std::string& file) {
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    const int units = 10000;
    size_t bytes = 0;
    std::vector<std::string> files;
    for (int i = 0; i < units; ++i) {
        const std::string text = MakeProjectUnit(i);
        const std::string f = dir + "/u" + std::to_string(i) + ".pas";
        std::ofstream(f, std::ios::binary) << text;
        bytes += text.size();
        files.push_back(f);
    }
    ProjectFiles = files;
    std::printf("project: %d units, %.1f MB, %u worker threads\n", units, bytes / 1e6, SearchThreadCount());

    const std::string word = "Counter";
    const std::string out = dir + "/grep.out";
    std::vector<std::string> grepArgs = {"grep", "-Fin", word};
    grepArgs.insert(grepArgs.end(), files.begin(), files.end());
    RunMs(grepArgs, out);  // the files into the page cache
    const double grepMs = BestMs(3, [&] { RunMs(grepArgs, out); });
    const size_t grepLines = LineCount(out);
    std::printf("LC_ALL=C grep -Fin %s: %.0f ms, %zu lines\n", word.c_str(), grepMs, grepLines);
    if (gchar* rg = g_find_program_in_path("rg")) {
        std::vector<std::string> rgArgs = {rg, "-Fin", word};
        rgArgs.insert(rgArgs.end(), files.begin(), files.end());
        std::printf("rg -Fin %s: %.0f ms\n", word.c_str(), BestMs(3, [&] { RunMs(rgArgs, out); }));
        g_free(rg);
    } else {
        std::printf("rg: not installed\n");
    }

    TF_FindAll w(nullptr);
    w.show();
    struct Set {
        const char* name;
        bool matchCase, words;
    } sets[] = {{"no options", false, false}, {"case", true, false}, {"whole words", false, true},
                {"case + whole words", true, true}};
    w.cbFind.get_entry()->set_text(word);
    for (const Set& s : sets) {
        w.cbCheckUpperSize.set_active(s.matchCase);
        w.cbWholeWords.set_active(s.words);
        const double ms = BestMs(3, [&] {
            w.bnStartSearchClick();
            w.WaitForSearch();
        });
        const double engineMs =
            BestMs(3, [&] { (void)SearchFiles(files, word, {s.matchCase, s.words}, SearchThreadCount()); });
        std::printf("search, %-18s %.0f ms, %s (%.2fx grep -Fin); without the window %.0f ms\n", s.name, ms,
                    w.lbFound.get_text().c_str(), ms / grepMs, engineMs);
    }

    // Import of a 60,000-line unit.
    LoadMethodLists(dir);
    std::string unit = MakeUnit(60000);
    const std::string unitFile = dir + "/BigUnit.pas";
    std::ofstream(unitFile, std::ios::binary) << unit;
    const double importMs = BestMs(3, [&] {
        MethodList.clear();
        MethodHintList.clear();
        MethodClassList.clear();
        ImportMethodFiles({unitFile});
    });
    std::printf("import of a %zu-line unit: %.0f ms, %zu methods (target <= 200 ms)\n", LineCount(unitFile),
                importMs, MethodList.size());

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
