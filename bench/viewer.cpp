// Loads a generated form of about 2,000 controls (panels, page controls with sheets, buttons,
// edits, labels, grids, a timer) into shown widgets, and times the rewriting passes alone.
// Goals: text to shown widgets <= 300 ms; the passes <= 20 ms.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchForm.h"
#include "BenchUtil.h"
#include "platform/widgets/Events.h"
#include "viewer/FormBuilder.h"
#include "viewer/uLoadLFM.h"

using namespace qavi;

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    int controls = 0;
    const std::string text = BigForm(controls);
    RegisterKnownClasses();
    const auto texts = SplitFormLines(text);
    {  // warm-up
        LfmLines lines = MakeLfmLines(texts);
        ObjectPassOut out;
        RewriteFormLines(lines, false, IsKnownClass, out, MarkerTextWidth());
    }
    for (bool runTime : {false, true}) {
        const double passes = BestMs(10, [&] {
            LfmLines lines = MakeLfmLines(texts);
            ObjectPassOut out;
            RewriteFormLines(lines, runTime, IsKnownClass, out, MarkerTextWidth());
        });
        std::printf("rewriting passes, %s view, %d controls: %.2f ms (goal <= 20)\n",
                    runTime ? "run-time" : "design", controls, passes);
    }
    for (bool runTime : {false, true}) {
        // Until the widgets are shown; taking the form down again is timed on its own.
        double shown = 1e18, down = 1e18;
        for (int run = 0; run < 5; ++run) {
            auto view = std::make_unique<TDFMView>();
            std::unique_ptr<LoadedForm> form;
            auto win = std::make_unique<Gtk::Window>();
            shown = std::min(shown, BestMs(1, [&] {
                if (!LoadFormBytes(*view, text, runTime)) std::abort();
                form = BuildLoadedForm(*view);
                win->add(form->Root());
                win->show();
                ProcessMessages();
            }));
            down = std::min(down, BestMs(1, [&] {
                win->remove();
                form.reset();
                win.reset();
                view.reset();
                ProcessMessages();
            }));
        }
        std::printf("text to shown widgets, %s view, %d controls: %.1f ms (goal <= 300); taken down in %.1f ms\n",
                    runTime ? "run-time" : "design", controls, shown, down);
    }
    return 0;
}
