// Loads a generated form of about 2,000 controls (panels, page controls with sheets, buttons,
// edits, labels, grids, a timer) into shown widgets, and times the rewriting passes alone.
// Goals: text to shown widgets <= 300 ms; the passes <= 20 ms.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdio>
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
        const double shown = BestMs(5, [&] {
            TDFMView view;
            if (!LoadFormBytes(view, text, runTime)) std::abort();
            auto form = BuildLoadedForm(view);
            Gtk::Window win;
            win.add(form->Root());
            win.show();
            ProcessMessages();
            win.remove();
        });
        std::printf("text to shown widgets, %s view, %d controls: %.1f ms (goal <= 500)\n",
                    runTime ? "run-time" : "design", controls, shown);
    }
    return 0;
}
