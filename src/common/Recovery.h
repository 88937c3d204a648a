// Recovery copies of unsaved texts, kept while a text is unsaved and written when the program
// is ended by a signal: "<yyyymmdd-hhmmss>-<file name>" in "Wiederherstellung/" of the data
// folder, or, when that cannot be written, in a private folder (mode 0700) of the temporary
// folder. Each folder keeps an index "Wiederherstellung.dat" (see RecoveryIndexBytes) so that
// the next start names each copy once, and never one that a running program keeps. Copies and
// index are mode 0600 in a folder of mode 0700.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/ProcessMark.h"

namespace qavi {

struct RecoveryCopy {
    std::string Copy;      // full name of the copy
    std::string Original;  // the file it belongs to (its name as the page had it)
};

// One record of a folder's index.
struct RecoveryIndexEntry {
    std::string Copy;      // the copy's name in the folder
    std::string Original;  // the file it belongs to
    bool Named = false;    // a start has named it
    ProcessMark Owner;     // the program keeping it fresh; Pid 0 when none does
    bool operator==(const RecoveryIndexEntry&) const = default;
};

// The index's bytes: the line "Qavi-Wiederherstellung 2", then one line per record of six
// fields split by tabs: copy, original, named ("0" or "1"), the owner's id and start time
// (decimal, "0" for none), and the CRC-32 of the line before that field (8 hex digits). In
// the fields every byte other than a printable ASCII character, and "%", is written as "%XX",
// so that any name a file system allows fits. No records: no bytes.
std::string RecoveryIndexBytes(const std::vector<RecoveryIndexEntry>& entries);
// Every intact record of an index's bytes: of this format (a line whose check fails is
// passed over, the others are kept), or of the earlier one (fields split by char 1, records by
// line breaks, which a name could hold too). A copy name holding "/" is never a record.
std::vector<RecoveryIndexEntry> ParseRecoveryIndex(std::string_view bytes);

// dataDir + "Wiederherstellung/".
std::string RecoveryFolderInData(const std::string& dataDir);
// The temporary folder (TEMP, TMP, TMPDIR, else /tmp) + "qavi-<uid>-Wiederherstellung/".
std::string RecoveryFolderInTemp();

// Writes bytes as the copy of original (named when), into the data folder's recovery folder,
// else into the temporary one. Returns the copy's full name; throws FileError naming both
// reasons when neither could be written.
std::string WriteRecoveryCopy(const std::string& dataDir, const std::string& original, std::string_view bytes,
                              std::time_t when);

// One page's copy, written again while its text changes; the first write picks its name and
// folder. It goes (file and index line) with Remove or the object, unless Keep left it for the
// next start.
class RecoveryFile {
public:
    RecoveryFile() = default;
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    // Writes bytes as the copy of original; returns its full name. Throws FileError as
    // WriteRecoveryCopy does.
    std::string Write(const std::string& dataDir, const std::string& original, std::string_view bytes,
                      std::time_t when);
    void Remove();
    // The copy stays as a copy left to the next start, which names it.
    void Keep();
    bool Exists() const { return !name_.empty(); }
    std::string Path() const { return dir_ + name_; }

private:
    std::string dir_, name_, original_;
};

// The copies no start has named yet, in both folders (copies whose file is gone, and those a
// running program keeps, are left out); they count as named from now on. The copies stay.
std::vector<RecoveryCopy> TakeUnnamedRecoveryCopies(const std::string& dataDir);
// The start's message listing them.
std::string RecoveryMessage(const std::vector<RecoveryCopy>& copies);

}  // namespace qavi
