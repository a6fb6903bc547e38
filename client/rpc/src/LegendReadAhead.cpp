#include "LegendReadAhead.h"

#include "vestrel/ReleasePool.h"

#include <utility>

namespace orvane {

void LegendReadAhead::start(Call call) {
    // The thread inherits the fetch's niceness, so the read-ahead does not
    // outrank the window either.
    outcome_ = std::async(std::launch::async, [call = std::move(call)] { return run(call); });
}

LegendReadAhead::Outcome LegendReadAhead::run(const Call& call) {
    // Errors go to the pool of the thread that makes them; the outcome
    // keeps one of its own to hand to the fetch's thread.
    vestrel::ReleasePool pool;
    Outcome outcome;
    outcome.error = vestrel::Ref<vestrel::BaseError>::retain(call(outcome.answer));
    return outcome;
}

vestrel::BaseError* LegendReadAhead::take(XmlRpcValue& answer) {
    Outcome outcome = outcome_.get();
    answer = std::move(outcome.answer);
    vestrel::BaseError* error = outcome.error.release();
    if (error != nullptr) {
        error->autorelease();
    }
    return error;
}

} // namespace orvane
