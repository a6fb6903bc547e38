#pragma once

#include "vestrel/ReferenceCount.h"

namespace orvane {

// Hears the server's signals through a signal catcher. Every signal reaches
// onSignal; kinds 1 to 4 also reach their own callback. The bodies here do
// nothing, so an observer overrides only what it acts on.
class VovavAroziObserver : public vestrel::ReferenceCount {
public:
    // One reference for the creator.
    VovavAroziObserver() : ReferenceCount(1, 1) {}
    ~VovavAroziObserver() override = default;

    virtual void onSignal(int /*kind*/) {}
    virtual void onSignal1() {}
    virtual void onSignal2() {}
    virtual void onSignal3() {}
    virtual void onSignal4() {}
};

} // namespace orvane
