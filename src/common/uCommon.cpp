/*
 * Supplies byte-oriented string helpers, access to separator-delimited fields, file-name and
 * file-system checks, and the per-user folder setup. ResolveFolders computes the folder values
 * purely from an Environment snapshot. InitFolders then creates those folders on disk, applies the
 * INI "Datapath" override and stores the result in file-level globals. AppFolders, ProgramFilePath
 * and IniReadString read those globals afterwards. AsciiLower folds only A to Z and keeps byte
 * lengths, so ReplaceWithFlags and PosWholeWord can use positions found in a folded copy on the
 * original text.
 */
#include "common/uCommon.h"

#include "common/IniFile.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qavi {

// ---------------------------------------------------------------- tokens

int TokenCount(char sep, std::string_view s) {
    // A trailing separator closes the last field instead of opening an empty one: "a;b" and "a;b;"
    // both give 2, and ";a" gives 2.
    if (s.empty()) return 0;
    int n = static_cast<int>(std::count(s.begin(), s.end(), sep));
    return s.back() == sep ? n : n + 1;
}

std::string GetToken(char sep, std::string_view s, int index) {
    if (index < 1 || index > TokenCount(sep, s)) return {};
    size_t start = 0;
    // Each pass jumps past one separator. The range check above guarantees that index-1 separators
    // exist, so "a;b;c" with index 2 starts at byte 2 and returns "b".
    for (int k = 1; k < index; ++k) start = s.find(sep, start) + 1;
    size_t end = s.find(sep, start);
    return std::string(s.substr(start, end == std::string_view::npos ? s.npos : end - start));
}

void ReplaceToken(char sep, std::string& s, std::string_view value, int index) {
    int count = TokenCount(sep, s);
    if (index >= 1 && index <= count) {
        size_t start = 0;
        for (int k = 1; k < index; ++k) start = s.find(sep, start) + 1;
        size_t end = s.find(sep, start);
        if (end == std::string::npos) end = s.size();
        s.replace(start, end - start, value);
        return;
    }
    // Past the last field, the text is padded with separators so that value lands in field index.
    // For example, "a;b" with index 4 becomes "a;b;;x". "a;b;" needs one separator fewer, because
    // its trailing one already closes field 2.
    int seps;
    if (s.empty())
        seps = index - 1;
    else if (s.back() == sep)
        seps = index - count - 1;
    else
        seps = index - count;
    if (seps > 0) s.append(static_cast<size_t>(seps), sep);
    s += value;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string GetKeyValue(std::string_view key, std::string_view text, bool wholeEntry, char endChar,
                        char sep) {
    std::string needle(key);
    needle += sep;
    // The first occurrence of key directly followed by sep is taken, wherever it stands in text.
    size_t pos = text.find(needle);
    if (pos == std::string_view::npos) return {};
    // The entry ends at the next endChar after the key, or at the end of the text. Example: key
    // "a" in "x=1;a=2;" with ';' and '=' gives "a=2" as a whole entry, or "2" otherwise.
    size_t end = text.find(endChar, pos);
    std::string_view entry = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    if (wholeEntry) return std::string(entry);
    size_t s = entry.find(sep);
    return std::string(entry.substr(s + 1));
}

// ---------------------------------------------------------------- strings

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
    return ReplaceWithFlags(s, oldText, newText, rfReplaceAll);
}

std::string ReplaceWithFlags(std::string_view s, std::string_view oldText, std::string_view newText,
                             unsigned flags) {
    // An empty oldText would match at every position and never advance, so the text is returned
    // unchanged.
    if (oldText.empty()) return std::string(s);
    const bool ignoreCase = flags & rfIgnoreCase;
    // Matches are searched in the folded copy but copied from s. AsciiLower keeps each byte in
    // place, so the hit positions line up.
    std::string hay = ignoreCase ? AsciiLower(s) : std::string(s);
    std::string needle = ignoreCase ? AsciiLower(oldText) : std::string(oldText);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = hay.find(needle, pos);
        if (hit == std::string::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(newText);
        pos = hit + needle.size();
        // Without rfReplaceAll, only the first hit is replaced.
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(pos));
    return out;
}

std::string IncludeSlash(std::string_view path) {
    if (path.empty()) return {};
    std::string out(path);
    if (out.back() != '/') out += '/';
    return out;
}

int PosWholeWord(std::string_view word, std::string_view s) {
    // The table is searched byte by byte, so any byte of the UTF-8 form of the listed non-ASCII
    // letters counts as a letter. Digits and punctuation do not.
    static const std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzüäöABCDEFGHIJKLMNOPQRSTUVWXYZÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ";
    auto isLetter = [](unsigned char c) { return letters.find(static_cast<char>(c)) != letters.npos; };
    if (word.empty()) return 0;
    // ASCII folding keeps every byte in place, so the position is one of s itself.
    std::string w = AsciiLower(word), t = AsciiLower(s);
    // Only the first hit is tested. For example, "cat" in "concat cat" hits inside "concat", is
    // preceded by 'n', and so gives 0.
    size_t pos = t.find(w);
    if (pos == std::string::npos) return 0;
    if (pos > 0 && isLetter(static_cast<unsigned char>(t[pos - 1]))) return 0;
    size_t after = pos + w.size();
    if (after < t.size() && isLetter(static_cast<unsigned char>(t[after]))) return 0;
    return static_cast<int>(pos) + 1;
}

std::string GetXmlTagValue(const std::vector<std::string>& lines, std::string_view tag) {
    for (const auto& line : lines) {
        size_t pos = line.find(tag);
        // A line qualifies when it holds the tag and any "</". The first such line decides the
        // result, even when that result is empty.
        if (pos == std::string::npos || line.find("</") == std::string::npos) continue;
        // The text after the tag is capped at 1255 bytes on a character boundary before the
        // closing "</" is looked for. For example, "<name>Foo</name>" with tag "<name>" gives
        // "Foo".
        std::string rest = CutAtCharBoundary(std::string_view(line).substr(pos + tag.size()), 1255);
        size_t close = rest.find("</");
        return close == std::string::npos ? std::string() : rest.substr(0, close);
    }
    return {};
}

bool PathTaken(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string GetUniqueFileName(const std::string& fileName, const std::string& number) {
    std::string ext = ExtractFileExt(fileName);
    // The stem's trailing digits are dropped below so that counting replaces them: "doc3.txt"
    // counts on as "doc1.txt", "doc2.txt" and so on.
    std::string stem = fileName.substr(0, fileName.size() - ext.size());
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    // With no number, the name is first tried exactly as given.
    std::string candidate = number.empty() ? fileName : stem + number + ext;
    if (!PathTaken(candidate)) return candidate;
    long long n = 1;
    // Counting starts at the given number, so "5" tries "doc5.txt" again and then "doc6.txt". The
    // loop runs until it finds a free name.
    if (!number.empty()) {
        int v = 0;
        if (!TryStrToInt(number, v))
            throw std::invalid_argument("\"" + number + "\" ist kein gültiger Integerwert");
        n = v;
    }
    for (;; ++n) {
        std::string c = stem + std::to_string(n) + ext;
        if (!PathTaken(c)) return c;
    }
}

namespace {
std::string Fixed2(double v) {
    char buf[64];
    // Uses fixed notation with exactly two decimals and no locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatFileSize(int64_t size) {
    if (size < 0) return {};  // no size known
    const double d = static_cast<double>(size);
    // The limits are strict: exactly 1048576 bytes is not above the MB limit, so it shows as "1024
    // kb".
    if (size > 1073741824LL) return Fixed2(d / 1073741824.0) + " GB";
    if (size > 1048576LL) return Fixed2(d / 1048576.0) + " MB";
    // From 1024 bytes on, the kb value is rounded to a whole number in the current rounding mode,
    // so 1536 gives "2 kb".
    if (size >= 1024) return std::to_string(static_cast<long long>(std::nearbyint(d / 1024.0))) + " kb";
    std::string t = Fixed2(d / 1024.0);
    // A non-zero size below 0.005 kb, such as 5 bytes, would print as "0.00". It shows as "0.01
    // kb" so it does not look empty, while 0 stays "0.00 kb".
    if (size > 0 && t == "0.00") t = "0.01";
    return t + " kb";
}

std::string NewGuidString() {
    gchar* u = g_uuid_string_random();
    // The random UUID is wrapped in braces and upper-cased, giving 38 characters.
    std::string s = std::string("{") + u + "}";
    g_free(u);
    for (char& c : s) c = static_cast<char>(g_ascii_toupper(c));
    return s;
}

int CountLeadingBlanks(std::string_view s) {
    // Only spaces count; a tab ends the run.
    size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return static_cast<int>(n);
}

std::string FitTextToWidth(int maxWidth, const std::function<int(const std::string&)>& measure,
                           const std::string& s) {
    try {
        // Text within maxWidth-6 pixels is returned whole.
        if (measure(s) <= maxWidth - 6) return s;
        size_t n = 0;
        while (n < s.size()) {
            // Continuation bytes are skipped below, so the cut never splits a UTF-8 character.
            n += 1;
            while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
            // Returns the first prefix whose "..." form reaches maxWidth-8 pixels. If no prefix
            // does, the whole text gets "...".
            if (measure(s.substr(0, n) + "...") >= maxWidth - 8) return s.substr(0, n) + "...";
        }
        return s + "...";
    } catch (...) {
        return s;
    }
}

std::string CutAtCharBoundary(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    // s[n] is the first byte to be dropped. If it continues a character, the cut moves back to
    // that character's lead byte, so "aä" cut to 2 bytes gives "a".
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n));
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Utf8Lower(std::string_view s) {
    // Invalid UTF-8 cannot be passed to the Unicode lowering, so ASCII folding is used instead.
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return AsciiLower(s);
    gchar* l = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
    std::string out = l ? l : "";
    g_free(l);
    return out;
}

void SortNoCase(std::vector<std::string>& items) {
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        // Both keys are rebuilt for each comparison. The stable sort keeps items with equal keys
        // in their input order.
        return AsciiLower(a) < AsciiLower(b);
    });
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    // Equal ASCII folding needs equal byte length, so the lengths are compared first.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
    return true;
}

std::string Trim(std::string_view s) {
    // Every byte up to and including the space is trimmed, control characters too, while bytes
    // above 127 are kept.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// substr clamps its length, so a prefix longer than s compares unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view x) {
    return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

std::string ExtractFileExt(std::string_view fileName) {
    size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder name. So "a.b/c" has no extension, while
    // "/x/.cfg" gives ".cfg".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(fileName.substr(dot));
}

std::string ExtractFileName(std::string_view fileName) {
    size_t slash = fileName.rfind('/');
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
    std::string old = ExtractFileExt(fileName);
    return std::string(fileName.substr(0, fileName.size() - old.size())) + std::string(ext);
}

bool ExtInList(std::string_view ext, std::string_view list) {
    // ext must begin with a dot to be compared at all.
    if (ext.empty() || ext[0] != '.') return false;
    std::string e = AsciiLower(ext);
    std::string l = AsciiLower(list);
    size_t pos = 0;
    while (pos < l.size()) {
        // Each list entry runs from one dot to the next and must equal ext as a whole, so ".pa" is
        // not found in ".pas.dfm".
        size_t next = l.find('.', pos + 1);
        std::string_view entry =
            std::string_view(l).substr(pos, next == std::string::npos ? l.npos : next - pos);
        if (entry == e) return true;
        if (next == std::string::npos) break;
        pos = next;
    }
    return false;
}

bool TryStrToInt(std::string_view s, int& value) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    std::string_view t = s.substr(b);
    // from_chars takes a minus sign but not a plus, so a leading plus is removed first.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Any byte left after the digits, or a value outside the int range, gives false and leaves
    // value as it was.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

// ---------------------------------------------------------------- system

std::string GetHostName() {
    char buf[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name stays terminated even if it
    // is cut.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string LoginName() {
    std::vector<char> buf(16384);
    passwd pw {};
    passwd* found = nullptr;
    // Any lookup failure or missing entry gives an empty name.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_name) return {};
    return found->pw_name;
}

std::string UserNameOf(const Environment& env) {
    if (!env.USERNAME.empty()) return env.USERNAME;
    if (!env.USER.empty()) return env.USER;
    return env.PasswdUser;
}

std::string GetUserName() { return UserNameOf(Environment::FromProcess()); }

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts. An empty path gives false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    // The mkdir result is not used. Success is judged by whether the folder exists afterwards, so
    // an existing folder gives true.
    g_mkdir_with_parents(path.c_str(), 0755);
    return DirectoryExists(path);
}

// ---------------------------------------------------------------- folders

Environment Environment::FromProcess() {
    auto get = [](const char* n) {
        const char* v = std::getenv(n);
        return std::string(v ? v : "");
    };
    // Values are taken in the field order of Environment; an unset variable gives "".
    return {get("XDG_CONFIG_HOME"), get("HOME"), get("TEMP"), get("TMP"),
            get("TMPDIR"),          get("USERNAME"), get("USER"), LoginName()};
}

Folders ResolveFolders(const Environment& env, std::string_view exeName) {
    Folders f;
    std::string home = env.HOME;
    // Without HOME, the first non-empty of TEMP, TMP and TMPDIR stands in, else "/tmp/".
    if (home.empty()) {
        for (const std::string* t : {&env.TEMP, &env.TMP, &env.TMPDIR})
            if (!t->empty()) {
                home = *t;
                break;
            }
        if (home.empty()) home = "/tmp/";
    }
    f.HomeDir = IncludeSlash(home);
    std::string confHome = env.XDG_CONFIG_HOME.empty() ? f.HomeDir + ".config/"
                                                       : IncludeSlash(env.XDG_CONFIG_HOME);
    std::string exe = ExtractFileName(exeName);
    // The application name is the executable's file name without its extension. For example,
    // "/opt/bin/qavi" gives ConfigDir "<config home>qavi/" and IniFileName "<config
    // home>qavi.cfg".
    std::string app = exe.substr(0, exe.size() - ExtractFileExt(exe).size());
    f.ConfigDir = confHome + app + "/";
    f.IniFileName = confHome + app + ".cfg";
    const std::string user = UserNameOf(env);
    // These two folders are built from the user name under /home, not from HOME.
    f.ProgramDir = "/home/" + user + "/Zendrova/QAVI/App";
    f.ResourcesDir = "/home/" + user + "/Zendrova/QAVI/Resources";
    f.AppDataDir = f.ConfigDir;
    f.DataDir = f.AppDataDir;
    f.DocumentsDir = IncludeSlash(f.HomeDir) + "Dokumente" + "/" + "QAVI";
    return f;
}

namespace {
// Stays empty until InitFolders runs; the accessors below read this copy.
Folders g_folders;
std::string g_programFile;
}  // namespace

void InitFolders(std::string_view exeName) {
    g_programFile = std::string(exeName);
    // realpath allocates its result. When it fails, the name stays as given.
    if (char* real = ::realpath(g_programFile.c_str(), nullptr)) {
        g_programFile = real;
        std::free(real);
    }
    // The folders are built from exeName as passed, not from the resolved path.
    Folders f = ResolveFolders(Environment::FromProcess(), exeName);
    // Creating ConfigDir also creates the configuration home that holds the INI file read below.
    ForceDirectories(f.ConfigDir);
    ForceDirectories(f.AppDataDir);
    ForceDirectories(f.DocumentsDir);
    // An empty value names no folder: the default stays.
    const std::string datapath = IniFile(f.IniFileName).ReadString("Optionen", "Datapath", "");
    // A value made only of blanks is ignored; any other value is used untrimmed.
    if (!Trim(datapath).empty()) f.DocumentsDir = datapath;
    ForceDirectories(f.DocumentsDir);
    g_folders = f;
}

const Folders& AppFolders() { return g_folders; }
void SetAppFolders(const Folders& f) { g_folders = f; }
const std::string& ProgramFileName() { return g_programFile; }

std::string ProgramFilePath(std::string_view name) {
    std::string inProgramDir = g_folders.ProgramDir + "/" + std::string(name);
    // Until InitFolders sets the program file, there is no executable folder to try.
    if (FileExists(inProgramDir) || g_programFile.empty()) return inProgramDir;
    std::string besideExe = ExtractFilePath(g_programFile) + std::string(name);
    return FileExists(besideExe) ? besideExe : inProgramDir;
}

std::string IniReadString(const std::string& section, const std::string& key,
                          const std::string& def) {
    // An empty section or key returns "" rather than def.
    if (section.empty() || key.empty()) return {};
    return IniFile(g_folders.IniFileName).ReadString(section, key, def);
}

}  // namespace qavi
