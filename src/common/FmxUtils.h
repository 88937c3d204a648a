// File routines for deleting: the desktop trash, secure overwriting, forced copy and move.
// All report failure by their result.
#pragma once

#include <functional>
#include <string>

namespace qavi {

// The desktop trash below the home folder: HomeDir + ".local/share/Trash/".
std::string TrashFolder();

// Moves a file into the trash (files/) and writes its record (info/NAME.trashinfo). The name is
// reserved in both folders before the file moves; a second "a.txt" becomes "a2.txt". False, with
// nothing left behind, when anything fails.
bool MoveToTrash(const std::string& fileName);
bool DeleteToTrash(const std::string& fileName);

// Overwrites the file passes times with random bytes (each pass synced to disk), renames it to
// a name of 30 letters and deletes it. Refuses symbolic links and anything but a regular file,
// and refuses to run while another call is in progress. processMessages runs after every block.
// Before writing anything it refuses a file with more than one hard link and a file its folder
// does not let this user remove; error then holds the German reason (else it is left alone).
bool SecureDeleteFile(const std::string& fileName, int passes,
                      const std::function<void()>& processMessages = {}, std::string* error = nullptr);

bool DeleteFileForce(const std::string& fileName);
// Copies a file over Dest (written through a temporary file), keeping the source's modification
// time and permissions; creates Dest's folder when missing.
bool CopyFileForce(const std::string& source, const std::string& dest);
// Renames, or copies and deletes when Source and Dest lie on different file systems.
bool MoveFileForce(const std::string& source, const std::string& dest);

}  // namespace qavi
