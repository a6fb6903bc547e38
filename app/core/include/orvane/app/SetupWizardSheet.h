#pragma once

#include <memory>

namespace orvane {
class EmailAgent;
class VovavAroziProxy;
} // namespace orvane

namespace orvane::app {

// What the frame needs of the first-run setup wizard. The wizard keeps the
// proxy it is given for its pages and fetches the first e-mail agent with
// it, both when it is made and on every later setProxy.
class SetupWizardSheet {
public:
    virtual ~SetupWizardSheet() = default;

    // The frame hands over every new connection while the wizard runs.
    virtual void setProxy(VovavAroziProxy* proxy) = 0;
    // Shows the wizard and returns when it ends.
    virtual void runModal() = 0;
    // The user left before setup was complete.
    virtual bool cancelled() const = 0;
    // The first e-mail agent as last fetched, owned by the sheet; may be null.
    virtual EmailAgent* emailAgent() = 0;
};

// Makes the wizard with the frame as its parent; the frame always asks for
// the setup pages.
class SetupWizardFactory {
public:
    virtual ~SetupWizardFactory() = default;
    virtual std::unique_ptr<SetupWizardSheet> createWizard(VovavAroziProxy* proxy,
                                                           bool setupPages) = 0;
};

} // namespace orvane::app
