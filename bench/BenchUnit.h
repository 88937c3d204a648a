// The generated Pascal unit the editor benches work on.
#pragma once

#include <string>

// A unit of about `lines` lines of 17-line routines (each with two "begin" and five "total").
inline std::string MakeUnit(int lines) {
    std::string s = "unit BenchUnit;\n\n{$MODE DELPHI}\n\ninterface\n\nuses SysUtils, Classes;\n\nimplementation\n\n";
    int n = 0;
    int count = 10;
    while (count < lines - 2) {
        std::string name = "Routine" + std::to_string(n++);
        s += "{ " + name + " does some work }\n";
        s += "procedure " + name + "(const AValue: Integer; var AText: string);\n";
        s += "var\n  i, total: Integer;\nbegin\n  total := 0;\n";
        s += "  for i := 0 to AValue do\n  begin\n";
        s += "    if i mod 3 = 0 then\n      AText := AText + 'fizz' // counter\n";
        s += "    else\n      total := total + i * 42;\n  end;\n";
        s += "  (* the result *)\n  AText := AText + IntToStr(total);\nend;\n\n";
        count += 17;
    }
    s += "end.\n";
    return s;
}
