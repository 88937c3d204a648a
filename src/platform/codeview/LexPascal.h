// Pascal (Delphi mode) line scanner. It reports every token to a sink, so the highlighter
// and the fold computation share one scanner:
//   sink.tok(start, length, kind, id)
// id is the keyword (Kw) for keywords, a Code for identifiers, operands and symbols, and
// the Flag bits for comments and directives. Identifiers are reported with kind Default.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/codeview/Lexer.h"

namespace qavi::codeview::pas {

enum Kw : uint8_t {
    KwNone,
    // reserved words
    KwAnd, KwArray, KwAs, KwAsm, KwBegin, KwCase, KwClass, KwConst, KwConstructor, KwDestructor,
    KwDispinterface, KwDiv, KwDo, KwDownto, KwElse, KwEnd, KwExcept, KwExports, KwFile,
    KwFinalization, KwFinally, KwFor, KwFunction, KwGoto, KwIf, KwImplementation, KwIn,
    KwInherited, KwInitialization, KwInline, KwInterface, KwIs, KwLabel, KwLibrary, KwMod, KwNil,
    KwNot, KwObject, KwOf, KwOr, KwOut, KwPacked, KwProcedure, KwProgram, KwProperty, KwRaise,
    KwRecord, KwRepeat, KwResourcestring, KwSet, KwShl, KwShr, KwString, KwThen, KwThreadvar,
    KwTo, KwTry, KwType, KwUnit, KwUntil, KwUses, KwVar, KwWhile, KwWith, KwXor,
    // directives shown as keywords
    KwAbsolute, KwAbstract, KwAssembler, KwCdecl, KwDeprecated, KwDynamic, KwExternal, KwForward,
    KwOperator, KwOverload, KwOverride, KwPrivate, KwProtected, KwPublic, KwPublished,
    KwReintroduce, KwSafecall, KwSealed, KwStdcall, KwStrict, KwVirtual,
    KwCount
};
static_assert(KwCount < 100);

// Ids of the non-keyword tokens.
enum Code : uint8_t {
    CIdent = 100, COperand, CSemi, CEq, CColon, CLParen, CRParen, CComma, CAssign, CDot,
    CLBracket, CRBracket, CLt, CGt, COther
};

// Line states.
enum : LexState { SNormal, SBrace, SParen, SBraceDir, SBraceIde, SParenDir, SStateCount };

// Flags of comment and directive tokens.
enum : uint8_t { FlagContinued = 1, FlagClosed = 2 };

// Keyword of an identifier (case ignored), KwNone when it is none.
uint8_t LookupKeyword(const char* p, size_t n);

inline bool IsIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHex(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline TokenKind StateKind(LexState st) {
    switch (st) {
    case SBraceDir: case SParenDir: return TokenKind::Directive;
    case SBraceIde: return TokenKind::IdeDirective;
    default: return TokenKind::Comment;
    }
}

// Offset just past the end of the comment (or directive) of state st searched from `from`,
// or npos when it runs past the line.
inline size_t FindClose(std::string_view s, size_t from, LexState st) {
    if (st == SBrace || st == SBraceDir || st == SBraceIde) {
        const size_t e = s.find('}', from);
        return e == std::string_view::npos ? e : e + 1;
    }
    const size_t e = s.find("*)", from);
    return e == std::string_view::npos ? e : e + 2;
}

template <class Sink>
LexState Scan(std::string_view s, LexState st, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const uint32_t n = static_cast<uint32_t>(s.size());
    uint32_t i = 0;
    if (st >= SStateCount) st = SNormal;
    if (st != SNormal) {
        const size_t e = FindClose(s, 0, st);
        if (e == std::string_view::npos) {
            sink.tok(0, n, StateKind(st), FlagContinued);
            return st;
        }
        sink.tok(0, static_cast<uint32_t>(e), StateKind(st), FlagContinued | FlagClosed);
        i = static_cast<uint32_t>(e);
    }
    while (i < n) {
        const unsigned char c = p[i];
        if (c <= ' ') {
            ++i;
            continue;
        }
        const uint32_t start = i;
        if (IsIdentStart(c)) {
            ++i;
            while (i < n && IsIdentChar(p[i])) ++i;
            const uint8_t kw = LookupKeyword(s.data() + start, i - start);
            if (kw != KwNone) sink.tok(start, i - start, TokenKind::Keyword, kw);
            else sink.tok(start, i - start, TokenKind::Default, CIdent);
            continue;
        }
        if (IsDigit(c)) {
            ++i;
            while (i < n && IsDigit(p[i])) ++i;
            if (i + 1 < n && p[i] == '.' && IsDigit(p[i + 1])) {
                i += 2;
                while (i < n && IsDigit(p[i])) ++i;
            }
            if (i < n && (p[i] == 'e' || p[i] == 'E')) {
                uint32_t k = i + 1;
                if (k < n && (p[k] == '+' || p[k] == '-')) ++k;
                if (k < n && IsDigit(p[k])) {
                    i = k;
                    while (i < n && IsDigit(p[i])) ++i;
                }
            }
            sink.tok(start, i - start, TokenKind::Number, COperand);
            continue;
        }
        switch (c) {
        case '{': {
            const LexState ns = (i + 1 < n && p[i + 1] == '$')   ? SBraceDir
                                : (i + 1 < n && p[i + 1] == '%') ? SBraceIde
                                                                 : SBrace;
            const size_t e = FindClose(s, i + 1, ns);
            if (e == std::string_view::npos) {
                sink.tok(start, n - start, StateKind(ns), 0);
                return ns;
            }
            sink.tok(start, static_cast<uint32_t>(e) - start, StateKind(ns), FlagClosed);
            i = static_cast<uint32_t>(e);
            continue;
        }
        case '(':
            if (i + 1 < n && p[i + 1] == '*') {
                const LexState ns = (i + 2 < n && p[i + 2] == '$') ? SParenDir : SParen;
                const size_t e = FindClose(s, i + 2, ns);
                if (e == std::string_view::npos) {
                    sink.tok(start, n - start, StateKind(ns), 0);
                    return ns;
                }
                sink.tok(start, static_cast<uint32_t>(e) - start, StateKind(ns), FlagClosed);
                i = static_cast<uint32_t>(e);
                continue;
            }
            sink.tok(start, 1, TokenKind::Symbol, CLParen);
            ++i;
            continue;
        case '/':
            if (i + 1 < n && p[i + 1] == '/') {
                sink.tok(start, n - start, TokenKind::Comment, FlagClosed);
                return SNormal;
            }
            break;
        case '\'':
        case '#': {
            // A run of quoted parts and #nn / #$hh character codes is one string.
            uint32_t j = i;
            for (;;) {
                if (j < n && p[j] == '\'') {
                    ++j;
                    while (j < n) {
                        if (p[j] == '\'') {
                            if (j + 1 < n && p[j + 1] == '\'') {
                                j += 2;
                                continue;
                            }
                            ++j;
                            break;
                        }
                        ++j;
                    }
                } else if (j < n && p[j] == '#') {
                    uint32_t k = j + 1;
                    if (k < n && p[k] == '$') {
                        ++k;
                        const uint32_t d = k;
                        while (k < n && IsHex(p[k])) ++k;
                        if (k == d) break;
                    } else {
                        const uint32_t d = k;
                        while (k < n && IsDigit(p[k])) ++k;
                        if (k == d) break;
                    }
                    j = k;
                } else {
                    break;
                }
            }
            if (j == i) break;  // a lone '#'
            sink.tok(start, j - start, TokenKind::String, COperand);
            i = j;
            continue;
        }
        case '$':
            if (i + 1 < n && IsHex(p[i + 1])) {
                i += 2;
                while (i < n && IsHex(p[i])) ++i;
                sink.tok(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            break;
        case '%':
            if (i + 1 < n && (p[i + 1] == '0' || p[i + 1] == '1')) {
                i += 2;
                while (i < n && (p[i] == '0' || p[i] == '1')) ++i;
                sink.tok(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            break;
        case '&':
            if (i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '7') {
                i += 2;
                while (i < n && p[i] >= '0' && p[i] <= '7') ++i;
                sink.tok(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            if (i + 1 < n && IsIdentStart(p[i + 1])) {  // &begin: an identifier, not a keyword
                i += 2;
                while (i < n && IsIdentChar(p[i])) ++i;
                sink.tok(start, i - start, TokenKind::Default, CIdent);
                continue;
            }
            break;
        case ':':
            if (i + 1 < n && p[i + 1] == '=') {
                sink.tok(start, 2, TokenKind::Symbol, CAssign);
                i += 2;
                continue;
            }
            sink.tok(start, 1, TokenKind::Symbol, CColon);
            ++i;
            continue;
        case '.':
            if (i + 1 < n && p[i + 1] == '.') {
                sink.tok(start, 2, TokenKind::Symbol, COther);
                i += 2;
                continue;
            }
            sink.tok(start, 1, TokenKind::Symbol, CDot);
            ++i;
            continue;
        default:
            break;
        }
        uint8_t code = COther;
        switch (c) {
        case ';': code = CSemi; break;
        case '=': code = CEq; break;
        case ')': code = CRParen; break;
        case ',': code = CComma; break;
        case '[': code = CLBracket; break;
        case ']': code = CRBracket; break;
        case '<': code = CLt; break;
        case '>': code = CGt; break;
        default: break;
        }
        sink.tok(start, 1, TokenKind::Symbol, code);
        ++i;
    }
    return SNormal;
}

}  // namespace qavi::codeview::pas
