// Percentiles of a set of timings, for the benchmarks that report p50, p99
// and the maximum of a road (typing, pop-up search).
#pragma once

#include <algorithm>
#include <vector>

struct Figures {
    double p50 = 0, p99 = 0, max = 0;
};

inline Figures Percentiles(std::vector<double> v) {
    Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))]; };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.max = v.back();
    return f;
}
