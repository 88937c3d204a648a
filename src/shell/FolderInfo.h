// The folder information dialog: the program's folders and its INI file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Gtk {
class Window;
}

namespace qavi {

struct Folders;

// Property / value rows below the header row "Eigenschaft" / "Inhalt".
std::vector<std::pair<std::string, std::string>> FolderInfoRows(const Folders& f);
// Shows the rows of AppFolders() in the property/value dialog, modally.
void ShowFolderInformation(Gtk::Window* owner);

}  // namespace qavi
