#include "TerminationSignal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <orvane/app/DMUI_CErrorReporter.h>
#include <orvane/app/qt/CActiveWindowApp.h>
#include <unistd.h>

namespace orvane::app {
namespace {

int signalWriteEnd = -1;
// More dialogs than any state of the program stacks.
constexpr int kMostNestedDialogs = 64;

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

// The innermost first. A dialog ends with its rejection, as Esc would end
// it, but without its own reject(), which may ask whether to leave.
void endModalDialogs() {
    for (int ended = 0; ended < kMostNestedDialogs; ++ended) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(QDialog::Rejected);
        } else {
            modal->hide();
        }
    }
}

} // namespace

TerminationSignal::TerminationSignal() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    readEnd_.reset(ends[0]);
    signalWriteEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(readEnd_.get(), bytes, sizeof bytes) > 0) {
        }
        endProgram();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignal::~TerminationSignal() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    if (signalWriteEnd >= 0) {
        ::close(signalWriteEnd);
        signalWriteEnd = -1;
    }
}

void TerminationSignal::endProgram() {
    if (ending_) {
        return;
    }
    ending_ = true;
    // An error of the end (the disconnection, say) has nobody to answer it.
    DMUI_CErrorReporter::setUnattended(true);
    // First, so that every loop running now returns, and a loop that a
    // dialog ended below would open instead returns at once.
    QCoreApplication::exit(0);
    endModalDialogs();
    if (CActiveWindowApp* app = CActiveWindowApp::instance()) {
        app->closeMainWindow();
    }
    // Taken before the main loop runs (while the frame is being made, in
    // the wizard): that loop ends on its first turn.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace orvane::app
