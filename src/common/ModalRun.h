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

// Folder and file choosers. False when the user cancels; start may be empty.
struct FileFilter {
    std::string name;                   // "Projektdateien (*.dpr, *.lpr)"
    std::vector<std::string> patterns;  // "*.dpr", "*.lpr"
};
enum class ChooserKind { Folder, OpenFile, SaveFile };
struct ChooserRequest {
    ChooserKind kind = ChooserKind::OpenFile;
    std::string title;
    std::string start;  // folder to start in, or a file to preselect
    std::vector<FileFilter> filters;
};
bool ChooseFileOrFolder(Gtk::Window* parent, const ChooserRequest& req, std::string& chosen);
// The hook answers instead of a chooser: return false for cancel.
using ChooserHook = std::function<bool(const ChooserRequest&, std::string&)>;
void SetChooserHook(ChooserHook hook);

}  // namespace qavi
