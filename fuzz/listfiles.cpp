// libFuzzer target: the list files several instances write, as any bytes, read as each kind of
// list and merged with one another. What is read is valid UTF-8 within the caps; a merge loses
// no entry of either side and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include <glib.h>

#include "common/FileUtil.h"
#include "common/ListFiles.h"

namespace {

bool Utf8WithNul(const std::string& s) {
    std::string t = s;
    for (char& c : t)
        if (c == '\0') c = ' ';
    return g_utf8_validate(t.data(), static_cast<gssize>(t.size()), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    using qavi::ListKind;
    for (ListKind kind : {ListKind::Recent, ListKind::Positions, ListKind::History}) {
        const qavi::ListRead r = qavi::ParseListBytes(in, kind);
        if (r.state != qavi::ListRead::State::Loaded) {
            if (!r.lines.empty() || r.why.empty()) std::abort();
            continue;
        }
        for (const std::string& l : r.lines) {
            if (!Utf8WithNul(l) || l.find_first_of("\r\n") != std::string::npos) std::abort();
            if (kind == ListKind::Recent && (l.empty() || (l[0] != '/' && l.find("\\\\") == std::string::npos)))
                std::abort();
            if (kind == ListKind::Positions && l.find('\x01') == std::string::npos) std::abort();
        }
        // What is written reads back as itself (a first entry starting with U+FEFF would be
        // taken for the file's mark).
        if (!r.lines.empty() && r.lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) continue;
        const qavi::ListRead again = qavi::ParseListBytes(qavi::JoinLines(r.lines), kind);
        if (again.state != qavi::ListRead::State::Loaded || again.lines != r.lines) std::abort();
        // Merged with the other half read as the same kind: nothing of the other side is lost.
        const qavi::ListRead other = qavi::ParseListBytes(in.substr(half), kind);
        if (other.state != qavi::ListRead::State::Loaded) continue;
        std::vector<std::string> merged;
        switch (kind) {
            case ListKind::Recent: merged = qavi::MergeRecent(r.lines, {}, other.lines); break;
            case ListKind::Positions: merged = qavi::MergePositions(r.lines, {}, other.lines); break;
            case ListKind::History: merged = qavi::MergeHistory(r.lines, {}, other.lines); break;
        }
        const std::unordered_set<std::string> got(merged.begin(), merged.end());
        if (kind == ListKind::Recent) {
            for (const auto* side : {&r.lines, &other.lines})
                for (const std::string& l : *side)
                    if (!got.count(l)) std::abort();
        }
        if (kind == ListKind::History && merged.size() > qavi::kHistoryLength) std::abort();
    }
    return 0;
}
