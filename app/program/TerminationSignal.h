#pragma once

#include <QObject>
#include <memory>
#include <orvane/platform/runtime/UniqueFd.h>

class QSocketNotifier;

namespace orvane::app {

// SIGTERM and SIGINT (the session ending, Ctrl-C) end the program in order,
// whatever it shows at the time: every open modal dialog ends as if it was
// dismissed, without the questions some of them ask first (so a setup wizard
// still at work counts as cancelled), the main window closes the way its
// close box closes it, and every event loop ends, the program's main loop
// too when it has not started yet. The program's exit then ends the helper.
// The handler only writes to a pipe; the rest runs on the GUI thread. A
// further signal while the program ends changes nothing.
class TerminationSignal : public QObject {
public:
    TerminationSignal();
    ~TerminationSignal() override;

private:
    void endProgram();

    platform::UniqueFd readEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool ending_ = false;
};

} // namespace orvane::app
