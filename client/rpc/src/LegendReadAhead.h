#pragma once

// The next further part of a legend, asked for on a thread of its own while
// the fetch converts the part before it and hands it over: the server
// writes one part while the client reads the other. One call at most is in
// flight, so a fetch holds at most one part beyond the one being handed
// over. The thread lives as long as the fetch and serves its calls in turn.

#include "orvane/model/XmlRpcValue.h"
#include "vestrel/BaseError.h"
#include "vestrel/Ref.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace orvane {

class LegendReadAhead {
public:
    // Fills the answer or returns the call's error (unwrapped).
    using Call = std::function<vestrel::BaseError*(XmlRpcValue& answer)>;

    LegendReadAhead() = default;
    // Waits for the call started last, drops its answer or error and ends
    // the thread.
    ~LegendReadAhead();
    LegendReadAhead(const LegendReadAhead&) = delete;
    LegendReadAhead& operator=(const LegendReadAhead&) = delete;

    // Starts the call; the one before must have been taken.
    void start(Call call);
    // A call was started and its outcome not taken yet.
    bool pending() const { return pending_; }
    // Waits for the call. Its error goes to the calling thread's release
    // pool, as if the call had run there.
    vestrel::BaseError* take(XmlRpcValue& answer);

private:
    struct Outcome {
        XmlRpcValue answer;
        vestrel::Ref<vestrel::BaseError> error;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    Call call_;
    std::optional<Outcome> outcome_;
    bool closing_ = false;
    // Read and written only by the fetch's thread.
    bool pending_ = false;
    std::thread thread_;
};

} // namespace orvane
