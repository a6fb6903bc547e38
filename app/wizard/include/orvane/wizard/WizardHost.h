#pragma once

// What the setup wizard's page models need of the screen. The Qt pages
// implement it with dialogs; tests answer from a script.

namespace vestrel {
class BaseError;
}

namespace orvane::wizard {

// The wizard buttons a page offers.
enum WizardButton : int {
    kNoButtons = 0,
    kBackButton = 1,
    kNextButton = 2,
    kFinishButton = 4,
};

class WizardHost {
public:
    virtual ~WizardHost() = default;

    // Shows the error modally; other timers keep running meanwhile, so a
    // model may be re-entered before this returns.
    virtual void report(vestrel::BaseError* error) = 0;
    // The box that asks for the mail client; true when the user pressed its
    // second button (launch, or OK on the old system).
    virtual bool askForMailClient(bool oldSystem) = 0;
    // "Are you sure you want to exit ...?"; true for Yes.
    virtual bool confirmExit() = 0;
    virtual void beep() = 0;
};

} // namespace orvane::wizard
