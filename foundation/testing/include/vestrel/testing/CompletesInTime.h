#pragma once

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <utility>

namespace vestrel::testing {

// Runs operation on a thread of its own and fails the test when it is still
// waiting after a generous time (a hang, made a failure); unblock must then
// let it end, so that the test can go on.
template <class Operation, class Unblock>
void expectCompletesInTime(Operation&& operation, Unblock&& unblock,
                           std::chrono::seconds patience = std::chrono::seconds(30)) {
    auto done = std::async(std::launch::async, std::forward<Operation>(operation));
    if (done.wait_for(patience) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after " << patience.count() << " s";
        unblock();
    }
    done.get();
}

} // namespace vestrel::testing
