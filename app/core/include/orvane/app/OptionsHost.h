#pragma once

namespace orvane::app {

// What the options dialog asks of the main frame.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // Shows the floating status window at this transparency (20 to 100)
    // for as long as the dialog is open.
    virtual void previewStatusOpacity(int transparency) = 0;
    // The floating status window's stored transparency again.
    virtual void restoreStatusOpacity() = 0;
    // Runs the setup wizard again (returns at once without a connection).
    virtual void runSetupWizard() = 0;
};

} // namespace orvane::app
