/*
 * Builds the German message for a file above the open limit, and checks a file's size through stat
 * alone.
 */
#include "common/OpenLimit.h"

#include <sys/stat.h>

#include "common/uCommon.h"
#include "platform/base/FileBase.h"

namespace qavi {

std::string TooLargeText(const std::string& fileName, std::int64_t size, std::int64_t limit) {
    std::string sizeText = FormatFileSize(size), limitText = FormatFileSize(limit);
    // Where both sizes format to the same text, for example a file just over the limit, plain byte
    // counts keep the message from naming two equal sizes.
    if (sizeText == limitText) {
        sizeText = std::to_string(size) + " Bytes";
        limitText = std::to_string(limit) + " Bytes";
    }
    return "Die Datei " + MakeValidUtf8(fileName) + " ist " + sizeText + " gro\xC3\x9F; Qavi \xC3\xB6" +
           "ffnet nur Dateien bis " + limitText + ".";
}

std::string TooLargeToOpen(const std::string& fileName, std::int64_t limit) {
    struct stat st {};
    // stat follows links; a file that cannot be stat'ed or is not regular yields "".
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= limit) return {};
    return TooLargeText(fileName, st.st_size, limit);
}

}  // namespace qavi
