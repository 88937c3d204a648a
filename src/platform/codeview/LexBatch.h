// Batch file line scanner. The state is the depth of open "(" blocks, which decides whether
// a ")" in echo text closes a block. Symbol tokens of block parentheses carry '(' or ')'.
#pragma once

#include <string_view>

#include "platform/codeview/Lexer.h"

namespace qavi::codeview::bat {

// KwNone is the result for a word that is not in the table. The scanner treats a KwOnOff word as a
// plain word except when it is the whole text of an echo.
enum Kw : uint8_t { KwNone, KwEcho, KwRem, KwGoto, KwCall, KwDo, KwElse, KwOnOff, KwOther };

// Keyword class of a word (case ignored).
uint8_t LookupKeyword(const char* p, size_t n);

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }
inline bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Characters that end a word; any blank does too.
inline bool IsDelim(unsigned char c) {
    switch (c) {
    case '&': case '|': case '<': case '>': case '(': case ')': case '"': case '^':
    case '=': case ',': case ';': case '%': case '!':
        return true;
    default:
        return IsBlank(c);
    }
}

// Length of a variable reference at s[i] ('%' or '!'), 0 when there is none.
inline uint32_t VariableLength(std::string_view s, uint32_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const uint32_t n = static_cast<uint32_t>(s.size());
    if (p[i] == '!') {
        if (i + 1 >= n || !(IsAlpha(p[i + 1]) || p[i + 1] == '_')) return 0;
        uint32_t k = i + 1;
        while (k < n && p[k] != '!' && !IsBlank(p[k])) ++k;
        return k < n && p[k] == '!' ? k + 1 - i : 0;
    }
    if (i + 1 >= n) return 0;
    const unsigned char c = p[i + 1];
    if (c == '%') {  // %%i, %%~nxi
        if (i + 2 >= n) return 0;
        if (p[i + 2] == '~') {
            uint32_t k = i + 3;
            while (k < n && IsAlpha(p[k])) ++k;
            return k > i + 3 ? k - i : 0;
        }
        return IsAlpha(p[i + 2]) || IsDigit(p[i + 2]) ? 3 : 0;
    }
    if (IsDigit(c) || c == '*') return 2;  // %1, %*
    if (c == '~') {                         // %~dp0, %~$PATH:1
        uint32_t k = i + 2;
        while (k < n && (IsAlpha(p[k]) || p[k] == '$' || p[k] == ':')) ++k;
        // Without a trailing digit or "*", the "%~" form falls through to the "%name%" search.
        if (k < n && (IsDigit(p[k]) || p[k] == '*')) return k + 1 - i;
    }
    const size_t e = s.find('%', i + 1);  // %name%, %name:~0,5%
    // A "%" followed by a blank, or with no later "%", is not a variable.
    if (e == std::string_view::npos || e == i + 1 || IsBlank(c)) return 0;
    return static_cast<uint32_t>(e) + 1 - i;
}

template <class Sink>
LexState Scan(std::string_view s, LexState st, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const uint32_t n = static_cast<uint32_t>(s.size());
    // The depth is capped at 255 so it never grows past its counter.
    LexState depth = st > 255 ? 255 : st;
    uint32_t i = 0;
    while (i < n && IsBlank(p[i])) ++i;
    // A line starting with ":" is a label, or a comment when it starts with "::"; either way the
    // rest of the line is one token.
    if (i < n && p[i] == ':') {
        sink.tok(i, n - i, i + 1 < n && p[i + 1] == ':' ? TokenKind::Comment : TokenKind::Label, 0);
        return depth;
    }
    bool cmdPos = true;     // a command may start here
    bool wantLabel = false; // after goto / call
    while (i < n) {
        const unsigned char c = p[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        const uint32_t start = i;
        // "^" skips itself and the character it escapes and emits no token.
        if (c == '^') {  // escaped character
            i = i + 2 < n ? i + 2 : n;
            cmdPos = false;
            continue;
        }
        if (c == '"') {
            const size_t e = s.find('"', i + 1);
            i = e == std::string_view::npos ? n : static_cast<uint32_t>(e) + 1;
            sink.tok(start, i - start, TokenKind::String, 0);
            cmdPos = false;
            continue;
        }
        if (c == '%' || c == '!') {
            const uint32_t len = VariableLength(s, i);
            if (len) sink.tok(start, len, TokenKind::Variable, 0);
            i += len ? len : 1;
            cmdPos = false;
            continue;
        }
        if (c == '(') {
            sink.tok(start, 1, TokenKind::Symbol, '(');
            if (depth < 255) ++depth;
            ++i;
            cmdPos = true;
            continue;
        }
        if (c == ')') {
            // The id is ")" only when a block is open, so BatchSink pairs only real block ends.
            sink.tok(start, 1, TokenKind::Symbol, depth > 0 ? ')' : 0);
            if (depth > 0) --depth;
            ++i;
            cmdPos = false;
            continue;
        }
        if (c == '&' || c == '|') {
            // In "2>&1" the "&" follows ">", so it is part of a redirection and no new command can
            // start.
            const bool redirect = i > 0 && (p[i - 1] == '>' || p[i - 1] == '<');
            sink.tok(start, 1, TokenKind::Symbol, 0);
            ++i;
            cmdPos = !redirect;
            continue;
        }
        if (c == '@' || IsDelim(c)) {
            sink.tok(start, 1, TokenKind::Symbol, 0);
            ++i;
            // "@" keeps the command position, so in "@echo off" the echo still counts as a
            // command.
            if (c != '@') cmdPos = false;
            continue;
        }
        if (c == ':' && wantLabel) {
            while (i < n && !IsDelim(p[i])) ++i;
            sink.tok(start, i - start, TokenKind::Label, 0);
            wantLabel = cmdPos = false;
            continue;
        }
        while (i < n && !IsDelim(p[i])) ++i;
        // "echo." and "echo:" print their text too
        uint32_t wordEnd = i;
        // The word runs up to a delimiter, and "." and ":" are not delimiters. In "echo.hi" the
        // scan first takes all 7 characters, then cuts it back to the 4 of echo; a bare "echo" is
        // not longer than 4, so it is left alone.
        if (wordEnd - start > 4) {
            const uint32_t k = start + 4;
            if ((p[k] == '.' || p[k] == ':') && LookupKeyword(s.data() + start, 4) == KwEcho) wordEnd = k;
        }
        const uint8_t kw = LookupKeyword(s.data() + start, wordEnd - start);
        // rem counts only where a command can start, and then the rest of the line is one comment.
        if (kw == KwRem && cmdPos) {
            sink.tok(start, n - start, TokenKind::Comment, 0);
            return depth;
        }
        // After goto or call, any word that is not a keyword becomes the label.
        if (wantLabel && (kw == KwNone || kw == KwOnOff)) {
            sink.tok(start, i - start, TokenKind::Label, 0);
            wantLabel = cmdPos = false;
            continue;
        }
        if (kw == KwEcho) {
            sink.tok(start, wordEnd - start, TokenKind::Keyword, 0);
            // Echo text: plain up to a command separator, a redirection, or a ")" closing
            // an open block.
            i = wordEnd;
            uint32_t textStart = i;
            while (textStart < n && IsBlank(p[textStart])) ++textStart;
            uint32_t j = textStart;
            while (j < n) {
                const unsigned char d = p[j];
                // A ")" ends echo text only while a block is open: "(echo a)" ends the text at
                // ")", but "echo a)" at depth 0 keeps it as text.
                if (d == '&' || d == '|' || d == '<' || d == '>' || (d == ')' && depth > 0)) break;
                if (d == '^') {
                    j = j + 2 < n ? j + 2 : n;
                } else if (d == '"') {
                    const size_t e = s.find('"', j + 1);
                    const uint32_t q = e == std::string_view::npos ? n : static_cast<uint32_t>(e) + 1;
                    sink.tok(j, q - j, TokenKind::String, 0);
                    j = q;
                } else if (d == '%' || d == '!') {
                    const uint32_t len = VariableLength(s, j);
                    if (len) sink.tok(j, len, TokenKind::Variable, 0);
                    j += len ? len : 1;
                } else {
                    ++j;
                }
            }
            uint32_t textEnd = j;
            while (textEnd > textStart && IsBlank(p[textEnd - 1])) --textEnd;
            const std::string_view text = s.substr(textStart, textEnd - textStart);
            // Only text that is exactly on or off, once blanks are trimmed, gets the keyword
            // token.
            if (LookupKeyword(text.data(), text.size()) == KwOnOff)
                sink.tok(textStart, textEnd - textStart, TokenKind::Keyword, 0);  // echo on/off
            i = j;
            cmdPos = wantLabel = false;
            continue;
        }
        if (kw != KwNone && kw != KwOnOff) {
            sink.tok(start, wordEnd - start, TokenKind::Keyword, 0);
            i = wordEnd;
            // A command may follow do or else; goto and call expect a label.
            cmdPos = kw == KwDo || kw == KwElse;
            wantLabel = kw == KwGoto || kw == KwCall;
            continue;
        }
        bool digits = true;
        // A word made only of digits is a number; any other plain word emits no token.
        for (uint32_t k = start; k < i; ++k) digits = digits && IsDigit(p[k]);
        if (digits) sink.tok(start, i - start, TokenKind::Number, 0);
        cmdPos = wantLabel = false;
    }
    // The open-block depth goes to the next line, so a block's ")" on a later line still pairs.
    return depth;
}

}  // namespace qavi::codeview::bat
