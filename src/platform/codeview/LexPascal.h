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

// Keyword ids are dense from 1; KwNone (0) is also what LookupKeyword returns for a plain
// identifier.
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
// Keeps every keyword id below the Code ids, since ScanState::prev stores either kind in one byte.
static_assert(KwCount < 100);

// Ids of the non-keyword tokens.
enum Code : uint8_t {
    // Codes start at 100, above every Kw; COperand covers numbers and strings, and COther covers
    // any symbol without a code of its own.
    CIdent = 100, COperand, CSemi, CEq, CColon, CLParen, CRParen, CComma, CAssign, CDot,
    CLBracket, CRBracket, CLt, CGt, COther
};

// Line states: the low bits say what the line starts inside of (SMulti: a multi-line string
// whose delimiter has 3 + 2 * quotes quote characters); the higher bits carry the context
// that the directive words are read in.
enum : LexState { SNormal, SBrace, SParen, SBraceDir, SBraceIde, SParenDir, SMulti, SStateCount };

// Where the scanner stands for the directive words that are keywords only in their place.
enum Ctx : uint8_t {
    CtxNone,
    CtxHeader,      // routine header up to its ";"
    CtxDirectives,  // after a routine header: calling conventions, message, static, ...
    CtxProperty,    // property declaration up to its ";"
    CtxAfterProp,   // right after a property's ";" ("default;")
    CtxExports,     // exports clause
};

// The scanner's whole memory from line to line, packed by Encode into a LexState and rebuilt by
// Decode at the next line.
struct ScanState {
    LexState inside = SNormal;
    uint8_t quotes = 0;     // multi-line string delimiter: 3 + 2 * quotes
    uint8_t ctx = CtxNone;
    uint8_t depth = 0;      // brackets open in a header or property (at most 3)
    bool external = false;  // "external" seen: name and index follow
    bool operand = false;   // the next token is the operand of a directive
    uint8_t except = 0;     // 1 + blocks opened since the innermost except, 0 outside
    bool package = false;   // a package file
    bool started = false;   // a token was seen
    uint8_t prev = 0;       // the last token's keyword or code
    // Layout: inside in bits 0-2, quotes 3-5, ctx 6-8, depth 9-10, external 11, operand 12, except
    // 13-16, package 17, started 18, prev 19-26, so LexState must hold 27 bits.
    static ScanState Decode(LexState s) {
        ScanState r;
        r.inside = s & 7;
        // A value of 7 in the three state bits is no state and is read as SNormal.
        if (r.inside >= SStateCount) r.inside = SNormal;
        r.quotes = (s >> 3) & 7;
        r.ctx = (s >> 6) & 7;
        r.depth = (s >> 9) & 3;
        r.external = (s >> 11) & 1;
        r.operand = (s >> 12) & 1;
        r.except = (s >> 13) & 15;
        r.package = (s >> 17) & 1;
        r.started = (s >> 18) & 1;
        r.prev = static_cast<uint8_t>(s >> 19);
        return r;
    }
    // Each field is masked to its width; ContextStep keeps depth and except in range, and the
    // scanner's 15-quote limit keeps quotes in range.
    LexState Encode() const {
        return inside | (LexState(quotes & 7) << 3) | (LexState(ctx & 7) << 6) | (LexState(depth & 3) << 9) |
               (LexState(external) << 11) | (LexState(operand) << 12) | (LexState(except & 15) << 13) |
               (LexState(package) << 17) | (LexState(started) << 18) | (LexState(prev) << 19);
    }
};

// Directive words, keywords only in their context.
enum CtxWord : uint8_t {
    WNone, WOn, WRead, WWrite, WDefault, WStored, WIndex, WMessage, WStatic, WHelper, WReference,
    WFinal, WPlatform, WImplements, WNodefault, WExport, WRegister, WVarargs, WName, WReadonly,
    WWriteonly, WDispid, WAutomated, WPackage, WContains, WRequires, WWinapi,
};
uint8_t LookupContextWord(const char* p, size_t n);

// Flags of comment and directive tokens.
enum : uint8_t { FlagContinued = 1, FlagClosed = 2 };

// Keyword of an identifier (case ignored), KwNone when it is none.
uint8_t LookupKeyword(const char* p, size_t n);

// Bytes from 0x80 up count as identifier characters, so UTF-8 identifiers scan as one token.
inline bool IsIdentStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHex(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a directive word is a keyword where it stands; updates the context.
inline bool ContextKeyword(uint8_t w, ScanState& c, std::string_view s, uint32_t end) {
    // `end` is the offset just past the word; `next` is the first byte after it and any spaces or
    // tabs, or 0 at the line end.
    size_t k = end;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    const unsigned char next = k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
    switch (w) {
    // on is a keyword only inside an except part and before an identifier, as in "on E: Exception
    // do".
    case WOn: return c.except > 0 && IsIdentStart(next);
    case WHelper: return c.prev == KwClass || c.prev == KwRecord;
    // reference must be followed by the whole word "to" on the same line; "| 0x20" folds ASCII
    // letters to lower case.
    case WReference:
        return k + 1 < s.size() && (s[k] | 0x20) == 't' && (s[k + 1] | 0x20) == 'o' &&
               (k + 2 == s.size() || !IsIdentChar(static_cast<unsigned char>(s[k + 2])));
    // package counts only before any token has been seen, which also marks the file as a package
    // for contains and requires.
    case WPackage:
        if (c.started) return false;
        c.package = true;
        return true;
    case WContains: case WRequires: return c.package && (c.prev == CSemi || c.prev == 0);
    // automated is a section keyword only at the start or after ";", class or end, and not when a
    // ':' follows it.
    case WAutomated: return next != ':' && (c.prev == CSemi || c.prev == KwClass || c.prev == KwEnd || c.prev == 0);
    default: break;
    }
    // The remaining words depend on the context that ContextStep keeps.
    switch (c.ctx) {
    case CtxProperty:
        // Inside the brackets of an indexed property, no word is a directive.
        if (c.depth) return false;
        switch (w) {
        // Setting operand tells Scan that the next token is this word's operand.
        case WIndex: case WDispid: c.operand = true; return true;
        case WRead: case WWrite: case WDefault: case WStored: case WNodefault: case WImplements:
        case WReadonly: case WWriteonly: return true;
        default: return false;
        }
    case CtxAfterProp: return w == WDefault;
    case CtxExports: return w == WName || w == WIndex;
    case CtxHeader:
        // In a header, a directive counts only at bracket depth 0 and right after a ")".
        if (c.depth || c.prev != CRParen) return false;
        [[fallthrough]];
    case CtxDirectives:
        switch (w) {
        case WMessage: case WDispid: c.operand = true; return true;
        // name and index count only after external, as in "external 'lib' name 'F'".
        case WName: case WIndex:
            if (!c.external) return false;
            c.operand = true;
            return true;
        case WStatic: case WFinal: case WPlatform: case WExport: case WRegister: case WVarargs:
        case WWinapi: return true;
        default: return false;
        }
    default: return false;
    }
}

// Follows the context over a token: its keyword or code, and whether it was a directive word.
inline void ContextStep(uint8_t code, bool directiveWord, ScanState& c) {
    // An except sets the count to 1; each begin, try, case or asm under it adds one (capped at
    // 15), and each end takes one away. Example: except, begin, end, end gives 1, 2, 1, 0, and on
    // stops being a keyword at the last end.
    if (code == KwExcept) c.except = 1;
    else if (c.except && c.except < 15 && (code == KwBegin || code == KwTry || code == KwCase || code == KwAsm))
        ++c.except;
    else if (c.except && code == KwEnd) --c.except;
    // wasOperand keeps whether the previous token asked for an operand; operand itself lasts one
    // token only.
    const bool wasOperand = c.operand;
    c.operand = false;
    switch (code) {
    // A routine keyword always starts a new header, even in the middle of another context, and
    // forgets any earlier external.
    case KwProcedure: case KwFunction: case KwConstructor: case KwDestructor:
        c.ctx = CtxHeader;
        c.depth = 0;
        c.external = false;
        return;
    case KwProperty: c.ctx = CtxProperty; c.depth = 0; return;
    case KwExports: c.ctx = CtxExports; return;
    default: break;
    }
    switch (c.ctx) {
    case CtxHeader:
    case CtxProperty:
        // Bracket depth saturates at 3 and never goes below 0, matching its two bits in the state.
        if (code == CLParen || code == CLBracket) c.depth = c.depth < 3 ? c.depth + 1 : 3;
        else if (code == CRParen || code == CRBracket) c.depth = c.depth ? c.depth - 1 : 0;
        else if (code == CSemi && c.depth == 0) c.ctx = c.ctx == CtxHeader ? CtxDirectives : CtxAfterProp;
        else if (c.ctx == CtxHeader && (code == KwBegin || code == KwAsm || code == KwEnd)) c.ctx = CtxNone;
        // A directive word inside a header, such as one after its closing ')', switches to the
        // directive list.
        if (directiveWord && c.ctx == CtxHeader) c.ctx = CtxDirectives;
        return;
    case CtxDirectives:
        // Example: "external 'x.dll' name 'F';" stays here throughout. external is in the
        // directive keyword range, the strings are operands and name is a directive word, so only
        // a later token outside this set ends the list.
        if (code == KwExternal) c.external = true;
        if (directiveWord || code == CSemi || code == COperand || code == CDot || (wasOperand && code == CIdent) ||
            (code >= KwAbsolute && code < KwCount) || code == KwInline)
            return;
        c.ctx = CtxNone;
        return;
    case CtxAfterProp:
        // So in "property P: Integer read F; default;" the context lasts through "default;", and
        // the next other token ends it.
        if (!directiveWord && code != CSemi) c.ctx = CtxNone;
        return;
    case CtxExports:
        if (code == CSemi) c.ctx = CtxNone;
        return;
    default: return;
    }
}

// Token kind for a line that starts inside a comment or directive: {$ and (*$ give Directive, and
// {% gives IdeDirective.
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
    // Brace and parenthesis comments do not nest: the first '}' or "*)" closes them.
    if (st == SBrace || st == SBraceDir || st == SBraceIde) {
        const size_t e = s.find('}', from);
        return e == std::string_view::npos ? e : e + 1;
    }
    const size_t e = s.find("*)", from);
    return e == std::string_view::npos ? e : e + 2;
}

// Length of the digit run at p[i] with "_" separators (1_000_000), digits as `isDigit` says.
template <class IsD>
inline uint32_t DigitRun(const unsigned char* p, uint32_t i, uint32_t n, IsD isDigit) {
    // '_' joins only inside a run: never first, and only before a digit or another '_'. Example:
    // "1_000_" gives 5, leaving the last '_' out.
    const uint32_t b = i;
    while (i < n && (isDigit(p[i]) || (p[i] == '_' && i > b && i + 1 < n && (isDigit(p[i + 1]) || p[i + 1] == '_'))))
        ++i;
    return i - b;
}

// A character literal ^M: a caret and one letter or one of @[\]^_, where no pointer can be.
inline bool CaretChar(const unsigned char* p, uint32_t i, uint32_t n, uint8_t prev) {
    if (i + 1 >= n || p[i] != '^') return false;
    // After an identifier, ")" or "]", a caret dereferences, so it is not a character.
    if (prev == CIdent || prev == CRParen || prev == CRBracket) return false;
    const unsigned char c = p[i + 1];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '@' && c <= '_')) return false;
    // A letter followed by an identifier character, as in ^Node, is a pointer type instead.
    return !(letter && i + 2 < n && IsIdentChar(p[i + 2]));
}

// Scans one line from the previous line's state and returns the state for the next; code tokens go
// through emit, while comments and directives go to the sink directly and leave the context and
// prev untouched.
template <class Sink>
LexState Scan(std::string_view s, LexState state, Sink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const uint32_t n = static_cast<uint32_t>(s.size());
    uint32_t i = 0;
    ScanState c = ScanState::Decode(state);
    // st keeps what the line starts inside of; c.inside is set again only when this line ends
    // inside something.
    const LexState st = c.inside;
    c.inside = SNormal;
    // Reports a token and follows the context.
    const auto emit = [&](uint32_t start, uint32_t len, TokenKind kind, uint8_t code, bool directiveWord = false) {
        sink.tok(start, len, kind, code);
        ContextStep(code, directiveWord, c);
        c.prev = code;
        c.started = true;
    };
    if (st == SMulti) {
        uint32_t k = 0;
        while (k < n && (p[k] == ' ' || p[k] == '\t')) ++k;
        // Example: a string opened by five quotes has quotes 1, and it closes only on a line whose
        // first non-blank run is exactly five quotes; any other line is string text as a whole.
        const uint32_t want = 3u + 2u * c.quotes;
        uint32_t q = k;
        while (q < n && p[q] == '\'') ++q;
        if (q - k != want) {
            sink.tok(0, n, TokenKind::String, COperand);
            c.inside = SMulti;
            return c.Encode();
        }
        c.quotes = 0;
        // The closing token also covers the leading blanks and goes through emit, so the string
        // counts as an operand.
        emit(0, q, TokenKind::String, COperand);
        i = q;
    } else if (st != SNormal) {
        const size_t e = FindClose(s, 0, st);
        if (e == std::string_view::npos) {
            // Its token starts at 0 and is flagged FlagContinued, with FlagClosed added when the
            // end lies on this line.
            sink.tok(0, n, StateKind(st), FlagContinued);
            c.inside = st;
            return c.Encode();
        }
        sink.tok(0, static_cast<uint32_t>(e), StateKind(st), FlagContinued | FlagClosed);
        i = static_cast<uint32_t>(e);
    }
    while (i < n) {
        const unsigned char ch = p[i];
        // Spaces, tabs and every control byte are skipped.
        if (ch <= ' ') {
            ++i;
            continue;
        }
        const uint32_t start = i;
        if (IsIdentStart(ch)) {
            ++i;
            while (i < n && IsIdentChar(p[i])) ++i;
            // Reserved words are looked up first, so a word in both tables is always a keyword.
            const uint8_t kw = LookupKeyword(s.data() + start, i - start);
            if (kw != KwNone) {
                emit(start, i - start, TokenKind::Keyword, kw);
                continue;
            }
            const uint8_t w = LookupContextWord(s.data() + start, i - start);
            // operand is cleared around ContextKeyword so that only this word can set it, restored
            // so ContextStep sees the previous token's request, and set afterwards when this word
            // takes an operand. Example: in "message WM_PAINT;" message sets it, so WM_PAINT stays
            // in the directive context.
            const bool hadOperand = c.operand;
            c.operand = false;
            const bool key = w != WNone && ContextKeyword(w, c, s, i);
            const bool takesOperand = c.operand;
            c.operand = hadOperand;
            emit(start, i - start, key ? TokenKind::Keyword : TokenKind::Default, CIdent, key);
            if (takesOperand) c.operand = true;
            continue;
        }
        if (IsDigit(ch)) {
            i += DigitRun(p, i, n, IsDigit);
            // A fraction needs a digit after the '.', so in "1..5" the number is 1 and ".." is a
            // symbol.
            if (i + 1 < n && p[i] == '.' && IsDigit(p[i + 1])) {
                ++i;
                i += DigitRun(p, i, n, IsDigit);
            }
            if (i < n && (p[i] == 'e' || p[i] == 'E')) {
                uint32_t k = i + 1;
                if (k < n && (p[k] == '+' || p[k] == '-')) ++k;
                // An exponent is taken only when digits follow; in "2e" the number is 2 and "e"
                // scans as an identifier.
                if (k < n && IsDigit(p[k])) i = k + DigitRun(p, k, n, IsDigit);
            }
            emit(start, i - start, TokenKind::Number, COperand);
            continue;
        }
        switch (ch) {
        case '{': {
            const LexState ns = (i + 1 < n && p[i + 1] == '$')   ? SBraceDir
                                : (i + 1 < n && p[i + 1] == '%') ? SBraceIde
                                                                 : SBrace;
            // The search for '}' starts after the '{', and that for "*)" starts after "(*", so
            // "(*)" stays open.
            const size_t e = FindClose(s, i + 1, ns);
            if (e == std::string_view::npos) {
                // An unclosed comment runs to the line end without flags, and its state carries
                // over to the next line.
                sink.tok(start, n - start, StateKind(ns), 0);
                c.inside = ns;
                return c.Encode();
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
                    c.inside = ns;
                    return c.Encode();
                }
                sink.tok(start, static_cast<uint32_t>(e) - start, StateKind(ns), FlagClosed);
                i = static_cast<uint32_t>(e);
                continue;
            }
            emit(start, 1, TokenKind::Symbol, CLParen);
            ++i;
            continue;
        case '/':
            if (i + 1 < n && p[i + 1] == '/') {
                // A line comment ends the line, so the rest of the line is never scanned.
                sink.tok(start, n - start, TokenKind::Comment, FlagClosed);
                return c.Encode();
            }
            break;
        case '\'': {
            // An odd run of three or more quotes that ends its line opens a multi-line string.
            uint32_t q = i;
            while (q < n && p[q] == '\'') ++q;
            const uint32_t run = q - i;
            // Runs of more than 15 quotes never open one, which keeps (run - 3) / 2 within the
            // three quote bits; a run of 5 gives quotes 1.
            if (run >= 3 && run % 2 == 1 && run <= 15) {
                uint32_t k = q;
                while (k < n && (p[k] == ' ' || p[k] == '\t')) ++k;
                if (k == n) {
                    // This token skips emit, so the context does not step, but prev and started
                    // are set by hand.
                    sink.tok(start, n - start, TokenKind::String, COperand);
                    c.prev = COperand;
                    c.started = true;
                    c.inside = SMulti;
                    c.quotes = static_cast<uint8_t>((run - 3) / 2);
                    return c.Encode();
                }
            }
            [[fallthrough]];
        }
        case '#':
        case '^': {
            // A run of quoted parts, #nn / #$hh character codes and ^M letters is one string.
            if (ch == '^' && !CaretChar(p, i, n, c.prev)) break;
            uint32_t j = i;
            for (;;) {
                // A doubled quote inside is an escaped quote; an unclosed part runs to the line
                // end.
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
                        k += DigitRun(p, k, n, IsHex);
                        // "#$" or "#" without digits ends the run before it.
                        if (k == d) break;
                    } else {
                        const uint32_t d = k;
                        k += DigitRun(p, k, n, IsDigit);
                        if (k == d) break;
                    }
                    j = k;
                } else if (j < n && p[j] == '^' && CaretChar(p, j, n, j == i ? c.prev : uint8_t(COperand))) {
                    j += 2;
                } else {
                    break;
                }
            }
            // A '#' with no digits falls through to a one-byte COther symbol.
            if (j == i) break;  // a lone '#'
            emit(start, j - start, TokenKind::String, COperand);
            i = j;
            continue;
        }
        case '$':
            if (i + 1 < n && IsHex(p[i + 1])) {
                ++i;
                i += DigitRun(p, i, n, IsHex);
                emit(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            break;
        case '%':
            if (i + 1 < n && (p[i + 1] == '0' || p[i + 1] == '1')) {
                ++i;
                i += DigitRun(p, i, n, [](unsigned char d) { return d == '0' || d == '1'; });
                emit(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            break;
        case '&':
            if (i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '7') {
                ++i;
                i += DigitRun(p, i, n, [](unsigned char d) { return d >= '0' && d <= '7'; });
                emit(start, i - start, TokenKind::Number, COperand);
                continue;
            }
            if (i + 1 < n && IsIdentStart(p[i + 1])) {  // &begin: an identifier, not a keyword
                // Skips the '&' and the first identifier character, both already checked.
                i += 2;
                while (i < n && IsIdentChar(p[i])) ++i;
                emit(start, i - start, TokenKind::Default, CIdent);
                continue;
            }
            break;
        case ':':
            if (i + 1 < n && p[i + 1] == '=') {
                emit(start, 2, TokenKind::Symbol, CAssign);
                i += 2;
                continue;
            }
            emit(start, 1, TokenKind::Symbol, CColon);
            ++i;
            continue;
        case '.':
            if (i + 1 < n && p[i + 1] == '.') {
                // ".." is a range and carries COther, not CDot.
                emit(start, 2, TokenKind::Symbol, COther);
                i += 2;
                continue;
            }
            emit(start, 1, TokenKind::Symbol, CDot);
            ++i;
            continue;
        default:
            break;
        }
        // Every other byte becomes a one-byte symbol; bytes without a code of their own, such as
        // '^', '@' or '+', get COther.
        uint8_t code = COther;
        switch (ch) {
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
        emit(start, 1, TokenKind::Symbol, code);
        ++i;
    }
    return c.Encode();
}

}  // namespace qavi::codeview::pas
