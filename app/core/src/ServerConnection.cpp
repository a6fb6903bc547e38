#include "orvane/app/ServerConnection.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/LegendSignalCatcher.h"
#include "orvane/app/ProgramStrings.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <orvane/app/ConnectionHost.h>
#include <orvane/server/EmailAgent.h>
#include <vector>
#include <vestrel/ErrorLoaderRegistry.h>

namespace orvane::app {

namespace {
constexpr int kConnectErrorId = 32828;
constexpr int kActiveNounErrorId = 32824;
constexpr int kActiveNounRefusedErrorId = 32867;
constexpr int kSignalErrorId = 32847;
constexpr int kDisconnectErrorId = 32848;
constexpr int kEmailAgentsErrorId = 32849;
constexpr int kNothingNamedErrorId = 32865;
constexpr int kNothingNamedSolutionId = 32866;
// The server's answer when no stored item has the name typed in place of one.
constexpr std::u16string_view kServerPackage = u"com.vestrel.vovavarozi";
constexpr std::u16string_view kNoNounNamed = u"errNoNounNamed";

// Sets the flag while it lives; a nested one leaves it set.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), outer_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = outer_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool outer_;
};

// The transport's own faults, by their XML-RPC fault codes: no connection,
// no request sent or no answer read (-500), a broken answer (-504).
constexpr std::u16string_view kTransportPackage = u"com.vestrel.orvane.xmlrpc";
constexpr std::u16string_view kNotAnswered[] = {u"-500", u"-504"};

// Whether the call failed for want of an answer (the server ended, say),
// rather than by the server's refusal.
bool unanswered(const vestrel::BaseError* error) {
    for (const vestrel::BaseError* e = error; e != nullptr; e = e->getPreviousError()) {
        if (e->getPackage() == kTransportPackage &&
            std::find(std::begin(kNotAnswered), std::end(kNotAnswered), e->getId()) !=
                std::end(kNotAnswered)) {
            return true;
        }
    }
    return false;
}

} // namespace

ServerConnection::ServerConnection(ConnectionHost& host, std::string url,
                                   std::u16string errorTextFolder, ServerLinkFactory makeLink)
    : host_(host), url_(std::move(url)), errorTextFolder_(std::move(errorTextFolder)),
      makeLink_(std::move(makeLink)) {}

ServerConnection::~ServerConnection() {
    disconnectFromServer();
}

void ServerConnection::setObserver(VovavAroziObserver* observer) {
    observer_ = vestrel::Ref<VovavAroziObserver>::retain(observer);
}

vestrel::BaseError* ServerConnection::connectToServer() {
    return connect(true);
}

vestrel::BaseError* ServerConnection::connect(bool pauseFirst) {
    const FlagScope connecting(connecting_);
    vestrel::BaseError* error = attachAndSetUp(pauseFirst);
    // A cancelled wizard leaves a connection that ends with the program.
    if (proxy_) {
        host_.serverProblemPast();
    } else {
        host_.scheduleReconnect();
    }
    return error;
}

void ServerConnection::reconnect() {
    if (proxy_) {
        return;
    }
    // The one being made may fail too: the try after it is planned now, or
    // none would come once it has.
    if (connecting_) {
        host_.scheduleReconnect();
        return;
    }
    // A server whose logs say it does not serve is waited for until it
    // announces itself: a try would only reach whoever holds its port.
    if (!host_.serverDownReason().empty()) {
        host_.scheduleReconnect();
        return;
    }
    // The wait between two tries stands for the pause before attaching.
    vestrel::BaseError* error = connect(false);
    if (error != nullptr && error->getId() == kSetupCancelledId) {
        host_.closeFrame();
        return;
    }
    // A try that fails again is not reported: the one before it was, and
    // the user is waiting for the server already.
    if (error == nullptr && !wizard_) {
        host_.serverReady();
        activatePendingNoun();
    }
}

vestrel::BaseError* ServerConnection::attachAndSetUp(bool pauseFirst) {
    std::unique_ptr<ServerLink> link = makeLink_();
    vestrel::Ref<VovavAroziProxy> proxy = link->server();
    // The proxy owns the catcher from here on, also after a failed attach,
    // so discarding the link and its proxy is the catcher's only deletion.
    auto* catcher = new LegendSignalCatcher;
    vestrel::BaseError* error = catcher->aimAt(host_.windowHandle());
    if (error != nullptr) {
        delete catcher;
        return new DMUI_CError(kConnectErrorId, error);
    }
    if ((error = proxy->setSignalCatcher(catcher)) != nullptr) {
        return new DMUI_CError(kConnectErrorId, error);
    }
    if (observer_ && (error = catcher->addObserver(observer_.get())) != nullptr) {
        return new DMUI_CError(kConnectErrorId, error);
    }
    if (pauseFirst) {
        host_.pause(kConnectPause);
    }
    // A program that holds the server's port may take the connection and
    // never answer; once the server's log says it will not serve, the
    // attach is left to end on its own, with the link it uses.
    struct Attach {
        std::unique_ptr<ServerLink> link;
        std::string url;
        vestrel::BaseError* error = nullptr;
    };
    auto attach = std::make_shared<Attach>(Attach{std::move(link), url_, nullptr});
    if (!host_.runServerCallUnlessServerDown(
            [attach] { attach->error = attach->link->attach(attach->url); })) {
        // The catcher stays with the attach's link, which still uses it.
        return new DMUI_CError(kConnectErrorId, serverDownError());
    }
    link = std::move(attach->link);
    error = attach->error;
    if (error != nullptr) {
        if (observer_) {
            catcher->removeObserver(observer_.get());
        }
        return new DMUI_CError(kConnectErrorId, error);
    }

    link_ = std::move(link);
    proxy_ = std::move(proxy);
    ++connections_;
    if (wizard_) {
        wizard_->setProxy(proxy_.get());
    }
    if (vestrel::BaseError* loadError = proxy_->loadErrorFiles(errorTextFolder_)) {
        loadError->setSeverity(vestrel::kSeverityWarn);
        host_.report(loadError);
    }
    if (!wizardRan_ && !isSetupComplete()) {
        wizardRan_ = true;
        host_.pause(kConnectPause);
        if (!runSetupWizard(true)) {
            return new vestrel::BaseError(u"", kSetupCancelledId);
        }
        host_.showFrame();
    }
    return nullptr;
}

vestrel::BaseError* ServerConnection::serverDownError() const {
    const std::u16string reason = host_.serverDownReason();
    if (reason.empty()) {
        return nullptr;
    }
    auto* error = new vestrel::BaseError(u"", u"errServerDown");
    error->setDefaultText(reason);
    return error;
}

void ServerConnection::reportDisconnectError(vestrel::BaseError* cause) {
    host_.report(new DMUI_CError(kDisconnectErrorId, cause));
}

void ServerConnection::disconnectFromServer() {
    if (!proxy_) {
        return;
    }
    if (VovavAroziSignalCatcher* catcher = proxy_->getSignalCatcher(); catcher && observer_) {
        if (vestrel::BaseError* error = catcher->removeObserver(observer_.get())) {
            reportDisconnectError(error);
        }
    }
    vestrel::BaseError* error = nullptr;
    host_.runServerCall([&] { error = link_->detach(); });
    if (error != nullptr) {
        reportDisconnectError(error);
    }
    proxy_ = {};
    link_.reset();
    // Fetches still looking texts up keep the old registry until they end.
    vestrel::ErrorLoaderRegistry::destroyInstance();
}

std::int64_t ServerConnection::onServerUp(std::uint64_t wParam, std::int64_t lParam) {
    if (!isServerReadyAnnouncement(wParam, lParam)) {
        return 0;
    }
    vestrel::BaseError* error = nullptr;
    {
        const FlagScope connecting(connecting_);
        // Whatever kept the server from serving before, it serves now.
        host_.serverProblemPast();
        disconnectFromServer();
        error = connectToServer();
        if (error != nullptr && error->getId() == kSetupCancelledId) {
            host_.closeFrame();
            return 0;
        }
        // A broadcast while the setup wizard runs (the server was connected
        // again meanwhile) only hands the wizard the new connection: the
        // frame stays hidden until the wizard has ended.
        if (!wizard_) {
            host_.serverReady();
        }
    }
    // The connection is no longer being made while the failure is told:
    // the tries that follow it run meanwhile, whatever dialog is open, and
    // one that succeeded in the pause makes the report moot.
    if (error != nullptr) {
        host_.pause(kConnectPause);
        if (!proxy_) {
            host_.report(error);
        }
    } else if (!wizard_) {
        activatePendingNoun();
    }
    return 0;
}

std::int64_t ServerConnection::onServerSignal(std::uint64_t wParam) {
    VovavAroziSignalCatcher* catcher = proxy_ ? proxy_->getSignalCatcher() : nullptr;
    if (catcher == nullptr) {
        return 0;
    }
    if (vestrel::BaseError* error = catcher->dispatchSignal(static_cast<int>(wParam))) {
        host_.report(new DMUI_CError(kSignalErrorId, error));
    }
    return 0;
}

bool ServerConnection::isSetupComplete() {
    if (!proxy_) {
        return false;
    }
    std::vector<EmailAgent> agents;
    vestrel::BaseError* error = nullptr;
    host_.runServerCall([&] { error = proxy_->getEmailAgents(agents); });
    if (error != nullptr) {
        host_.report(new DMUI_CError(kEmailAgentsErrorId, error));
        agents.clear();
    }
    if (agents.empty()) {
        return true;
    }
    for (EmailAgent& agent : agents) {
        bool complete = false;
        if (agent.isTrollComplete(complete) == nullptr && complete) {
            return true;
        }
    }
    return false;
}

bool ServerConnection::runSetupWizard(bool setupPages) {
    if (setupPages && !proxy_) {
        return false;
    }
    host_.prepareForWizard();
    wizard_.reset();
    wizard_ = host_.createWizard(proxy_.get(), setupPages);
    bool ok = false;
    if (wizard_) {
        wizard_->runModal();
        ok = !wizard_->cancelled();
        if (EmailAgent* agent = wizard_->emailAgent(); setupPages && agent != nullptr) {
            agent->setSetupCompleted(ok);
        }
    }
    host_.restoreAfterWizard();
    wizard_.reset();
    return ok;
}

void ServerConnection::startMailCrawl() {
    // The poke only: nothing is answered and a failure is not reported.
    if (vestrel::Ref<VovavAroziProxy> proxy = proxy_) {
        host_.runServerCall([&] { proxy->startMailCrawl(); });
    }
}

bool ServerConnection::activateNoun(BaseNoun* noun, bool showInCombo) {
    if (!proxy_) {
        host_.report(new DMUI_CError(kConnectErrorId));
        return false;
    }
    host_.setCurrentNoun(noun);
    // A typed name comes back as the item the server found for it; the
    // answer is kept before the call's release pool lets it go.
    vestrel::Ref<BaseNoun> active;
    vestrel::BaseError* error = nullptr;
    host_.runServerCall([&] {
        BaseNoun* answer = nullptr;
        error = proxy_->setActiveNoun(noun, answer);
        active = vestrel::Ref<BaseNoun>::retain(answer);
    });
    if (error != nullptr) {
        if (unanswered(error)) {
            activateOnceConnected(noun, showInCombo, error);
        } else {
            host_.report(activeNounError(noun, error));
        }
        return false;
    }
    if (active && active->hasURL() && !noun->hasURL()) {
        host_.setCurrentNoun(active.get());
        noun = active.get();
    }
    if (showInCombo) {
        host_.showNounInCombo(noun, false);
    }
    return true;
}

// Only the latest noun is kept, and one report at most is due at a time.
void ServerConnection::activateOnceConnected(BaseNoun* noun, bool showInCombo,
                                             vestrel::BaseError* cause) {
    pendingNoun_ = vestrel::Ref<BaseNoun>::retain(noun);
    pendingShowInCombo_ = showInCombo;
    if (outageReportDue_) {
        return;
    }
    outageReportDue_ = true;
    host_.afterReconnectPause(
        [this, since = connections_, kept = vestrel::Ref<vestrel::BaseError>::retain(cause)] {
            outageReportDue_ = false;
            if (connections_ != since || !pendingNoun_) {
                return;
            }
            const vestrel::Ref<BaseNoun> lost = std::move(pendingNoun_);
            host_.report(activeNounError(lost.get(), kept.get()));
        });
}

void ServerConnection::activatePendingNoun() {
    if (!pendingNoun_ || !proxy_) {
        return;
    }
    const vestrel::Ref<BaseNoun> noun = std::move(pendingNoun_);
    activateNoun(noun.get(), pendingShowInCombo_);
}

vestrel::BaseError* ServerConnection::activeNounError(BaseNoun* noun, vestrel::BaseError* cause) {
    // The transport wraps the server's answer in its own error.
    bool nothingNamed = false;
    bool serverRefused = false;
    for (const vestrel::BaseError* e = cause; e != nullptr && !nothingNamed;
         e = e->getPreviousError()) {
        serverRefused = serverRefused || e->getPackage() == kServerPackage;
        nothingNamed = e->getPackage() == kServerPackage && e->getId() == kNoNounNamed;
    }
    if (!nothingNamed) {
        // The server answered, and refused this item: starting again
        // changes nothing, so the user is not told to.
        return new DMUI_CError(serverRefused ? kActiveNounRefusedErrorId : kActiveNounErrorId,
                               cause);
    }
    auto* error = new DMUI_CError(kNothingNamedErrorId, cause);
    error->addParameter(u"name", noun->getName());
    error->setDefaultSolution(loadString(kNothingNamedSolutionId));
    return error;
}

} // namespace orvane::app
