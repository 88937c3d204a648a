// Running dialogs modally and choosing files and folders, with hooks so that window tests can
// answer them without a nested main loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtkmm/dialog.h>
#include <gtkmm/window.h>

namespace qavi {

// Shows the dialog and waits for its response (a Gtk::ResponseType). With a hook set, the
// dialog is shown without a nested loop and the hook's return value is the response.
int RunModal(Gtk::Dialog& dlg);
using ModalHook = std::function<int(Gtk::Dialog&)>;
void SetModalHook(ModalHook hook);

// File dialogs: folder, open (one or several files) and save. False when the user cancels.
struct FileFilter {
    std::string name;                   // "Projektdateien (*.dpr, *.lpr)"
    std::vector<std::string> patterns;  // "*.dpr", "*.lpr"
    bool operator==(const FileFilter&) const = default;
};
// The filters of a filter text in the manner of the class library: "Name|*.a;*.b|Name|*.*".
std::vector<FileFilter> FiltersOf(const std::string& filter);
enum class ChooserKind { Folder, OpenFile, SaveFile };
struct ChooserRequest {
    ChooserKind kind = ChooserKind::OpenFile;
    std::string title;
    // Folder to start in, or a file to preselect; for a save also a name alone to propose.
    std::string start;
    // Save: start is the full name of the file to propose even where there is none (its
    // folder gone, a folder in its place): the dialog starts in its folder, or the nearest
    // one that is there, with its name.
    bool startNamesFile = false;
    std::vector<FileFilter> filters;
    int filterIndex = 0;           // the filter chosen at start (0-based)
    bool multiple = false;         // open: several files may be chosen
    bool overwritePrompt = false;  // save: asks before an existing file is replaced
    // The answer: the chosen files (one unless multiple), the folder shown at the end, and
    // whether Shift was held when the dialog was confirmed.
    std::vector<std::string> files;
    std::string folder;
    bool shiftHeld = false;
};
// Shows the dialog (or asks the hook); true with at least one file in req.files.
bool RunFileDialog(Gtk::Window* parent, ChooserRequest& req);
// One file or folder: RunFileDialog's first file.
bool ChooseFileOrFolder(Gtk::Window* parent, const ChooserRequest& req, std::string& chosen);
// The hook answers every file dialog instead of showing it: it fills req.files (and
// folder, shiftHeld) and returns false for cancel.
using ChooserHook = std::function<bool(ChooserRequest&)>;
void SetChooserHook(ChooserHook hook);

}  // namespace qavi
