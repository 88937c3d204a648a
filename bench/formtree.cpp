// Opens a generated form of 5,000 objects: the object tree as data, the tree shown in the
// structure page, and the whole opening (form text into the form-text editor, then the tree).
// Goal: the tree is built in <= 200 ms.
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "BenchUtil.h"
#include "editor/childSource.h"
#include "forms/FormTree.h"
#include "forms/StructurePage.h"

namespace fs = std::filesystem;
using namespace qavi;

namespace {

// 500 panels of 9 controls each (with events, captions, a list and a picture now and then).
std::string BigForm(int& objects) {
    // Each name is the kind without its leading 'T' plus a running index; for example p = 2, k = 0
    // gives "Button18".
    static const char* const kinds[] = {"TButton", "TEdit", "TLabel", "TCheckBox", "TComboBox",
                                        "TMemo", "TImage", "TListBox", "TSpeedButton"};
    std::string s = "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Caption = 'Gross'\n  OnCreate = FormCreate\n";
    // The form itself counts as 1; with 500 panels and 4,500 controls the total comes to 5,001.
    objects = 1;
    for (int p = 0; p < 500; ++p) {
        const std::string panel = "Panel" + std::to_string(p);
        // Each panel sits 40 pixels below the previous one, and its TabOrder equals its index.
        s += "  object " + panel + ": TPanel\n    Left = 0\n    Top = " + std::to_string(p * 40) +
             "\n    Width = 600\n    Height = 40\n    TabOrder = " + std::to_string(p) + "\n";
        ++objects;
        for (int k = 0; k < 9; ++k) {
            const std::string name = std::string(kinds[k] + 1) + std::to_string(p * 9 + k);
            s += "    object " + name + ": " + kinds[k] + "\n      Left = " + std::to_string(k * 60) +
                 "\n      Top = 4\n      Width = 56\n      Height = 24\n";
            // Only k == 5 (TMemo) gets a string list and only k == 6 (TImage) gets binary picture
            // data. k % 3 == 0 gives k = 0, 3 and 6 an OnClick handler, 1,500 in all.
            if (k == 5) s += "      Lines.Strings = (\n        'eins'\n        'zwei')\n";
            if (k == 6) s += "      Picture.Data = {\n        0A544A504547496D616765\n        FFD9}\n";
            if (k % 3 == 0) s += "      OnClick = " + name + "Click\n";
            s += "    end\n";
            ++objects;
        }
        s += "  end\n";
    }
    return s + "end\n";
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (fs::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    int objects = 0;
    const std::string text = BigForm(objects);
    // The unit is the file that gets opened; the form text sits beside it under the same base
    // name.
    std::ofstream(dir / "Big.pas") << "unit Big;\ninterface\nimplementation\nend.\n";
    std::ofstream(dir / "Big.dfm") << text;

    int nodes = 0;
    // Only builds the tree from the text, with no widgets involved; nodes is the tree's Count from
    // the last run.
    const double parse = BestMs(10, [&] { nodes = ParseFormTextToTree(text).Count(); });

    Gtk::Window win;
    Gtk::VBox box;
    win.add(box);
    TStructurePage page(box);
    Tchild_Source child;
    // Both callbacks hand the page the one child, as if it were the only open file.
    page.CurrentChild = [&] { return &child; };
    page.Children = [&] { return std::vector<Tchild_Source*>{&child}; };
    win.show_all();
    // A failed open ends the bench with exit code 1 before anything is timed.
    if (!child.DoOpenFile("", (dir / "Big.pas").string(), false, "")) return 1;

    // Each run clears the page and empties the form-text editor, so loadObjects must fill both
    // again from scratch.
    const double open = BestMs(5, [&] {
        page.Clear();
        child.AdvMemoDFM.SetText("");
        page.loadObjects(&child);
    });
    // Rebuilds the tree from the editor's current text, which the last loadObjects run left
    // filled.
    const double rebuild = BestMs(10, [&] { page.UpdateObjectsFromEditor(); });

    std::printf("form of %d objects, %d lines, %d nodes\n", objects, child.AdvMemoDFM.LineCount(), nodes);
    std::printf("  tree as data:                 %7.1f ms\n", parse);
    std::printf("  tree from the form text shown: %6.1f ms (goal <= 200)\n", rebuild);
    std::printf("  opening (form text + tree):   %7.1f ms\n", open);
    fs::remove_all(dir);
    return 0;
}
