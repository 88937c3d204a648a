// Editor control figures on a generated Pascal unit of 60,000 lines: first paint, a keystroke,
// folding, find-all and peak memory.
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUnit.h"
#include "platform/codeview/CodeView.h"

using namespace qavi::codeview;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Set only by the expose handler in main, and only for the text window; each PumpUntilPainted
// clears it first.
bool painted = false;

// Runs the main loop until the text window has been exposed; passing a widget queues a redraw
// first, for calls that queue none themselves.
void PumpUntilPainted(Gtk::Widget* w = nullptr) {
    painted = false;
    if (w) w->queue_draw();
    while (!painted) gtk_main_iteration_do(true);
    while (gtk_events_pending()) {
        // Drain the redraw that highlighting may have queued.
        if (!gtk_main_iteration_do(false)) break;
        // painted is still set from the wait above, so this loop dispatches at most one more
        // pending event.
        if (painted) break;
    }
}

void PumpPending() {
    while (gtk_events_pending()) gtk_main_iteration_do(false);
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string text = MakeUnit(60000);
    Gtk::Window win;
    win.set_default_size(900, 700);
    CodeView view;
    win.add(view);
    // Only exposes of the text window count, not those of the side windows; returning false lets
    // drawing go on, and the true argument runs this after the default handler.
    view.View().signal_expose_event().connect(
        [&](GdkEventExpose* e) {
            if (e->window == view.View().get_window(Gtk::TEXT_WINDOW_TEXT)->gobj()) painted = true;
            return false;
        },
        true);

    auto t0 = Clock::now();
    view.SetHighlighter(HighlighterKind::Pascal);
    view.SetText(text);
    // tl splits SetText from the time up to the first paint.
    auto tl = Clock::now();
    win.show_all();
    PumpUntilPainted();
    auto t1 = Clock::now();
    std::printf("lines                 %d (%zu bytes)\n", view.LineCount(), view.ByteLength());
    std::printf("load + first paint    %8.1f ms  (SetText %.1f ms; target <= 300)\n", Ms(t0, t1), Ms(t0, tl));

    // Let the idle work (layout, lexing, fold ranges) finish before the keystroke.
    for (int i = 0; i < 200; ++i) {
        PumpPending();
        g_usleep(2000);
    }
    // The caret goes to the middle of the 60,000 lines, so the keystrokes land far from both ends.
    view.SetCaret(30000, 5);
    view.SetTopLine(29990);
    PumpPending();
    PumpUntilPainted();
    // The word-at-caret markup follows 100 ms after the caret stops; let it pass.
    for (int i = 0; i < 100; ++i) {
        PumpPending();
        g_usleep(2000);
    }
    std::vector<double> keys;
    double insertOnly = 0;
    // With 21 keystrokes the median is sorted[10]; the first is also reported on its own.
    for (int k = 0; k < 21; ++k) {
        auto t2 = Clock::now();
        view.View().get_buffer()->insert_interactive_at_cursor("x", true);
        auto tm = Clock::now();
        PumpUntilPainted();
        keys.push_back(Ms(t2, Clock::now()));
        // Time of the buffer insert without the repaint, averaged over the keystrokes when
        // printed.
        insertOnly += Ms(t2, tm);
    }
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    std::printf("keystroke + repaint   %8.2f ms  (median of %zu, first %.2f, worst %.2f, insert alone %.2f; target <= 5)\n",
                sorted[sorted.size() / 2], keys.size(), keys.front(), sorted.back(), insertOnly / keys.size());

    auto ta = Clock::now();
    // The first FoldRanges after the edits is timed apart from FoldAll.
    view.FoldRanges();
    auto t4 = Clock::now();
    view.FoldAll();
    auto tf = Clock::now();
    // The explicit redraw request makes the paint after FoldAll part of the figure.
    PumpUntilPainted(&view.View());
    auto t5 = Clock::now();
    view.UnfoldAll();
    auto tu = Clock::now();
    PumpUntilPainted(&view.View());
    auto t6 = Clock::now();
    std::printf("fold ranges after edit%8.1f ms\n", Ms(ta, t4));
    std::printf("fold all              %8.1f ms  (call %.1f ms, then paint; %zu ranges)\n", Ms(t4, t5), Ms(t4, tf),
                view.FoldRanges().size());
    std::printf("unfold all            %8.1f ms  (call %.1f ms, then paint)\n", Ms(t5, t6), Ms(t5, tu));

    auto t7 = Clock::now();
    auto hits = view.FindAll("total", ssoWholeWord, false);
    long offsets = 0;
    // Summing each hit's offset makes the timing include HitSelStart for every hit, not only the
    // search.
    for (const auto& h : hits) offsets += view.HitSelStart(h);
    auto t8 = Clock::now();
    std::printf("find all              %8.2f ms  (%zu hits with their offsets, target <= 30)\n", Ms(t7, t8),
                hits.size());
    view.SetCaret(1, 1);
    int n = 0;
    auto t9 = Clock::now();
    while (view.SearchReplace("total", "total", 0) > 0) ++n;
    auto t10 = Clock::now();
    std::printf("find next, every hit  %8.1f ms  (%d hits, each selected and scrolled to)\n", Ms(t9, t10), n);
    (void)offsets;

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is in kilobytes on Linux; dividing by 1024 gives megabytes for the whole process.
    std::printf("peak memory           %8.1f MB  (target <= 80)\n", ru.ru_maxrss / 1024.0);
    return 0;
}
