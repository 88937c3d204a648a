/*
 * Moves files into the user's trash in the freedesktop layout, with a record in info/ and the file
 * in files/, securely overwrites and deletes files, and copies or moves files while making missing
 * target folders. Renames that must not replace anything go through RenameNoReplace. Copies go
 * through a synced temporary file in the destination folder that is renamed or linked into place,
 * so dest never holds a partial copy. A move across file systems becomes a copy followed by
 * removal of the source.
 */
#include "common/FmxUtils.h"

#include "common/uCommon.h"

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qavi {

namespace {

std::string FolderOf(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    return dir.empty() ? std::string(".") : dir;
}

// rename() that never replaces an existing target. Sets errno on failure.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE makes the kernel refuse an existing target in one step. EINVAL or ENOSYS
    // mean the file system or kernel lacks it, so the fallback below is tried.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // Without support: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The link succeeded, so the file now has two names. If the old name cannot be removed,
        // the new one is dropped again and the first errno is restored.
        if (::unlink(from.c_str()) == 0) return true;
        int err = errno;
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    // These errors end the attempt: the target exists, the paths lie on different file systems
    // (MoveNoReplace then copies), or the source is gone.
    if (errno == EEXIST || errno == EXDEV || errno == ENOENT) return false;
    // Other link errors, such as on a file system without hard links, fall back to checking the
    // target and then a plain rename.
    if (PathTaken(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies a regular file to dest through a temporary file in dest's folder. With replace the
// temporary file is renamed over dest, else it is linked in only when dest is free.
bool CopyThroughTemp(const std::string& source, const std::string& dest, bool replace) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // The temporary file sits in dest's folder so that the final rename or link stays within one
    // file system.
    std::string tmpl = IncludeSlash(FolderOf(dest)) + ".qavi-copy-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int out = ::mkstemp(name.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    const std::string tmp(name.data());
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The mode (without setuid/setgid/sticky) and the access and modification times are copied
    // from the source before the sync.
    if (ok) ok = ::fchmod(out, st.st_mode & 0777) == 0;
    if (ok) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    if (ok) ok = ::fsync(out) == 0;
    if (::close(out) != 0) ok = false;
    if (ok) ok = replace ? ::rename(tmp.c_str(), dest.c_str()) == 0 : RenameNoReplace(tmp, dest);
    // Every failure path removes the temporary file; dest is untouched because nothing was renamed
    // or linked into it.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// Moves a file (or a symbolic link) to a free target, across file systems too.
bool MoveNoReplace(const std::string& source, const std::string& dest) {
    if (RenameNoReplace(source, dest)) return true;
    if (errno != EXDEV) return false;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        // A link's st_size is the length of its target text. The extra byte shows a target that
        // grew after lstat, since n equal to the buffer size means the text was cut.
        std::vector<char> target(static_cast<size_t>(st.st_size) + 1);
        ssize_t n = ::readlink(source.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return false;
        if (::symlink(std::string(target.data(), static_cast<size_t>(n)).c_str(), dest.c_str()) != 0)
            return false;
    } else if (!CopyThroughTemp(source, dest, false)) {
        return false;
    }
    if (::unlink(source.c_str()) == 0) return true;
    ::unlink(dest.c_str());  // the source stays; no second copy is left in the trash
    return false;
}

// Whether this process may unlink an entry of folder whose file has st: the folder must be
// writable and searchable, and in a folder with the sticky bit only the owner of the file or
// of the folder (or root) may remove it.
bool MayRemoveFrom(const std::string& folder, const struct stat& st) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return false;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && me != st.st_uid && me != dir.st_uid) return false;
    return true;
}

std::string LocalTimeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

std::string AbsolutePath(const std::string& fileName) {
    gchar* c = g_canonicalize_filename(fileName.c_str(), nullptr);
    std::string out(c);
    g_free(c);
    return out;
}

std::string PercentEncodePath(const std::string& path) {
    // Escapes every reserved or non-ASCII byte except "/", giving the form the record's Path line
    // uses.
    gchar* e = g_uri_escape_string(path.c_str(), "/", FALSE);
    std::string out(e);
    g_free(e);
    return out;
}

}  // namespace

std::string TrashFolder() {
    std::string home = AppFolders().HomeDir;
    if (home.empty()) {
        const char* h = std::getenv("HOME");
        home = h && *h ? h : g_get_home_dir();
    }
    return IncludeSlash(home) + ".local/share/Trash/";
}

bool MoveToTrash(const std::string& fileName) {
    if (!PathTaken(fileName)) return false;
    const std::string trash = TrashFolder();
    const std::string files = trash + "files/", info = trash + "info/";
    g_mkdir_with_parents(files.c_str(), 0700);
    g_mkdir_with_parents(info.c_str(), 0700);
    if (!DirectoryExists(files) || !DirectoryExists(info)) return false;

    const std::string original = AbsolutePath(fileName);
    const std::string name = ExtractFileName(original);
    std::string ext = ExtractFileExt(name);
    // Trailing digits leave the stem, so numbered tries count from the base: stem "copy7" becomes
    // "copy", and try 3 is "copy" + "3" + ext.
    std::string stem = name.substr(0, name.size() - ext.size());
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    const std::string record = "[Trash Info]\nPath=" + PercentEncodePath(original) +
                               "\nDeletionDate=" + LocalTimeText("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record's name is the trashed name + ".trashinfo" and must fit the folder's name
    // limit: a long name is cut (the record keeps the whole original path).
    static constexpr std::string_view kInfoExt = ".trashinfo";
    long nameMax = ::pathconf(info.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = 255;
    // With a 255-byte limit, a trashed name may use 245 bytes, which leaves room for ".trashinfo".
    const size_t maxName = static_cast<size_t>(nameMax) - kInfoExt.size();
    // An extension longer than half that room is folded into the stem, so cutting can still
    // shorten the name.
    if (ext.size() > maxName / 2) {
        stem += ext;
        ext.clear();
    }
    auto fitted = [&](const std::string& base, const std::string& number) {
        const size_t room = maxName - ext.size() - number.size();
        std::string cut = CutAtCharBoundary(base, room);
        // If CutAtCharBoundary returns nothing, a plain byte cut is used, so the name is never
        // empty.
        if (cut.empty()) cut = base.substr(0, room);
        return cut + number + ext;
    };

    for (long n = 1; n < 100000; ++n) {
        std::string target = n == 1 ? name : fitted(stem, std::to_string(n));
        if (target.size() > maxName) target = fitted(name.substr(0, name.size() - ext.size()), "");
        if (PathTaken(files + target)) continue;
        // The record reserves the name before the file moves.
        const std::string infoFile = info + target + ".trashinfo";
        // O_EXCL makes creating the record the point of agreement: when another process made the
        // same record first, the loop moves on to the next number.
        int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = WriteAll(fd, record.data(), record.size()) && ::fsync(fd) == 0;
        if (::close(fd) != 0) ok = false;
        if (ok && MoveNoReplace(fileName, files + target)) return true;
        const int err = errno;
        ::unlink(infoFile.c_str());
        // Only a name taken in files/ between the check and the move (EEXIST) lets the loop try
        // the next number. Any other failure gives up after removing the record.
        if (!ok || err != EEXIST) return false;
    }
    return false;
}

bool DeleteToTrash(const std::string& fileName) { return MoveToTrash(fileName); }

bool SecureDeleteFile(const std::string& fileName, int passes,
                      const std::function<void()>& processMessages, std::string* error) {
    // The static flag refuses a nested call, which processMessages could start from the event
    // loop. The Reset guard clears the flag on every return.
    static bool running = false;
    if (running) return false;
    running = true;
    struct Reset {
        ~Reset() { running = false; }
    } reset;
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };

    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps the open from blocking on a FIFO;
    // the fstat below then requires a regular file.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Nothing is overwritten unless the name can be removed afterwards, and no other name
    // shares the contents.
    if (st.st_nlink > 1) {
        ::close(fd);
        return refuse("Die Datei " + fileName + " hat weitere Namen (harte Links); sicheres Löschen würde " +
                      "auch deren Inhalt zerstören. Die Datei wurde nicht verändert.");
    }
    if (!MayRemoveFrom(FolderOf(fileName), st)) {
        ::close(fd);
        return refuse("Die Datei " + fileName + " darf in ihrem Ordner nicht gelöscht werden. " +
                      "Die Datei wurde nicht verändert.");
    }
    const off_t size = st.st_size;

    std::random_device seed;
    // Seeds a 64-bit Mersenne Twister from random_device mixed with the clock. One random
    // 64000-byte block is then written over the whole file on every pass.
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed() ^
                        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static constexpr size_t kBlock = 64000;
    std::vector<char> buffer(kBlock);
    for (char& c : buffer) c = static_cast<char>(rng() & 0xFF);

    for (int pass = 1; pass <= passes; ++pass) {
        off_t done = 0;
        while (done < size) {
            // The last block of a pass is shorter; for example, a 150000-byte file takes 64000,
            // 64000 and 22000 bytes.
            size_t n = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(kBlock), size - done));
            size_t written = 0;
            while (written < n) {
                ssize_t w = ::pwrite(fd, buffer.data() + written, n - written, done + static_cast<off_t>(written));
                if (w < 0 && errno == EINTR) continue;
                // A zero-byte write counts as a failure like an error, since retrying it could
                // loop forever. The descriptor is closed and the name is left in place.
                if (w <= 0) {
                    ::close(fd);
                    return false;
                }
                written += static_cast<size_t>(w);
            }
            done += static_cast<off_t>(n);
            if (processMessages) processMessages();
        }
        // Each pass is synced so it reaches the disk instead of being replaced in the page cache
        // by the next pass.
        if (::fsync(fd) != 0) {
            ::close(fd);
            return false;
        }
    }
    if (::close(fd) != 0) return false;

    // A short wait that keeps the window alive.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < until) {
        if (processMessages) processMessages();
        g_usleep(5000);
    }

    // Letters come from the first 25 of each case. Fifteen pairs give a 30-character name that
    // replaces the original name before the unlink.
    std::uniform_int_distribution<int> letter(0, 24);
    const std::string folder = ExtractFilePath(fileName);
    std::string victim = fileName;
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name;
        for (int i = 0; i < 15; ++i) {
            name += static_cast<char>('A' + letter(rng));
            name += static_cast<char>('a' + letter(rng));
        }
        // A name clash (EEXIST) draws a new name, up to ten tries. Any other failure unlinks the
        // file under its original name.
        if (RenameNoReplace(fileName, folder + name)) {
            victim = folder + name;
            break;
        }
        if (errno != EEXIST) break;
    }
    return ::unlink(victim.c_str()) == 0;
}

bool DeleteFileForce(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool CopyFileForce(const std::string& source, const std::string& dest) {
    const std::string folder = FolderOf(dest);
    ForceDirectories(folder);
    if (!DirectoryExists(folder)) return false;
    return CopyThroughTemp(source, dest, true);
}

bool MoveFileForce(const std::string& source, const std::string& dest) {
    ForceDirectories(FolderOf(dest));
    if (::rename(source.c_str(), dest.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // Across file systems the move becomes a copy that replaces dest, followed by removal of the
    // source; if the removal fails, both files remain.
    return CopyFileForce(source, dest) && DeleteFileForce(source);
}

}  // namespace qavi
