// Bookmarks and the go-to-routine dialog: what restoring nine bookmarks and the fold state adds
// to opening the 60,000-line unit of the editor bench, and one keystroke in the dialog's filter
// over 5,000 routines (the list refilled).
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchUnit.h"
#include "BenchUtil.h"
#include "common/uCommon.h"
#include "editor/Bookmarks.h"
#include "editor/childSource.h"
#include "editor/fGotoProc.h"

using namespace qavi;

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = dir;
    env.HOME = dir;
    Folders folders = ResolveFolders(env, "qavi");
    ForceDirectories(folders.ConfigDir);
    SetAppFolders(folders);

    const std::string file = dir + "/BenchUnit.pas";
    std::ofstream(file, std::ios::binary) << MakeUnit(60000);
    EditorHost host;  // the bookmarks of every file, as the main window keeps them
    auto open = [&] {
        Tchild_Source c(&host);
        c.DoOpenFile("open", file, false, "");
    };
    const double plain = BestMs(5, open);

    // Nine bookmarks spread over the unit, and every routine folded.
    std::vector<std::string> entries;
    for (int n = 1; n <= 9; ++n) entries.push_back(MakeBookmarkEntry(n, n * 6000, "  total := 0;"));
    host.Positions().PositionInfo = {PositionInfoLine(file, entries)};
    {
        Tchild_Source c(&host);
        c.DoOpenFile("open", file, false, "");
        c.AdvMemo1.FoldAll();
        std::ofstream(c.FoldFileName(), std::ios::binary) << c.AdvMemo1.GetFoldState() << "\n";
    }
    const double restored = BestMs(5, open);
    std::printf("open 60,000 lines           %8.1f ms  (with 9 bookmarks and the fold state %.1f ms: +%.1f ms; target <= +20)\n",
                plain, restored, restored - plain);

    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i) {
        lines.push_back("procedure TWorker.Routine" + std::to_string(i) + "(const AValue: Integer);");
        lines.push_back("begin");
        lines.push_back("end;");
    }
    Tf_GotoProc dlg;
    dlg.FillFromLines(lines);
    dlg.show();
    while (gtk_events_pending()) gtk_main_iteration_do(false);
    std::vector<double> keys;
    for (const char* typed : {"r", "ro", "rou", "rout", "routine4", "routine", ""})
        keys.push_back(BestMs(1, [&] { dlg.edFind.set_text(typed); }));
    const double worst = *std::max_element(keys.begin(), keys.end());
    std::printf("go-to filter, one keystroke %8.2f ms  (worst of %zu over %d routines; first %.2f; target <= 10)\n", worst,
                keys.size(), 5000, keys.front());
    std::filesystem::remove_all(dir);
    return 0;
}
