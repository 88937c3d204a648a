// Reads a generated Delphi project of 2,000 units with forms and builds its tree.
// Goal: read + tree <= 100 ms.
#include "projects/ProjectReaders.h"
#include "projects/ProjectTree.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

// Writes a generated project into a fresh temporary folder, then times ReadProject and
// BuildProjectTree together, ten times.
int main() {
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const int units = 2000;
    {
        std::ofstream dpr(dir / "Big.dpr");
        dpr << "program Big;\n\nuses\n  Vcl.Forms,\n";
        for (int i = 0; i < units; ++i) {
            std::string name = "Unit" + std::to_string(i);
            // i % 3 is tested first: 0 and 21 go to sub\, 7 and 14 go to ..\common\, and 1 stays
            // beside the project. The paths use backslashes, as in a .dpr.
            std::string folder = i % 3 == 0 ? "sub\\" : (i % 7 == 0 ? "..\\common\\" : "");
            dpr << "  " << name << " in '" << folder << name << ".pas' {Form" << i << "}"
                << (i + 1 < units ? ",\n" : ";\n");
            // Only units beside the project get a .pas and a .dfm. The entries in sub and
            // ..\common name files that do not exist.
            if (folder.empty()) {
                std::ofstream(dir / (name + ".pas")) << "unit " << name << ";\nend.\n";
                std::ofstream(dir / (name + ".dfm")) << "object Form" << i << ": TForm\nend\n";
            }
        }
        dpr << "\n{$R *.res}\n\nbegin\nend.\n";
        std::ofstream(dir / "Big.dproj") << "<Project>\n  <ProjectVersion>18.2</ProjectVersion>\n"
                                            "  <FrameworkType>VCL</FrameworkType>\n</Project>\n";
        // The 200 empty Pascal files and 50 text files lie in the folder but are not in the uses
        // list.
        for (int i = 0; i < 200; ++i) std::ofstream(dir / ("Extra" + std::to_string(i) + ".pas")) << "";
        for (int i = 0; i < 50; ++i) std::ofstream(dir / ("note" + std::to_string(i) + ".txt")) << "";
    }

    const int runs = 10;
    double best = 1e9, total = 0;
    size_t nodes = 0;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        qavi::ProjectReadResult read = qavi::ReadProject((dir / "Big.dpr").string());
        qavi::ProjectTree tree = qavi::BuildProjectTree(read);
        auto t1 = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        best = std::min(best, ms);
        total += ms;
        // nodes keeps the count from the last run; every run reads the same files.
        nodes = tree.Nodes.size();
    }
    std::printf("project of %d units with forms: %zu tree nodes\n", units, nodes);
    std::printf("read + tree: best %.2f ms, mean %.2f ms over %d runs (target <= 100 ms)\n", best,
                total / runs, runs);
    fs::remove_all(dir);
    return 0;
}
