// Fold ranges from the line scanners: a pass over all lines collects what the scanners
// report, a small parser pairs openers with their ends.
#include <algorithm>

#include "platform/codeview/LexBatch.h"
#include "platform/codeview/LexIni.h"
#include "platform/codeview/LexKeywords.h"
#include "platform/codeview/LexMarkup.h"
#include "platform/codeview/LexPascal.h"
#include "platform/codeview/Lexer.h"

namespace qavi::codeview {

namespace {

// Collects candidate ranges in scan order. add drops any range whose last line is not after its
// first, so one-line folds never reach Finish; add(5, 5) is ignored.
class RangeList {
public:
    void add(int first, int last, FoldKind kind) {
        if (last > first) items.push_back({first, last, 0, kind});
    }
    // Each range is stored with level 0; Finish fills in the real level.
    std::vector<FoldRange> items;
};

// Which of two ranges over the same lines is kept.
int Priority(FoldKind k) {
    switch (k) {
    case FoldKind::Section: return 0;
    case FoldKind::Routine: return 1;
    case FoldKind::Type: return 2;
    case FoldKind::Block: return 3;
    case FoldKind::Element: return 4;
    case FoldKind::IniSection: return 5;
    case FoldKind::Region: return 6;
    case FoldKind::Conditional: return 7;
    case FoldKind::Comment: return 8;
    }
    // Reached only for a value the switch does not list, which then loses every tie.
    return 9;
}

// Sorts (outer before inner), drops duplicates and sets each level to the number of
// ranges that contain the range: in this order those are the earlier ranges that end on or
// after its last line, counted with a Fenwick tree over end lines.
std::vector<FoldRange> Finish(std::vector<FoldRange> v) {
    // Order is start ascending, then the longer range first, then lower Priority. For example
    // (2,10), (2,8) and (3,9) sort as (2,10), (2,8), (3,9), so a range comes after every range
    // that starts on its line and outlasts it.
    std::sort(v.begin(), v.end(), [](const FoldRange& a, const FoldRange& b) {
        if (a.startLine != b.startLine) return a.startLine < b.startLine;
        if (a.endLine != b.endLine) return a.endLine > b.endLine;
        return Priority(a.kind) < Priority(b.kind);
    });
    // unique keeps the first of each run with the same start and end. After the sort that is the
    // kind with the lowest Priority, so a Routine and a Block over the same lines leave only the
    // Routine.
    v.erase(std::unique(v.begin(), v.end(),
                        [](const FoldRange& a, const FoldRange& b) {
                            return a.startLine == b.startLine && a.endLine == b.endLine;
                        }),
            v.end());
    int maxEnd = 0;
    for (const FoldRange& r : v) maxEnd = std::max(maxEnd, r.endLine);
    // Slots run from 1 to maxEnd + 1; index 0 is never used by the tree walk.
    std::vector<int> tree(static_cast<size_t>(maxEnd) + 2, 0);  // counts by end line, reversed
    const auto slot = [&](int endLine) { return maxEnd + 1 - endLine; };  // later ends first
    for (FoldRange& r : v) {
        int n = 0;
        // The query runs before this range is inserted, so it never counts itself. For (0,10),
        // (2,8), (3,4) the levels come out as 0, 1 and 2. A crossing range such as (3,8) after
        // (0,5) gets level 0, because 5 is before 8.
        for (int i = slot(r.endLine); i > 0; i -= i & -i) n += tree[i];
        r.level = n;
        // Adds this range's end line so that later ranges can count it.
        for (int i = slot(r.endLine); i < static_cast<int>(tree.size()); i += i & -i) ++tree[i];
    }
    return v;
}

// A comment token's flags tell whether it started on an earlier line and whether it ends
// on this one; together they give the comments over several lines.
struct CommentTracker {
    // Line of an open comment that spans lines, or -1 when none is open.
    int start = -1;
    void token(int line, uint8_t flags, RangeList& r) {
        const bool continued = flags & 1, closed = flags & 2;
        if (!continued && !closed) {
            start = line;
        } else if (continued && closed) {
            if (start >= 0) r.add(start, line, FoldKind::Comment);
            start = -1;
        }
    }
    // A comment still open after the last line folds down to that line.
    void finish(int lastLine, RangeList& r) {
        if (start >= 0) r.add(start, lastLine, FoldKind::Comment);
    }
};

// Feeds each line to the scanner in order and hands the returned state to the next line. beginLine
// must come before scan because the sinks read the line number and text inside tok; endLine runs
// after all of that line's tokens.
template <class Sink, class ScanFn, class GetLine>
void ScanAll(size_t count, const GetLine& lineAt, Sink& sink, ScanFn scan) {
    LexState st = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view s = lineAt(i);
        sink.beginLine(static_cast<int>(i), s);
        st = scan(s, st, sink);
        sink.endLine();
    }
}

// ---------------------------------------------------------------------------------------
// Pascal

using namespace pas;

// Token passed from the sink to the parser: only its line and its id survive, not its text.
struct Sig {
    int32_t line;
    uint8_t code;
};

// First pass: keeps keywords, identifiers, operands and symbols for the parser; handles
// comments and the region and conditional directives at once.
class PascalSink {
public:
    // Keeps references, so sig and r must outlive the sink.
    PascalSink(std::vector<Sig>& sig, RangeList& r) : sig_(sig), r_(r) {}

    // Resets the per-line counters that endLine uses to spot lines holding nothing but a slash
    // comment.
    void beginLine(int line, std::string_view s) {
        line_ = line;
        text_ = s;
        tokens_ = 0;
        slashOnly_ = false;
    }
    void endLine() {
        if (slashOnly_ && tokens_ == 1) {
            if (slashRun_ < 0) slashRun_ = line_;
        } else {
            closeSlashRun(line_ - 1);
        }
    }
    // Must run after the last line so that open runs and comments get their ranges.
    void finish(int lastLine) {
        closeSlashRun(lastLine);
        comments_.finish(lastLine, r_);
    }

    // Zero-length tokens are skipped and not counted in tokens_.
    void tok(uint32_t start, uint32_t length, TokenKind kind, uint8_t id) {
        if (length == 0) return;
        ++tokens_;
        switch (kind) {
        case TokenKind::Comment:
            // A later token on the line raises tokens_ above 1, which cancels the run for this
            // line in endLine.
            if (tokens_ == 1 && !(id & FlagContinued) && text_[start] == '/') slashOnly_ = true;
            comments_.token(line_, id, r_);
            return;
        case TokenKind::Directive:
        case TokenKind::IdeDirective:
            // Only the first piece of a directive is parsed; its continuation lines carry
            // FlagContinued and are skipped.
            if (!(id & FlagContinued)) directive(text_.substr(start, length), kind == TokenKind::IdeDirective);
            return;
        default:
            // Every other token, symbols included, goes to the parser with its id as the code.
            sig_.push_back({line_, id});
            return;
        }
    }

private:
    // A run of one line is dropped by RangeList::add.
    void closeSlashRun(int last) {
        if (slashRun_ >= 0) r_.add(slashRun_, last, FoldKind::Comment);
        slashRun_ = -1;
    }

    // k skips the two- or three-character opener, then runs over the directive name. The name is
    // looked up in the table; a result that is not listed falls to the default case and is
    // ignored.
    void directive(std::string_view d, bool ide) {
        size_t k = d[0] == '(' ? 3 : 2;  // past "{$", "{%" or "(*$"
        const size_t b = k;
        while (k < d.size() && IsIdentChar(static_cast<unsigned char>(d[k]))) ++k;
        enum : uint8_t { OpenCond = 1, CloseCond, OpenRegion, CloseRegion };
        static const KeywordTable names{
            {"ifdef", OpenCond}, {"ifndef", OpenCond}, {"if", OpenCond}, {"ifopt", OpenCond},
            {"endif", CloseCond}, {"ifend", CloseCond},
            {"region", OpenRegion}, {"endregion", CloseRegion},
        };
        const uint8_t what = names.find(d.data() + b, k - b);
        // IDE directives count only as region markers; their conditionals are ignored.
        if (ide && what != OpenRegion && what != CloseRegion) return;
        switch (what) {
        // Each close pairs with the innermost open of its own stack. A close with nothing open is
        // ignored, and opens left at the end of the text give no range.
        case OpenCond: cond_.push_back(line_); break;
        case OpenRegion: region_.push_back(line_); break;
        case CloseCond:
            if (!cond_.empty()) r_.add(cond_.back(), line_, FoldKind::Conditional), cond_.pop_back();
            break;
        case CloseRegion:
            if (!region_.empty()) r_.add(region_.back(), line_, FoldKind::Region), region_.pop_back();
            break;
        default: break;
        }
    }

    std::vector<Sig>& sig_;
    RangeList& r_;
    int line_ = 0;
    std::string_view text_;
    int tokens_ = 0;
    bool slashOnly_ = false;
    int slashRun_ = -1;
    CommentTracker comments_;
    // Stacks of the lines of open conditional and region directives.
    std::vector<int> cond_, region_;
};

// Second pass: pairs begin/try/case/asm/record/class/... with their end, finds routine
// bodies and unit sections. Missing or extra ends are absorbed at the next routine
// header or section.
class PascalParser {
public:
    // Keeps a reference to the token list, which must outlive the parser.
    PascalParser(const std::vector<Sig>& t, RangeList& r) : t_(t), r_(r) {}

    // After all tokens, routines still open close at the last token's line and the open section
    // closes at the last line of text.
    void run(int lastLine) {
        for (size_t i = 0; i < t_.size(); ++i) step(i);
        const int last = t_.empty() ? 0 : t_.back().line;
        unwindAll(last);
        closeSection(lastLine);
    }

private:
    // ERoutine is a routine header that is waiting for its body; the other types are blocks closed
    // by end, or by until for ERepeat.
    enum Type : uint8_t { EBegin, ETry, ECase, EAsm, ERepeat, ERecord, EClass, EObject, EInterface, ERoutine };
    // Progress of a routine entry: parameter list, directives after its ";", local declarations,
    // then its begin.
    enum RState : uint8_t { RHeader, RDirectives, RDecl, RBody };
    struct Entry {
        Type type;
        RState rs;
        bool body;  // the begin (or asm) of a routine
        int line;
        int depth;  // parentheses in a routine header
    };

    // Relies on ERecord to EInterface being next to each other in the enum.
    static bool IsTypeBlock(Type t) { return t >= ERecord && t <= EInterface; }
    static FoldKind KindOf(Type t) { return IsTypeBlock(t) ? FoldKind::Type : FoldKind::Block; }

    // Yields 0 past the last token, so lookahead never reads out of range.
    uint8_t code(size_t i) const { return i < t_.size() ? t_[i].code : 0; }
    // Used to end unwound ranges on the line before the token that forced the unwind.
    int lineBefore(size_t i) const { return i > 0 ? t_[i - 1].line : t_[i].line; }

    void step(size_t i) {
        const uint8_t c = t_[i].code;
        const int ln = t_[i].line;
        const uint8_t pc = i > 0 ? t_[i - 1].code : 0;
        if (!st_.empty()) {
            Entry& top = st_.back();
            // Inside asm only end has meaning; every other token is skipped.
            if (top.type == EAsm) {
                if (c == KwEnd) end(i);
                return;
            }
            // Parentheses are counted so that a ";" between parameters does not end the header. In
            // "procedure P(a: Integer; b: Integer);" the first ";" is at depth 1 and ignored, and
            // the last one, at depth 0, moves the entry to RDirectives.
            if (top.type == ERoutine && top.rs == RHeader) {
                if (c == CLParen) return void(++top.depth);
                if (c == CRParen) return void(top.depth > 0 ? --top.depth : 0);
                if (c == CSemi && top.depth == 0) return void(top.rs = RDirectives);
                // A header with no ";" still ends at a keyword from endsHeader, and then falls
                // through to the directive check with the same token.
                if (!endsHeader(c, top.depth)) return;
                top.rs = RDirectives;
            }
            if (top.type == ERoutine && top.rs == RDirectives) {
                // A forward or external declaration has no body, so its entry is dropped.
                if (c == KwForward || c == KwExternal) return st_.pop_back();
                // Directive words such as calling conventions are skipped. The first declaration
                // token moves the entry to RDecl and then falls through to the switch, so a begin
                // here opens the body at once.
                if (!startsDecl(c)) return;
                top.rs = RDecl;
            }
        }
        switch (c) {
        case KwBegin: openCode(EBegin, ln); break;
        case KwAsm: openCode(EAsm, ln); break;
        case KwTry: push(ETry, ln); break;
        case KwRepeat: push(ERepeat, ln); break;
        case KwCase:
            // A case inside a record is a variant part and has no end of its own.
            if (st_.empty() || st_.back().type != ERecord) push(ECase, ln);  // not a variant part
            break;
        case KwUntil: until(ln); break;
        case KwRecord:
            if (!forwardOrConstraint(i)) push(ERecord, ln);
            break;
        case KwClass:
        case KwObject:
            // "= class" declares a type; otherwise it is "class function", "of object", ...
            if ((pc == CEq || pc == KwPacked) && !forwardOrConstraint(i)) push(c == KwClass ? EClass : EObject, ln);
            break;
        case KwDispinterface:
            if (pc == CEq && !forwardOrConstraint(i)) push(EInterface, ln);
            break;
        case KwInterface:
            // An interface after "=" is a type; after ":" or "," it opens nothing; anywhere else
            // it starts the unit's interface section.
            if (pc == CEq) {
                if (!forwardOrConstraint(i)) push(EInterface, ln);
            } else if (pc != CColon && pc != CComma) {
                section(i, true);
            }
            break;
        case KwImplementation:
        case KwInitialization:
        case KwFinalization: section(i, false); break;
        case KwEnd: end(i); break;
        case KwProcedure:
        case KwFunction:
        case KwConstructor:
        case KwDestructor: routine(i); break;
        case KwOperator:
            // Only "class operator" starts a routine; a bare operator token does not.
            if (pc == KwClass) routine(i);
            break;
        default: break;
        }
    }

    // Block and section keywords end a header at any depth. Declaration and routine keywords end
    // it only outside parentheses, so a header with an unclosed "(" still ends at its begin.
    static bool endsHeader(uint8_t c, int depth) {
        switch (c) {
        case KwBegin: case KwAsm: case KwEnd: case KwImplementation: case KwInitialization:
        case KwFinalization:
            return true;
        case KwVar: case KwConst: case KwType: case KwLabel: case KwProcedure: case KwFunction:
        case KwConstructor: case KwDestructor:
            return depth == 0;
        default:
            return false;
        }
    }
    // Tokens that move a routine from its directives to its declarations.
    static bool startsDecl(uint8_t c) {
        switch (c) {
        case KwVar: case KwConst: case KwType: case KwLabel: case KwResourcestring:
        case KwThreadvar: case KwProcedure: case KwFunction: case KwConstructor:
        case KwDestructor: case KwClass: case KwOperator: case KwBegin: case KwAsm: case KwEnd:
        case KwImplementation: case KwInitialization: case KwFinalization: case KwInterface:
            return true;
        default:
            return false;
        }
    }

    // rs and depth matter only for ERoutine entries.
    void push(Type type, int line, bool body = false) { st_.push_back({type, RHeader, body, line, 0}); }

    // A begin or asm right after a routine's declarations is that routine's body. It is marked so
    // that its end also closes the routine.
    void openCode(Type type, int line) {
        const bool body = !st_.empty() && st_.back().type == ERoutine && st_.back().rs == RDecl;
        if (body) st_.back().rs = RBody;
        push(type, line, body);
    }

    // "TFoo = class;", "TFoo = class(TBar);", "class of", and "<T: class>" open nothing.
    bool forwardOrConstraint(size_t i) const {
        const uint8_t n = code(i + 1);
        if (n == CSemi || n == KwOf || n == CGt || n == CComma) return true;
        if (n != CLParen) return false;
        int depth = 0;
        for (size_t j = i + 1; j < t_.size(); ++j) {
            if (t_[j].code == CLParen) ++depth;
            else if (t_[j].code == CRParen && --depth == 0) return code(j + 1) == CSemi;
            else if (t_[j].code == CSemi) return false;
        }
        return false;
    }

    // "TFoo.Bar" or "TFoo<T>.Bar" after a routine keyword: an implementation.
    bool qualifiedName(size_t j) const {
        if (code(j) != CIdent) return false;
        for (size_t k = j + 1; k < t_.size() && k < j + 32; ++k) {
            const uint8_t c = t_[k].code;
            if (c == CDot) return true;
            if (c != CIdent && c != CLt && c != CGt && c != CComma) return false;
        }
        return false;
    }

    void routine(size_t i) {
        // With "class procedure" the range starts at the class token.
        size_t h = i;
        if (i > 0 && t_[i - 1].code == KwClass) h = i - 1;
        const uint8_t hp = h > 0 ? t_[h - 1].code : 0;
        // A procedural type, a parameter or an anonymous method.
        if (hp == CEq || hp == CColon || hp == KwTo || hp == KwOf || hp == CLParen || hp == CComma ||
            hp == CAssign || hp == CLBracket)
            return;
        // Headers in the interface section only declare, so they open nothing.
        if (inInterface_) return;
        if (!st_.empty()) {
            const Entry& top = st_.back();
            if (IsTypeBlock(top.type)) {
                // Inside a type, only a qualified name marks an implementation, which means the
                // type never got its end.
                if (!qualifiedName(i + 1)) return;  // a method declaration
                unwindToRoutineLevel(lineBefore(h));  // the type lost its end
            } else if (top.type != ERoutine) {
                // Inside begin, try and similar blocks, a header counts only after a ";" and
                // before an identifier.
                if (hp != CSemi || code(i + 1) != CIdent) return;
                unwindToRoutineLevel(lineBefore(h));  // a block lost its end
            }
        }
        push(ERoutine, t_[h].line);
    }

    // Closes the nearest open repeat and drops every entry above it without a range. The search
    // stops at a routine body, a routine or a type block, so an until never pairs across them.
    void until(int line) {
        for (size_t k = st_.size(); k-- > 0;) {
            const Entry& e = st_[k];
            if (e.type == ERepeat) {
                r_.add(e.line, line, FoldKind::Block);
                st_.resize(k);
                return;
            }
            if (e.body || e.type == ERoutine || IsTypeBlock(e.type)) return;
        }
    }

    void end(size_t i) {
        const int ln = t_[i].line;
        for (;;) {
            while (!st_.empty() && st_.back().type == ERoutine) st_.pop_back();  // no body
            if (st_.empty()) break;
            const Entry e = st_.back();
            st_.pop_back();
            if (e.type == ERepeat) continue;  // lost its until
            r_.add(e.line, ln, KindOf(e.type));
            if (e.body && !st_.empty() && st_.back().type == ERoutine) {
                r_.add(st_.back().line, ln, FoldKind::Routine);
                st_.pop_back();
            }
            break;
        }
        if (code(i + 1) == CDot) {  // "end." closes everything
            unwindAll(ln);
            closeSection(ln - 1);
        }
    }

    // Only routines that reached their body give a range; other entries vanish without one.
    void closeRoutine(const Entry& e, int line) {
        if (e.type == ERoutine && e.rs == RBody) r_.add(e.line, line, FoldKind::Routine);
    }
    // Stops at a routine still in its declarations, which is the parent of a nested routine, and
    // closes everything above it at line.
    void unwindToRoutineLevel(int line) {
        while (!st_.empty() && !(st_.back().type == ERoutine && st_.back().rs == RDecl)) {
            closeRoutine(st_.back(), line);
            st_.pop_back();
        }
    }
    void unwindAll(int line) {
        while (!st_.empty()) {
            closeRoutine(st_.back(), line);
            st_.pop_back();
        }
    }

    void closeSection(int last) {
        if (section_ >= 0) r_.add(section_, last, FoldKind::Section);
        section_ = -1;
    }
    // Everything open closes at the previous token's line, and the previous section ends on the
    // line before this keyword.
    void section(size_t i, bool isInterface) {
        unwindAll(lineBefore(i));
        closeSection(t_[i].line - 1);
        section_ = t_[i].line;
        inInterface_ = isInterface;
    }

    const std::vector<Sig>& t_;
    RangeList& r_;
    std::vector<Entry> st_;
    bool inInterface_ = false;
    // Line of the open unit section, or -1 when none is open.
    int section_ = -1;
};

template <class GetLine>
void PascalRanges(size_t count, const GetLine& lineAt, RangeList& r) {
    std::vector<Sig> sig;
    // Reserves room for four tokens per line.
    sig.reserve(count * 4);
    PascalSink sink(sig, r);
    ScanAll(count, lineAt, sink, pas::Scan<PascalSink>);
    // With no lines, last is 0, and no range can then pass RangeList::add.
    const int last = count ? static_cast<int>(count) - 1 : 0;
    sink.finish(last);
    PascalParser(sig, r).run(last);
}

// ---------------------------------------------------------------------------------------
// XML and HTML

template <bool Html>
class MarkupSink {
public:
    explicit MarkupSink(RangeList& r) : r_(r) {}
    void beginLine(int line, std::string_view s) {
        line_ = line;
        text_ = s;
    }
    void endLine() {}
    void finish(int lastLine) { comments_.finish(lastLine, r_); }

    // Tags arrive as a bracket, a name, then an end. bracket_ remembers whether the bracket was an
    // open or a close tag for the name that follows. An open tag waits in pending_ until its end,
    // which pushes it unless it is an HTML void element; a self-ending tag is dropped.
    void tok(uint32_t start, uint32_t length, TokenKind kind, uint8_t id) {
        using namespace markup;
        if (kind == TokenKind::Comment) return comments_.token(line_, id, r_);
        if (kind != TokenKind::Tag) return;
        switch (id) {
        case MOpen:
        case MCloseOpen: bracket_ = id; break;
        case MName: {
            const std::string_view name = text_.substr(start, length);
            if (bracket_ == MOpen) {
                pending_ = true;
                pendingLine_ = line_;
                setName(pendingName_, name);
            } else if (bracket_ == MCloseOpen) {
                close(name);
            }
            bracket_ = MNone;
            break;
        }
        case MEnd:
            if (pending_ && !(Html && IsHtmlVoid(pendingName_))) open_.push_back({pendingName_, pendingLine_});
            pending_ = false;
            break;
        case MSelfEnd: pending_ = false; break;
        default: break;
        }
    }

private:
    struct Element {
        std::string name;
        int line;
    };
    // In HTML the name is lowered through kLowerAscii, so "<DIV>" pairs with "</div>"; XML names
    // keep their case.
    static void setName(std::string& to, std::string_view name) {
        to.assign(name);
        if (Html)
            for (char& ch : to) ch = static_cast<char>(kLowerAscii[static_cast<unsigned char>(ch)]);
    }
    // Closes the innermost open element of that name; elements left open inside it (an
    // unclosed <p> or <li>) just end there.
    void close(std::string_view name) {
        setName(closeName_, name);
        for (size_t k = open_.size(); k-- > 0;) {
            if (open_[k].name == closeName_) {
                r_.add(open_[k].line, line_, FoldKind::Element);
                open_.resize(k);
                return;
            }
        }
    }

    RangeList& r_;
    int line_ = 0;
    std::string_view text_;
    uint8_t bracket_ = 0;
    bool pending_ = false;
    int pendingLine_ = 0;
    std::string pendingName_, closeName_;
    // Stack of open elements, innermost last.
    std::vector<Element> open_;
    CommentTracker comments_;
};

template <bool Html, class GetLine>
void MarkupRanges(size_t count, const GetLine& lineAt, RangeList& r) {
    MarkupSink<Html> sink(r);
    ScanAll(count, lineAt, sink, markup::Scan<Html, MarkupSink<Html>>);
    sink.finish(count ? static_cast<int>(count) - 1 : 0);
}

// ---------------------------------------------------------------------------------------
// INI and batch

class IniSink {
public:
    explicit IniSink(RangeList& r) : r_(r) {}
    void beginLine(int line, std::string_view) { line_ = line; }
    void endLine() {}
    void tok(uint32_t, uint32_t, TokenKind kind, uint8_t) {
        if (kind != TokenKind::Section) return;
        finish(line_ - 1);
        section_ = line_;
    }
    void finish(int last) {
        if (section_ >= 0) r_.add(section_, last, FoldKind::IniSection);
        section_ = -1;
    }

private:
    RangeList& r_;
    int line_ = 0;
    int section_ = -1;
};

// Pairs the block parentheses the scanner reports. A ")" with no open block comes with id 0 and is
// ignored here, and a "(" never closed gives no range.
class BatchSink {
public:
    explicit BatchSink(RangeList& r) : r_(r) {}
    void beginLine(int line, std::string_view) { line_ = line; }
    void endLine() {}
    void tok(uint32_t, uint32_t, TokenKind kind, uint8_t id) {
        if (kind != TokenKind::Symbol) return;
        if (id == '(') {
            open_.push_back(line_);
        } else if (id == ')' && !open_.empty()) {
            r_.add(open_.back(), line_, FoldKind::Block);
            open_.pop_back();
        }
    }

private:
    RangeList& r_;
    int line_ = 0;
    std::vector<int> open_;
};

// Batch needs no finish call, because an unclosed "(" folds nothing. HighlighterKind::None yields
// an empty list.
template <class GetLine>
std::vector<FoldRange> Compute(HighlighterKind kind, size_t count, const GetLine& lineAt) {
    RangeList r;
    switch (kind) {
    case HighlighterKind::Pascal: PascalRanges(count, lineAt, r); break;
    case HighlighterKind::Xml: MarkupRanges<false>(count, lineAt, r); break;
    case HighlighterKind::Html: MarkupRanges<true>(count, lineAt, r); break;
    case HighlighterKind::Ini: {
        IniSink sink(r);
        ScanAll(count, lineAt, sink, ini::Scan<IniSink>);
        sink.finish(count ? static_cast<int>(count) - 1 : 0);
        break;
    }
    case HighlighterKind::Batch: {
        BatchSink sink(r);
        ScanAll(count, lineAt, sink, bat::Scan<BatchSink>);
        break;
    }
    case HighlighterKind::None: break;
    }
    return Finish(std::move(r.items));
}

}  // namespace

std::vector<FoldRange> ComputeFoldRanges(HighlighterKind kind, const std::vector<std::string>& lines) {
    // The views point into lines, which must stay alive while the ranges are computed.
    return Compute(kind, lines.size(), [&](size_t i) { return std::string_view(lines[i]); });
}

std::vector<FoldRange> ComputeFoldRanges(HighlighterKind kind, size_t lineCount,
                                         const std::function<std::string_view(size_t)>& lineAt) {
    return Compute(kind, lineCount, lineAt);
}

}  // namespace qavi::codeview
