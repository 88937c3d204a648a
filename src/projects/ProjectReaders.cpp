/*
 * Reads Delphi programs and packages, Lazarus projects and script projects into a
 * ProjectReadResult: the project record, the ordered file list, and the label texts for name, file
 * count, executable and IDE version. ReadProject chooses the reader by extension. Each reader
 * starts the record with StartRecord, loads optional companion files beside the project, collects
 * unit and form entries and sorts them, then puts the project file, and any options file, in
 * front. Read failures surface as ProjectReadError. ApplyProject copies a result into the shared
 * TProjectState, while the two Extract functions run a full read only to fill their out strings.
 */
#include "projects/ProjectReaders.h"

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qavi {

// ---------------------------------------------------------------- names

namespace {
size_t LastSeparator(const std::string& name) { return name.find_last_of("/\\"); }
}  // namespace

// Only the last dot counts, and only when it lies after the last slash or backslash: "a.b/c" has
// no extension and "c.tar.gz" gives ".gz".
std::string ProjectNameExt(const std::string& name) {
    size_t sep = LastSeparator(name);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    return name.substr(dot);
}

std::string ProjectChangeExt(const std::string& name, const std::string& ext) {
    // Without an extension the new one is simply appended: "x/unit" with ".dfm" gives
    // "x/unit.dfm".
    return name.substr(0, name.size() - ProjectNameExt(name).size()) + ext;
}

std::string ProjectBareName(const std::string& name) {
    size_t sep = LastSeparator(name);
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

std::string ProjectSortKey(const std::string& name, bool parentStep) {
    // The "xxxxx" prefix sorts ".." entries after plain names that compare below it, such as names
    // starting with a digit or with a letter up to "x".
    return parentStep ? "xxxxx" + AsciiLower(name) : AsciiLower(name);
}

// Local time of the last change, as day.month.year followed by the time; "" when stat fails. The
// first ten characters are the date alone.
std::string GetFileDateText(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return {};
    std::tm tm {};
    ::localtime_r(&st.st_mtime, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
    return buf;
}

// ---------------------------------------------------------------- reading

namespace {

// A file that must be read, decoded to UTF-8 by the text loader; a missing, non-regular or
// unreadable file is an error.
std::string LoadText(const std::string& path) {
    std::string text, encoding;
    // Both loader error kinds become one ProjectReadError naming the path, so callers catch a
    // single type.
    try {
        LoadFileAsUtf8(text, path, encoding);
    } catch (const FileError&) {
        throw ProjectReadError(path);
    } catch (const EncodingError&) {
        throw ProjectReadError(path);
    }
    // The UTF-16 and UTF-32 decoders keep the mark as U+FEFF.
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::vector<std::string> LoadLines(const std::string& path) { return SplitLines(LoadText(path)); }

// Lines of an optional file beside the project: empty when it does not exist, an error when
// it exists but cannot be read.
std::vector<std::string> LoadOptionalLines(const std::string& path, bool& exists) {
    exists = FileExists(path);
    if (!exists) return {};
    return LoadLines(path);
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// One collected entry of a unit list and whether it sorts by the ".." rule.
struct Entry {
    std::string name;
    bool parentStep = false;
};

std::vector<std::string> SortEntries(std::vector<Entry> entries) {
    // Each key is paired with its entry's index. stable_sort keeps the collection order for equal
    // keys, such as names differing only in case. Because "u.dfm" sorts before "u.pas", a Delphi
    // form comes before its unit.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(ProjectSortKey(entries[i].name, entries[i].parentStep), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& k : keys) out.push_back(std::move(entries[k.second].name));
    return out;
}

std::string BaseName(const std::string& fileName) {
    // File name without folder and last extension: "/p/Demo.dpr" gives "Demo".
    std::string name = ExtractFileName(fileName);
    return name.substr(0, name.size() - ExtractFileExt(name).size());
}

// Folder, names and the empty record of a read.
void StartRecord(ProjectReadResult& r, const std::string& fileName, const std::string& frameWork) {
    // Clear runs first so no field of an earlier read survives; ProjectFile is rebuilt as folder
    // plus name.
    r.Project.Clear();
    r.Project.ProjectDir = ExtractFilePath(fileName);
    r.Project.ProjectFileName = ExtractFileName(fileName);
    r.Project.ProjectFile = r.Project.ProjectDir + r.Project.ProjectFileName;
    r.Project.FrameWork = frameWork;
}

// The project file itself must be a readable regular file.
void RequireProjectFile(const std::string& fileName) {
    // Besides existing, the file must pass an access read check for this process; otherwise the
    // read throws before anything is parsed.
    if (!FileExists(fileName) || ::access(fileName.c_str(), R_OK) != 0) throw ProjectReadError(fileName);
}

void SetExeLabels(ProjectReadResult& r, const std::string& exe) {
    r.ExeFound = exe;
    r.FileDateHint = GetFileDateText(exe);
    // The hint holds the full date and time; the caption keeps the first 10 characters, the date
    // part.
    r.FileDateCaption = CutAtCharBoundary(r.FileDateHint, 10);
    struct stat st {};
    // A failed stat passes -1 to FormatFileSize.
    int64_t size = ::stat(exe.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    r.NameHint = "Größe: " + FormatFileSize(size) + "(" + exe + ")";
}

std::string FilesInfoText(const TProject& p, const char* units, const char* forms) {
    // The +1 counts the project file itself: 3 units and 2 forms give "6 Dateien (3 .pas, 2 .frm)
    // ".
    return std::to_string(p.UnitCount + p.FormCount + 1) + " Dateien (" + std::to_string(p.UnitCount) +
           " " + units + ", " + std::to_string(p.FormCount) + " " + forms + ") ";
}

// The text of the first <ProjectVersion> tag of the option lines.
std::string ProjectVersionText(const std::vector<std::string>& lines) {
    static const std::string tag = "<ProjectVersion>";
    for (const auto& line : lines) {
        size_t pos = line.find(tag);
        if (pos == std::string::npos) continue;
        // At most 64 characters after the tag are taken, up to the next '<'. So
        // "<ProjectVersion>12.3</ProjectVersion>" gives "12.3", and a value that is longer or runs
        // past the line end is cut.
        std::string rest = line.substr(pos + tag.size(), 64);
        return rest.substr(0, rest.find('<'));
    }
    return {};
}

bool AllBlank(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (!Trim(l).empty()) return false;
    return true;
}

// The IDE edition from the option files beside a Delphi project. found tells whether any of
// them exists; managerRule takes the .dproj's edition even when its version maps to none.
std::string DelphiIdeVersion(const std::string& projectFile, const std::vector<std::string>& dproj,
                             bool managerRule, bool& found) {
    std::string version;
    bool exists = false;
    found = false;
    // Later files override earlier ones: the .dof sets version 5, 6 or 7, a matching .bdsproj line
    // sets 2005, and non-blank .dproj lines passed by the caller set 2007 or the mapped name.
    const std::string dof = CompanionPath(projectFile, ".dof");
    std::vector<std::string> dofLines = LoadOptionalLines(dof, exists);
    if (exists) {
        found = true;
        version = "Delphi 5";
        IniFile ini("");
        ini.Parse(JoinLines(dofLines));
        std::string v = Trim(ini.ReadString("FileVersion", "Version", ""));
        if (v == "6.0") version = "Delphi 6";
        if (v == "7.0") version = "Delphi 7";
    }
    const std::vector<std::string> bdsproj = LoadOptionalLines(CompanionPath(projectFile, ".bdsproj"), exists);
    found = found || exists;
    for (const auto& line : bdsproj) {
        if (Contains(line, "<Option Name=\"Version\" Type=\"String\">1.0</Option>") ||
            Contains(line, "<Option Name=\"Version\">1.0</Option>") ||
            Contains(line, "<Option Name =Version\" Type=\"String\">1.0</Option>") ||
            Contains(line, "<Option Name =Version\">1.0</Option>")) {
            version = "Delphi 2005";
            break;
        }
    }
    if (!AllBlank(dproj)) {
        found = true;
        version = "Delphi 2007";
        std::string name = GetDelphiVersionName(ProjectVersionText(dproj));
        // Without managerRule, a version that GetDelphiVersionName cannot map keeps "Delphi 2007";
        // with managerRule, the empty mapped name replaces it.
        if (!name.empty() || managerRule) version = name;
    }
    return version;
}

// An entry of a uses or contains clause that names a file: Name in 'file' {FormName}.
struct UsesEntry {
    std::string file;
    bool form = false;
};

// The entries that name a file, of the first uses clause (of a package also of its contains
// clause) up to the ";" that ends it. Comments ("//", "{ }", "(* *)") and what follows the
// clause never count; a "{ }" comment right after an entry's file name marks its form ("{$...}"
// is a compiler directive and does not). A word after an entry's file name starts the next
// entry, so a missing comma loses neither entry.
std::vector<UsesEntry> ScanUsesClause(const std::string& text, bool package) {
    enum class Tok { Word, String, Comma, Semicolon, Comment, Other, End };
    const size_t n = text.size();
    size_t i = 0;
    std::string value;
    // Bytes from 0x80 up count as word bytes, so UTF-8 letters stay inside identifiers.
    auto wordByte = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
    };
    // Moves i past the end marker, or to the text's end when the marker is missing, so an unclosed
    // comment ends the scan.
    auto skipTo = [&](const char* end, size_t from) {
        const size_t at = text.find(end, from);
        i = at == std::string::npos ? n : at + std::char_traits<char>::length(end);
    };
    auto next = [&]() -> Tok {
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const char after = i + 1 < n ? text[i + 1] : '\0';
            if (c == '/' && after == '/') {
                skipTo("\n", i + 2);
            } else if (c == '{') {
                skipTo("}", i + 1);
                // A "{$...}" directive is skipped without a token, so it neither marks a form nor
                // ends an entry.
                if (after != '$') return Tok::Comment;
            } else if (c == '(' && after == '*') {
                skipTo("*)", i + 2);
            } else if (c <= ' ') {
                ++i;
            } else if (c == '\'') {
                // A string ends on its line; '' is a quote inside it.
                value.clear();
                for (++i; i < n && text[i] != '\n'; ++i) {
                    if (text[i] != '\'') {
                        value += text[i];
                    } else if (i + 1 < n && text[i + 1] == '\'') {
                        value += text[++i];
                    } else {
                        ++i;
                        return Tok::String;
                    }
                }
                // An unterminated string stops at the line end and yields Other. That clears
                // afterIn, so its text never becomes a file name.
                return Tok::Other;
            } else if (wordByte(c)) {
                const size_t start = i;
                while (i < n && wordByte(static_cast<unsigned char>(text[i]))) ++i;
                value.assign(text, start, i - start);
                return Tok::Word;
            } else {
                ++i;
                return c == ',' ? Tok::Comma : c == ';' ? Tok::Semicolon : Tok::Other;
            }
        }
        return Tok::End;
    };
    Tok t;
    // Nothing before the first "uses" (or, in a package, "contains") yields entries; the scan then
    // reads only that one clause.
    while ((t = next()) != Tok::End)
        if (t == Tok::Word && (SameTextNoCase(value, "uses") || (package && SameTextNoCase(value, "contains"))))
            break;
    std::vector<UsesEntry> out;
    UsesEntry entry;
    // afterIn: the previous token was "in". named: the current entry has its file. afterFile: the
    // previous token was that file string, so a following "{ }" comment marks a form.
    bool afterIn = false, named = false, afterFile = false;
    auto finish = [&] {
        if (named && !entry.file.empty()) out.push_back(entry);
        entry = {};
        afterIn = named = false;
    };
    // E.g. "Unit1 in 'Unit1.pas' {Form1}," gives Word, Word "in" (afterIn), String (file, named,
    // afterFile), then Comment (form), and the Comma pushes {Unit1.pas, form}. In "A in 'a.pas' B
    // in 'b.pas'" the Word B finishes the first entry.
    while ((t = next()) != Tok::End && t != Tok::Semicolon) {
        if (t == Tok::Comma || (t == Tok::Word && named)) {
            finish();
        } else if (t == Tok::String && afterIn && !named) {
            entry.file = value;
            named = true;
            afterIn = false;
            afterFile = true;
            continue;
        } else if (t == Tok::Comment) {
            // A comment after any other token leaves form unchanged; continue keeps afterFile set,
            // so a second comment after the file still marks it.
            entry.form = entry.form || afterFile;
            continue;
        }
        afterFile = false;
        afterIn = t == Tok::Word && !named && SameTextNoCase(value, "in");
    }
    // The last entry is kept even when the text ends without a closing ";".
    finish();
    return out;
}

ProjectReadResult ReadDelphi(const std::string& fileName, bool package) {
    RequireProjectFile(fileName);
    ProjectReadResult r;
    r.Kind = package ? ProjectKind::DelphiPackage : ProjectKind::Delphi;
    r.DelphiVersions = true;
    StartRecord(r, fileName, "VCL");
    TProject& p = r.Project;
    r.FormExt = ".dfm";

    bool hasDproj = false;
    // The .dproj is looked up beside the project under the project's name, and only its file name
    // is stored as OptionsFile.
    const std::string dprojName = CompanionPath(p.ProjectFileName, ".dproj");
    std::vector<std::string> options = LoadOptionalLines(p.ProjectDir + dprojName, hasDproj);
    if (hasDproj) p.OptionsFile = dprojName;
    // A FrameworkType value replaces the "VCL" default, and "FMX" also switches the form
    // extension.
    std::string frameWork = GetXmlTagValue(options, "<FrameworkType>");
    if (!frameWork.empty()) p.FrameWork = frameWork;
    if (frameWork == "FMX") r.FormExt = ".fmx";
    p.ExeFile = GetXmlTagValue(options, "<DCC_ExeOutput>");

    const std::string exeName = CompanionPath(p.ProjectFileName, ".exe");
    if (!package) {
        // Candidates in order: the DCC_ExeOutput folder resolved against the project folder, the
        // project folder, then the four platform and build subfolders; the first that exists wins.
        // Packages skip the search entirely.
        std::vector<std::string> candidates;
        if (!p.ExeFile.empty())
            candidates.push_back(IncludeSlash(ResolveProjectPath(p.ProjectDir, p.ExeFile)) + exeName);
        candidates.push_back(p.ProjectDir + exeName);
        for (const char* variant : {"Win32/Release/", "Win32/Debug/", "Win64/Release/", "Win64/Debug/"})
            candidates.push_back(p.ProjectDir + variant + exeName);
        for (const auto& c : candidates)
            if (FileExists(c)) {
                SetExeLabels(r, c);
                break;
            }
        // With no executable found, the hint shows the configured output text instead.
        if (r.ExeFound.empty()) r.NameHint = "Exe-Output: " + p.ExeFile;
    }

    std::vector<Entry> entries;
    for (UsesEntry& e : ScanUsesClause(LoadText(fileName), package)) {
        ++p.UnitCount;
        std::string unit = std::move(e.file);
        std::string form;
        if (e.form) {
            form = ProjectChangeExt(unit, r.FormExt);
            ++p.FormCount;
            // Only under framework "None" with a missing form file: a form found as .fmx switches
            // the whole project to FMX, so later forms take .fmx directly.
            if (p.FrameWork == "None" && FindCompanion(ResolveProjectPath(p.ProjectDir, form), r.FormExt).empty()) {
                std::string fmx = ProjectChangeExt(unit, ".fmx");
                if (!FindCompanion(ResolveProjectPath(p.ProjectDir, fmx), ".fmx").empty()) {
                    form = fmx;
                    r.FormExt = ".fmx";
                    p.FrameWork = "FMX";
                }
            }
        }
        // A form takes its unit's ".." rule so the two sort side by side.
        const bool parentStep = Contains(unit, "..");
        entries.push_back({unit, parentStep});
        if (!form.empty()) entries.push_back({form, parentStep});
    }
    // Final order: the project file, then the options file if any, then the sorted units and
    // forms.
    r.Files = SortEntries(std::move(entries));
    if (!p.OptionsFile.empty()) r.Files.insert(r.Files.begin(), p.OptionsFile);
    r.Files.insert(r.Files.begin(), p.ProjectFileName);

    r.NameCaption = BaseName(fileName) + " (" + p.FrameWork + ")";
    r.FilesInfo = FilesInfoText(p, ".pas", ".frm");
    bool found = false;
    // found is not used here; without managerRule an unmapped .dproj version stays "Delphi 2007".
    r.IdeVersion = DelphiIdeVersion(p.ProjectFile, options, false, found);
    return r;
}

// Replaces the five predefined XML entities of an attribute value.
std::string XmlUnescape(const std::string& s) {
    if (s.find('&') == std::string::npos) return s;
    static const std::pair<const char*, const char*> ents[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string out;
    // Each replacement is written out and never rescanned, so "&amp;lt;" becomes "&lt;", not "<".
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        for (const auto& [ent, ch] : ents)
            if (s.compare(i, std::char_traits<char>::length(ent), ent) == 0) {
                out += ch;
                i += std::char_traits<char>::length(ent);
                done = true;
                break;
            }
        if (!done) out += s[i++];
    }
    return out;
}

// The Filename value of a unit block's line: text from two characters after the first "="
// up to the next double quote, trimmed; "" when there is none.
std::string LpiFileName(const std::string& line) {
    size_t eq = line.find('=');
    // For a line such as <Filename Value="unit1.pas"/>, eq + 2 skips the "=" and the opening
    // quote.
    if (eq == std::string::npos || eq + 2 > line.size()) return {};
    std::string rest = line.substr(eq + 2);
    size_t quote = rest.find('"');
    if (quote == std::string::npos) return {};
    return Trim(XmlUnescape(rest.substr(0, quote)));
}

// "Lazarus " + the LCLVersion of the first form file of the list that has one.
std::string LazarusVersion(const std::string& projectDir, const std::vector<std::string>& files) {
    for (const auto& f : files) {
        if (!Contains(AsciiLower(f), ".lfm")) continue;
        std::string path = ResolveProjectPath(projectDir, f);
        // A listed .lfm that does not exist is retried through CompanionPath.
        if (!FileExists(path)) path = CompanionPath(path, ".lfm");
        if (!FileExists(path)) continue;
        for (const auto& line : LoadLines(path)) {
            if (!Contains(line, "LCLVersion")) continue;
            std::string v = Trim(GetToken('=', line, 2));
            v.erase(std::remove_if(v.begin(), v.end(), [](char c) { return c == '"' || c == '\''; }),
                    v.end());
            if (!v.empty()) return "Lazarus " + v;
            // The first LCLVersion line ends this file's search even when its value is empty after
            // quote removal; the loop then tries the next form file.
            break;
        }
    }
    return {};
}

}  // namespace

ProjectReadResult ReadDelphiProject(const std::string& fileName) { return ReadDelphi(fileName, false); }
ProjectReadResult ReadDelphiPackage(const std::string& fileName) { return ReadDelphi(fileName, true); }

ProjectReadResult ReadLazarusProject(const std::string& fileName) {
    RequireProjectFile(fileName);
    ProjectReadResult r;
    r.Kind = ProjectKind::Lazarus;
    r.DelphiVersions = false;
    r.FormExt = ".lfm";
    StartRecord(r, fileName, "LCL");
    TProject& p = r.Project;
    r.NameCaption = BaseName(fileName) + " (" + p.FrameWork + ")";

    // Sought beside the project, then in the parent folder: ProjectDir without its trailing
    // separator is the folder itself, whose path is the parent. E.g. "/a/b/p.lpr" tries
    // "/a/b/p.exe", then "/a/p.exe".
    std::string exe = CompanionPath(fileName, ".exe");
    if (!FileExists(exe)) {
        std::string dir = p.ProjectDir.substr(0, p.ProjectDir.size() - 1);
        exe = ExtractFilePath(dir) + ExtractFileName(exe);
    }
    if (FileExists(exe)) SetExeLabels(r, exe);

    bool hasLpi = false;
    const std::string lpiName = CompanionPath(p.ProjectFileName, ".lpi");
    const std::string lpiPath = p.ProjectDir + lpiName;
    std::vector<std::string> lines = LoadOptionalLines(lpiPath, hasLpi);
    if (hasLpi) p.OptionsFile = lpiName;

    std::vector<Entry> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // "<Units" and "<UnitName" also contain "<Unit", so they are excluded explicitly.
        if (!Contains(line, "<Unit") || Contains(line, "<Units") || Contains(line, "<UnitName")) continue;
        // A block needs the lines after it; a file that ends inside one is damaged.
        auto cut = [&] {
            return ProjectReadError(lpiPath, "sie endet im Eintrag " + CutAtCharBoundary(Trim(line), 80) + ".");
        };
        // Blocks are read at fixed offsets: line i+1 holds Filename, i+2 IsPartOfProject and i+5
        // ResourceBaseClass. A block without a name is skipped before the five-line check.
        if (i + 1 >= lines.size()) throw cut();
        std::string name = LpiFileName(lines[i + 1]);
        if (name.empty()) continue;
        if (i + 5 >= lines.size()) throw cut();
        std::string form;
        // FormCount is raised here, before the IsPartOfProject and exclusion tests, while
        // UnitCount is raised only for listed units.
        if (Contains(lines[i + 5], "<ResourceBaseClass Value=\"Form\"/>")) {
            form = ProjectChangeExt(name, ".lfm");
            ++p.FormCount;
        }
        if (!Contains(lines[i + 2], "IsPartOfProject Value=\"True\"")) continue;
        std::string lower = AsciiLower(name);
        bool excluded = false;
        // Any name whose lower-cased form contains one of these parts is left out, so listed .lfm,
        // .lrs and .lpr files never appear as units.
        for (const char* part : {"c:\\lazarus", "\\developer", ".lfm", ".lrs", "\\indy", ".lpr"})
            if (Contains(lower, part)) excluded = true;
        if (excluded) continue;
        entries.push_back({name, Contains(name, "..")});
        // The form is added without the ".." rule, even when its unit has one.
        if (!form.empty()) entries.push_back({form, false});
        ++p.UnitCount;
    }
    r.Files = SortEntries(std::move(entries));
    if (!p.OptionsFile.empty()) r.Files.insert(r.Files.begin(), p.OptionsFile);
    r.Files.insert(r.Files.begin(), p.ProjectFileName);
    r.FilesInfo = FilesInfoText(p, ".pas", ".lfm");
    // Form files are searched in sorted list order, so the first .lfm in the final list decides
    // the version.
    r.IdeVersion = LazarusVersion(p.ProjectDir, r.Files);
    return r;
}

ProjectReadResult ReadScriptProject(const std::string& fileName) {
    ProjectReadResult r;
    r.Kind = ProjectKind::Script;
    r.DelphiVersions = false;
    r.FormExt = ".sfm";
    StartRecord(r, fileName, "SCR");
    TProject& p = r.Project;
    r.NameCaption = BaseName(fileName) + " (" + p.FrameWork + ")";

    std::vector<std::string> files;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0) {  // a missing file gives an empty project
        IniFile ini("");
        ini.Parse(JoinLines(LoadLines(fileName)));
        // Only keys of the form File<n> count, with a case-insensitive prefix and n written
        // without leading zeros, between 1 and FileCount. With FileCount=2, "File1" and "file2"
        // count, but "File02" and "File3" do not.
        const int count = ini.ReadInteger("Files", "FileCount", 0);
        // Only the keys present are visited, in the order of their numbers.
        std::set<int> numbers;
        for (const auto& key : ini.ReadSection("Files")) {
            if (key.size() < 5 || !SameTextNoCase(key.substr(0, 4), "file")) continue;
            int k = 0;
            std::string digits = key.substr(4);
            if (TryStrToInt(digits, k) && std::to_string(k) == digits && k >= 1 && k <= count)
                numbers.insert(k);
        }
        for (int k : numbers) {
            std::string value = Trim(ini.ReadString("Files", "File" + std::to_string(k), ""));
            if (value.empty()) continue;
            files.push_back(value);
            ++p.UnitCount;
            // A form is added only when the extension actually changes and a .sfm companion is
            // found; it follows its unit until SortNoCase reorders the whole list.
            std::string form = ProjectChangeExt(value, ".sfm");
            if (!SameTextNoCase(form, value) && !FindCompanion(ResolveProjectPath(p.ProjectDir, form), ".sfm").empty()) {
                files.push_back(form);
                ++p.FormCount;
            }
        }
    }
    SortNoCase(files);
    // The project file goes first after sorting; no options file is listed for scripts.
    files.insert(files.begin(), p.ProjectFileName);
    r.Files = std::move(files);
    r.FilesInfo = FilesInfoText(p, ".psc", ".sfm");
    return r;
}

void ExtractDelphiProjectInfos(const std::string& FileName, std::string& IDEVersion, std::string& FrameWork) {
    // The full Delphi read runs first and throws for an unreadable project; the .dproj is then
    // read again with managerRule set. IDEVersion keeps its incoming value when no option file
    // exists.
    ProjectReadResult r = ReadDelphi(FileName, false);
    bool exists = false;
    std::vector<std::string> dproj = LoadOptionalLines(CompanionPath(FileName, ".dproj"), exists);
    bool found = false;
    std::string version = DelphiIdeVersion(FileName, dproj, true, found);
    if (found) IDEVersion = version;
    FrameWork = r.Project.FrameWork;
}

void ExtractLazarusProjectInfos(const std::string& FileName, std::string& IDEVersion, std::string& FrameWork) {
    ProjectReadResult r = ReadLazarusProject(FileName);
    // FrameWork is always "LCL"; IDEVersion is overwritten only when a form file gave a version.
    FrameWork = "LCL";
    if (!r.IdeVersion.empty()) IDEVersion = r.IdeVersion;
}

bool IsProjectFile(const std::string& fileName) {
    // Compared after ASCII lower-casing, so ".DPR" counts; these are the four extensions
    // ReadProject dispatches on.
    std::string ext = AsciiLower(ExtractFileExt(fileName));
    return ext == ".dpr" || ext == ".dpk" || ext == ".lpr" || ext == ".ssproj";
}

ProjectReadResult ReadProject(const std::string& fileName) {
    std::string ext = AsciiLower(ExtractFileExt(fileName));
    if (ext == ".dpr") return ReadDelphiProject(fileName);
    if (ext == ".dpk") return ReadDelphiPackage(fileName);
    if (ext == ".lpr") return ReadLazarusProject(fileName);
    if (ext == ".ssproj") return ReadScriptProject(fileName);
    // Any other extension is refused with a ProjectReadError naming the file.
    throw ProjectReadError(fileName);
}

void ApplyProject(TProjectState& state, const ProjectReadResult& result) {
    // Only the record and the file list reach the shared state; the label texts of the result stay
    // with the caller.
    state.CurrentProject = result.Project;
    state.ProjectFiles = result.Files;
}

}  // namespace qavi
