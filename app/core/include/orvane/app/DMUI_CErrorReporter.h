#pragma once

#include "orvane/app/ErrorDisplay.h"
#include "orvane/app/ErrorSink.h"

#include <mutex>
#include <thread>
#include <vector>
#include <vestrel/BaseErrorReporter.h>
#include <vestrel/Ref.h>

namespace vestrel {
class BaseError;
}

namespace orvane::app {

// The main program's error reporter. Errors that are not displayable and
// those of severity Implement only count as reported. On the window thread
// (the thread that made the reporter) an error is shown at once unless
// display is deferred; deferred errors and every error reported on another
// thread go to the sink instead, and stay unreported until the window thread
// shows them. A dialog is never opened on any other thread. Errors that need
// a sink while there is none are kept and handed over, oldest first, as soon
// as one is given.
class DMUI_CErrorReporter : public vestrel::BaseErrorReporter {
public:
    explicit DMUI_CErrorReporter(ErrorDisplay& display);
    ~DMUI_CErrorReporter() override;

    bool report(vestrel::BaseError* error) override;

    // Defers display (or ends deferring) and names the sink, which stays in
    // use until it is replaced; null detaches the old one. Does nothing unless
    // a DMUI_CErrorReporter is the installed reporter.
    static void setDeferDisplay(bool on, ErrorSink* sink);
    static bool isDeferDisplay();
    // With nobody left to answer a dialog (the program ends on a signal),
    // an error that would be shown goes to the standard error stream
    // instead, so the end never waits for a click. Does nothing unless a
    // DMUI_CErrorReporter is the installed reporter.
    static void setUnattended(bool on);

private:
    void setDeferDisplayHere(bool on, ErrorSink* sink);
    static DMUI_CErrorReporter* installed();

    ErrorDisplay& display_;
    const std::thread::id windowThread_;
    std::mutex lock_;
    bool deferDisplay_ = false;
    bool unattended_ = false;
    ErrorSink* sink_ = nullptr;
    std::vector<vestrel::Ref<vestrel::BaseError>> waiting_;
};

} // namespace orvane::app
