// TF_GETEDITORCOMMAND: the message window of the viewer programs. Its title is the channel:
// each command is set as the title (a viewer reads _NET_WM_NAME, UTF-8 with its character-5
// separators) and replaces the one before. The window is realized but never shown, so it
// always has an X window and never appears on screen.
#pragma once

#include <string>

#include <gtkmm/window.h>

namespace qavi {

class TF_GETEDITORCOMMAND : public Gtk::Window {
public:
    TF_GETEDITORCOMMAND();
    // The title := text, sent to the X server at once.
    void SetCommand(const std::string& text);
    const std::string& Command() const { return command_; }
    // The window's X id.
    unsigned long XWindow() const;

private:
    std::string command_;
};

// The message window, made on first use; it lives until the program ends.
TF_GETEDITORCOMMAND& F_GETEDITORCOMMAND();
// Sends every viewer command to the message window.
void InstallViewerMessageWindow();

}  // namespace qavi
