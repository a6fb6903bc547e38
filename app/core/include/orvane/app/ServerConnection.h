#pragma once

#include "orvane/app/ServerLink.h"
#include "orvane/app/SetupWizardSheet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <orvane/model/VovavAroziObserver.h>
#include <string>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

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
};

// The frame's connection to the data server. Every connection gets a new
// link from the factory and a new catcher aimed at the frame's window; the server-ready
// broadcast replaces the connection. Lives on the window thread; the
// proxy is counted, so a legend fetch that holds it outlives a reconnect.
class ServerConnection {
public:
    static constexpr std::chrono::milliseconds kConnectPause{1000};
    static constexpr char16_t kSetupCancelledId[] = u"onSUWcancel";

    // url: the server's XML-RPC endpoint; errorTextFolder: the server's
    // error-text files, registered with every connection; makeLink: the
    // server interface of each connection.
    ServerConnection(ConnectionHost& host, std::string url, std::u16string errorTextFolder,
                     ServerLinkFactory makeLink = makeRpcServerLink);
    // Disconnects.
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // The observer the catcher dispatches signals to (the legend flow's);
    // applies from the next connection on.
    void setObserver(VovavAroziObserver* observer);

    // Null, or 32828 with the failure as cause, or the error with id
    // "onSUWcancel" when the user cancelled the setup wizard.
    vestrel::BaseError* connectToServer();
    void disconnectFromServer();
    // The server-ready broadcast; acts only on the server's announcement.
    std::int64_t onServerUp(std::uint64_t wParam, std::int64_t lParam);
    // A server signal (message 1026) of kind wParam.
    std::int64_t onServerSignal(std::uint64_t wParam);

    bool isSetupComplete();
    // False when the user cancelled, or, with setupPages, without a proxy.
    bool runSetupWizard(bool setupPages);
    // Makes the noun the server's active noun; false when not connected.
    bool activateNoun(BaseNoun* noun, bool showInCombo);
    // The "Troll Outlook" command: asks the server's mail agent to gather
    // now; nothing while not connected.
    void startMailCrawl();

    // The current proxy, null while not connected.
    vestrel::Ref<VovavAroziProxy> proxy() const { return proxy_; }
    // A connection is being made, or the server's announcement answered:
    // from the detach of the old connection through the setup wizard. Its
    // pauses and calls let the window's events run meanwhile.
    bool connecting() const { return connecting_; }

private:
    vestrel::BaseError* attachAndSetUp();
    void reportDisconnectError(vestrel::BaseError* cause);

    ConnectionHost& host_;
    std::string url_;
    std::u16string errorTextFolder_;
    ServerLinkFactory makeLink_;
    vestrel::Ref<VovavAroziObserver> observer_;
    std::unique_ptr<ServerLink> link_;
    vestrel::Ref<VovavAroziProxy> proxy_;
    std::unique_ptr<SetupWizardSheet> wizard_;
    bool wizardRan_ = false;
    bool connecting_ = false;
};

} // namespace orvane::app
