// libFuzzer target: the search in project files on any bytes. The fast search (anchor scan,
// code page 1252 searched as it is, line walking) finds exactly the lines the plain search of
// the decoded text finds, with the same texts and columns, also when it reads the text in small
// pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "../tests/core/findall_reference.h"
#include "editor/FindAllSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const qavi::FindAllOptions o{(in[0] & 1) != 0, (in[0] & 2) != 0};
    const size_t piece = 1 + (static_cast<unsigned char>(in[0]) >> 2);  // 1 to 64 bytes
    in.remove_prefix(1);
    // The term up to the first NUL (made valid UTF-8, as a typed term is), then the file.
    const size_t cut = in.find('\0');
    if (cut == std::string_view::npos || cut == 0 || cut > 32) return 0;
    const std::string term = qavi::ConvertToUtf8(in.substr(0, cut), qavi::kEncUtf8);
    const std::string_view bytes = in.substr(cut + 1);
    qavi::FileResult r;
    qavi::SearchBytes(bytes, qavi::TermMatcher(term, o), r);
    const std::vector<qavi::LineHit> want = findallref::Hits(bytes, term, o);
    // The same text read in small pieces finds the same.
    qavi::FileResult p;
    qavi::PieceOptions po;
    po.PieceSize = piece;
    std::string buffer;
    qavi::SearchPieces(
        [bytes](char* dst, size_t n, uint64_t at) -> std::ptrdiff_t {
            if (at >= bytes.size()) return 0;
            n = std::min<size_t>(n, bytes.size() - at);
            std::memcpy(dst, bytes.data() + at, n);
            return static_cast<std::ptrdiff_t>(n);
        },
        qavi::TermMatcher(term, o), buffer, po, p);
    for (const std::vector<qavi::LineHit>* got : {&r.Hits, &p.Hits}) {
        if (got->size() != want.size()) __builtin_trap();
        for (size_t i = 0; i < want.size(); ++i)
            if ((*got)[i].Index != want[i].Index || (*got)[i].Text != want[i].Text ||
                (*got)[i].Column != want[i].Column)
                __builtin_trap();
    }
    return 0;
}
