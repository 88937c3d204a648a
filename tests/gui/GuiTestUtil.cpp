/*
 * Helpers for the window tests, all driven from the test thread. ScopedConfig points the global
 * application folders at a fresh temporary home for its lifetime and puts the old ones back
 * afterwards. MessageRecorder and AnswerInput install hooks, so message boxes and input dialogs
 * are answered in code and never wait for a user. Settle, PumpUntil and Pump run the GTK main loop
 * by hand, and SendKey builds key events and ends with Settle. WriteText and ReadText move raw
 * bytes to and from files.
 */
#include "GuiTestUtil.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <fstream>
#include <sstream>

#include "common/ModalRun.h"
#include "common/zq_input.h"
#include "platform/widgets/Events.h"

namespace qavi::test {

// saved_ is taken from AppFolders() in the initializer list, before the body replaces the folders,
// so the destructor can restore what was current before this object existed.
ScopedConfig::ScopedConfig() : saved_(AppFolders()) {
    std::string t = (std::filesystem::temp_directory_path() / "qavi-gui-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, which is why it gets t.data()
    // rather than a copy.
    dir_ = ::mkdtemp(t.data());
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = dir_.string();
    env.HOME = dir_.string();
    // Both XDG_CONFIG_HOME and HOME point at the new folder, so every folder ResolveFolders
    // derives from them lies inside it and is removed with it.
    Folders f = ResolveFolders(env, "qavi");
    ForceDirectories(f.ConfigDir);
    ForceDirectories(f.DocumentsDir);
    SetAppFolders(f);
}

// The folders are restored before the tree is deleted, so nothing points into a removed folder.
// The error_code overload keeps a failed removal from throwing out of the destructor.
ScopedConfig::~ScopedConfig() {
    SetAppFolders(saved_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

MessageRecorder::MessageRecorder() {
    // Queued answers are used first in, first out. Once the queue is empty, YesNoCancel gets
    // Cancel, YesNo gets No and any other kind gets Ok. For example, after Answer(Yes), two YesNo
    // boxes get Yes and then No.
    SetMessageHook([this](MsgKind kind, const std::string& text) {
        shown.emplace_back(kind, text);
        if (!answers_.empty()) {
            MsgResult r = answers_.front();
            answers_.erase(answers_.begin());
            return r;
        }
        switch (kind) {
            case MsgKind::YesNoCancel: return MsgResult::Cancel;
            case MsgKind::YesNo: return MsgResult::No;
            default: return MsgResult::Ok;
        }
    });
}

// The hook captures this, so it is cleared before the recorder goes away.
MessageRecorder::~MessageRecorder() { SetMessageHook(nullptr); }

void AnswerInput(InputSeen& seen, const std::string& typed, int response) {
    // seen is captured by reference and must outlive the hook, while typed and response are
    // copied. The hook stays installed after this returns, and a dialog that is not a TzqInput
    // makes the reference dynamic_cast throw std::bad_cast.
    SetModalHook([&seen, typed, response](Gtk::Dialog& d) {
        auto& in = dynamic_cast<TzqInput&>(d);
        seen.title = in.get_title();
        seen.prompt = in.lbPrompt.get_text();
        seen.start = in.Text();
        in.SetText(typed);
        return response;
    });
}

namespace {
// Compares through the signed 32-bit difference, so the result holds across tick-counter
// wraparound: with until 5 and a tick of 0xFFFFFFF0, the difference read as int32 is -21, so the
// deadline is still ahead.
bool Before(uint32_t until) { return static_cast<int32_t>(GetTickCount() - until) < 0; }
}  // namespace

void Settle() {
    // Each pass syncs with the X server so its replies are queued as events, returns as soon as
    // nothing is pending, and otherwise drains the queue and syncs again, because handling events
    // can send new requests.
    const uint32_t until = GetTickCount() + 5000;  // a bound against work that re-arms itself
    do {
        gdk_display_sync(gdk_display_get_default());
        if (!Gtk::Main::events_pending()) return;
        while (Gtk::Main::events_pending() && Before(until)) Gtk::Main::iteration(false);
    } while (Before(until));
}

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
    const uint32_t until = GetTickCount() + static_cast<uint32_t>(limitMs);
    // Sleeps 1 ms only when no event is pending, so the loop neither spins nor delays work that is
    // ready.
    while (!done() && Before(until)) {
        if (Gtk::Main::events_pending())
            Gtk::Main::iteration(false);
        else
            g_usleep(1000);
    }
    // The loop can also end on the deadline, so done() is asked again before settling.
    if (!done()) return false;
    Settle();  // what the change that made it true brought along
    return done();
}

void Pump(int ms) {  // a fixed time, only where nothing is to happen
    ProcessMessages();
    Delay(static_cast<uint32_t>(ms), true);
}

void WriteText(const std::string& path, const std::string& text) {
    // Writes to a temporary stream in binary mode, so line breaks are written unchanged. A file
    // that cannot be opened is skipped without any report.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    // A missing or unreadable file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace qavi::test

namespace qavi::test {

void SendKey(GdkWindow* on, guint key, guint mods, GtkWidget* to) {
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    // The key's hardware code and group come from the first keymap entry for the keyval. If no key
    // produces it, the test gets a non-fatal failure and no event is sent.
    if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), key, &keys, &n) || n == 0) {
        ADD_FAILURE() << "no key gives keyval " << key;
        return;
    }
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* ev = gdk_event_new(type);
        // The window is given its own reference because gdk_event_free drops the reference the
        // event holds on its window.
        ev->key.window = GDK_WINDOW(g_object_ref(on));
        ev->key.keyval = key;
        ev->key.state = mods;
        ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        ev->key.group = static_cast<guint8>(keys[0].group);
        ev->key.time = GDK_CURRENT_TIME;
        if (to)
            gtk_widget_event(to, ev);
        else
            gtk_main_do_event(ev);
        gdk_event_free(ev);
    }
    // keys is freed only after both the press and the release have used keys[0].
    g_free(keys);
    Settle();
}

}  // namespace qavi::test
