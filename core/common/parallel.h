#pragma once
// Runs a job once for each index on a few threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace halvorn {

// Calls job(0 … count-1), each index once, on up to `workers` threads (the
// calling thread alone when that is one); returns when every call has. The job
// must not throw: each call keeps its own result.
inline void forEachInParallel(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
    };
    const std::size_t threads = std::min<std::size_t>(std::max(1u, workers), count);
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::jthread> pool;
    for (std::size_t w = 0; w < threads; ++w) pool.emplace_back(work);
}

}  // namespace halvorn
