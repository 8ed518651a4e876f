// The timing of a side-by-side benchmark case: this library's call, a
// peer's call of the same operation and plain copies of the output bytes,
// each timed once per iteration, the two calls in alternating order so that
// both see the same machine.
//
//   Sides                the calls of one case, with what releases their
//                        results outside the timing
//   run_sides            the iterations, and the counters: qmv_ms, peer_ms,
//                        copy_ms, new_copy_ms (medians over the
//                        iterations), ratio = qmv_ms / peer_ms, x_copy,
//                        x_new_copy, and MP/s of this library
//   CopyBuffers          memcpy between two buffers of the case's own
//   CopyToNewBlock       memcpy into a block taken from the heap for it
#ifndef QMV_BENCH_SIDE_BY_SIDE_H
#define QMV_BENCH_SIDE_BY_SIDE_H

#include <benchmark/benchmark.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qmv::bench {

using Clock = std::chrono::steady_clock;

template <class F>
inline double seconds_of(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// One case: this library's call, the peer's, and the plain copies; each
// `release` runs after its timed call, outside the timing. An empty peer or
// copy is not reported.
struct Sides {
    std::function<bool()> ours;
    std::function<void()> ours_release;
    std::function<void()> peer;
    std::function<void()> peer_release;
    std::function<void()> copy;
    std::function<void()> new_copy;
    std::function<void()> new_copy_release;
    double megapixels = 0;
};

inline void release(const std::function<void()>& f) {
    if (f) f();
}

inline void report_baseline(benchmark::State& state, const char* name, const std::vector<double>& times, double ours) {
    if (times.empty()) return;
    const double t = median(times);
    state.counters[std::string(name) + "_ms"] = t * 1e3;
    state.counters[std::string("x_") + name] = ours / t;
}

inline void run_sides(benchmark::State& state, const Sides& s) {
    std::vector<double> ours, peer, copy, new_copy;
    bool peer_first = false;
    auto time_peer = [&] {
        peer.push_back(seconds_of(s.peer));
        release(s.peer_release);
    };
    for (auto _ : state) {
        if (s.peer && peer_first) time_peer();
        bool ok = false;
        const double t = seconds_of([&] { ok = s.ours(); });
        release(s.ours_release);
        if (!ok) {
            state.SkipWithError("the library refused the call");
            break;
        }
        ours.push_back(t);
        state.SetIterationTime(t);
        if (s.peer && !peer_first) time_peer();
        if (s.copy) copy.push_back(seconds_of(s.copy));
        if (s.new_copy) {
            new_copy.push_back(seconds_of(s.new_copy));
            release(s.new_copy_release);
        }
        peer_first = !peer_first;
        benchmark::ClobberMemory();
    }
    if (ours.empty()) return;
    const double q = median(ours);
    state.counters["qmv_ms"] = q * 1e3;
    if (s.megapixels > 0) state.counters["MP/s"] = s.megapixels / q;
    if (!peer.empty()) {
        const double p = median(peer);
        state.counters["peer_ms"] = p * 1e3;
        state.counters["ratio"] = q / p;
    }
    report_baseline(state, "copy", copy, q);
    report_baseline(state, "new_copy", new_copy, q);
}

// A memcpy of `bytes` between two buffers of the case's own.
struct CopyBuffers {
    std::vector<uint8_t> from, to;
    explicit CopyBuffers(size_t bytes) : from(bytes, 7), to(bytes, 0) {}
    void operator()() {
        memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
};

// A memcpy of `bytes` into a block taken from the heap for it, as a call
// that hands out a new page must do; free() releases it.
struct CopyToNewBlock {
    std::vector<uint8_t> from;
    void* block = nullptr;
    explicit CopyToNewBlock(size_t bytes) : from(bytes, 7) {}
    void operator()() {
        block = malloc(from.size());
        if (block) memcpy(block, from.data(), from.size());
        benchmark::DoNotOptimize(block);
    }
    void free_block() {
        free(block);
        block = nullptr;
    }
};

}  // namespace qmv::bench

#endif  // QMV_BENCH_SIDE_BY_SIDE_H
