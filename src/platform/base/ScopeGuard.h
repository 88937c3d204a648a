// Restores state when a scope ends, by return or by exception: instead of setting a flag and
// resetting it by hand on every way out.
#pragma once

#include <utility>

namespace qavi {

// Runs f when the scope ends.
template <class F>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

// Gives target value until the scope ends, then its earlier value back:
//   const auto opening = SetForScope(FileOpening, true);
template <class T, class V>
[[nodiscard]] auto SetForScope(T& target, V&& value) {
    T earlier = std::exchange(target, std::forward<V>(value));
    return ScopeExit([&target, earlier = std::move(earlier)]() mutable { target = std::move(earlier); });
}

}  // namespace qavi
