/*
 * Lists one folder's entries for the folder page. A mask text is split into fnmatch patterns. A
 * shared reader returns either the sub-folders or the regular files that pass those patterns,
 * skipping names that start with a dot and sorting the result without regard to case. A folder
 * that cannot be opened yields an empty listing with Readable false.
 */
#include "shell/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/uCommon.h"

namespace qavi {

std::vector<std::string> SplitFileMasks(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test is <= so that the part after the last ";" is read too: "a;b" gives "a" and then
    // "b", and an empty text runs once with an empty part.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string mask = Trim(std::string_view(text).substr(start, end - start));
        // A catch-all part anywhere empties the whole result, so "*.pas;*" matches every file, as
        // MatchesFileMasks treats an empty list.
        if (mask == "*" || mask == "*.*") return {};
        if (!mask.empty()) out.push_back(std::move(mask));
        start = end + 1;
    }
    return out;
}

bool MatchesFileMasks(const std::string& name, const std::vector<std::string>& masks) {
    if (masks.empty()) return true;
    // With FNM_PERIOD a leading dot is never matched by a wildcard.
    for (const std::string& m : masks)
        if (::fnmatch(m.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    return false;
}

namespace {

enum class Want { Folders, Files };

FolderListing List(const std::string& dir, Want want, const std::vector<std::string>& masks) {
    FolderListing out;
    // An empty dir stands for the root.
    DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) {
        out.Readable = false;
        return out;
    }
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        bool isDir = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            // Flags 0 follow links, so a link to a folder lists as a folder; an entry that
            // vanished, or a dangling link, is skipped.
            if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        // The condition reads as want == Folders ? isDir : (isFile && masks match), so folders
        // ignore the masks.
        if (want == Want::Folders ? isDir : isFile && MatchesFileMasks(name, masks)) out.Names.push_back(name);
    }
    ::closedir(d);
    SortNoCase(out.Names);
    return out;
}

}  // namespace

FolderListing ListSubFolders(const std::string& dir) { return List(dir, Want::Folders, {}); }

FolderListing ListFolderFiles(const std::string& dir, const std::vector<std::string>& masks) {
    return List(dir, Want::Files, masks);
}

}  // namespace qavi
