#include "SideBySide.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::platform::mapi::maildir {

namespace {

// Reading and parsing a message takes a tenth of a millisecond or so: a
// thread costs about as much to start as a few of them.
constexpr std::size_t kLeastPerHelper = 8;
// The disk and the caller's own work set the pace beyond a few.
constexpr unsigned kMostHelpers = 3;

} // namespace

unsigned helpersFor(std::size_t count) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t worth = count / kLeastPerHelper;
    return static_cast<unsigned>(
        std::min<std::size_t>({worth, kMostHelpers, static_cast<std::size_t>(processors - 1)}));
}

void runSideBySide(std::size_t count, unsigned helpers,
                   const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard guard(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (unsigned h = 0; h < helpers; ++h) {
            threads.emplace_back(drain);
        }
    } catch (const std::system_error&) {
        // No more threads to be had: those there are do it all.
    }
    drain();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace orvane::platform::mapi::maildir
