#pragma once

// A frame for the connection tests: records what the connection asks of it
// and runs a scripted setup wizard.

#include "orvane/app/ServerConnection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <orvane/app/ConnectionHost.h>
#include <orvane/server/EmailAgent.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app::testing {

class FakeConnectionHost : public ConnectionHost {
public:
    struct Wizard : SetupWizardSheet {
        FakeConnectionHost& host;
        std::unique_ptr<EmailAgent> agent;
        explicit Wizard(FakeConnectionHost& owner) : host(owner) {}
        void setProxy(VovavAroziProxy* proxy) override {
            host.events.push_back("wizard proxy");
            agent = proxy ? std::make_unique<EmailAgent>(proxy, u"agent:outlook") : nullptr;
        }
        void runModal() override {
            host.events.push_back("wizard run");
            if (host.whileWizardRuns) {
                host.whileWizardRuns();
            }
        }
        bool cancelled() const override { return host.cancelWizard; }
        EmailAgent* emailAgent() override { return agent.get(); }
    };

    std::uint32_t windowHandle() const override { return 0x51; }
    void pause(std::chrono::milliseconds duration) override { pauses.push_back(duration.count()); }
    void report(vestrel::BaseError* error) override {
        reported.push_back(vestrel::Ref<vestrel::BaseError>::retain(error));
    }
    void showFrame() override { events.push_back("show"); }
    void closeFrame() override { events.push_back("close"); }
    void serverReady() override { events.push_back("ready"); }
    void prepareForWizard() override { events.push_back("wizard prepare"); }
    void restoreAfterWizard() override { events.push_back("wizard restore"); }
    void setCurrentNoun(BaseNoun* noun) override {
        const std::u16string name = noun ? noun->getName() : u"none";
        events.push_back("current " + std::string(name.begin(), name.end()));
    }
    void showNounInCombo(BaseNoun*, bool remember) override {
        events.push_back(remember ? "combo remember" : "combo");
    }
    bool runServerCallUnlessServerDown(const std::function<void()>& call) override {
        if (!downReason.empty()) {
            return false;
        }
        call();
        return true;
    }
    std::u16string serverDownReason() const override { return downReason; }
    void serverProblemPast() override {
        downReason.clear();
        ++problemsPast;
    }
    void scheduleReconnect() override { ++reconnectsScheduled; }
    std::unique_ptr<SetupWizardSheet> createWizard(VovavAroziProxy* proxy,
                                                   bool setupPages) override {
        events.push_back(setupPages ? "wizard create" : "wizard create bare");
        auto wizard = std::make_unique<Wizard>(*this);
        wizard->setProxy(proxy);
        return wizard;
    }

    std::vector<std::string> events;
    std::vector<long> pauses;
    std::vector<vestrel::Ref<vestrel::BaseError>> reported;
    bool cancelWizard = false;
    // Set: the server's logs say why it does not serve, and calls that may
    // be left are left at once.
    std::u16string downReason;
    int problemsPast = 0;
    int reconnectsScheduled = 0;
    // What happens while the wizard is open (its modal loop runs).
    std::function<void()> whileWizardRuns;
};

} // namespace orvane::app::testing
