// libFuzzer target: the .dpr/.dpk/.dproj/.dof and .lpr/.lpi readers must read or fail with
// their error, never crash. The input holds the files one after the other, split at "@@@@":
// project source, .dproj, .lpi, .dof, a form file "unit1.lfm". A missing part is no file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "common/FileUtil.h"
#include "projects/EntryDetection.h"
#include "projects/ProjectReaders.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char tmpl[] = "/dev/shm/qavi-fuzz-proj-XXXXXX";
        std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        return d + "/";
    }();
    return dir;
}

void Put(const std::string& name, const std::string_view* part) {
    const std::string path = Folder() + name;
    if (!part) {
        ::unlink(path.c_str());
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(part->data(), static_cast<std::streamsize>(part->size()));
}

template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const qavi::ProjectReadError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string_view parts[5];
    size_t count = 0;
    while (count < 5) {
        size_t cut = in.find("@@@@");
        parts[count++] = in.substr(0, cut);
        if (cut == std::string_view::npos) break;
        in.remove_prefix(cut + 4);
    }
    auto part = [&](size_t i) { return i < count ? &parts[i] : nullptr; };
    Put("p.dpr", part(0));
    Put("p.dpk", part(0));
    Put("p.lpr", part(0));
    Put("p.dproj", part(1));
    Put("p.lpi", part(2));
    Put("p.dof", part(3));
    Put("unit1.lfm", part(4));

    const std::string dir = Folder();
    Guarded([&] { qavi::ReadDelphiProject(dir + "p.dpr"); });
    Guarded([&] { qavi::ReadDelphiPackage(dir + "p.dpk"); });
    Guarded([&] { qavi::ReadLazarusProject(dir + "p.lpr"); });
    Guarded([&] { qavi::ExtractDelphiProjectInfos(dir + "p.dpr", "Delphi 7"); });
    Guarded([&] { qavi::ExtractLazarusProjectInfos(dir + "p.lpr", ""); });
    Guarded([&] {
        std::string version = "Delphi 7", frameWork;
        qavi::ExtractDelphiProjectInfos(dir + "p.dpr", version, frameWork);
    });
    return 0;
}
