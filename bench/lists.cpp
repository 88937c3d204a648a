// The small lists and settings with damaged or large contents, and the object list of the
// "Form-Text" page for deep forms. Goals: a list or settings file with a 50 MB line is found
// damaged in well under a second; the object list fills in time proportional to its rows
// (10,000 rows in <= 1 s).
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "BenchUtil.h"
#include "common/IniFile.h"
#include "common/ListFiles.h"
#include "editor/childSource.h"
#include "forms/FormPages.h"
#include "forms/StructurePage.h"

namespace fs = std::filesystem;
using namespace qavi;

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string t = (fs::temp_directory_path() / "qavi-bench-lists-XXXXXX").string();
    const fs::path dir = ::mkdtemp(t.data());
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string longLine(50 * 1024 * 1024, 'a');
    const std::string recent = write("Lastfiles.dat", "/a.pas\n/" + longLine + "\n");
    std::printf("Lastfiles.dat with a 50 MB line: %.1f ms\n",
                BestMs(3, [&] { (void)ReadListFile(recent, ListKind::Recent); }));
    const std::string ini = write("qavi.cfg", "[Optionen]\nX=" + longLine + "\n");
    std::printf("qavi.cfg with a 50 MB line, first open: %.1f ms\n", BestMs(1, [&] { IniFile f(ini); }));
    std::printf("qavi.cfg, each later open: %.3f ms\n", BestMs(5, [&] { IniFile f(ini); }));
    std::string keys = "[Optionen]\n";
    for (int i = 0; i < 200000; ++i) keys += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    const std::string many = write("many.cfg", keys);
    std::printf("qavi.cfg with 200,000 keys: %.1f ms\n", BestMs(3, [&] { IniFile f(many); }));

    write("Unit1.pas", "unit Unit1;\ninterface\nimplementation\nend.\n");
    for (int depth : {2500, 5000, 10000, 20000}) {
        std::string form;
        for (int d = 0; d < depth; ++d) form += "object O" + std::to_string(d) + ": TPanel\n";
        for (int d = 0; d < depth; ++d) form += "end\n";
        write("Unit1.dfm", form);
        Gtk::Window win;
        Gtk::VBox box, structureBox;
        TStructurePage structure(structureBox);
        Tchild_Source c;
        c.DoOpenFile("", (dir / "Unit1.pas").string(), false, "");
        c.AdvMemoDFM.SetText(form);
        box.pack_start(c);
        win.add(box);
        win.show_all();
        std::printf("object list of a form nested %d deep: %.1f ms\n", depth,
                    BestMs(3, [&] { c.FillObjectList(); }));
        box.remove(c);
    }
    fs::remove_all(dir);
    return 0;
}
