#pragma once

#include <QObject>
#include <memory>
#include <orvane/platform/runtime/UniqueFd.h>

class QSocketNotifier;

namespace orvane::app {

// SIGTERM and SIGINT (the session ending, Ctrl-C) end the program the way
// closing its window does: the handler only writes to a pipe, and the event
// loop quits when it reads it.
class TerminationSignal : public QObject {
    Q_OBJECT
public:
    TerminationSignal();
    ~TerminationSignal() override;

private:
    platform::UniqueFd readEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace orvane::app
