// Timing helper of the benches.
#pragma once

#include <algorithm>
#include <chrono>

// The fastest of `runs` calls of f, in milliseconds.
template <class F>
double BestMs(int runs, F f) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}
