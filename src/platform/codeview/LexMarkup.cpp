/*
 * Answers the HTML void-element test with a case-blind lookup in a table built once, on first
 * call.
 */
#include "platform/codeview/LexMarkup.h"

namespace qavi::codeview::markup {

bool IsHtmlVoid(std::string_view name) {
    static const KeywordTable table{
        {"area", 1}, {"base", 1}, {"br", 1}, {"col", 1}, {"embed", 1}, {"hr", 1}, {"img", 1},
        {"input", 1}, {"link", 1}, {"meta", 1}, {"param", 1}, {"source", 1}, {"track", 1},
        {"wbr", 1}, {"basefont", 1}, {"bgsound", 1}, {"frame", 1}, {"keygen", 1},
        {"command", 1}, {"isindex", 1},
    };
    // Every entry has id 1, so any nonzero id means a match.
    return table.find(name) != 0;
}

}  // namespace qavi::codeview::markup
