// Recovery copies of unsaved texts, kept while a text is unsaved and written when the program
// is ended by a signal: "<yyyymmdd-hhmmss>-<file name>" in "Wiederherstellung/" of the data
// folder, or, when that cannot be written, in a private folder (mode 0700) of the temporary
// folder. Each folder keeps an index "Wiederherstellung.dat" (copy name, char 1, the file it
// belongs to, char 1, "1" once the copy was named at a start, char 1, the process id of the
// program still keeping it, or none) so that the next start names each copy once, and never
// one that a running program keeps.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

struct RecoveryCopy {
    std::string Copy;      // full name of the copy
    std::string Original;  // the file it belongs to (its name as the page had it)
};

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
