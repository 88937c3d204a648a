// libFuzzer target: the INI parser. What it reads comes back the same after a format and a
// second parse.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    qavi::IniFile ini("");
    ini.Parse(in);
    qavi::IniFile again("");
    again.Parse(ini.Format());
    const auto sections = ini.ReadSections();
    if (again.ReadSections().size() != sections.size()) __builtin_trap();
    for (const auto& s : sections) {
        const auto keys = ini.ReadSection(s);
        if (again.ReadSection(s).size() != keys.size()) __builtin_trap();
        for (const auto& k : keys) {
            if (ini.ReadString(s, k, "\x01") != again.ReadString(s, k, "\x02")) __builtin_trap();
            ini.ReadInteger(s, k, 0);
            ini.ReadBool(s, k, false);
        }
    }
    return 0;
}
