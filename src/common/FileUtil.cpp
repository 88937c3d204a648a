#include "common/FileUtil.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qavi {

namespace {

// The reason of a failed file operation, in German for the common cases.
std::string ErrorText(int err) {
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

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    // Non-blocking open: a named pipe must not hang the program; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = ErrorText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? "Ist ein Verzeichnis" : "Keine reguläre Datei";
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = ErrorText(errno);
            out.clear();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
    auto fail = [&](const std::string& why) {
        throw FileError("Die Datei " + path + " konnte nicht geschrieben werden: " + why);
    };
    // Through a symbolic link the file it points to is replaced, not the link.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    std::string tmpl = target + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) fail(ErrorText(errno));
    std::string tmp(name.data());
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    };
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) abandon(errno);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(ErrorText(err));
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 1;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

bool LoadStringList(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    lines.clear();
    if (!ReadFileBytes(path, bytes)) return false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    lines = SplitLines(bytes);
    return true;
}

void SaveStringList(const std::string& path, const std::vector<std::string>& lines) {
    WriteFileAtomic(path, JoinLines(lines));
}

std::string MakeValidUtf8(std::string_view s) {
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return std::string(s);
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

}  // namespace qavi
