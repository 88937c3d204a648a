// libFuzzer target: the manager's list files must load or fail cleanly, never crash; what was
// read writes back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "projects/TreeListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // Both record kinds: project entries (with pictures) and documents or links.
    const std::pair<qavi::RecordParser, qavi::RecordWriter> kinds[] = {
        {qavi::ParseProjectRecord, qavi::ProjectRecord},
        {qavi::ParseFileLinkRecord, qavi::FileLinkRecord},
    };
    for (const auto& [parser, writer] : kinds) {
        qavi::TTreeModel tree;
        try {
            qavi::DecodeTreeList(in, tree, parser);
        } catch (const qavi::TreeListError&) {
            continue;
        }
        qavi::EncodeTreeList(tree, writer);
    }
    return 0;
}
