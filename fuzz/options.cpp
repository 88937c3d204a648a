// libFuzzer target: the options read from an INI text, written back and read again give the
// same entries; file masks split from the same bytes never fail on a name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/IniFile.h"
#include "shell/FolderFiles.h"
#include "shell/OptionsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> delphi = {"Delphi 7", "Delphi XE"};
    const std::vector<std::string> lazarus = {"Lazarus 1.6"};
    qavi::IniFile ini("");
    ini.Parse(in);
    const qavi::OptionsValues v = qavi::ReadOptions(ini, delphi, lazarus);
    for (const std::string& e : v.LazarusEntries) {
        const qavi::VersionEntry split = qavi::SplitVersionEntry(e);
        if (qavi::JoinVersionEntry(split.Name, split.Path) != e && e.find('#') != std::string::npos) __builtin_trap();
    }
    qavi::IniFile out("");
    out.Parse(in);
    const bool ok = qavi::WriteOptions(out, v, delphi);
    qavi::IniFile back("");
    back.Parse(out.Format());
    const qavi::OptionsValues again = qavi::ReadOptions(back, delphi, lazarus);
    // Values read from a file hold no line break, so the Delphi paths always go back in.
    if (again.DelphiEntries != v.DelphiEntries) __builtin_trap();
    if (ok && (again.ResEditor != v.ResEditor || again.FileMan != v.FileMan)) __builtin_trap();

    const std::vector<std::string> masks = qavi::SplitFileMasks(in);
    for (const char* name : {"Unit1.pas", "a.DFM", ".hidden", "Makefile", ""}) qavi::MatchesFileMasks(name, masks);
    return 0;
}
