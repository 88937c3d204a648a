#include "platform/widgets/Events.h"

#include <glibmm/exception.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>

#include <chrono>
#include <exception>

#include "platform/widgets/Dialogs.h"

namespace qavi {

namespace {
// On a busy machine timers can be due again before a round of the loop is through, so that
// events are always pending: the handling of pending events ends after this much time.
constexpr uint32_t kProcessMessagesMs = 1000;
}  // namespace

void ProcessMessages() {
    const uint32_t start = GetTickCount();
    while (Gtk::Main::events_pending() && static_cast<uint32_t>(GetTickCount() - start) < kProcessMessagesMs)
        Gtk::Main::iteration(false);
}

uint32_t GetTickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Delay(uint32_t ms, bool processMessages) {
    const uint32_t start = GetTickCount();
    // Unsigned difference: a wrap of the tick count cannot prolong the wait.
    while (static_cast<uint32_t>(GetTickCount() - start) <= ms) {
        if (processMessages) {
            ProcessMessages();
            g_usleep(1000);
        }
    }
}

Timer::~Timer() { conn_.disconnect(); }

void Timer::SetInterval(unsigned ms) {
    interval_ = ms;
    if (Enabled()) Start();
}

void Timer::Start() {
    conn_.disconnect();
    ++generation_;
    conn_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &Timer::tick), interval_);
}

void Timer::Stop() { conn_.disconnect(); }

bool Timer::tick() {
    const unsigned gen = generation_;
    if (OnTimer) Guard(OnTimer);
    // Keep this source only when the handler neither stopped nor restarted the timer.
    return generation_ == gen && conn_.connected();
}

void Guard(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (const Glib::Exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("Unbekannter Fehler");
    }
}

}  // namespace qavi
