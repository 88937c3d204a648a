// XML and HTML line scanner, shared by the highlighters and the fold computation:
//   sink.tok(start, length, kind, id)
// Tag tokens carry a Mark id (so element nesting can be followed); comments carry the
// Flag bits. HTML differs in case-blind names, unquoted attribute values, void elements
// and the raw text of <script> and <style>.
#pragma once

#include <string_view>

#include "platform/codeview/LexKeywords.h"
#include "platform/codeview/Lexer.h"

namespace qavi::codeview::markup {

// Ids of tag tokens: MOpen for "<", MCloseOpen for "</", MName for the element name, MEnd for ">"
// and MSelfEnd for "/>".
enum Mark : uint8_t { MNone, MOpen, MCloseOpen, MName, MEnd, MSelfEnd };
// FlagContinued marks a token that carries on a construct from an earlier line; FlagClosed marks
// one whose closing delimiter lies on this line.
enum : uint8_t { FlagContinued = 1, FlagClosed = 2 };

// Modes in the low four bits of the state; the raw-text element in the next two.
enum : LexState {
    // Eleven modes, 0 to 10, so they fit the four low bits; MAfterEq follows an attribute's "=",
    // and MRaw is the body of a script or style element.
    MText, MTag, MAfterEq, MValDq, MValSq, MComment, MCData, MPI, MDecl, MDeclSubset, MRaw,
    MModeCount
};
enum : LexState { RawNone = 0, RawScript = 1, RawStyle = 2 };

inline LexState Mode(LexState st) { return st & 15u; }
inline LexState Raw(LexState st) { return (st >> 4) & 3u; }
// Example: Make(MRaw, RawScript) is 10 | 16 = 26, and Mode and Raw recover 10 and 1 from it.
inline LexState Make(LexState mode, LexState raw) { return mode | (raw << 4); }

// True for the HTML elements that have no end tag (<br>, <img>, ...).
bool IsHtmlVoid(std::string_view name);

// Bytes from 0x80 up count as name characters, so UTF-8 encoded names pass whole.
inline bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
inline bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// `what` must already be lower case, since only the text bytes are folded; the first test keeps
// s.size() - at from wrapping when at lies past the end.
inline bool StartsNoCase(std::string_view s, size_t at, std::string_view what) {
    if (at > s.size() || s.size() - at < what.size()) return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (kLowerAscii[static_cast<unsigned char>(s[at + k])] != static_cast<unsigned char>(what[k]))
            return false;
    return true;
}

// Offset of "</script" or "</style" (case ignored) from `from`, or npos.
inline size_t FindRawEnd(std::string_view s, size_t from, LexState raw) {
    const std::string_view end = raw == RawScript ? "</script" : "</style";
    // Each '<' is tried in turn, and the byte after the tag name must not be a name character, so
    // "</scripts" does not end the raw text, while the name at the very end of the line does.
    for (size_t k = s.find('<', from); k != std::string_view::npos; k = s.find('<', k + 1)) {
        if (StartsNoCase(s, k, end) &&
            (k + end.size() == s.size() || !IsNameChar(static_cast<unsigned char>(s[k + end.size()]))))
            return k;
    }
    return std::string_view::npos;
}

// Scans one line from the state the previous line left and returns the state for the next; Html
// picks the HTML rules at compile time, and the sink receives each token through tok.
template <bool Html, class Sink>
LexState Scan(std::string_view s, LexState st, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const uint32_t n = static_cast<uint32_t>(s.size());
    LexState mode = Mode(st), raw = Html ? Raw(st) : RawNone;
    // An unknown mode in the incoming state restarts as plain text.
    if (mode >= MModeCount) mode = MText, raw = RawNone;
    uint32_t i = 0;
    uint8_t cont = FlagContinued;  // the first token of a line may continue the previous one

    // Token from `start` up to just past `close` searched from `from`; false when it runs on.
    auto until = [&](uint32_t start, uint32_t from, std::string_view close, TokenKind kind) {
        // The search starts at `from`, past the opening delimiter, so "<!-->" does not close its
        // own comment; an unclosed token runs to the line end without FlagClosed, and i = n ends
        // the loop.
        const size_t e = s.find(close, from);
        if (e == std::string_view::npos) {
            sink.tok(start, n - start, kind, cont);
            i = n;
            return false;
        }
        i = static_cast<uint32_t>(e + close.size());
        sink.tok(start, i - start, kind, cont | FlagClosed);
        return true;
    };

    while (i < n) {
        switch (mode) {
        case MText: {
            cont = 0;
            while (i < n && p[i] != '<' && p[i] != '&') ++i;
            if (i >= n) break;
            const uint32_t start = i;
            if (p[i] == '&') {
                uint32_t k = i + 1;
                if (k < n && p[k] == '#') ++k;
                const uint32_t d = k;
                while (k < n && k - d < 32 && IsNameChar(p[k])) ++k;
                // An entity is "&", an optional "#", one to 32 name characters and then ";";
                // otherwise only the "&" is passed over as text, so "&amp;" is one token and "& b"
                // none.
                if (k > d && k < n && p[k] == ';') {
                    sink.tok(start, k + 1 - start, TokenKind::Entity, 0);
                    i = k + 1;
                } else {
                    ++i;
                }
                break;
            }
            // Comment and CDATA openers are tested before the general "<!" branch, which would
            // otherwise take them as declarations.
            if (s.compare(i, 4, "<!--") == 0) {
                if (!until(start, i + 4, "-->", TokenKind::Comment)) return Make(MComment, 0);
            } else if (s.compare(i, 9, "<![CDATA[") == 0) {
                if (!until(start, i + 9, "]]>", TokenKind::String)) return Make(MCData, 0);
            } else if (i + 1 < n && p[i + 1] == '?') {
                if (!until(start, i + 2, "?>", TokenKind::Directive)) return Make(MPI, 0);
            } else if (i + 1 < n && p[i + 1] == '!') {
                i += 2;
                sink.tok(start, 2, TokenKind::Directive, 0);
                mode = MDecl;
            } else if (i + 2 < n && p[i + 1] == '/' && IsNameStart(p[i + 2])) {
                sink.tok(start, 2, TokenKind::Tag, MCloseOpen);
                i += 2;
                const uint32_t ns = i;
                while (i < n && IsNameChar(p[i])) ++i;
                sink.tok(ns, i - ns, TokenKind::Tag, MName);
                mode = MTag;
                raw = RawNone;
            } else if (i + 1 < n && IsNameStart(p[i + 1])) {
                sink.tok(start, 1, TokenKind::Tag, MOpen);
                ++i;
                const uint32_t ns = i;
                while (i < n && IsNameChar(p[i])) ++i;
                sink.tok(ns, i - ns, TokenKind::Tag, MName);
                mode = MTag;
                raw = RawNone;
                // Only an exact, case-blind "script" or "style" name arms raw text; it takes
                // effect at the open tag's '>'.
                if constexpr (Html) {
                    const std::string_view name = s.substr(ns, i - ns);
                    if (name.size() == 6 && StartsNoCase(name, 0, "script")) raw = RawScript;
                    else if (name.size() == 5 && StartsNoCase(name, 0, "style")) raw = RawStyle;
                }
            } else {
                ++i;  // a lone '<' is text
            }
            break;
        }
        case MTag:
        case MAfterEq: {
            cont = 0;
            while (i < n && IsBlank(p[i])) ++i;
            if (i >= n) break;
            const uint32_t start = i;
            const unsigned char c = p[i];
            if (c == '>') {
                sink.tok(start, 1, TokenKind::Tag, MEnd);
                ++i;
                // After an open script or style tag, the element body is raw text, scanned only
                // for its end tag.
                mode = raw != RawNone ? MRaw : MText;
            } else if (c == '/' && i + 1 < n && p[i + 1] == '>') {
                sink.tok(start, 2, TokenKind::Tag, MSelfEnd);
                i += 2;
                mode = MText;
                raw = RawNone;
            } else if (c == '"' || c == '\'') {
                // The mode is set before until, so when the value runs past the line the returned
                // state names the quote to look for; raw is kept, so a script tag split over lines
                // still leads to raw text.
                mode = c == '"' ? MValDq : MValSq;
                if (!until(start, i + 1, c == '"' ? "\"" : "'", TokenKind::AttrValue))
                    return Make(mode, raw);
                mode = MTag;
            } else if (mode == MAfterEq) {
                // An unquoted value.
                while (i < n && !IsBlank(p[i]) && p[i] != '>') ++i;
                // An unquoted value ends only at a blank or '>', so in a/> the '/' stays part of
                // the value.
                sink.tok(start, i - start, TokenKind::AttrValue, 0);
                mode = MTag;
            } else if (c == '=') {
                sink.tok(start, 1, TokenKind::Symbol, 0);
                ++i;
                mode = MAfterEq;
            } else if (IsNameChar(c)) {
                while (i < n && IsNameChar(p[i])) ++i;
                sink.tok(start, i - start, TokenKind::AttrName, 0);
            } else {
                ++i;
            }
            break;
        }
        case MValDq:
        case MValSq:
            // These modes occur at the loop top only on a line's first pass, so cont still holds
            // FlagContinued and the token starts at offset 0.
            if (!until(0, 0, mode == MValDq ? "\"" : "'", TokenKind::AttrValue)) return Make(mode, raw);
            mode = MTag;
            break;
        case MComment:
            if (!until(0, 0, "-->", TokenKind::Comment)) return Make(MComment, 0);
            mode = MText;
            break;
        case MCData:
            if (!until(0, 0, "]]>", TokenKind::String)) return Make(MCData, 0);
            mode = MText;
            break;
        case MPI:
            if (!until(0, 0, "?>", TokenKind::Directive)) return Make(MPI, 0);
            mode = MText;
            break;
        case MDecl:
        case MDeclSubset: {
            // <!DOCTYPE ...> with an optional [internal subset].
            const uint32_t start = i;
            // A '>' inside the bracketed subset does not end the declaration; one bracket level is
            // tracked, and the mode returned for an unclosed line keeps that level.
            while (i < n) {
                if (mode == MDecl && p[i] == '>') break;
                if (mode == MDecl && p[i] == '[') mode = MDeclSubset;
                else if (mode == MDeclSubset && p[i] == ']') mode = MDecl;
                ++i;
            }
            if (i >= n) {
                sink.tok(start, n - start, TokenKind::Directive, 0);
                return Make(mode, 0);
            }
            ++i;
            sink.tok(start, i - start, TokenKind::Directive, 0);
            mode = MText;
            break;
        }
        case MRaw: {
            cont = 0;
            // Raw text itself is never reported; the scan jumps to the '<' of the end tag, which
            // text mode then reports as a close tag.
            const size_t e = FindRawEnd(s, i, raw);
            // With no end tag on the line, the rest of the line is raw, and the next line starts
            // in raw mode too.
            if (e == std::string_view::npos) return Make(MRaw, raw);
            i = static_cast<uint32_t>(e);
            mode = MText;
            raw = RawNone;
            break;
        }
        default:
            mode = MText;
            break;
        }
        // Only the first token of a line can carry FlagContinued.
        cont = 0;
    }
    // A line that ends right after "<script>" returns MRaw with RawScript, so the next line starts
    // as raw text.
    return Make(mode, raw);
}

}  // namespace qavi::codeview::markup
