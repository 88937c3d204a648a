// libFuzzer target: "PositionInfo.dat" as any bytes. Every line's bookmarks are read back,
// restored for texts of a few sizes, captioned, and stored again; a stored line reads back
// to the same entries and never holds a line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/Bookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> info;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            if (i > start || i < text.size()) info.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    for (const std::string& line : info) {
        const std::string file = line.substr(0, line.find(qavi::PosInfoSep));
        std::vector<std::string> entries = qavi::BookmarksOfFile(info, file);
        for (int lineCount : {0, 1, 3, 1000}) {
            for (const auto& b : qavi::RestorePlan(entries, lineCount)) {
                if (b.Number < 0 || b.Number > 9 || b.Line < 0) std::abort();
                if (b.InText && b.Line >= lineCount) std::abort();
                const int jump = qavi::ClampedBookmarkLine(b.Line, lineCount);
                if (jump < 0 || (lineCount > 0 && jump >= lineCount)) std::abort();
            }
        }
        for (const std::string& e : entries) {
            if (e.empty() || e.find(qavi::PosEntryEnd) != std::string::npos) std::abort();
            (void)qavi::GotoBookmarkCaption(e);
        }
        for (int n = 1; n <= 9; ++n) (void)qavi::SetBookmarkCaption(entries, n);
        // Set one from the entry text as a line of the editor, store, read back.
        const qavi::BookmarkEntry first = entries.empty() ? qavi::BookmarkEntry{} : qavi::ParseBookmarkEntry(entries[0]);
        qavi::PutBookmarkEntry(entries, 4, qavi::MakeBookmarkEntry(4, first.Line, line));
        std::vector<std::string> stored = {qavi::PositionInfoLine(file, entries)};
        if (stored[0].find('\n') != std::string::npos) std::abort();
        if (file.find(qavi::PosEntryEnd) == std::string::npos && file.find('\n') == std::string::npos &&
            qavi::BookmarksOfFile(stored, file) != entries)
            std::abort();
        (void)qavi::DeleteBookmarkEntry(entries, 4);
        (void)qavi::RewritePositionInfo(info, entries, file);
    }
    std::vector<std::string> lines(3, "1"), files(2, "/f");
    int index = static_cast<int>(size % 7) - 3;
    qavi::AddNavPosition(lines, files, index, text, static_cast<int>(size));
    if (lines.size() != files.size() || index != static_cast<int>(lines.size()) - 1) std::abort();
    return 0;
}
