#pragma once

#include "orvane/app/SetupWizardSheet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <orvane/model/BaseNoun.h>
#include <string>
#include <vestrel/BaseError.h>

namespace orvane::app {

// What the connection needs of the main frame; tests put a fake in place.
class ConnectionHost : public SetupWizardFactory {
public:
    // The frame's window, which the server's signals are posted to.
    virtual std::uint32_t windowHandle() const = 0;
    // Blocks the window thread: the waits around connecting.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual void report(vestrel::BaseError* error) = 0;
    virtual void showFrame() = 0;
    // Ends the program the way closing the frame does.
    virtual void closeFrame() = 0;
    // A reconnection after a server-ready broadcast is complete: the hidden
    // frame comes up and a waiting dialog ends with OK.
    virtual void serverReady() = 0;
    // Around the wizard's run: the frame leaves the topmost windows and
    // hides with its status window; afterwards it takes back its topmost
    // setting and window boxes, but stays hidden.
    virtual void prepareForWizard() = 0;
    virtual void restoreAfterWizard() = 0;
    // The user's noun: the legend flow keeps it.
    virtual void setCurrentNoun(BaseNoun* noun) = 0;
    virtual void showNounInCombo(BaseNoun* noun, bool remember) = 0;
    // Runs one call to the data server and returns when it has ended. The
    // program's window runs it on a thread of its own while its events go
    // on, so a server that does not answer never freezes it.
    virtual void runServerCall(const std::function<void()>& call) { call(); }
    // Runs a call as runServerCall does, but leaves it as soon as the data
    // server is known not to serve (its logs tell why): false then, at once,
    // and the call ends on its own later, so it must own all it touches.
    virtual bool runServerCallUnlessServerDown(const std::function<void()>& call) {
        call();
        return true;
    }
    // Why the data server does not serve, as its logs tell it; empty while
    // they tell nothing.
    virtual std::u16string serverDownReason() const { return {}; }
    // The server has announced itself or taken a connection: what its logs
    // said kept it from serving is past, and calls wait for it again.
    virtual void serverProblemPast() {}
    // A connection failed: the host calls ServerConnection::reconnect a
    // while later, as often as it fails.
    virtual void scheduleReconnect() {}
    // Runs step once the time between two tries of a lost connection has
    // passed, on the window thread; at once by default.
    virtual void afterReconnectPause(const std::function<void()>& step) { step(); }
};

} // namespace orvane::app
