#include "platform/widgets/Events.h"

#include <gdk/gdk.h>
#include <glibmm/exception.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>

#include <chrono>
#include <exception>
#include <iostream>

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

namespace {
int g_errorBoxes = 0;  // error boxes of the barriers now open

// One error box at a time: a handler that throws again while it is up (a drawing handler
// does at each expose) goes to stderr instead of stacking boxes.
void ShowHandlerError(const std::string& text) {
    if (g_errorBoxes > 0 || !gdk_display_get_default()) {
        std::cerr << "qavi: " << text << std::endl;
        return;
    }
    ++g_errorBoxes;
    try {
        ShowError(text);
    } catch (...) {
        std::cerr << "qavi: " << text << std::endl;
    }
    --g_errorBoxes;
}
}  // namespace

void ReportUncaughtException() {
    std::string what;
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (const Glib::Exception& e) {
        what = e.what();
    } catch (...) {
        what = "Unbekannter Fehler";
    }
    ShowHandlerError("Interner Fehler: " + what);
}

void InstallGlobalExceptionHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Glib::add_exception_handler(sigc::ptr_fun(&ReportUncaughtException));
}

void Guard(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ShowHandlerError(e.what());
    } catch (const Glib::Exception& e) {
        ShowHandlerError(e.what());
    } catch (...) {
        ShowHandlerError("Unbekannter Fehler");
    }
}

}  // namespace qavi
