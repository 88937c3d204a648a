/*
 * Holds the file helpers of the platform layer: errno texts, whole-file reading, line splitting
 * and UTF-8 repair. ReadFileBytes reports its failures through ErrorText and leaves out empty
 * whenever it returns false; the other functions work on strings alone.
 */
#include "platform/base/FileBase.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qavi {

// The reason of a failed file operation, in German for the common cases.
std::string ErrorText(int err) {
    // Only the listed codes get a fixed German text; any other value falls through to the C
    // library's strerror, whose language follows the locale.
    switch (err) {
        case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
        case EACCES: return "Keine Berechtigung";
        case EPERM: return "Vorgang nicht zulässig";
        case ENOSPC: return "Kein Speicherplatz mehr auf dem Gerät";
        case EDQUOT: return "Speicherplatzkontingent überschritten";
        case EFBIG: return "Datei zu groß";
        case EROFS: return "Das Dateisystem ist nur lesbar";
        case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis";
        case EISDIR: return "Ist ein Verzeichnis";
        case ENAMETOOLONG: return "Dateiname zu lang";
        case EIO: return "Ein-/Ausgabefehler";
        case EBUSY: return "Gerät oder Ressource belegt";
        default: return std::strerror(err);
    }
}

bool ReadFileBytes(const std::string& path, std::string& out, std::string* error, std::uint64_t maxBytes) {
    out.clear();
    // Non-blocking open: a named pipe must not hang the program; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno is read at once, before any other call can change it.
    if (fd < 0) {
        if (error) *error = ErrorText(errno);
        return false;
    }
    struct stat st {};
    // A failed fstat or anything but a regular file (directory, pipe, device) ends here; st was
    // zero-initialised, so after a failed fstat S_ISDIR is false and the non-regular text is
    // given.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? "Ist ein Verzeichnis" : "Keine reguläre Datei";
        ::close(fd);
        return false;
    }
    // Shared exit of both size checks: EFBIG text, out emptied, descriptor closed, false for the
    // caller to return.
    const auto tooLarge = [&] {
        if (error) *error = ErrorText(EFBIG);
        out.clear();
        ::close(fd);
        return false;
    };
    // Checked before reading, so an oversized file is refused without any allocation; the default
    // maxBytes of UINT64_MAX never triggers it.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // st_size is only a size hint: the loop reads until end of file, so a file that changed since
    // fstat is still read whole.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            if (error) *error = ErrorText(errno);
            out.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // Checked after each chunk, so out may hold up to one 64 KiB buffer beyond maxBytes before
        // it is cleared.
        if (out.size() > maxBytes) return tooLarge();  // it grew while being read
    }
    ::close(fd);
    return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF counts as one break: the LF is skipped so it does not end an empty line.
            // "a\r\nb" gives "a","b", while "a\r\rb" gives "a","","b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes a line; a final break adds none, and empty text gives no
    // lines.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string MakeValidUtf8(std::string_view s) {
    // Valid text is copied as it is, without going through GLib's allocation.
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return std::string(s);
    // GLib replaces the invalid sequences; the returned buffer is owned here and freed right after
    // it is copied.
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

}  // namespace qavi
