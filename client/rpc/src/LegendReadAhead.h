#pragma once

// The next further part of a legend, asked for on a thread of its own while
// the fetch converts the part before it and hands it over: the server
// writes one part while the client reads the other. One call at most is in
// flight, so a fetch holds at most one part beyond the one being handed
// over.

#include "orvane/model/XmlRpcValue.h"
#include "vestrel/BaseError.h"
#include "vestrel/Ref.h"

#include <functional>
#include <future>

namespace orvane {

class LegendReadAhead {
public:
    // Fills the answer or returns the call's error (unwrapped).
    using Call = std::function<vestrel::BaseError*(XmlRpcValue& answer)>;

    LegendReadAhead() = default;
    // Waits for a call still in flight; its answer or error is dropped.
    ~LegendReadAhead() = default;
    LegendReadAhead(const LegendReadAhead&) = delete;
    LegendReadAhead& operator=(const LegendReadAhead&) = delete;

    // Starts the call; the one before must have been taken.
    void start(Call call);
    // A call was started and its outcome not taken yet.
    bool pending() const { return outcome_.valid(); }
    // Waits for the call. Its error goes to the calling thread's release
    // pool, as if the call had run there.
    vestrel::BaseError* take(XmlRpcValue& answer);

private:
    struct Outcome {
        XmlRpcValue answer;
        vestrel::Ref<vestrel::BaseError> error;
    };
    static Outcome run(const Call& call);

    // A future of std::async: letting go of it waits for its thread.
    std::future<Outcome> outcome_;
};

} // namespace orvane
