// Generated forms of the benches: one of about 2,000 controls (panels, page controls with
// sheets, buttons, edits, labels, grids, a timer) the viewer benches load, and one nested
// `depth` objects deep with the unit it belongs to.
#pragma once

#include <fstream>
#include <string>

inline std::string BigForm(int& controls) {
    std::string s = "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 1200\n  Height = 900\n"
                    "  Caption = 'Gross'\n  OnCreate = FormCreate\n";
    controls = 0;
    auto obj = [&](const std::string& ind, const std::string& name, const char* cls, int l, int t, int w, int h) {
        s += ind + "object " + name + ": " + cls + "\n" + ind + "  Left = " + std::to_string(l) + "\n" + ind +
             "  Top = " + std::to_string(t) + "\n" + ind + "  Width = " + std::to_string(w) + "\n" + ind +
             "  Height = " + std::to_string(h) + "\n";
        ++controls;
    };
    for (int p = 0; p < 87; ++p) {
        const std::string n = std::to_string(p);
        obj("  ", "Panel" + n, "TPanel", (p % 6) * 200, (p / 6) * 60, 195, 58);
        s += "    Caption = 'P" + n + "'\n";
        obj("    ", "Pages" + n, "TPageControl", 2, 2, 150, 54);
        s += "      ActivePage = Sheet" + n + "b\n";
        for (const char* sh : {"a", "b"}) {
            obj("      ", "Sheet" + n + sh, "TTabSheet", 0, 0, 146, 30);
            s += "        Caption = 'Blatt " + std::string(sh) + "'\n";
            for (int k = 0; k < 3; ++k) {
                const std::string id = n + sh + std::to_string(k);
                obj("        ", "Button" + id, "TButton", k * 45, 0, 40, 10);
                s += "          Caption = '&B" + id + "'\n          OnClick = Button" + id + "Click\n        end\n";
                obj("        ", "Edit" + id, "TEdit", k * 45, 10, 40, 10);
                s += "          Text = 'E'\n          Anchors = [akTop, akRight]\n        end\n";
                obj("        ", "Label" + id, "TLabel", k * 45, 20, 40, 10);
                s += "          Caption = 'L'\n        end\n";
            }
            s += "      end\n";
        }
        s += "    end\n";
        obj("    ", "Grid" + n, "TStringGrid", 154, 2, 38, 54);
        s += "      ColCount = 3\n      RowCount = 4\n    end\n";
        s += "  end\n";
    }
    s += "  object Timer1: TTimer\n    Interval = 10\n    OnTimer = Timer1Timer\n    left = 10\n    top = 10\n  end\n";
    return s + "end\n";
}

// A unit with a form: the form's objects each one level below the one before (`depth` in all
// below the form), written without indentation, as a broken generator writes them.
inline void WriteDeepForm(const std::string& unitFile, const std::string& formFile, int depth) {
    std::ofstream(unitFile) << "unit X;\n\ninterface\n\nuses Forms;\n\ntype\n  TForm1 = class(TForm)\n  end;\n\n"
                               "implementation\n\n{$R *.lfm}\n\nend.\n";
    std::ofstream f(formFile);
    f << "object Form1: TForm1\n";
    for (int i = 0; i < depth; ++i) f << "object Panel" << i << ": TPanel\n";
    for (int i = 0; i <= depth; ++i) f << "end\n";
}
