// libFuzzer target: the live viewer's start text and its message and clipboard texts must take
// any input, and a file name written into a start text the editor's way is read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "viewer/ViewerTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const qavi::ViewerStartText s = qavi::ReadViewerStart(in);
    qavi::ViewerJumpText(s.File);
    qavi::MissingClassesClipboardText({s.File, s.RunTimeView, s.ID, in});

    const bool plain = !in.empty() && static_cast<unsigned char>(in.front()) > ' ' &&
                       static_cast<unsigned char>(in.back()) > ' ' && in.find('"') == std::string::npos &&
                       in.find(",RunTimeView=") == std::string::npos && in.find(",ID=") == std::string::npos;
    if (plain) {
        const qavi::ViewerStartText back = qavi::ReadViewerStart("\"File=" + in + ",RunTimeView=True,ID={1}\"");
        if (back.File != in || back.RunTimeView != "True" || back.ID != "{1}") std::abort();
    }
    return 0;
}
