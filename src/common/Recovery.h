// Recovery copies of unsaved texts, written when the program is ended by a signal:
// "<yyyymmdd-hhmmss>-<file name>" in "Wiederherstellung/" of the data folder, or, when that
// cannot be written, in a private folder (mode 0700) of the temporary folder. Each folder
// keeps an index "Wiederherstellung.dat" (copy name, char 1, the file it belongs to, char 1,
// "1" once the copy was named at a start) so that the next start names each copy once.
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

// The copies no start has named yet, in both folders (copies whose file is gone are left
// out); they count as named from now on. The copies themselves stay.
std::vector<RecoveryCopy> TakeUnnamedRecoveryCopies(const std::string& dataDir);
// The start's message listing them.
std::string RecoveryMessage(const std::vector<RecoveryCopy>& copies);

}  // namespace qavi
