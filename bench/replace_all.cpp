// Replace all: 9,287 hits in a 104,000-line unit, the replacement and its one undo step, CPU
// time and wall time, medians of 5; the text and the change bars are checked after each step.
// First in the editor control alone, then through the main window's find bar ("&Alle").
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchUnit.h"
#include "common/uCommon.h"
#include "platform/codeview/CodeView.h"
#include "platform/widgets/Dialogs.h"
#include "shell/Main.h"

using namespace qavi::codeview;

namespace {

// Returns the CPU time of the whole process in ms, all threads included. Only differences between
// two calls are used.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Uses the steady clock, so only the difference between two calls means anything.
double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the events already queued without waiting for new ones.
void PumpPending() {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
}

// Sorts a copy and takes the middle element. Of 5 values it returns the third smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Counts the lines whose change mark is not zero, that is the lines with a change bar.
int ChangedLines(const CodeView& v) {
    int n = 0;
    for (int i = 0; i < v.LineCount(); ++i) n += v.LineChange(i) != 0;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    // The bench unit with " // Zähler" on 9,287 of its lines, spread evenly.
    const std::string base = MakeUnit(104000);
    std::vector<std::string> lines;
    // Splits the generated unit into its lines at each '\n'.
    for (size_t a = 0; a < base.size();) {
        const size_t e = base.find('\n', a);
        lines.push_back(base.substr(a, e - a));
        a = e + 1;
    }
    const int want = 9287;
    const size_t n = lines.size();
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += lines[i];
        // The integer quotient steps up exactly want times as i runs over the n lines, so the
        // marks spread evenly. With n = 10 and want = 3 it steps at i = 3, 6 and 9.
        if ((i + 1) * want / n != i * want / n) text += " // Zähler";
        text += '\n';
    }

    Gtk::Window win;
    win.set_default_size(900, 700);
    CodeView view;
    win.add(view);
    view.SetHighlighter(HighlighterKind::Pascal);
    view.SetText(text);
    win.show_all();
    // About 100 short rounds of events let the window settle after it is shown and the text is
    // set, before any timing.
    for (int i = 0; i < 100; ++i) {
        PumpPending();
        g_usleep(2000);
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("unit: %d lines, load %.2f\n", view.LineCount(), load[0]);

    // The Idle vectors measure from the same start as the CPU time but include the pumped events,
    // so they also count the work the step leaves queued.
    std::vector<double> replCpu, replWall, undoCpu, undoWall, replIdle, undoIdle;
    int hits = 0, changedAfter = 0, changedUndo = 0;
    bool textOk = true;
    for (int run = 0; run < 5; ++run) {
        // Each run starts from the same caret, because the undo before it has put the text back.
        view.SetCaret(1, 1);
        double c0 = CpuMs(), w0 = WallMs();
        hits = view.SearchReplace("Zähler", "Counter", ssoReplaceAll);
        replCpu.push_back(CpuMs() - c0);
        replWall.push_back(WallMs() - w0);
        PumpPending();
        replIdle.push_back(CpuMs() - c0);
        changedAfter = ChangedLines(view);
        // The replaced text is kept so the check below can confirm that no "Zähler" was left.
        const std::string after = view.GetText();
        c0 = CpuMs(), w0 = WallMs();
        view.Undo();
        undoCpu.push_back(CpuMs() - c0);
        undoWall.push_back(WallMs() - w0);
        PumpPending();
        undoIdle.push_back(CpuMs() - c0);
        changedUndo = ChangedLines(view);
        // The undo must restore the exact original text, and this must hold in every run.
        textOk = textOk && view.GetText() == text && after.find("Zähler") == std::string::npos;
        PumpPending();
    }
    std::printf("replace all               %8.1f ms CPU, %.1f ms wall, %.1f ms CPU with the events it leaves  (%d hits, %d lines with a change bar; target <= 200)\n",
                Median(replCpu), Median(replWall), Median(replIdle), hits, changedAfter);
    std::printf("its undo                  %8.1f ms CPU, %.1f ms wall, %.1f ms CPU with the events it leaves  (text back: %s, %d lines with a change bar; target <= 100)\n",
                Median(undoCpu), Median(undoWall), Median(undoIdle), textOk ? "yes" : "NO", changedUndo);

    // The same through the main window: the unit opened, "Zähler" replaced by "&Alle".
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    // A fresh home and config folder make the main window start from empty settings instead of the
    // user's.
    qavi::Environment env = qavi::Environment::FromProcess();
    env.XDG_CONFIG_HOME = dir;
    env.HOME = dir;
    qavi::Folders folders = qavi::ResolveFolders(env, "qavi");
    qavi::ForceDirectories(folders.ConfigDir);
    qavi::SetAppFolders(folders);
    std::string lastMessage;
    // The hook records the last message and answers Ok, so no message box waits for input during
    // the runs.
    qavi::SetMessageHook([&](qavi::MsgKind, const std::string& t) {
        lastMessage = t;
        return qavi::MsgResult::Ok;
    });
    const std::string file = dir + "/BigUnit.pas";
    std::ofstream(file, std::ios::binary) << text;
    {
        qavi::TMainForm form;
        form.show();
        PumpPending();
        form.OpenThisFileType(file, false, "");
        for (int i = 0; i < 100; ++i) {
            PumpPending();
            g_usleep(2000);
        }
        // FCurrentChild is the child that opening the file left current.
        CodeView& m = form.FCurrentChild->AdvMemo1;
        form.edFind.get_entry()->set_text("Zähler");
        form.edRepl.get_entry()->set_text("Counter");
        std::vector<double> fc, fw, uc, uw;
        bool ok = true;
        for (int run = 0; run < 5; ++run) {
            m.SetSelStart(0);
            double c0 = CpuMs(), w0 = WallMs();
            form.bnReplAllClick();
            fc.push_back(CpuMs() - c0);
            fw.push_back(WallMs() - w0);
            PumpPending();
            // The message must report all 9287 replacements in every run.
            ok = ok && lastMessage == "Begriff wurde 9287 mal ersetzt.";
            c0 = CpuMs(), w0 = WallMs();
            m.Undo();
            uc.push_back(CpuMs() - c0);
            uw.push_back(WallMs() - w0);
            PumpPending();
            ok = ok && m.GetText() == text;
        }
        std::printf("main window, \"&Alle\"    %8.1f ms CPU, %.1f ms wall  (%s; target <= 200)\n", Median(fc),
                    Median(fw), lastMessage.c_str());
        std::printf("main window, its undo     %8.1f ms CPU, %.1f ms wall  (text back: %s; target <= 100)\n",
                    Median(uc), Median(uw), ok ? "yes" : "NO");
        getloadavg(load, 1);
        std::printf("load %.2f\n", load[0]);
        // Clearing the modified flag lets FileExit close without treating the unit as unsaved.
        m.SetModified(false);
        form.FileExit();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
