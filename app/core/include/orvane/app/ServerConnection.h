#pragma once

#include "orvane/app/ConnectionHost.h"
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
    // "onSUWcancel" when the user cancelled the setup wizard. A failed
    // connection is tried again later (reconnect).
    vestrel::BaseError* connectToServer();
    void disconnectFromServer();
    // The server-ready broadcast; acts only on the server's announcement.
    std::int64_t onServerUp(std::uint64_t wParam, std::int64_t lParam);
    // Tries a failed connection again, without the pause: connected, the
    // frame comes up as after the server's announcement; failed, it is
    // tried again later. Nothing while connected or while a connection is
    // being made; while the server's logs say it does not serve, only the
    // next try is planned.
    void reconnect();
    // A server signal (message 1026) of kind wParam.
    std::int64_t onServerSignal(std::uint64_t wParam);

    bool isSetupComplete();
    // False when the user cancelled, or, with setupPages, without a proxy.
    bool runSetupWizard(bool setupPages);
    // Makes the noun the server's active noun; false when it did not become
    // active (not connected, or the server refused it, as reported). A call
    // the server never answered (it ended, say) is made again once the
    // connection is made again; only when that has not happened a reconnect
    // pause later is the failure reported, once however many calls failed.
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
    vestrel::BaseError* connect(bool pauseFirst);
    vestrel::BaseError* attachAndSetUp(bool pauseFirst);
    void reportDisconnectError(vestrel::BaseError* cause);
    // What the server's logs say kept it from serving, as an error; null
    // when they say nothing.
    vestrel::BaseError* serverDownError() const;
    // A name the server found nothing for is said as such, with how to
    // find the item; any other failure is the plain active-noun error.
    static vestrel::BaseError* activeNounError(BaseNoun* noun, vestrel::BaseError* cause);
    void activateOnceConnected(BaseNoun* noun, bool showInCombo, vestrel::BaseError* cause);
    void activatePendingNoun();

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
    // Connections made so far: a failure is past once a new one was made.
    std::uint64_t connections_ = 0;
    // The noun a call that was never answered was to make active.
    vestrel::Ref<BaseNoun> pendingNoun_;
    bool pendingShowInCombo_ = false;
    bool outageReportDue_ = false;
};

} // namespace orvane::app
