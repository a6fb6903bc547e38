#pragma once

// What a program registers with the server to hear its signals: a named
// property bag that tells the server how to reach the program, and the
// observers that hear each signal.

#include "orvane/model/RPCInterface.h"
#include "orvane/model/VovavAroziObserver.h"
#include "vestrel/BaseError.h"

#include <string>
#include <vector>

namespace orvane {

class VovavAroziSignalCatcher : public RPCInterface {
public:
    VovavAroziSignalCatcher() = default;
    // Releases the catcher's reference on every observer still listed.
    ~VovavAroziSignalCatcher() override;
    VovavAroziSignalCatcher(const VovavAroziSignalCatcher&) = delete;
    VovavAroziSignalCatcher& operator=(const VovavAroziSignalCatcher&) = delete;

    // Called right before the catcher is registered; an error stops the
    // registration.
    virtual vestrel::BaseError* prepareCatcher() = 0;
    // Called when a registration fails after prepareCatcher succeeded, and
    // when the catcher is removed from the server.
    virtual vestrel::BaseError* releaseCatcher() = 0;

    // Calls onSignal (kind), then for kinds 1 to 4 the kind's own callback,
    // on every observer in order. An observer added during the dispatch is
    // called in it; one that removes itself lets the next one slip by.
    virtual vestrel::BaseError* dispatchSignal(int kind);
    // Appends the observer with a reference of the catcher's; an observer
    // added twice is called twice.
    virtual vestrel::BaseError* addObserver(VovavAroziObserver* observer);
    // Takes out the first entry that is this very observer and releases it;
    // errNoSignalCatcher when it is not listed.
    virtual vestrel::BaseError* removeObserver(VovavAroziObserver* observer);

    // The catcher's name as the server knows it.
    const std::u16string& getAgentName() const { return agentName_; }
    void setAgentName(std::u16string name) { agentName_ = std::move(name); }

    int observerCount() const { return static_cast<int>(observers_.size()); }

private:
    std::vector<VovavAroziObserver*> observers_;
    std::u16string agentName_;
};

// "There is no signal catcher.": package
// "com.vestrel.orvane.vovavaroziproxy", severity 5. The server interface
// gives the same error when it has no catcher.
vestrel::BaseError* makeNoSignalCatcherError();

} // namespace orvane
