// Editor control: CPU time of the pauses in typing in a 100,000-line Pascal unit and XML file.
// After each typed character the control waits, recomputes its fold ranges and brings the
// hidden lines in line; only what changed may be laid out again.
#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/codeview/CodeView.h"

using namespace qavi::codeview;

namespace {

std::string MakeUnit(int lines) {
    std::string s = "unit BenchUnit;\n\ninterface\n\nimplementation\n\n";
    int count = 6, n = 0;
    while (count < lines - 2) {
        std::string name = "Routine" + std::to_string(n++);
        s += "procedure " + name + "(const AValue: Integer);\nvar\n  i: Integer;\nbegin\n";
        s += "  for i := 0 to AValue do\n  begin\n    Writeln('x', i);\n  end;\nend;\n\n";
        count += 10;
    }
    return s + "end.\n";
}

std::string MakeXml(int lines) {
    std::string s = "<?xml version=\"1.0\"?>\n<Project>\n";
    int count = 2, n = 0;
    while (count < lines - 1) {
        s += "  <Item Name=\"Unit" + std::to_string(n++) + "\">\n    <Path Value=\"src/u.pas\"/>\n"
             "    <!-- note -->\n  </Item>\n";
        count += 4;
    }
    return s + "</Project>\n";
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the main loop for ms milliseconds of wall time (sleeping when idle, as a program does).
void PumpFor(int ms) {
    Glib::signal_timeout().connect_once([] { gtk_main_quit(); }, static_cast<unsigned>(ms));
    gtk_main();
}

void Run(const char* what, HighlighterKind kind, const std::string& text, int line, bool fold) {
    Gtk::Window win;
    win.set_default_size(900, 700);
    CodeView view;
    win.add(view);
    view.SetHighlighter(kind);
    view.SetText(text);
    win.show_all();
    PumpFor(4000);  // layout, lexing and the first fold pass
    if (fold) {
        view.FoldLevel(3);
        PumpFor(2000);
    }
    view.SetCaret(line, 3);
    view.SetTopLine(line - 10);
    PumpFor(1000);
    double total = 0, last = 0;
    for (int k = 0; k < 10; ++k) {
        view.View().get_buffer()->insert_interactive_at_cursor("x", true);
        const double c0 = CpuMs();
        PumpFor(700);  // the pause: fold pass after 300 ms, then whatever it queued
        last = CpuMs() - c0;
        total += last;
    }
    std::printf("%-28s after the last char %7.1f ms CPU, mean per pause %7.1f ms (%d lines; target <= 50)\n",
                what, last, total / 10, view.LineCount());
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    if (argc > 1) {  // the same typing without highlighter nor folds: the base line
        Run("plain, 100,000 lines", HighlighterKind::None, MakeUnit(100000), 50001, false);
        return 0;
    }
    Run("Pascal, 100,000 lines", HighlighterKind::Pascal, MakeUnit(100000), 50001, false);
    Run("Pascal, folded", HighlighterKind::Pascal, MakeUnit(100000), 50001, true);
    Run("XML, 100,000 lines", HighlighterKind::Xml, MakeXml(100000), 50001, false);
    return 0;
}
