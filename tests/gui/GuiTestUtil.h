// Helpers for window tests: a private settings folder, answered message boxes, event pumping.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"

namespace qavi::test {

// A temporary configuration home; the folder globals point into it while the object lives.
class ScopedConfig {
public:
    ScopedConfig();
    ~ScopedConfig();
    std::string Dir() const { return dir_.string(); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    std::string DataFile(const std::string& name) const { return AppFolders().DataDir + name; }
    const Folders& folders() const { return AppFolders(); }

private:
    std::filesystem::path dir_;
    Folders saved_;
};

// Records every message box and answers it with the next queued answer (else Ok/No/Cancel).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void Answer(MsgResult r) { answers_.push_back(r); }
    std::vector<std::pair<MsgKind, std::string>> shown;

private:
    std::vector<MsgResult> answers_;
};

// What an input dialog showed before it was answered.
struct InputSeen {
    std::string title, prompt, start;
};
// Answers every input dialog from now on: notes what it shows in seen, types typed, ends with response.
void AnswerInput(InputSeen& seen, const std::string& typed, int response);

// Runs what the main loop has to do now, after the X server has answered every request so far:
// a window just shown, moved or resized is then placed, laid out and drawn, and idle work is
// done. Timers that are not due are not waited for: wait for what they do with PumpUntil.
void Settle();
// Runs the main loop until done() holds or limitMs (a generous bound, not a wait) has passed,
// then Settle()s once it holds; the result is done().
bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000);
// Runs the main loop for a fixed time: only to show that something does NOT happen in that
// time (say so in a comment at the call); anything else waits with PumpUntil or Settle.
void Pump(int ms);
// Sends a key press and release, as the keyboard would, on the GDK window `on`: to the widget
// `to` when given (straight, as a grab would), else through the main loop to the window's focus.
void SendKey(GdkWindow* on, guint key, guint mods = 0, GtkWidget* to = nullptr);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

}  // namespace qavi::test
