#include "editor/FindAllSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <glib.h>

#include "common/TextEncoding.h"
#include "common/uCommon.h"

namespace qavi {

namespace {

constexpr size_t npos = std::string_view::npos;

struct FoldTable {
    unsigned char t[256];
    FoldTable() {
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
};
const FoldTable kFold;

inline unsigned char FoldByte(char c) { return kFold.t[static_cast<unsigned char>(c)]; }

int Utf8Len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The character at i of valid UTF-8 (a stray byte counts as itself); n gets its length.
char32_t DecodeAt(std::string_view s, size_t i, size_t& n) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    if (len == 1) {
        n = 1;
        return b;
    }
    char32_t c = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    n = static_cast<size_t>(len);
    return c;
}

// The character that ends right before i.
char32_t DecodeBefore(std::string_view s, size_t i) {
    size_t start = i - 1;
    while (start > 0 && i - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t n = 0;
    const char32_t c = DecodeAt(s, start, n);
    return start + n == i ? c : static_cast<unsigned char>(s[i - 1]);
}

void AppendUtf8(std::string& out, char32_t c) {
    char buf[6];
    const int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
    out.append(buf, static_cast<size_t>(n));
}

// A byte-order mark or an "{%encoding" tag: the loader may then decode into anything.
bool IsTaggedOrMarked(std::string_view b) {
    const unsigned char b0 = b.empty() ? 0 : static_cast<unsigned char>(b[0]);
    if (b0 == 0xEF || b0 == 0xFF || b0 == 0xFE || b0 == 0x00) return true;
    constexpr std::string_view tag = "{%encoding";
    return b.size() >= tag.size() && AsciiLower(b.substr(0, tag.size())) == tag;
}

}  // namespace

bool IsSearchedFile(std::string_view fileName) {
    const std::string ext = AsciiLower(ExtractFileExt(fileName));
    return !ext.empty() && std::string_view(".pas.dpr.lpr.inc").find(ext) != npos;
}

std::vector<std::string> SearchedFiles(const std::vector<std::string>& entries,
                                       const std::function<std::string(const std::string&)>& expand) {
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        std::string name = expand ? expand(e) : e;
        if (IsSearchedFile(name)) out.push_back(std::move(name));
    }
    return out;
}

bool IsWordLetter(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    static const std::u32string accented = U"üäöÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ";
    return c >= 0xC0 && accented.find(c) != std::u32string::npos;
}

char32_t FoldChar(char32_t c) {
    if (c < 0x80) return kFold.t[c];
    const char32_t l = g_unichar_tolower(static_cast<gunichar>(c));
    return l < 0x80 || Utf8Len(l) != Utf8Len(c) ? c : l;
}

TermMatcher::TermMatcher(std::string_view term, FindAllOptions options) : options_(options) {
    nothing_ = term.empty() || term.find_first_of("\r\n") != npos;
    for (char ch : term)
        if (static_cast<unsigned char>(ch) >= 0x80) ascii_ = false;
    if (options.MatchCase) {
        term_ = std::string(term);
    } else {
        term_.reserve(term.size());
        for (size_t i = 0; i < term.size();) {
            size_t n = 0;
            const char32_t c = DecodeAt(term, i, n);
            if (n == 1 && c >= 0x80) term_ += term[i];  // a stray byte stays
            else AppendUtf8(term_, FoldChar(c));
            i += n;
        }
    }
    const size_t m = term_.size();
    if (nothing_ || m == 0) return;
    const unsigned char def = static_cast<unsigned char>(std::min<size_t>(m, 255));
    std::fill(std::begin(shift_), std::end(shift_), def);
    for (size_t k = 0; k + 1 < m; ++k) {
        const unsigned char s = static_cast<unsigned char>(std::min<size_t>(m - 1 - k, 255));
        const unsigned char b = static_cast<unsigned char>(term_[k]);
        shift_[b] = s;
        if (!options_.MatchCase && b >= 'a' && b <= 'z') shift_[b - 32] = s;
    }
}

size_t TermMatcher::FindCandidate(std::string_view text, size_t from) const {
    const size_t m = term_.size(), n = text.size();
    if (from > n || n - from < m) return npos;
    if (options_.MatchCase) {
        const void* p = ::memmem(text.data() + from, n - from, term_.data(), m);
        return p ? static_cast<size_t>(static_cast<const char*>(p) - text.data()) : npos;
    }
    if (!ascii_) return FindFoldedSlow(text, from);
    const char* t = text.data();
    const char* pat = term_.data();
    const unsigned char last = static_cast<unsigned char>(pat[m - 1]);
    if (m == 1) {
        for (size_t i = from; i < n; ++i)
            if (FoldByte(t[i]) == last) return i;
        return npos;
    }
    for (size_t i = from; i + m <= n;) {
        const unsigned char c = static_cast<unsigned char>(t[i + m - 1]);
        if (kFold.t[c] == last) {
            size_t k = 0;
            while (k + 1 < m && FoldByte(t[i + k]) == static_cast<unsigned char>(pat[k])) ++k;
            if (k + 1 == m) return i;
        }
        i += shift_[c];
    }
    return npos;
}

size_t TermMatcher::FindFoldedSlow(std::string_view text, size_t from) const {
    // Folding keeps byte lengths, so a hit is term_.size() bytes at a character start.
    const size_t m = term_.size(), n = text.size();
    size_t i = from;
    while (i < n && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    for (; i + m <= n;) {
        size_t k = 0, len = 0;
        while (k < m) {
            size_t tn = 0, pn = 0;
            const char32_t tc = DecodeAt(text, i + k, tn);
            const char32_t pc = DecodeAt(term_, k, pn);
            const char32_t tf = tn == 1 && tc >= 0x80 ? tc : FoldChar(tc);
            if (tn != pn || tf != pc) break;
            k += tn;
        }
        if (k >= m) return i;
        DecodeAt(text, i, len);
        i += len;
    }
    return npos;
}

bool TermMatcher::WordBounded(std::string_view text, size_t pos) const {
    if (pos > 0 && IsWordLetter(DecodeBefore(text, pos))) return false;
    const size_t after = pos + term_.size();
    if (after < text.size()) {
        size_t n = 0;
        if (IsWordLetter(DecodeAt(text, after, n))) return false;
    }
    return true;
}

size_t TermMatcher::FindAny(std::string_view text, size_t from) const {
    return nothing_ ? npos : FindCandidate(text, from);
}

size_t TermMatcher::Find(std::string_view text, size_t from) const {
    if (nothing_) return npos;
    for (size_t p = FindCandidate(text, from); p != npos; p = FindCandidate(text, p + 1))
        if (!options_.WholeWords || WordBounded(text, p)) return p;
    return npos;
}

FileResult SearchFile(const std::string& fileName, const TermMatcher& m, std::string& buffer) {
    FileResult r;
    r.File = fileName;
    if (m.FindsNothing()) return r;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.Failed = true;
        return r;
    }
    size_t have = 0;
    if (buffer.size() < static_cast<size_t>(st.st_size) + 1) buffer.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        if (have == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            r.Failed = true;
            return r;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    const std::string_view bytes(buffer.data(), have);
    // Without a mark or tag the bytes are UTF-8 or code page 1252, both ASCII-based: an
    // ASCII term not found in them is not in the decoded text either.
    if (m.AsciiTerm() && !IsTaggedOrMarked(bytes) && m.FindAny(bytes) == npos) return r;
    // The text loader's decoding.
    const std::string encoding = GuessEncoding(bytes);
    std::string decoded;
    std::string_view text = bytes;
    if (encoding.empty()) return r;
    if (encoding != kEncUtf8) {
        try {
            decoded = ConvertToUtf8(bytes, encoding);
        } catch (const std::exception&) {
            r.Failed = true;
            return r;
        }
        text = decoded;
    }
    // Walk the hits, counting lines (CR LF, LF or CR end one) up to each.
    int line = 0;
    size_t lineStart = 0;
    auto lineEnd = [&](size_t from) {
        size_t j = from;
        while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
        return j;
    };
    size_t end = lineEnd(0);
    for (size_t p = m.Find(text, 0); p != npos; p = m.Find(text, end)) {
        while (p > end) {
            lineStart = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
            ++line;
            end = lineEnd(lineStart);
        }
        r.Hits.push_back({line, std::string(text.substr(lineStart, end - lineStart))});
        if (end >= text.size()) break;
    }
    return r;
}

std::string FileNodeText(const FileResult& r) { return r.File + " (" + std::to_string(r.Hits.size()) + ")"; }

std::string LineNodeText(const std::string& fileName, const LineHit& h) {
    return ExtractFileName(fileName) + "(" + std::to_string(h.Index) + "): " + h.Text;
}

int TotalHits(const std::vector<FileResult>& results) {
    size_t n = 0;
    for (const FileResult& r : results) n += r.Hits.size();
    return static_cast<int>(n);
}

std::string LoadErrorText(const std::vector<FileResult>& results) {
    std::string out;
    int shown = 0, more = 0;
    for (const FileResult& r : results) {
        if (!r.Failed) continue;
        if (shown == 20) {
            ++more;
            continue;
        }
        if (!out.empty()) out += "\n";
        out += "Fehler beim Laden der Datei " + r.File;
        ++shown;
    }
    if (more > 0) out += "\n... und " + std::to_string(more) + " weitere";
    return out;
}

unsigned SearchThreadCount() {
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(hw, 1u, 8u);
}

ProjectSearch::~ProjectSearch() {
    cancel_ = true;
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

bool ProjectSearch::Start(std::vector<std::string> files, const std::string& term, FindAllOptions options,
                          unsigned threads, std::function<void()> onDone) {
    if (running_) return false;
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    files_ = std::move(files);
    matcher_ = std::make_unique<TermMatcher>(term, options);
    results_.assign(files_.size(), FileResult{});
    next_ = 0;
    done_ = 0;
    cancel_ = false;
    running_ = true;
    onDone_ = std::move(onDone);
    const unsigned n = static_cast<unsigned>(std::min<size_t>(std::max(threads, 1u), files_.size()));
    if (n == 0 || matcher_->FindsNothing()) {
        done_ = files_.size();
        if (onDone_) onDone_();
        return true;
    }
    active_ = n;
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
    return true;
}

void ProjectSearch::Work() {
    std::string buffer;
    for (;;) {
        const size_t i = next_.fetch_add(1);
        if (i >= files_.size() || cancel_) break;
        results_[i] = SearchFile(files_[i], *matcher_, buffer);
        done_.fetch_add(1);
    }
    // The last worker out reports the end.
    if (active_.fetch_sub(1) == 1 && onDone_) onDone_();
}

std::vector<FileResult> ProjectSearch::Finish() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    std::vector<FileResult> out;
    if (!running_) return out;
    running_ = false;
    for (FileResult& r : results_)
        if (!r.Hits.empty() || r.Failed) out.push_back(std::move(r));
    results_.clear();
    return out;
}

std::vector<FileResult> SearchFiles(const std::vector<std::string>& files, const std::string& term,
                                    FindAllOptions options, unsigned threads) {
    ProjectSearch s;
    s.Start(files, term, options, threads);
    return s.Finish();
}

}  // namespace qavi
