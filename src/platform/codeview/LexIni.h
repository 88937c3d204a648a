// INI line scanner: ";" or "#" at the start of a line is a comment, "[name]" a section,
// "key=value" a key and its value. Nothing runs over a line.
#pragma once

#include <string_view>

#include "platform/codeview/Lexer.h"

namespace qavi::codeview::ini {

template <class Sink>
LexState Scan(std::string_view s, LexState, Sink& sink) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const uint32_t n = static_cast<uint32_t>(s.size());
    uint32_t i = 0;
    while (i < n && blank(s[i])) ++i;
    if (i >= n) return 0;
    if (s[i] == ';' || s[i] == '#') {
        sink.tok(i, n - i, TokenKind::Comment, 0);
        return 0;
    }
    if (s[i] == '[') {
        const size_t e = s.find(']', i + 1);
        const uint32_t end = e == std::string_view::npos ? n : static_cast<uint32_t>(e + 1);
        sink.tok(i, end - i, TokenKind::Section, 0);
        return 0;
    }
    const size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) return 0;
    uint32_t keyEnd = static_cast<uint32_t>(eq);
    while (keyEnd > i && blank(s[keyEnd - 1])) --keyEnd;
    if (keyEnd > i) sink.tok(i, keyEnd - i, TokenKind::Key, 0);
    sink.tok(static_cast<uint32_t>(eq), 1, TokenKind::Symbol, 0);
    uint32_t v = static_cast<uint32_t>(eq) + 1, vEnd = n;
    while (v < n && blank(s[v])) ++v;
    while (vEnd > v && blank(s[vEnd - 1])) --vEnd;
    if (vEnd > v) sink.tok(v, vEnd - v, TokenKind::Value, 0);
    return 0;
}

}  // namespace qavi::codeview::ini
