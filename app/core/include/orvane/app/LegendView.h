#pragma once

#include <chrono>
#include <functional>
#include <orvane/model/BaseNoun.h>
#include <vestrel/BaseError.h>

namespace orvane::app {

// What the flow needs of the frame's window; called on the window thread.
class LegendView {
public:
    virtual ~LegendView() = default;
    virtual void clearPanes() = 0;
    // The panes read the part through the flow (firstData / moreData); the
    // flow holds its lock meanwhile.
    virtual vestrel::BaseError* showLegendDataInPanes() = 0;
    virtual vestrel::BaseError* showMoreLegendDataInPanes() = 0;
    virtual void showNounInCombo(BaseNoun* noun, bool remember) = 0;
    virtual void startProgress(int range) = 0;
    virtual void setProgressPos(int position) = 0;
    virtual void hideProgress() = 0;
    virtual void report(vestrel::BaseError* error) = 0;
    // Calls step on the window thread once the delay has passed, without
    // holding the thread meanwhile: the steps of the progress run-out.
    virtual void afterDelay(std::chrono::milliseconds delay, std::function<void()> step) = 0;
};

} // namespace orvane::app
