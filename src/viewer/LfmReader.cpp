/*
 * Parses the text form of a form description into a tree of LfmComponent objects, checks selected
 * property values against expected kinds, and can cut a large tree down to a limit. A Parser keeps
 * a view of the input, a read position, a line counter and one lookahead token. Advance fills that
 * token, and the recursive Object, Property and Value methods consume it, while Binary reads hex
 * digits straight from the input. Every error is thrown as LfmError with a "Zeile N: " message and
 * the line number. After ParseLfm, CheckLfm walks the tree; LimitComponents trims it in preorder
 * and ComponentLimitText describes what was left out.
 */
#include "viewer/LfmReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "common/uCommon.h"

namespace qavi {

namespace {

// Both Object and Value call Deeper with their nesting depth, so the recursion stops with an error
// once objects or values nest more than 200 levels.
constexpr int kMaxDepth = 200;

// Prefixes every error message with its line, so each LfmError text also says where it happened.
std::string AtLine(int line, const std::string& what) {
    return "Zeile " + std::to_string(line) + ": " + what;
}

// ASCII only: bytes of 0x80 and above are not identifier characters, so outside strings Advance
// throws "Ungültiges Zeichen" for them.
bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a non-hex character; callers test for a negative result.
int HexVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the code point as one to four UTF-8 bytes chosen by its range, e.g. 0xE4 gives 0xC3 (0xC0
// | 3) and 0xA4 (0x80 | 0x24). String rejects surrogates and values above 0x10FFFF before calling.
void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

enum class Tok { Eof, Ident, Int, Float, String, Sym };

// i is filled for Int tokens, f for Float tokens; for Sym, text is exactly one character; line is
// where the token starts.
struct Token {
    Tok type = Tok::Eof;
    std::string text;  // identifier, decoded string, symbol
    int64_t i = 0;
    double f = 0;
    int line = 1;
};

// Recursive-descent parser with one token of lookahead: tok_ always holds the current, not yet
// consumed token, so the constructor already reads the first one and can throw.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) { Advance(); }

    // The whole text must be a single object; any token after its "end" is an error.
    std::unique_ptr<LfmComponent> Root() {
        if (!IsObjectKeyword(tok_)) throw LfmError(AtLine(tok_.line, "\"object\" erwartet"), tok_.line);
        auto root = Object(nullptr, 0);
        if (tok_.type != Tok::Eof)
            throw LfmError(AtLine(tok_.line, "Text nach dem Ende des Formulars"), tok_.line);
        return root;
    }

private:
    static bool IsObjectKeyword(const Token& t) {
        return t.type == Tok::Ident && (SameTextNoCase(t.text, "object") ||
                                        SameTextNoCase(t.text, "inherited") ||
                                        SameTextNoCase(t.text, "inline"));
    }
    static bool IsEnd(const Token& t) { return t.type == Tok::Ident && SameTextNoCase(t.text, "end"); }
    // Reads text[0] only, which holds because every Sym token is one character.
    bool IsSym(char c) const { return tok_.type == Tok::Sym && tok_.text[0] == c; }

    // At end of input the given message is replaced by "Unerwartetes Dateiende", so a caller that
    // can only fail there may pass "".
    [[noreturn]] void Fail(const std::string& what) const {
        if (tok_.type == Tok::Eof) throw LfmError(AtLine(tok_.line, "Unerwartetes Dateiende"), tok_.line);
        throw LfmError(AtLine(tok_.line, what), tok_.line);
    }
    void Expect(char c) {
        if (!IsSym(c)) Fail(std::string("\"") + c + "\" erwartet");
        Advance();
    }
    // The text is moved out because Advance overwrites the token right after.
    std::string ExpectIdent(const char* what) {
        if (tok_.type != Tok::Ident) Fail(std::string(what) + " erwartet");
        std::string r = std::move(tok_.text);
        Advance();
        return r;
    }
    void Deeper(int depth) const {
        if (depth > kMaxDepth) throw LfmError(AtLine(tok_.line, "Zu tief verschachtelt"), tok_.line);
    }

    // Entered with the keyword as current token; its line and lower-cased keyword are stored
    // before the header "Name: Class" or just "Class" is read.
    std::unique_ptr<LfmComponent> Object(LfmComponent* parent, int depth) {
        Deeper(depth);
        auto c = std::make_unique<LfmComponent>();
        c->Parent = parent;
        c->Line = tok_.line;
        c->Keyword = AsciiLower(tok_.text);
        Advance();
        std::string first = ExpectIdent("Name oder Klasse");
        // With a colon the first identifier is the name; without one the name stays empty and the
        // identifier is the class.
        if (IsSym(':')) {
            Advance();
            c->Name = std::move(first);
            c->ClassName = ExpectIdent("Klassenname");
        } else {
            c->ClassName = std::move(first);
        }
        // An "[n]" index after the header must be an integer but its value is not kept.
        if (IsSym('[')) {
            Advance();
            if (tok_.type != Tok::Int) Fail("Zahl erwartet");
            Advance();
            Expect(']');
        }
        // At end of input the token is neither "end", a keyword nor an identifier, so Fail reports
        // the unexpected end and the loop cannot run forever.
        while (!IsEnd(tok_)) {
            if (IsObjectKeyword(tok_)) {
                c->Children.push_back(Object(c.get(), depth + 1));
            } else if (tok_.type == Tok::Ident) {
                c->Props.push_back(Property(depth));
            } else {
                Fail("\"end\" erwartet");
            }
        }
        Advance();
        return c;
    }

    // The value is parsed one level deeper, so nested values count toward the same depth limit as
    // objects.
    LfmProp Property(int depth) {
        LfmProp p;
        p.Line = tok_.line;
        p.Name = std::move(tok_.text);
        Advance();
        Expect('=');
        p.Value = Value(depth + 1);
        return p;
    }

    // Plain tokens are handled in the switch; a symbol falls through to the bracket forms below.
    LfmValue Value(int depth) {
        Deeper(depth);
        LfmValue v;
        switch (tok_.type) {
        case Tok::Int:
            v.kind = LfmValue::kInt;
            v.Int = tok_.i;
            Advance();
            return v;
        case Tok::Float:
            v.kind = LfmValue::kFloat;
            v.Float = tok_.f;
            Advance();
            return v;
        case Tok::String:
            v.kind = LfmValue::kString;
            v.Str = std::move(tok_.text);
            Advance();
            // Adjacent strings joined with "+" become one value, e.g. 'ab' + 'cd' gives "abcd";
            // anything but a string after "+" is an error.
            while (IsSym('+')) {
                Advance();
                if (tok_.type != Tok::String) Fail("Zeichenkette erwartet");
                v.Str += tok_.text;
                Advance();
            }
            return v;
        // Identifier values such as True, clRed or alClient are kept verbatim, so later checks
        // compare them without regard to case.
        case Tok::Ident:
            v.kind = LfmValue::kIdent;
            v.Str = std::move(tok_.text);
            Advance();
            return v;
        case Tok::Sym:
            break;
        case Tok::Eof:
            Fail("Wert erwartet");
        }
        const char c = tok_.text[0];
        if (c == '[') {
            v.kind = LfmValue::kSet;
            Advance();
            // Set elements are identifiers or integers, integers stored as decimal text, e.g. [1,
            // 3] gives Names "1" and "3"; an empty set [] is accepted.
            while (!IsSym(']')) {
                if (tok_.type == Tok::Ident)
                    v.Names.push_back(std::move(tok_.text));
                else if (tok_.type == Tok::Int)
                    v.Names.push_back(std::to_string(tok_.i));
                else
                    Fail("Mengenelement erwartet");
                Advance();
                if (IsSym(','))
                    Advance();
                else if (!IsSym(']'))
                    Fail("\"]\" erwartet");
            }
            Advance();
            return v;
        }
        // List items follow each other without separators, each a full value parsed one level
        // deeper.
        if (c == '(') {
            v.kind = LfmValue::kList;
            Advance();
            while (!IsSym(')')) v.Items.push_back(Value(depth + 1));
            Advance();
            return v;
        }
        // Binary reads the raw characters itself, because the tokenizer would split hex such as
        // "0A1B" into a number and an identifier.
        if (c == '{') {
            v.kind = LfmValue::kBinary;
            v.Str = Binary();
            return v;
        }
        // A collection holds "item" entries, each with an optional "[n]" index and properties up
        // to its own "end"; items cannot hold objects.
        if (c == '<') {
            v.kind = LfmValue::kCollection;
            Advance();
            while (!IsSym('>')) {
                if (!(tok_.type == Tok::Ident && SameTextNoCase(tok_.text, "item"))) Fail("\"item\" erwartet");
                Advance();
                if (IsSym('[')) {
                    Advance();
                    if (tok_.type != Tok::Int) Fail("Zahl erwartet");
                    Advance();
                    Expect(']');
                }
                LfmItem item;
                while (!IsEnd(tok_)) {
                    if (tok_.type != Tok::Ident) Fail("\"end\" erwartet");
                    item.Props.push_back(Property(depth));
                }
                Advance();
                v.CollItems.push_back(std::move(item));
            }
            Advance();
            return v;
        }
        Fail("Wert erwartet");
    }

    // Hex digits up to "}", blanks and line breaks between them; the current token is "{".
    std::string Binary() {
        // hi holds a pending high nibble, so pairs become bytes high nibble first, e.g. "4A" gives
        // 0x4A; an odd count of digits is an error.
        std::string out;
        int hi = -1;
        for (;;) {
            // Marking the token Eof makes Fail report the unexpected end of input.
            if (p_ >= s_.size()) {
                tok_.type = Tok::Eof;
                Fail("");
            }
            const char ch = s_[p_++];
            if (ch == '}') break;
            if (ch == '\n') {
                ++line_;
                continue;
            }
            if (ch == ' ' || ch == '\t' || ch == '\r') continue;
            const int h = HexVal(ch);
            if (h < 0) throw LfmError(AtLine(line_, "Ungültige Binärdaten"), line_);
            if (hi < 0) {
                hi = h;
            } else {
                out += static_cast<char>(hi * 16 + h);
                hi = -1;
            }
        }
        if (hi >= 0) throw LfmError(AtLine(line_, "Ungültige Binärdaten"), line_);
        // Binary consumed the "}" itself, so the next token has to be loaded here.
        Advance();
        return out;
    }

    // Skips blanks, counting each "\n" in line_, then classifies the token by its first character.
    void Advance() {
        // blanks and line breaks
        for (;;) {
            if (p_ >= s_.size()) break;
            const char ch = s_[p_];
            if (ch == '\n') {
                ++line_;
                ++p_;
            } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v') {
                ++p_;
            } else {
                break;
            }
        }
        // A fresh token keeps text and numbers of the previous one from carrying over; at end of
        // input the type stays Eof.
        tok_ = Token{};
        tok_.line = line_;
        if (p_ >= s_.size()) return;
        const char ch = s_[p_];
        if (IdentStart(ch)) {
            const size_t b = p_;
            while (p_ < s_.size()) {
                if (IdentChar(s_[p_])) {
                    ++p_;
                } else if (s_[p_] == '.' && p_ + 1 < s_.size() && IdentStart(s_[p_ + 1])) {
                    ++p_;
                } else {
                    break;
                }
            }
            tok_.type = Tok::Ident;
            tok_.text = std::string(s_.substr(b, p_ - b));
            return;
        }
        if (ch == '\'' || ch == '#') {
            String();
            return;
        }
        // A sign starts a number only before a digit or "$"; otherwise "+" becomes a symbol for
        // string joining.
        if (Digit(ch) || ch == '$' ||
            ((ch == '-' || ch == '+') && p_ + 1 < s_.size() && (Digit(s_[p_ + 1]) || s_[p_ + 1] == '$'))) {
            Number();
            return;
        }
        // A "-" not followed by a digit or "$" is not in this set and so throws.
        static const std::string_view syms = "=:[](){}<>,+";
        if (syms.find(ch) != std::string_view::npos) {
            tok_.type = Tok::Sym;
            tok_.text = std::string(1, ch);
            ++p_;
            return;
        }
        throw LfmError(AtLine(line_, "Ungültiges Zeichen"), line_);
    }

    // One token covers a run of quoted parts and #codes with nothing between them, e.g. 'a'#39'b'
    // gives a'b. Quoted bytes are copied as they are and a doubled quote gives one quote.
    void String() {
        tok_.type = Tok::String;
        std::string& out = tok_.text;
        while (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) {
            if (s_[p_] == '\'') {
                ++p_;
                for (;;) {
                    // A quoted part must close on its own line.
                    if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r')
                        throw LfmError(AtLine(line_, "Zeichenkette nicht abgeschlossen"), line_);
                    if (s_[p_] == '\'') {
                        if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
                            out += '\'';
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    out += s_[p_++];
                }
            } else {
                // "#n" is a decimal and "#$n" a hex code point, appended as UTF-8, e.g. #228 gives
                // the bytes 0xC3 0xA4. The digit loops stop once cp passes 0x10FFFF, so the
                // accumulator cannot overflow before the check below rejects it.
                ++p_;
                uint64_t cp = 0;
                size_t b = p_;
                if (p_ < s_.size() && s_[p_] == '$') {
                    ++p_;
                    b = p_;
                    while (p_ < s_.size() && HexVal(s_[p_]) >= 0 && cp <= 0x10FFFF)
                        cp = cp * 16 + static_cast<uint64_t>(HexVal(s_[p_++]));
                } else {
                    while (p_ < s_.size() && Digit(s_[p_]) && cp <= 0x10FFFF)
                        cp = cp * 10 + static_cast<uint64_t>(s_[p_++] - '0');
                }
                // p_ == b means "#" or "#$" had no digits.
                if (p_ == b || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    throw LfmError(AtLine(line_, "Ungültiges Zeichen in Zeichenkette"), line_);
                AppendUtf8(out, static_cast<uint32_t>(cp));
            }
        }
    }

    // Entered at a digit, at "$", or at a sign that Advance saw followed by a digit or "$", so
    // reading past the sign stays in range.
    void Number() {
        const size_t b = p_;
        bool neg = false;
        if (s_[p_] == '-' || s_[p_] == '+') neg = s_[p_++] == '-';
        // Before each further digit, v >> 60 tests whether the top nibble is in use, which allows
        // at most 16 hex digits.
        if (s_[p_] == '$') {
            ++p_;
            uint64_t v = 0;
            const size_t hb = p_;
            while (p_ < s_.size() && HexVal(s_[p_]) >= 0) {
                if (v >> 60) throw LfmError(AtLine(line_, "Zahl zu groß"), line_);
                v = v * 16 + static_cast<uint64_t>(HexVal(s_[p_++]));
            }
            if (p_ == hb) throw LfmError(AtLine(line_, "Ungültige Zahl"), line_);
            tok_.type = Tok::Int;
            tok_.i = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            return;
        }
        while (p_ < s_.size() && Digit(s_[p_])) ++p_;
        bool isFloat = false;
        // A dot counts only when a digit follows, so "1." is not read as a float.
        if (p_ + 1 < s_.size() && s_[p_] == '.' && Digit(s_[p_ + 1])) {
            isFloat = true;
            ++p_;
            while (p_ < s_.size() && Digit(s_[p_])) ++p_;
        }
        // An "e" without digits after it is not part of the number and is left for the next token.
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            size_t q = p_ + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (q < s_.size() && Digit(s_[q])) {
                isFloat = true;
                p_ = q;
                while (p_ < s_.size() && Digit(s_[p_])) ++p_;
            }
        }
        // num is taken before any suffix is skipped, so the suffix never reaches strtod.
        const std::string num(s_.substr(b, p_ - b));
        if (isFloat) {
            // Currency and single suffixes of the text form.
            if (p_ < s_.size() && (s_[p_] == 'c' || s_[p_] == 's' || s_[p_] == 'd') &&
                !(p_ + 1 < s_.size() && IdentChar(s_[p_ + 1])))
                ++p_;
            // strtod reads num including its sign; an infinite result such as from 1e999 is
            // rejected.
            tok_.type = Tok::Float;
            tok_.f = std::strtod(num.c_str(), nullptr);
            if (!std::isfinite(tok_.f)) throw LfmError(AtLine(line_, "Ungültige Zahl"), line_);
            return;
        }
        // errno is cleared first so that only this strtoll call can report ERANGE, which happens
        // for values beyond the 64-bit range.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(num.c_str(), &end, 10);
        if (errno == ERANGE) throw LfmError(AtLine(line_, "Zahl zu groß"), line_);
        tok_.type = Tok::Int;
        tok_.i = v;
    }

    // Only a view is kept: the text must outlive the parser, which holds for ParseLfm's temporary
    // Parser.
    std::string_view s_;
    size_t p_ = 0;
    int line_ = 1;
    Token tok_;
};

// ---- value checks ----

enum class Want { Int, Bool, Str, Align, Anchors, Color, FontStyle, Strings };

// Maps lower-case property names, dotted paths included, to the kind of value they must have;
// built once on first use. Names not listed are not checked.
const std::unordered_map<std::string, Want>& WantTable() {
    static const std::unordered_map<std::string, Want> t = [] {
        std::unordered_map<std::string, Want> m;
        for (const char* n : {"left", "top", "width", "height", "clientwidth", "clientheight", "tag",
                              "taborder", "font.height", "font.size", "colcount", "rowcount",
                              "fixedcols", "fixedrows", "defaultcolwidth", "defaultrowheight",
                              "maxlength", "pageindex", "tabindex", "borderwidth", "bevelwidth",
                              "interval", "imageindex"})
            m[n] = Want::Int;
        for (const char* n : {"visible", "enabled", "autosize", "showhint", "parentfont",
                              "parentcolor", "parentshowhint", "readonly", "wordwrap", "tabstop",
                              "stretch", "proportional", "center", "flat", "default", "cancel"})
            m[n] = Want::Bool;
        for (const char* n : {"caption", "hint", "text", "font.name"}) m[n] = Want::Str;
        m["align"] = Want::Align;
        m["anchors"] = Want::Anchors;
        m["color"] = Want::Color;
        m["font.color"] = Want::Color;
        m["font.style"] = Want::FontStyle;
        for (const char* n : {"items.strings", "lines.strings", "tabs.strings"}) m[n] = Want::Strings;
        return m;
    }();
    return t;
}

bool InList(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (SameTextNoCase(s, n)) return true;
    return false;
}

// Int values must lie in the 32-bit range, so Left = 3000000000 fails, and a float never fits.
// Color takes any integer or an identifier longer than two characters starting with "cl" in any
// case, so "clRed" fits and "cl" does not. Empty sets fit Anchors and FontStyle.
bool ValueFits(Want w, const LfmValue& v) {
    switch (w) {
    case Want::Int:
        return v.kind == LfmValue::kInt && v.Int >= INT32_MIN && v.Int <= INT32_MAX;
    case Want::Bool:
        return v.kind == LfmValue::kIdent && InList(v.Str, {"True", "False"});
    case Want::Str:
        return v.kind == LfmValue::kString;
    case Want::Align:
        return v.kind == LfmValue::kIdent &&
               InList(v.Str, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    case Want::Anchors:
        if (v.kind != LfmValue::kSet) return false;
        for (const auto& n : v.Names)
            if (!InList(n, {"akLeft", "akTop", "akRight", "akBottom"})) return false;
        return true;
    case Want::Color:
        return (v.kind == LfmValue::kInt) ||
               (v.kind == LfmValue::kIdent && v.Str.size() > 2 && SameTextNoCase(v.Str.substr(0, 2), "cl"));
    case Want::FontStyle:
        if (v.kind != LfmValue::kSet) return false;
        for (const auto& n : v.Names)
            if (!InList(n, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})) return false;
        return true;
    case Want::Strings:
        if (v.kind != LfmValue::kList) return false;
        for (const auto& i : v.Items)
            if (i.kind != LfmValue::kString) return false;
        return true;
    }
    return true;
}

// The root's class is not checked against known, but every descendant's is. The first failure
// throws with the line of that component or property.
void CheckComponent(const LfmComponent& c, bool root,
                    const std::function<bool(std::string_view)>& known) {
    if (!root && !known(c.ClassName))
        throw LfmError(AtLine(c.Line, "Klasse \"" + c.ClassName + "\" nicht gefunden"), c.Line);
    const auto& table = WantTable();
    for (const LfmProp& p : c.Props) {
        const auto it = table.find(AsciiLower(p.Name));
        if (it != table.end() && !ValueFits(it->second, p.Value))
            throw LfmError(AtLine(p.Line, "Ungültiger Wert für Eigenschaft \"" + p.Name + "\""), p.Line);
    }
    for (const auto& ch : c.Children) CheckComponent(*ch, false, known);
}

}  // namespace

LfmValue LfmValue::MakeInt(int64_t v) {
    LfmValue r;
    r.kind = kInt;
    r.Int = v;
    return r;
}
LfmValue LfmValue::MakeString(std::string s) {
    LfmValue r;
    r.kind = kString;
    r.Str = std::move(s);
    return r;
}
LfmValue LfmValue::MakeIdent(std::string s) {
    LfmValue r;
    r.kind = kIdent;
    r.Str = std::move(s);
    return r;
}
// A finite float below 9e18 in size is truncated toward zero, e.g. 2.7 gives 2 and -2.7 gives -2;
// the bound keeps the cast inside the int64 range. Any other kind returns def.
int64_t LfmValue::AsInt(int64_t def) const {
    if (kind == kInt) return Int;
    if (kind == kFloat && std::isfinite(Float) && std::fabs(Float) < 9e18) return static_cast<int64_t>(Float);
    return def;
}

// Searches from the back, so of a property written twice the last one counts.
const LfmValue* LfmItem::Prop(std::string_view name) const {
    for (auto it = Props.rbegin(); it != Props.rend(); ++it)
        if (SameTextNoCase(it->Name, name)) return &it->Value;
    return nullptr;
}

const LfmValue* LfmComponent::Prop(std::string_view name) const {
    for (auto it = Props.rbegin(); it != Props.rend(); ++it)
        if (SameTextNoCase(it->Name, name)) return &it->Value;
    return nullptr;
}

int64_t LfmComponent::IntProp(std::string_view name, int64_t def) const {
    const LfmValue* v = Prop(name);
    return v ? v->AsInt(def) : def;
}

// A value of any other kind returns def, e.g. an identifier given for Caption.
std::string LfmComponent::StrProp(std::string_view name, const std::string& def) const {
    const LfmValue* v = Prop(name);
    return v && v->kind == LfmValue::kString ? v->Str : def;
}

std::string LfmComponent::IdentProp(std::string_view name, const std::string& def) const {
    const LfmValue* v = Prop(name);
    return v && v->kind == LfmValue::kIdent ? v->Str : def;
}

// Only the identifiers True and False, in any case, give a result; every other value returns def.
bool LfmComponent::BoolProp(std::string_view name, bool def) const {
    const LfmValue* v = Prop(name);
    if (!v || v->kind != LfmValue::kIdent) return def;
    if (SameTextNoCase(v->Str, "True")) return true;
    if (SameTextNoCase(v->Str, "False")) return false;
    return def;
}

// Items that are not strings are skipped.
std::vector<std::string> LfmComponent::StringsProp(std::string_view name) const {
    std::vector<std::string> r;
    const LfmValue* v = Prop(name);
    if (!v || v->kind != LfmValue::kList) return r;
    for (const auto& i : v->Items)
        if (i.kind == LfmValue::kString) r.push_back(i.Str);
    return r;
}

void LfmComponent::SetProp(std::string_view name, LfmValue v) {
    // The last of a property written twice is the one that counts, as Prop reads it.
    for (auto it = Props.rbegin(); it != Props.rend(); ++it) {
        if (SameTextNoCase(it->Name, name)) {
            it->Value = std::move(v);
            return;
        }
    }
    Props.push_back({std::string(name), std::move(v), 0});
}

// Visits descendants in preorder, not the component itself; f runs on a child before that child's
// own children are walked, so changes f makes to them are seen.
void LfmComponent::ForEach(const std::function<void(LfmComponent&)>& f) {
    for (auto& c : Children) {
        f(*c);
        c->ForEach(f);
    }
}

// Throws LfmError on the first syntax error; no values are checked here.
std::unique_ptr<LfmComponent> ParseLfm(std::string_view text) { return Parser(text).Root(); }

void CheckLfm(const LfmComponent& root, const std::function<bool(std::string_view)>& known) {
    CheckComponent(root, true, known);
}

namespace {

// Counts all descendants of c, not c itself.
int CountBelow(const LfmComponent& c) {
    int n = 0;
    for (const auto& k : c.Children) n += 1 + CountBelow(*k);
    return n;
}

// Keeps components while `left` lasts (c itself is kept already), at most perParent below each
// one; returns how many went.
int KeepWhile(LfmComponent& c, int& left, int perParent) {
    // Each kept child takes one from left before its own subtree is handled. Once left is used up
    // or a child's index reaches perParent, that child and all later siblings are removed and
    // counted with their subtrees. Example: left 2, root with A (children A1, A2) and B: A and A1
    // are kept, A2 goes, then B goes, giving 2 when B has no children.
    int gone = 0;
    for (size_t i = 0; i < c.Children.size(); ++i) {
        if (left <= 0 || static_cast<int>(i) >= perParent) {
            for (size_t j = i; j < c.Children.size(); ++j) gone += 1 + CountBelow(*c.Children[j]);
            c.Children.resize(i);
            break;
        }
        --left;
        gone += KeepWhile(*c.Children[i], left, perParent);
    }
    return gone;
}

}  // namespace

// keep counts the root, hence keep - 1; with keep at most 1 every child goes.
int LimitComponents(LfmComponent& root, int keep, int keepChildren) {
    int left = keep - 1;
    return KeepWhile(root, left, keepChildren);
}

std::string ComponentLimitText(int leftOut, int keep, int keepChildren) {
    // The literal is split after the escapes so the following "c" is not read as another hex digit
    // of the last escape.
    return "Gezeigt werden h\xC3\xB6" "chstens " + std::to_string(keep) + " Objekte, je Container " +
           std::to_string(keepChildren) + "; " + std::to_string(leftOut) + " weitere sind weggelassen.";
}

}  // namespace qavi
