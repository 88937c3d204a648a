// libFuzzer target: the method database's import cutter, list files and class-dialog texts,
// and the matcher of the project search. The lists stay sorted without duplicates, blocks
// stay apart, and every hit is a real occurrence of the term.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "editor/FindAllSearch.h"
#include "editor/MethodLists.h"

namespace {

void CheckSorted(const std::vector<std::string>& list) {
    for (size_t i = 1; i < list.size(); ++i)
        if (!(qavi::AsciiLower(list[i - 1]) < qavi::AsciiLower(list[i]))) std::abort();
}

const std::string& DataDir() {
    static const std::string dir = [] {
        char t[] = "/tmp/qavi-fuzz-XXXXXX";
        return std::string(::mkdtemp(t)) + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = qavi::SplitLines(text);

    qavi::MethodDatabase db;
    std::vector<std::string>&methods = db.Methods, &hints = db.Hints, &classes = db.Classes;
    const int n = qavi::ImportMethodLines(lines, "U", db);
    CheckSorted(methods);
    CheckSorted(hints);
    if (methods.size() > hints.size() || n < 0) std::abort();
    // Every block ends with "end;" and an empty line; a second import adds nothing.
    if (!classes.empty() && (classes.back() != "" || classes[classes.size() - 2] != "end;")) std::abort();
    const size_t m = methods.size(), c = classes.size();
    if (qavi::ImportMethodLines(lines, "U", db) != 0 || methods.size() != m ||
        classes.size() != c)
        std::abort();
    for (const std::string& h : qavi::ClassHeaders(classes)) {
        const std::vector<std::string> members = qavi::ClassMembers(classes, h);
        if (members.empty() || members.front() != h) std::abort();
        (void)qavi::ClassUnitStatus(h);
        for (const std::string& line : qavi::FilterClassLines(members, lines.empty() ? "" : lines[0].substr(0, 3))) {
            (void)qavi::MemberInsertText(line, true);
            (void)qavi::MemberInsertText(line, false);
            (void)qavi::ClassLineShown(line);
        }
    }
    for (const std::string& line : lines) {
        (void)qavi::ClosesClassBlock(line);
        (void)qavi::MemberInsertText(line, false);
    }

    // The list files as loaded: whatever is in them, the routine lists come out sorted.
    std::ofstream(DataDir() + "MethodenHints.dat", std::ios::binary) << text;
    if (size % 2) std::ofstream(DataDir() + "Methoden.dat", std::ios::binary) << text;
    else ::unlink((DataDir() + "Methoden.dat").c_str());
    qavi::MethodDatabase loaded;
    qavi::LoadMethodLists(loaded, DataDir());
    CheckSorted(loaded.Methods);
    CheckSorted(loaded.Hints);

    // The first line is the term; hits in the rest are occurrences under the options.
    if (!lines.empty()) {
        const std::string& term = lines[0];
        const std::string_view rest = std::string_view(text).substr(std::min(text.size(), term.size() + 1));
        for (int o = 0; o < 4; ++o) {
            const qavi::TermMatcher matcher(term, {(o & 1) != 0, (o & 2) != 0});
            size_t from = 0;
            for (int k = 0; k < 64; ++k) {
                const size_t p = matcher.Find(rest, from);
                if (p == std::string_view::npos) break;
                if (p < from || p + term.size() > rest.size()) std::abort();
                if ((o & 1) && rest.substr(p, term.size()) != term) std::abort();
                if (!(o & 1) && matcher.AsciiTerm() &&
                    qavi::AsciiLower(rest.substr(p, term.size())) != qavi::AsciiLower(term))
                    std::abort();
                from = p + 1;
            }
        }
    }
    return 0;
}
