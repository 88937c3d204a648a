/*
 * Turns a binary component stream into indented text. A Converter reads the bytes once, through a
 * single read position, and writes each object's header, its property list and its child objects
 * recursively; each value is decoded according to its leading type byte. Every read goes through
 * Need, so a short stream throws StreamFormatError instead of reading past the end. Every write
 * goes through Put or PutIndent, which cap the text size. BinaryFormToText first steps over the
 * resource header and passes the stream's file offset, so error positions are file offsets.
 * LoadBinaryFormAsText adds reading the file and naming it in messages.
 */
#include "platform/streaming/BinaryForm.h"

#include "platform/base/FileBase.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qavi {

namespace {

// The type bytes as the stream stores them. The values count up from zero in this order, so
// entries must not be reordered or inserted.
enum ValueType : uint8_t {
    vaNull = 0, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse,
    vaTrue, vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate,
    vaWString, vaInt64, vaUTF8String, vaDouble,
};

// Flag bits taken from the low nibble of an optional object prefix byte whose high nibble is all
// ones.
enum FilerFlags : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// Objects, lists and collections together; real forms stay far below this.
constexpr int kMaxNesting = 256;

// Every damage report goes through here, so each one shares the same message prefix; it never
// returns.
[[noreturn]] void Damaged(const std::string& why) {
    throw StreamFormatError("Ungültige binäre Formulardatei: " + why);
}

// Holds one conversion: the input view, the read position and the growing output. Make one per
// stream and call Run once, because Run moves the output out.
class Converter {
public:
    // base: offset of the stream in its file, for the positions in messages.
    Converter(std::string_view in, size_t base)
        : in_(in), base_(base), outLimit_((64u << 20) + 64 * static_cast<size_t>(in.size())) {}

    // Checks the signature, then reads the root object from the byte after it with indent 0. Bytes
    // after the root object's closing zero are not examined.
    std::string Run() {
        if (in_.size() < 4 || in_.substr(0, 4) != "TPF0") throw StreamFormatError(kNoFormSignature);
        pos_ = 4;
        Object(0);
        return std::move(out_);
    }

private:
    std::string_view in_;
    size_t base_;
    size_t pos_ = 0;
    std::string out_;
    // Output cap set in the constructor: 64 MiB plus 64 bytes per input byte. For example, a
    // 1000-byte stream allows 64 MiB + 64000 bytes, so a small stream cannot make the text grow
    // without bound.
    size_t outLimit_;
    // Number of objects, lists and collections currently open, counted through Nest.
    int nesting_ = 0;

    // Increments the counter on construction and decrements it on destruction, so each recursion
    // level holds one count for as long as it runs. Going past kMaxNesting throws before deeper
    // recursion can use up the call stack.
    struct Nest {
        explicit Nest(int& n) : n_(n) {
            if (++n_ > kMaxNesting) Damaged("zu tief verschachtelt");
        }
        ~Nest() { --n_; }
        int& n_;
    };

    // Positions are reported as base_ plus the offset, so through BinaryFormToText they count from
    // the start of the file.
    std::string At(size_t p) const { return std::to_string(base_ + p); }

    // Compares n with the bytes still left rather than computing pos_ + n, so a huge length read
    // from damaged data cannot wrap around. Every read checks through here first.
    void Need(uint64_t n) {
        if (n > in_.size() - pos_)
            Damaged("unerwartetes Dateiende bei Byte " + At(pos_) +
                    (n > 1 ? " (Länge " + std::to_string(n) + ")" : ""));
    }
    uint8_t Peek() {
        Need(1);
        return static_cast<uint8_t>(in_[pos_]);
    }
    // Reads an unsigned little-endian value by walking from the last byte back to the first; for
    // example, the bytes 34 12 give 0x1234.
    uint64_t Little(int bytes) {
        Need(static_cast<uint64_t>(bytes));
        uint64_t v = 0;
        for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(in_[pos_ + k]);
        pos_ += static_cast<size_t>(bytes);
        return v;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Little(1)); }
    std::string_view Bytes(uint64_t n) {
        Need(n);
        std::string_view v = in_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return v;
    }
    // A length byte followed by that many bytes, so at most 255. The view points into the input.
    std::string_view ShortString() { return Bytes(Byte()); }

    // Compares against the room that is left, so the size check itself cannot overflow.
    void Put(std::string_view s) {
        if (s.size() > outLimit_ - out_.size()) Damaged("Text wird zu groß");
        out_.append(s);
    }
    void PutIndent(int n) {
        if (static_cast<size_t>(n) > outLimit_ - out_.size()) Damaged("Text wird zu groß");
        out_.append(static_cast<size_t>(n), ' ');
    }
    void Line(std::string_view s = {}) {
        Put(s);
        Put("\n");
    }

    // Casting to the signed type of each width sign-extends: vaInt8 with byte FF gives -1, and
    // vaInt16 with bytes 00 80 gives -32768. Any other type byte is damage; pos_ - 1 is the type
    // byte the callers have just read.
    int64_t Integer(uint8_t type) {
        switch (type) {
            case vaInt8: return static_cast<int8_t>(Little(1));
            case vaInt16: return static_cast<int16_t>(Little(2));
            case vaInt32: return static_cast<int32_t>(Little(4));
            case vaInt64: return static_cast<int64_t>(Little(8));
            default: Damaged("Zahl erwartet bei Byte " + At(pos_ - 1));
        }
    }

    // Characters 32..126 inside quotes (the quote doubled), everything else as #code.
    // Code points above U+FFFF are written as their UTF-16 pair, which reads back as the
    // same string.
    template <class NextChar>
    void PutQuoted(size_t count, NextChar&& next) {
        // An empty value has no characters, so it is written as a bare pair of quotes.
        if (count == 0) {
            Put("''");
            return;
        }
        // Example: the bytes of it's followed by byte 10 give 'it''s'#10. A run of printable
        // characters shares one pair of quotes, and code closes any open quote before each
        // #number.
        std::string s;
        bool inString = false;
        auto code = [&](uint32_t c) {
            if (inString) s += '\'';
            inString = false;
            s += '#';
            s += std::to_string(c);
        };
        // next receives count by reference and subtracts the input units it used, so the loop ends
        // when the source is used up.
        while (count > 0) {
            uint32_t c = next(count);
            if (c >= 32 && c < 127) {
                if (!inString) s += '\'';
                inString = true;
                s += static_cast<char>(c);
                if (c == '\'') s += '\'';
            } else if (c > 0xFFFF) {
                // Example: U+1F600 becomes 0xF600 here, then #55357#56832.
                c -= 0x10000;
                code(0xD800 + (c >> 10));
                code(0xDC00 + (c & 0x3FF));
            } else {
                code(c);
            }
        }
        if (inString) s += '\'';
        Put(s);
    }

    // Each byte is one character, so bytes above 126 appear as #number with the byte's value.
    void PutBytesString(std::string_view b) {
        size_t i = 0;
        PutQuoted(b.size(), [&](size_t& left) {
            --left;
            return static_cast<uint32_t>(static_cast<uint8_t>(b[i++]));
        });
    }

    void PutWideString(std::string_view b) {  // UTF-16 LE units, each written as it is
        size_t i = 0;
        // Value passes a byte count of units times two, so the length is always even. A unit never
        // exceeds 0xFFFF, so surrogate halves are written as they stand.
        PutQuoted(b.size() / 2, [&](size_t& left) {
            --left;
            uint32_t u = static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8;
            i += 2;
            return u;
        });
    }

    // Decodes one code point per call. It rejects invalid lead bytes, continuation bytes that are
    // missing or wrong, sequences longer than what is left, overlong forms and values above
    // 0x10FFFF.
    void PutUtf8String(std::string_view b) {
        size_t i = 0;
        PutQuoted(b.size(), [&](size_t& left) -> uint32_t {
            auto at = [&](size_t k) { return static_cast<uint8_t>(b[k]); };
            uint8_t c = at(i);
            size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            if (len == 0 || len > left) Damaged("ungültiger UTF-8-Text");
            // 0x7F >> len keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
            // three and 0x07 for four. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9,
            // written as #233.
            uint32_t cp = len == 1 ? c : c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) {
                if ((at(i + k) & 0xC0) != 0x80) Damaged("ungültiger UTF-8-Text");
                cp = (cp << 6) | (at(i + k) & 0x3F);
            }
            // The smallest code point for each length; anything smaller is an overlong encoding.
            static constexpr uint32_t minOf[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minOf[len] || cp > 0x10FFFF) Damaged("ungültiger UTF-8-Text");
            i += len;
            left -= len;
            return cp;
        });
    }

    // Sign or blank, one digit, ".", `decimals` digits, "E", sign, four exponent digits.
    void PutFloat(long double v, int decimals) {
        if (std::isnan(v)) {
            Put("Nan");
            return;
        }
        if (std::isinf(v)) {
            Put(v < 0 ? "-Inf" : "+Inf");
            return;
        }
        // to_chars, not printf: the decimal point is "." whatever the locale says.
        char buf[96];
        // Example: 1.5 with 16 decimals gives 1.5000000000000000e+00, which is rewritten below as
        // " 1.5000000000000000E+0000".
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
        std::string s(buf, r.ptr);
        size_t e = s.find('e');
        std::string mant = s.substr(0, e);
        // The exponent is parsed from after the 'e' and printed with an explicit sign and at least
        // four digits.
        int exp = std::atoi(s.c_str() + e + 1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%04d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        // Positive values get a leading blank in place of the sign, so the columns line up.
        Put(mant[0] == '-' ? mant : " " + mant);
        Put(tail);
    }

    // Ten bytes: a 64-bit significand with an explicit integer bit, then the sign bit and a 15-bit
    // exponent biased by 16383. The value is mant × 2^(exp − 16383 − 63); for example, 1.0 is mant
    // 2^63 with exp 16383. Exponent 0 is scaled as if it were 1.
    long double Extended() {
        uint64_t mant = Little(8);
        auto se = static_cast<uint16_t>(Little(2));
        int exp = se & 0x7FFF;
        bool neg = se & 0x8000;
        long double v;
        if (exp == 0x7FFF)
            v = (mant << 1) == 0 ? HUGE_VALL : NAN;
        else
            v = std::ldexp(static_cast<long double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
        return neg ? -v : v;
    }
    // The eight bytes are assembled little-endian into an integer, then bit-copied into a double.
    double Double() {
        uint64_t bits = Little(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // A 4-byte length followed by the raw bytes, written in braces as uppercase hex with 32 bytes
    // (64 digits) per line, indented two past the property. For example, 40 bytes give one row of
    // 64 digits and one of 16.
    void Binary(int indent) {
        uint64_t size = Little(4);
        std::string_view data = Bytes(size);
        Line("{");
        static const char hex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < data.size(); i += 32) {
            PutIndent(indent + 2);
            std::string row;
            for (size_t k = i; k < data.size() && k < i + 32; ++k) {
                row += hex[static_cast<uint8_t>(data[k]) >> 4];
                row += hex[static_cast<uint8_t>(data[k]) & 15];
            }
            Line(row);
        }
        PutIndent(indent);
        Line("}");
    }

    // Each case writes the value and ends the line; the caller has already written the indent and
    // property name.
    void Value(uint8_t type, int indent) {
        switch (type) {
            // Items go on lines of their own, indented two further. The line break after "(" is
            // written only before the first item.
            case vaList: {
                Nest nest(nesting_);
                Put("(");
                bool first = true;
                for (uint8_t t; (t = Byte()) != vaNull;) {
                    if (first) Line();
                    first = false;
                    PutIndent(indent + 2);
                    Value(t, indent + 2);
                }
                PutIndent(indent);
                Line(")");
                break;
            }
            case vaInt8: case vaInt16: case vaInt32: case vaInt64:
                Line(std::to_string(Integer(type)));
                break;
            case vaExtended:
                PutFloat(Extended(), 20);
                Line();
                break;
            // Singles are written with 8 decimals and an s suffix; dates are doubles with a d
            // suffix.
            case vaSingle: {
                uint32_t bits = static_cast<uint32_t>(Little(4));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                PutFloat(f, 8);
                Line("s");
                break;
            }
            case vaDouble:
                PutFloat(Double(), 16);
                Line();
                break;
            case vaDate:
                PutFloat(Double(), 16);
                Line("d");
                break;
            case vaCurrency:  // the scaled 64-bit value, as the "c" suffix reads it back
                Line(std::to_string(static_cast<int64_t>(Little(8))) + "c");
                break;
            case vaString:
                PutBytesString(ShortString());
                Line();
                break;
            case vaLString:
                PutBytesString(Bytes(Little(4)));
                Line();
                break;
            case vaWString:
                // The length counts UTF-16 units, so twice as many bytes are read.
                PutWideString(Bytes(Little(4) * 2));
                Line();
                break;
            case vaUTF8String:
                PutUtf8String(Bytes(Little(4)));
                Line();
                break;
            // Identifiers, such as enumeration names, are written bare, without quotes.
            case vaIdent:
                Line(ShortString());
                break;
            case vaFalse: Line("False"); break;
            case vaTrue: Line("True"); break;
            case vaNil: Line("nil"); break;
            case vaBinary:
                Binary(indent);
                break;
            // Names are read until a zero-length short string, giving "[a, b]" on one line, or
            // "[]" for an empty set.
            case vaSet: {
                Put("[");
                bool first = true;
                for (std::string_view s; !(s = ShortString()).empty();) {
                    if (!first) Put(", ");
                    first = false;
                    Put(s);
                }
                Line("]");
                break;
            }
            // Items are read until vaNull. An item may be preceded by an integer index, written as
            // item[n]; a vaList byte must then follow. Properties are indented by four. Each
            // item's "end" line is closed by the indent and line break written at the top of the
            // next item, or by the final ">".
            case vaCollection: {
                Nest nest(nesting_);
                Put("<");
                while (Peek() != vaNull) {
                    PutIndent(indent);
                    Line();
                    PutIndent(indent + 2);
                    Put("item");
                    uint8_t t = Byte();
                    if (t != vaList) {
                        Put("[" + std::to_string(Integer(t)) + "]");
                        if (Byte() != vaList) Damaged("Liste erwartet bei Byte " + At(pos_ - 1));
                    }
                    Line();
                    PropList(indent + 4);
                    PutIndent(indent + 2);
                    Put("end");
                }
                // Steps over the vaNull that Peek has already checked.
                ++pos_;
                Line(">");
                break;
            }
            default:
                Damaged("unbekannter Werttyp " + std::to_string(type) + " bei Byte " +
                        At(pos_ - 1));
        }
    }

    // Reads name = value pairs until a zero length byte, which ++pos_ then steps over. Value gets
    // the same indent, so nested lists and items are indented relative to the property.
    void PropList(int indent) {
        while (Peek() != 0) {
            std::string_view name = ShortString();
            PutIndent(indent);
            Put(name);
            Put(" = ");
            Value(Byte(), indent);
        }
        ++pos_;
    }

    // An optional prefix comes first: if its high nibble is all ones, its low nibble holds the
    // flags, and with ffChildPos a typed integer position follows. inherited wins over inline;
    // otherwise the word is object. An empty object name is left out. Child objects follow the
    // properties until a zero byte.
    void Object(int indent) {
        Nest nest(nesting_);
        uint8_t flags = 0;
        int64_t childPos = 0;
        if ((Peek() & 0xF0) == 0xF0) {
            flags = Byte() & 0x0F;
            if (flags & ffChildPos) childPos = Integer(Byte());
        }
        std::string_view className = ShortString();
        std::string_view objName = ShortString();
        PutIndent(indent);
        Put((flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ");
        if (!objName.empty()) {
            Put(objName);
            Put(": ");
        }
        Put(className);
        if (flags & ffChildPos) Put("[" + std::to_string(childPos) + "]");
        Line();
        PropList(indent + 2);
        while (Peek() != 0) Object(indent + 2);
        ++pos_;
        PutIndent(indent);
        Line("end");
    }
};

}  // namespace

// Base 0, so reported positions count from the start of the stream.
std::string BinaryStreamToText(std::string_view stream) { return Converter(stream, 0).Run(); }

std::string BinaryFormToText(std::string_view b) {
    // Resource header: FF, type 10, zero-terminated name, flags $1030, 32-bit size.
    if (b.empty()) throw StreamFormatError(kEmptyFormFile);
    auto bad = [] { throw StreamFormatError(kNoResourceHeader); };
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
    };
    // The size check comes before u16(1), which reads bytes 1 and 2.
    if (b.size() < 3 || static_cast<uint8_t>(b[0]) != 0xFF || u16(1) != 10) bad();
    // The name ends at the first zero from byte 3 on. The 2 flag bytes and 4 size bytes follow it,
    // so the stream starts at zero + 7; for a five-byte name, zero is 8 and the stream starts at
    // 15. The size field is not checked, and the stream runs to the end of the buffer.
    size_t zero = b.find('\0', 3);
    // zero + 7 > size rejects files too short to hold the flag and size fields.
    if (zero == std::string_view::npos || zero + 7 > b.size() || u16(zero + 1) != 0x1030) bad();
    return Converter(b.substr(zero + 7), zero + 7).Run();
}

void LoadBinaryFormAsText(const std::string& fileName, std::vector<std::string>& lines) {
    std::string bytes, why;
    if (!ReadFileBytes(fileName, bytes, &why))
        throw FileError("Die Datei " + fileName + " konnte nicht gelesen werden: " + why);
    try {
        // lines is assigned only after the conversion and the split succeed, so it stays as it was
        // on any failure.
        lines = SplitLines(BinaryFormToText(bytes));
    } catch (const StreamFormatError& e) {
        // Adds the file name to conversion errors; read errors already carry it.
        throw StreamFormatError("Die Formulardatei " + fileName + " kann nicht gelesen werden: " + e.what());
    }
}

}  // namespace qavi
