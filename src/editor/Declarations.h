// Go to declaration (Ctrl+click on a word) and the file named in quotes on a line. Pure C++.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct DeclarationHit {
    std::string File;  // full name
    int Line = 0;      // 0-based
    int Column = 0;    // 1-based: the match position + 11
};

// The last line declaring word: "function " + word or "procedure " + word as whole words, or,
// on a line without ":=", word + ":" or word + " :". Empty word: none.
std::optional<DeclarationHit> FindDeclarationInLines(const std::vector<std::string>& lines, std::string_view word);

// Reads a file's lines; throws on failure.
using LineReader = std::function<std::vector<std::string>(const std::string& fileName)>;
// The project's files in order: each expanded name with the extension ".pas" or ".inc" that
// exists is read and searched; the first file with a hit wins. A file that cannot be read is
// reported through onError and skipped.
std::optional<DeclarationHit> FindDeclaration(const std::vector<std::string>& projectFiles, std::string_view word,
                                              const std::function<std::string(const std::string&)>& expand,
                                              const LineReader& read,
                                              const std::function<void(const std::string&)>& onError);
// A file's lines through the text loader (its encoding guessed, the text UTF-8).
std::vector<std::string> ReadSourceLines(const std::string& fileName);

// The text between the first two single quotes of a line; nullopt without two quotes.
std::optional<std::string> QuotedName(std::string_view line);
// Where the file named in quotes is looked for, in order: a relative name in the window's
// folder first, then as it is; then the name part in the window's folder.
std::vector<std::string> CursorFileCandidates(const std::string& name, const std::string& windowDir);

}  // namespace qavi
