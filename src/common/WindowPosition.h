// Stored window positions: a window's bounds and state in "<host>:WinPos" of the INI file.
#pragma once

#include <string>

#include <gtkmm/window.h>

namespace qavi {

class IniFile;

// Writes the window's bounds and state under key in "<host>:WinPos" of IniFileName; a failure
// shows its own message naming fileName.
void SaveWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key);
// The same record put into an opened INI file, written with the caller's UpdateFile.
void PutWindowPosition(IniFile& ini, Gtk::Window& form, const std::string& key);
// Applies a stored position, moved into the work area of the screen; false (window untouched)
// when nothing valid is stored.
bool LoadWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key,
                        bool restoreState);

}  // namespace qavi
