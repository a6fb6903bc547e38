#include "orvane/platform/mapi/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane::platform::mapi {

namespace {

// Reading and parsing a message takes a tenth of a millisecond or so: a
// thread costs about as much to start as a few of them.
constexpr std::size_t kLeastPerHelper = 8;
// The disk and the caller's own work set the pace beyond a few.
constexpr unsigned kMostHelpers = 3;

// Up to count threads running drain; fewer when no more are to be had, and
// those there are do it all.
std::vector<std::thread> startHelpers(unsigned count, const std::function<void()>& drain) {
    std::vector<std::thread> threads;
    threads.reserve(count);
    try {
        for (unsigned h = 0; h < count; ++h) {
            threads.emplace_back(drain);
        }
    } catch (const std::system_error&) {
    }
    return threads;
}

void joinAll(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) {
        thread.join();
    }
}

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
    std::vector<std::thread> threads = startHelpers(helpers, drain);
    drain();
    joinAll(threads);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void runSideBySideInOrder(std::size_t count, unsigned helpers,
                          const std::function<void(std::size_t)>& work,
                          const std::function<bool(std::size_t)>& then) {
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable ended;
    // Both guarded by lock.
    std::vector<char> done(count, 0);
    std::vector<std::exception_ptr> thrown(count);
    auto doOne = [&](std::size_t i) {
        std::exception_ptr failure;
        try {
            work(i);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard guard(lock);
            done[i] = 1;
            thrown[i] = failure;
        }
        ended.notify_all();
    };
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            doOne(i);
        }
    };
    std::vector<std::thread> threads = startHelpers(helpers, drain);
    std::exception_ptr failure;
    try {
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t k = next.load(); k <= i; k = next.load()) {
                if (next.compare_exchange_weak(k, k + 1)) {
                    doOne(k);
                }
            }
            std::unique_lock guard(lock);
            ended.wait(guard, [&] { return done[i] != 0; });
            if (thrown[i]) {
                failure = thrown[i];
                break;
            }
            guard.unlock();
            if (!then(i)) {
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What no one began is left undone.
    next.store(count);
    joinAll(threads);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace orvane::platform::mapi
