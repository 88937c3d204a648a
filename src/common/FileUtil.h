// Small file helpers: whole-file reads, safe writes and string lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// FileError, ReadFileBytes, SplitLines and MakeValidUtf8.
#include "platform/base/FileBase.h"

namespace qavi {

// Writes through a temporary file in the same folder and renames it over the old file,
// keeping the old file's permissions; a symbolic link keeps pointing at the written file.
// A file the user may not write (access W_OK, for the effective user) is refused, as
// truncating it would be. The temporary file is named TempFilePrefix(target) + pid + "-" +
// six characters; one left by an ended process is removed first. The folder is synced after
// the rename. The old file stays as it was when anything fails. Throws FileError.
void WriteFileAtomic(const std::string& path, std::string_view data);
// The same, the file getting exactly mode (0600 for a private file), whatever it had.
void WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode);
// Makes folder (and its missing parents) and leaves it with mode 0700 when it is this user's
// (a wider one is tightened). False when it is no folder of this user's afterwards.
bool MakePrivateFolder(const std::string& folder);
// The hidden name start of the temporary files written for target: "<folder>/.<name>.qavi-"
// (a long name is shortened so that the whole name fits).
std::string TempFilePrefix(const std::string& target);

// Against saves that never end (kill -9, power loss): each temporary file's name goes into a
// journal of this process in folder (".qavi-speichern-<pid>-<start time>", mode 0600; the
// folder is made private) before the file is made. This removes the temporary files named in
// the journals of processes that no longer run (a zombie, or another process of the same id,
// has ended), and those journals, then starts this process's journal. Never touches a running
// instance's files. Without a call, or after one with an empty folder or one that cannot be
// made private, saves keep no journal.
void StartSaveJournal(const std::string& folder);

// What a save compares to notice that another program changed a file: identity, size and
// modification time. A missing file has exists false.
struct FileStamp {
    bool exists = false;
    uint64_t dev = 0, ino = 0;
    int64_t size = 0, mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// Follows symbolic links.
FileStamp StampOf(const std::string& path);

// Each line followed by "\n" (the string list's SaveToFile).
std::string JoinLines(const std::vector<std::string>& lines);

// A list file of UTF-8 lines; missing or unreadable gives false and an empty list.
bool LoadStringList(const std::string& path, std::vector<std::string>& lines);
// Throws FileError.
void SaveStringList(const std::string& path, const std::vector<std::string>& lines);

// The name as an absolute path: an absolute one as it is; a relative one taken from the
// current folder, its "." and ".." resolved by the text alone (links stay), a final "/"
// kept. Empty stays empty.
std::string AbsolutePath(const std::string& name);

}  // namespace qavi
