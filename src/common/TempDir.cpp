/*
 * Makes one private temporary folder per process on the first request, keeps its path in a
 * function-local static for later calls, and removes the folder with its contents at normal exit.
 */
#include "common/TempDir.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>

#include "common/FileUtil.h"

namespace qavi {

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

// Errors are dropped through the error_code overload, since nothing is left at exit to report them
// to.
void RemoveFolder() {
    if (Folder().empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}

}  // namespace

const std::string& PrivateTempDir() {
    std::string& folder = Folder();
    if (!folder.empty()) return folder;
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("qavi-XXXXXX", &error);  // mode 0700
    if (!made) {
        std::string why = error ? error->message : "";
        if (error) g_error_free(error);
        throw FileError("Der temporäre Ordner kann nicht angelegt werden." + (why.empty() ? "" : "\n" + why));
    }
    folder = std::string(made) + "/";
    g_free(made);
    // Reached at most once, as folder is non-empty from here on; after a failure it stays empty
    // and a later call tries again.
    std::atexit(RemoveFolder);
    return folder;
}

}  // namespace qavi
