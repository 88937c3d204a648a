/*
 * Classifies a word by looking it up in a fixed table built on the first call. echo, rem, goto,
 * call, do and else each get their own class, on and off share KwOnOff, and the other listed
 * commands and comparison words get KwOther. The scanner treats KwOther words as plain keywords
 * with no effect on its state.
 */
#include "platform/codeview/LexBatch.h"

#include "platform/codeview/LexKeywords.h"

namespace qavi::codeview::bat {

uint8_t LookupKeyword(const char* p, size_t n) {
    // A function-local static, so the table is built once, and that first build is thread-safe in
    // C++11 and later.
    static const KeywordTable table{
        {"echo", KwEcho}, {"rem", KwRem}, {"goto", KwGoto}, {"call", KwCall}, {"do", KwDo},
        {"else", KwElse}, {"if", KwOther}, {"for", KwOther}, {"in", KwOther},
        {"exit", KwOther}, {"set", KwOther}, {"not", KwOther}, {"exist", KwOther},
        {"defined", KwOther}, {"errorlevel", KwOther}, {"setlocal", KwOther},
        {"endlocal", KwOther}, {"shift", KwOther}, {"pause", KwOther}, {"cls", KwOther},
        {"start", KwOther}, {"cd", KwOther}, {"chdir", KwOther}, {"copy", KwOther},
        {"xcopy", KwOther}, {"del", KwOther}, {"erase", KwOther}, {"md", KwOther},
        {"mkdir", KwOther}, {"rd", KwOther}, {"rmdir", KwOther}, {"move", KwOther},
        {"ren", KwOther}, {"rename", KwOther}, {"type", KwOther}, {"title", KwOther},
        {"pushd", KwOther}, {"popd", KwOther}, {"equ", KwOther}, {"neq", KwOther},
        {"lss", KwOther}, {"leq", KwOther}, {"gtr", KwOther}, {"geq", KwOther},
        {"nul", KwOther}, {"choice", KwOther}, {"color", KwOther}, {"ver", KwOther},
        {"path", KwOther}, {"prompt", KwOther}, {"dir", KwOther}, {"on", KwOnOff},
        {"off", KwOnOff},
    };
    return table.find(p, n);
}

}  // namespace qavi::codeview::bat
