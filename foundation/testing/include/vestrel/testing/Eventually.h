#pragma once

#include <chrono>
#include <thread>

namespace vestrel::testing {

// What eventually does between two looks at the condition when the test
// gives nothing of its own: a short rest, so a busy machine runs the code
// the test waits for. Conditions that ask another process rest longer.
struct Rest {
    std::chrono::milliseconds length{10};
    void operator()() const { std::this_thread::sleep_for(length); }
};

// Looks at the condition until it holds, running step in between (serving
// a message loop or reading events, say); false when it still does not
// hold once patience has passed. The test waits on the state, never on a
// time: patience only turns a hang into a failure, so it is generous.
template <class Condition, class Step = Rest>
bool eventually(Condition&& condition,
                std::chrono::steady_clock::duration patience = std::chrono::seconds(60),
                Step&& step = {}) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        step();
    }
    return true;
}

} // namespace vestrel::testing
