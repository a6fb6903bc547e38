// foreturn: owns a shown window with a focused edit, off the screen, until it
// is ended. It reads no arguments and ends with 0 in every case.

#include "FocusWindow.h"
#include "orvane/focus/ForeturnRunner.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <orvane/platform/runtime/ReadinessSignal.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sys/signalfd.h>

namespace {

namespace winmsg = orvane::platform::winmsg;
using orvane::focus::kForeturnWindowClass;

// SIGTERM, the way its starters end it, is read from a descriptor by the
// event loop, so the program leaves through its normal end with 0. Blocked
// before Qt starts any thread, so every thread keeps it blocked.
orvane::platform::UniqueFd takeTerminationSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
        return {};
    }
    return orvane::platform::UniqueFd(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

} // namespace

int main(int argc, char** argv) {
    // Single instance, decided before anything else starts.
    if (winmsg::findWindow(kForeturnWindowClass) != 0) {
        return 0;
    }
    auto termination = takeTerminationSignal();
    QApplication application(argc, argv);

    auto loop = winmsg::MessageLoop::create();
    if (!loop) {
        return 0;
    }
    auto classWindow =
        loop.value->createWindow(kForeturnWindowClass, [](const winmsg::Message&) { return 0; });
    if (!classWindow) {
        return 0;
    }
    QSocketNotifier loopNotifier(loop.value->fd(), QSocketNotifier::Read);
    QObject::connect(&loopNotifier, &QSocketNotifier::activated,
                     [&loop] { loop.value->processPending(); });

    std::unique_ptr<QSocketNotifier> terminationNotifier;
    if (termination) {
        terminationNotifier =
            std::make_unique<QSocketNotifier>(termination.get(), QSocketNotifier::Read);
        QObject::connect(terminationNotifier.get(), &QSocketNotifier::activated,
                         [] { QApplication::quit(); });
    }

    orvane::focus::FocusWindow window;
    window.setEnabled(true);
    window.show();
    window.activateWindow();
    // The starter waits for this before it lets another window come forward.
    QTimer::singleShot(0, [] { orvane::platform::ReadinessSignal::ofProcess().signal(); });
    QApplication::exec();
    return 0;
}
