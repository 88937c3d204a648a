// Search in the project's Pascal files: which files are searched, how a line matches, the
// result of each file and the texts of the result tree. Files are read and matched on worker
// threads; nothing here touches a window.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qavi {

// A project entry's file is searched when its extension, ASCII-lowered, occurs in
// ".pas.dpr.lpr.inc" (so ".in" and ".p" too); an empty extension never.
bool IsSearchedFile(std::string_view fileName);
// The expanded names of the entries that are searched, in list order.
std::vector<std::string> SearchedFiles(const std::vector<std::string>& entries,
                                       const std::function<std::string(const std::string&)>& expand);

struct FindAllOptions {
    bool MatchCase = false;   // "Groß- / Kleinschreibung berücksichtigen"
    bool WholeWords = false;  // "Nur ganze Wörter"
};

// Letters that may not touch a whole-word hit: ASCII letters and the accented letters
// üäöÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ (digits and "_" do not count).
bool IsWordLetter(char32_t c);
// The case folding of the search: ASCII letters, and other characters whose lower case is
// not ASCII and has as many UTF-8 bytes. Byte offsets of a folded text stay those of the text.
char32_t FoldChar(char32_t c);

// One search term under the options. Texts are UTF-8; no copy of them is lowered: the
// comparison folds as it goes. Candidates are found with a byte scan on two anchor bytes of
// the term; the folding and the whole-word rule are checked only there.
class TermMatcher {
public:
    TermMatcher(std::string_view term, FindAllOptions options);
    // An empty term, or one holding a line break, finds nothing.
    bool FindsNothing() const { return nothing_; }
    // Only ASCII characters in the term: a hit is then found in any ASCII-based encoding.
    bool AsciiTerm() const { return ascii_; }
    // Byte offset of the next hit at or after from (npos: none). The whole-word rule tries
    // every occurrence, not only the first. The hit is term.size() bytes long.
    size_t Find(std::string_view text, size_t from = 0) const;
    // The same without the whole-word rule (a quick test of raw file bytes).
    size_t FindAny(std::string_view text, size_t from = 0) const;
    bool LineMatches(std::string_view line) const { return Find(line) != std::string_view::npos; }
    // The same over the raw bytes of a text in code page 1252, as if it had been decoded:
    // offsets and lengths are bytes of the 1252 text (HitLength1252()).
    size_t Find1252(std::string_view bytes, size_t from = 0) const;
    size_t HitLength1252() const { return pat1252_.size(); }
    // The length in bytes of a hit in UTF-8 text.
    size_t HitLength() const { return term_.size(); }
    bool Finds1252() const { return !nothing_ && !no1252_; }

    // Two anchor bytes of the term: a candidate at i has text[i + k] == a or b, for each.
    struct Anchor {
        size_t k = 0;
        unsigned char a = 0, b = 0;
    };

private:
    bool VerifyUtf8(std::string_view text, size_t i) const;
    bool Verify1252(std::string_view text, size_t i) const;
    size_t FindCandidate(std::string_view text, size_t from) const;
    size_t FindFoldedSlow(std::string_view text, size_t from) const;
    bool WordBounded(std::string_view text, size_t pos) const;
    bool WordBounded1252(std::string_view text, size_t pos) const;

    std::string term_;     // folded unless MatchCase
    FindAllOptions options_;
    bool nothing_ = false;
    bool ascii_ = true;
    // UTF-8 text: with byteTable_ every byte of a hit maps through table_ to term_'s byte
    // (ASCII folding or none); else a candidate is compared character by character.
    bool byteTable_ = true;
    bool anchored_ = false;
    Anchor a1_, a2_;
    const unsigned char* table_ = nullptr;
    // Code page 1252: the term's characters as one byte each, compared through fold1252.
    std::string pat1252_;
    bool no1252_ = false;  // a character of the term has no 1252 byte: no hit in such a file
    bool anchored1252_ = false;
    Anchor b1_, b2_;
    const unsigned char* table1252_ = nullptr;
};

struct LineHit {
    int Index = 0;     // 0-based
    std::string Text;  // the line as loaded (valid UTF-8), untrimmed
    int Column = 0;    // 0-based character column of the line's first hit
};

struct FileResult {
    std::string File;           // full name
    std::vector<LineHit> Hits;  // one per matching line, in line order
    bool Failed = false;        // the file exists but could not be read
    bool Stopped = false;       // the search was stopped before the file's end
};

// Files are read in pieces of this size (a file that fits is read at once), so that what a
// search holds does not grow with the file and a stop is seen after each piece.
inline constexpr size_t kSearchPieceSize = size_t(1) << 20;
// The text of a hit line is cut after this many bytes (at a character's start).
inline constexpr size_t kMaxHitLineBytes = size_t(2) << 20;

struct PieceOptions {
    size_t PieceSize = kSearchPieceSize;
    const std::atomic<bool>* Cancel = nullptr;  // looked at after each piece
    // After each piece read: the bytes the search's buffers hold.
    std::function<void(size_t held)> OnPiece;
};

// Reads up to n bytes at offset into dst, as pread does: 0 at the end, < 0 on an error.
using ReadAtFn = std::function<std::ptrdiff_t(char* dst, size_t n, uint64_t offset)>;

// Reads one file through the text loader's rules and collects its matching lines. buffer is
// reused between calls. A file that is not an existing regular file gives no hits and no
// failure.
FileResult SearchFile(const std::string& fileName, const TermMatcher& m, std::string& buffer,
                      const PieceOptions& options = {});
// The same over a text read piece by piece through readAt: the hits SearchBytes finds in all
// of it, with lines and columns that do not depend on where the pieces end. A text that has
// a mark or tag is decoded piece by piece; one without is searched as UTF-8 until a byte
// shows that it is not, and then again from its start as code page 1252.
void SearchPieces(const ReadAtFn& readAt, const TermMatcher& m, std::string& buffer, const PieceOptions& options,
                  FileResult& r);
// The same over a file's bytes: its hit lines are appended to r.Hits (r.Failed on a text
// that cannot be decoded).
void SearchBytes(std::string_view bytes, const TermMatcher& m, FileResult& r);

// The result tree: "<full name> (<n>)" and "<name>(<0-based line>): <line>".
std::string FileNodeText(const FileResult& r);
std::string LineNodeText(const std::string& fileName, const LineHit& h);
int TotalHits(const std::vector<FileResult>& results);
// The message for the files that could not be read: one line "Fehler beim Laden der Datei "
// + name each (at most 20, then how many more); "" when none failed.
std::string LoadErrorText(const std::vector<FileResult>& results);

// Worker threads for the search: min(hardware threads, 8), at least 1.
unsigned SearchThreadCount();

// One search over many files on worker threads. Results come in file order; only files with
// hits or a failure are kept.
class ProjectSearch {
public:
    ProjectSearch() = default;
    ~ProjectSearch();  // stops the workers and waits for them
    ProjectSearch(const ProjectSearch&) = delete;
    ProjectSearch& operator=(const ProjectSearch&) = delete;

    // False (nothing started) while a search runs. onDone runs once on a worker thread when
    // the last file is done (at once, on this thread, when there is nothing to search).
    bool Start(std::vector<std::string> files, const std::string& term, FindAllOptions options,
               unsigned threads, std::function<void()> onDone = {});
    bool Running() const { return running_; }
    size_t FileCount() const { return files_.size(); }
    size_t FilesDone() const { return done_.load(); }
    // Waits for the workers, then hands over the results (empty when nothing ran or when the
    // search was stopped).
    std::vector<FileResult> Finish();
    // Stops the workers within a piece of a file.
    void Cancel() { cancel_ = true; }
    bool Cancelled() const { return cancel_; }

private:
    void Work();

    std::vector<std::string> files_;
    std::unique_ptr<TermMatcher> matcher_;
    std::vector<FileResult> results_;
    std::vector<std::thread> workers_;
    std::atomic<size_t> next_{0}, done_{0};
    std::atomic<unsigned> active_{0};
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    std::function<void()> onDone_;
};

// The whole search at once (tests, benchmark).
std::vector<FileResult> SearchFiles(const std::vector<std::string>& files, const std::string& term,
                                    FindAllOptions options, unsigned threads = 1);

}  // namespace qavi
