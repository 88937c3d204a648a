// Files at the size limit, opened as a user opens them: the built program started with one file
// on its command line, a home of its own for each run. Texts of exactly the limit: a Pascal unit,
// a text of one-letter lines, one of empty lines (the most lines, the slowest to load), a sparse
// file (one line of NUL bytes); and a 2 GB sparse file above it, which must bring its message at
// once. Timed from the start of the process until the main loop answers a ping of the first
// window; the peak memory (VmHWM) two seconds later; the end on SIGTERM with its exit code.
// Medians of 3 runs, and the worst.
// Goals: answers within 3,000 ms, peak below 1,024 MB, exit code 0.
// The program is the one built beside this bench, or the one named by the first argument.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchUnit.h"
#include "ProgramWindow.h"
#include "common/OpenLimit.h"

namespace fs = std::filesystem;
using namespace progwin;

namespace {

// A text of exactly size bytes: piece repeated, cut at the end, ending with a line break.
void WriteRepeated(const fs::path& p, const std::string& piece, std::int64_t size) {
    std::ofstream out(p, std::ios::binary);
    std::string block;
    while (block.size() < (1u << 20)) block += piece;
    std::int64_t left = size;
    while (left > static_cast<std::int64_t>(block.size())) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        left -= static_cast<std::int64_t>(block.size());
    }
    out.write(block.data(), static_cast<std::streamsize>(left - 1));
    out.put('\n');
}

void WriteSparse(const fs::path& p, std::int64_t size) {
    std::ofstream(p, std::ios::binary).flush();
    fs::resize_file(p, static_cast<std::uintmax_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : QAVI_EXE;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const std::int64_t limit = qavi::kOpenLimitBytes;
    WriteRepeated(dir / "Unit.pas", MakeUnit(2000), limit);
    WriteRepeated(dir / "Lines.txt", "x\n", limit);
    WriteRepeated(dir / "Empty.txt", "\n", limit);
    WriteSparse(dir / "Sparse.pas", limit);
    WriteSparse(dir / "Huge.pas", 2LL << 30);
    struct Case {
        const char* what;
        fs::path file;
    } cases[] = {
        {"Pascal unit at the limit", dir / "Unit.pas"},
        {"one-letter lines at the limit", dir / "Lines.txt"},
        {"empty lines at the limit", dir / "Empty.txt"},
        {"sparse file at the limit", dir / "Sparse.pas"},
        {"2 GB sparse file (its message)", dir / "Huge.pas"},
    };
    std::printf("%s, limit %lld bytes, load %.2f; medians (worst) of 3 runs\n", program.c_str(),
                static_cast<long long>(limit), LoadAverage());
    std::printf("  %-32s %18s %18s %10s %5s\n", "file", "answers (goal 3 s)", "peak (goal 1 GB)", "SIGTERM", "exit");
    int failed = 0;
    for (const Case& c : cases) {
        std::vector<double> answers, peak, end;
        int worstExit = 0;
        for (int i = 0; i < 3; ++i) {
            const Started s = StartAndWait(d, program, dir / "home", {c.file.string()}, 60000);
            double endMs = -1, peakMb = -1;
            int exitCode = -1;
            if (s.pid > 0) {
                // What the first seconds of work after the window add counts too.
                for (unsigned long serial = 2; s.answers >= 0 && serial < 40; ++serial) {
                    Ping(d, s.window, serial, 10000);
                    ::usleep(50000);
                }
                peakMb = PeakMb(s.pid);
                exitCode = EndBySignal(s.pid, endMs);
            }
            peak.push_back(peakMb);
            answers.push_back(s.answers);
            end.push_back(endMs);
            if (exitCode != 0 || s.answers < 0) worstExit = exitCode != 0 ? exitCode : -1;
        }
        const bool over = *std::max_element(answers.begin(), answers.end()) > 3000 ||
                          *std::max_element(peak.begin(), peak.end()) >= 1024;
        if (worstExit != 0) ++failed;
        std::printf("  %-32s %7.0f (%5.0f) ms %7.0f (%5.0f) MB %7.0f ms %5d%s\n", c.what, Median(answers),
                    *std::max_element(answers.begin(), answers.end()), Median(peak),
                    *std::max_element(peak.begin(), peak.end()), Median(end), worstExit, over ? "  OVER GOAL" : "");
    }
    XCloseDisplay(d);
    fs::remove_all(dir);
    return failed ? 1 : 0;
}
