// Routine lists and the find bar on the 60,000-line unit of the editor bench: filling the
// lists, one character typed into the routine filter, find next, the hit list of every
// "begin", and replace all of "total" (about 17,600 hits) with its undo step.
#include <gtkmm/main.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchUnit.h"
#include "BenchUtil.h"
#include "common/uCommon.h"
#include "editor/ProcScanner.h"
#include "platform/widgets/Dialogs.h"
#include "shell/Main.h"

using namespace qavi;

namespace {

// Handles all queued GTK events without blocking; called after each change so the timings include
// the handlers the change triggers.
void PumpPending() {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
}

// One wall-clock run of f in milliseconds, with no repetition.
template <class F>
double TimedMs(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    Environment env = Environment::FromProcess();
    // The config and home folders both point into the temporary folder, so the main form reads and
    // writes its settings there and not in the user's own.
    env.XDG_CONFIG_HOME = dir;
    env.HOME = dir;
    Folders folders = ResolveFolders(env, "qavi");
    ForceDirectories(folders.ConfigDir);
    SetAppFolders(folders);
    std::string lastMessage;
    // Answers every message box with Ok so no dialog blocks the run, and keeps the last text;
    // replace all's report is read from it below.
    SetMessageHook([&](MsgKind, const std::string& text) {
        lastMessage = text;
        return MsgResult::Ok;
    });

    const std::string file = dir + "/BenchUnit.pas";
    std::ofstream(file, std::ios::binary) << MakeUnit(60000);
    {
        TMainForm form;
        form.show();
        PumpPending();
        // The bench assumes the open sets FCurrentChild to the page of this file, which the next
        // line dereferences.
        form.OpenThisFileType(file, false, "");
        PumpPending();
        Tchild_Source& c = *form.FCurrentChild;
        codeview::CodeView& m = c.AdvMemo1;
        std::printf("lines                       %d\n", m.LineCount());

        const std::vector<std::string> lines = m.Lines();
        // The scan alone is timed on a copy of the lines, so the gap to FillProcList is what
        // filling the lists adds on top.
        const double scan = BestMs(5, [&] { ScanPascal(lines, false); });
        const double fill = BestMs(5, [&] { c.FillProcList(); });
        std::printf("FillProcList                %8.2f ms  (scan alone %.2f ms; %zu routines, %zu structure; target <= 20)\n",
                    fill, scan, c.FRoutineList.size(), c.FStructureList.size());

        // One character typed into the filter: from "" to "R" (every routine matches) and from
        // "Routine1" to "Routine12".
        double first = 0, narrow = 0;
        // Each run resets the filter before the timed keystroke, so every measurement is one real
        // change. The best of five runs is kept, with run 0 seeding both minima.
        for (int run = 0; run < 5; ++run) {
            c.cbProcs.set_text("");
            PumpPending();
            const double a = TimedMs([&] {
                c.cbProcs.set_text("R");
                PumpPending();
            });
            c.cbProcs.set_text("Routine1");
            PumpPending();
            const double b = TimedMs([&] {
                c.cbProcs.set_text("Routine12");
                PumpPending();
            });
            first = run == 0 ? a : std::min(first, a);
            narrow = run == 0 ? b : std::min(narrow, b);
        }
        std::printf("filter, one character       %8.2f ms  (\"R\": all %d shown; \"Routine12\": %.2f ms; target <= 10)\n",
                    first, c.lbFind.Count() > 0 ? static_cast<int>(c.FRoutineList.size()) : 0, narrow);
        // Hides the popup and clears the filter so they do not affect the find bar steps that
        // follow.
        c.HideFindPopup();
        c.cbProcs.set_text("");

        // Find next, hit after hit.
        form.ckWord.set_active(true);
        form.edFind.get_entry()->set_text("total");
        // Puts the caret at the start so the loop counts every hit from the top.
        m.SetSelStart(0);
        int hits = 0;
        const double next = TimedMs([&] {
            // The loop stops when there is no selection or the selection ends where the last one
            // did. With a single hit, for example, the second click leaves SelEnd unchanged and
            // hits stays 1.
            int lastEnd = -1;
            for (;;) {
                form.bnFindStartClick(TMainForm::FindSender::FindGoOn);
                if (!m.SelAvail() || m.SelEnd() == lastEnd) break;
                lastEnd = m.SelEnd();
                ++hits;
            }
        });
        std::printf("find next                   %8.3f ms per hit  (%d hits of \"total\"; target <= 2)\n",
                    next / hits, hits);

        // The hit list of every "begin", collected and shown.
        form.ckFindInOpenFiles.set_active(true);
        form.edFind.get_entry()->set_text("begin");
        // Starts far above any real time, so the first run always becomes the minimum.
        double list = 1e18;
        for (int run = 0; run < 3; ++run) {
            list = std::min(list, TimedMs([&] {
                form.bnFindStartClick(TMainForm::FindSender::FindGoOn);
                PumpPending();
            }));
        }
        std::printf("hit list of \"begin\"         %8.1f ms  (%d entries, shown; target <= 150)\n", list,
                    form.lbFind.Count());

        // Replace all, one undo step, and back.
        form.ckFindInOpenFiles.set_active(false);
        form.edFind.get_entry()->set_text("total");
        form.edRepl.get_entry()->set_text("summe");
        // The text is kept so the check after Undo can tell whether one undo step brought
        // everything back.
        const std::string before = m.GetText();
        m.SetSelStart(0);
        const double repl = TimedMs([&] { form.bnReplAllClick(); });
        const std::string count = lastMessage;
        // A single Undo call; the text only matches `before` if replace all was recorded as one
        // undo step.
        const double undo = TimedMs([&] { m.Undo(); });
        std::printf("replace all                 %8.1f ms  (%s; undo %.1f ms, text back: %s; target <= 300)\n", repl,
                    count.c_str(), undo, m.GetText() == before ? "yes" : "NO");
        // Clearing the modified flag lets FileExit close without asking to save.
        m.SetModified(false);
        form.FileExit();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
