// Event-loop helpers: pending events, busy waits, timers and the exception barrier.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <sigc++/connection.h>

namespace qavi {

// Handles every pending GUI event, then returns (at the latest after a second).
void ProcessMessages();
// Waits until more than ms milliseconds have passed; with processMessages the window stays alive.
void Delay(uint32_t ms, bool processMessages = true);
// Milliseconds of a monotonic clock, as a 32-bit tick count.
uint32_t GetTickCount();

// A timer in the manner of the class library: Start() arms it with Interval(); each tick
// calls OnTimer. Re-arming is automatic unless the handler calls Stop() (then it may Start()
// again at its end, so ticks never overlap).
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(unsigned ms);
    unsigned Interval() const { return interval_; }
    void Start();
    void Stop();
    bool Enabled() const { return conn_.connected(); }
    std::function<void()> OnTimer;

private:
    bool tick();
    unsigned interval_ = 1000;
    unsigned generation_ = 0;
    sigc::connection conn_;
};

// The one global handler: an exception that leaves a handler, timer or idle callback without a
// barrier of its own is handed here by glibmm, shown as "Interner Fehler: <what>" (on stderr when
// no box can be shown, as while that box is up) and the program goes on.
void InstallGlobalExceptionHandler();
// Reports the exception being handled, as the global handler does (call it inside a catch).
void ReportUncaughtException();

// For callbacks that GTK calls directly (g_signal_connect), where glibmm cannot catch:
// G_CALLBACK(&Caught<&F>::Call) runs F and hands what it throws to the global handler.
template <auto F>
struct Caught;
template <class R, class... A, R (*F)(A...)>
struct Caught<F> {
    static R Call(A... args) {
        try {
            return F(args...);
        } catch (...) {
            ReportUncaughtException();
            if constexpr (!std::is_void_v<R>) return R{};
        }
    }
};

// The exception barrier: runs f, shows the text of any exception in an error box (one at a
// time: while such a box is up, the text goes to stderr).
void Guard(const std::function<void()>& f);

// Wraps a handler so that it runs inside the barrier (for signal connections).
template <class F>
auto Guarded(F f) {
    return [f = std::move(f)](auto&&... args) {
        Guard([&] { f(std::forward<decltype(args)>(args)...); });
    };
}

// Same for handlers that must return a value (key and button events): the default on error.
// Usage: GuardedR<bool, GdkEventButton*>(false, handler).
template <class R, class... Args, class F>
std::function<R(Args...)> GuardedR(R def, F f) {
    return [def, f = std::move(f)](Args... args) -> R {
        R r = def;
        Guard([&] { r = f(args...); });
        return r;
    };
}

}  // namespace qavi
