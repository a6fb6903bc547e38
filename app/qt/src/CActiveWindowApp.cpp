#include "orvane/app/qt/CActiveWindowApp.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/HandOver.h"
#include "orvane/app/PathFunctions.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/app/qt/DMUI_CErrorDisplay.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/app/qt/ProgramIcon.h"
#include "orvane/app/qt/QtGeometry.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <orvane/model/NounPrototypeRegistry.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

// The help pages beside the program.
constexpr char kHelpFolderName[] = "help";
constexpr char kHelpFileName[] = "index.html";
constexpr int kRegistryUpdateFailedPrompt = 61834;
constexpr unsigned kMessageBoxOk = 0;
constexpr unsigned kMessageBoxOkCancel = 1;
constexpr unsigned kMessageBoxYesNo = 4;
constexpr int kFileNotFoundError = 57722;
constexpr int kReadFileError = 32842;
constexpr int kHelpMissingSolution = 57730;
constexpr auto kMarkerPoll = std::chrono::milliseconds(20);

CActiveWindowApp*& theApp() {
    static CActiveWindowApp* app = nullptr;
    return app;
}

std::filesystem::path toPath(const std::u16string& text) {
    return std::filesystem::path(QString::fromStdU16String(text).toStdString());
}

} // namespace

CActiveWindowApp::CActiveWindowApp(Options options)
    : options_(std::move(options)), docManager_([this](const std::u16string& text) {
          doMessageBox(QString::fromStdU16String(text), kMessageBoxOk, 0);
      }) {
    theApp() = this;
}

CActiveWindowApp::~CActiveWindowApp() {
    exitInstance();
    if (theApp() == this) {
        theApp() = nullptr;
    }
}

CActiveWindowApp* CActiveWindowApp::instance() {
    return theApp();
}

int CActiveWindowApp::run(const QStringList& arguments) {
    if (initInstance(arguments)) {
        QApplication::exec();
    }
    const int code = exitInstance();
    // A second copy that brought the first to the front did what it was
    // started for.
    return std::exchange(handedOver_, false) ? kHandedOverExitCode : code;
}

bool CActiveWindowApp::initInstance(const QStringList& arguments) {
    const auto documentPath = documentArgument(arguments);
    const auto locked =
        options_.lockFolder.empty() ? lock_.acquire() : lock_.acquire(options_.lockFolder);
    if (locked == SingleInstanceLock::Result::heldByOther) {
        handedOver_ = activatePreviousInstance(documentPath);
        return false;
    }
    if (locked == SingleInstanceLock::Result::failed) {
        std::fprintf(stderr, "orvane: the private runtime folder cannot be used\n");
        return false;
    }
    companionsToEnd_ = true;

    if (options_.errorDisplay == nullptr) {
        ownDisplay_ = std::make_unique<DMUI_CErrorDisplay>(
            [this]() -> QWidget* { return frame_ ? frame_->window() : nullptr; });
    }
    reporter_ = std::make_unique<DMUI_CErrorReporter>(
        options_.errorDisplay != nullptr ? *options_.errorDisplay : *ownDisplay_);
    vestrel::setErrorReporter(reporter_.get());
    releasePool_ = std::make_unique<vestrel::ReleasePool>();
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                // A wait for the data server runs the loop inside the event
                // that is waiting: what that event holds must live on.
                if (messagesHeld_ > 0) {
                    return;
                }
                if (releasePool_) {
                    releasePool_->drain();
                }
                adoptedPools_.clear();
            });
    if (!startMessageLoop()) {
        std::fprintf(stderr, "orvane: the message layer cannot be started\n");
        return false;
    }
    qApp->installEventFilter(this);
    DMUI_CSplashScreen::enableSplashScreen(true);
    DMUI_CSettings::setScreenSource([] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return ScreenSize{screen.width(), screen.height()};
    });
    DMUI_CSettings::setScreensSource([] {
        std::vector<Rect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.push_back(toRect(screen->geometry()));
        }
        return screens;
    });
    if (options_.addDocumentTemplates) {
        options_.addDocumentTemplates(docManager_);
    }

    frame_ = options_.createFrame ? options_.createFrame(*this) : nullptr;
    if (!frame_ || frame_->window() == nullptr) {
        return false;
    }
    QWidget* window = frame_->window();
    window->setWindowIcon(programIcon());
    if (!frame_->hiddenUntilServerReady()) {
        window->show();
        window->raise();
    }

    if (documentPath) {
        docManager_.openDocumentFile(documentPath->toStdU16String());
    } else if (!docManager_.templates().empty()) {
        docManager_.onFileNew();
    }
    // A first look at the queue, so a starter waiting for this program to go
    // idle learns of it even when no message ever arrives. A wait for the
    // data server may already hold the queue: its end reads the queue then.
    QTimer::singleShot(0, this, [this] {
        if (loop_ && messagesHeld_ == 0) {
            loop_->processPending();
        }
    });
    return true;
}

bool CActiveWindowApp::startMessageLoop() {
    auto created = winmsg::MessageLoop::create();
    if (!created) {
        return false;
    }
    loop_ = std::move(created.value);
    activateMessage_ = winmsg::registerWindowMessage(kActivateMessageName);
    auto window = loop_->createWindow(
        kWindowClassName, [this](const winmsg::Message& message) { return markerProc(message); });
    if (!window) {
        loop_.reset();
        return false;
    }
    marker_ = std::move(window.value);
    loop_->setThreadMessageHandler([this](const winmsg::Message& message) {
        if (message.message == kOpenFromOtherInstanceMessage) {
            onOpenFromOtherInstance(message);
        }
    });
    notifier_ = std::make_unique<QSocketNotifier>(loop_->fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this,
            [this] { loop_->processPending(); });
    return true;
}

void CActiveWindowApp::adoptPool(std::unique_ptr<vestrel::ReleasePool> pool) {
    adoptedPools_.push_back(std::move(pool));
}

void CActiveWindowApp::holdMessages(bool hold) {
    messagesHeld_ += hold ? 1 : -1;
    if (notifier_) {
        notifier_->setEnabled(messagesHeld_ == 0);
    }
    if (messagesHeld_ == 0) {
        // What came in meanwhile is read on the next turn of the loop.
        QTimer::singleShot(0, this, [this] {
            if (loop_ && messagesHeld_ == 0) {
                loop_->processPending();
            }
        });
    }
}

winmsg::LResult CActiveWindowApp::markerProc(const winmsg::Message& message) {
    if (message.message == activateMessage_ && activateMessage_ != 0) {
        raiseFrame();
        return 0;
    }
    return frame_ ? frame_->windowProc(message) : 0;
}

void CActiveWindowApp::raiseFrame() {
    if (!frame_ || frame_->window() == nullptr) {
        return;
    }
    QWidget* window = frame_->window();
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

int CActiveWindowApp::exitInstance() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    DMUI_CSplashScreen::hideSplashScreen();
    frame_.reset();
    notifier_.reset();
    marker_.reset();
    loop_.reset();
    if (reporter_ && vestrel::getErrorReporter() == reporter_.get()) {
        vestrel::setErrorReporter(nullptr);
    }
    reporter_.reset();
    ownDisplay_.reset();
    adoptedPools_.clear();
    if (releasePool_) {
        releasePool_->drain();
        releasePool_.reset();
        NounPrototypeRegistry::destroyInstance();
        DMUI_CSettings::destroyInstance();
    }
    // After the window is gone, so that what ends next sees no main program.
    if (std::exchange(companionsToEnd_, false) && options_.endCompanions) {
        options_.endCompanions();
    }
    return kExitCode;
}

void CActiveWindowApp::closeMainWindow() {
    if (frame_ && frame_->window() != nullptr) {
        frame_->window()->close();
    }
}

bool CActiveWindowApp::activatePreviousInstance(const std::optional<QString>& documentPath) {
    // The first copy holds the lock from its first moment but shows its
    // window a little later.
    const auto deadline = std::chrono::steady_clock::now() + options_.markerWait;
    winmsg::Hwnd first = winmsg::findWindow(kWindowClassName);
    while (first == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kMarkerPoll);
        first = winmsg::findWindow(kWindowClassName);
    }
    if (first == 0) {
        std::fprintf(stderr, "orvane: another copy runs but its window did not appear\n");
        return false;
    }
    const winmsg::Uint activate = winmsg::registerWindowMessage(kActivateMessageName);
    (void)winmsg::postMessage(first, activate, 0, 0);
    if (documentPath) {
        // The first copy has its own working folder.
        const QString absolute = QFileInfo(*documentPath).absoluteFilePath();
        const auto block = encodeHandOver(absolute.toStdU16String());
        if (!winmsg::postThreadMessage(first, kOpenFromOtherInstanceMessage, 0,
                                       static_cast<winmsg::LParam>(block.size()), block)) {
            std::fprintf(stderr, "orvane: the document could not be handed to the running copy\n");
        }
    }
    return true;
}

void CActiveWindowApp::onOpenFromOtherInstance(const winmsg::Message& message) {
    const auto path = decodeHandOver(message.data, message.lParam);
    if (!path) {
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(toPath(*path), error)) {
        reportError(kFileNotFoundError);
        return;
    }
    docManager_.openDocumentFile(*path);
}

std::filesystem::path CActiveWindowApp::helpFilePath() const {
    const std::filesystem::path folder = !options_.programFolder.empty()
                                             ? options_.programFolder
                                             : toPath(getPathDirectory(getModulePath()));
    return folder / kHelpFolderName / kHelpFileName;
}

void CActiveWindowApp::onHelp() {
    winHelp(0, kHelpContents);
}

void CActiveWindowApp::winHelp(unsigned long /*data*/, unsigned command) {
    if (command != kHelpContext && command != kHelpContents) {
        return;
    }
    // The desktop's viewer opens the file as a whole; it takes no topic.
    const auto path = helpFilePath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // Which file is missing, and what brings it back.
        auto* missing = new DMUI_CError(kFileNotFoundError);
        missing->addParameter(u"file", QString::fromStdString(path.string()).toStdU16String());
        missing->setDefaultText(loadString(kFileNotFoundError) + u" ^file^");
        missing->setDefaultSolution(loadString(kHelpMissingSolution));
        missing->report();
        return;
    }
    if (!options_.opener || !options_.opener(QUrl::fromLocalFile(QString::fromStdString(path)))) {
        reportError(kReadFileError);
    }
}

void CActiveWindowApp::reportError(int stringId) {
    (new DMUI_CError(stringId))->report();
}

int CActiveWindowApp::doMessageBox(const QString& prompt, unsigned type, int promptId) {
    if (type == kMessageBoxOk && promptId == kRegistryUpdateFailedPrompt) {
        return 1;
    }
    QWidget* parent = frame_ ? frame_->window() : nullptr;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Orvane"), prompt, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    switch (type) {
    case kMessageBoxOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case kMessageBoxYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return 1;
    case QMessageBox::Cancel:
        return 2;
    case QMessageBox::Yes:
        return 6;
    case QMessageBox::No:
        return 7;
    default:
        // Closed without a button.
        return type == kMessageBoxYesNo ? 7 : type == kMessageBoxOkCancel ? 2 : 1;
    }
}

bool CActiveWindowApp::eventFilter(QObject* watched, QEvent* event) {
    if (DMUI_CSplashScreen::preTranslateAppMessage(event)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QString> CActiveWindowApp::documentArgument(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            return argument;
        }
    }
    return std::nullopt;
}

} // namespace orvane::app
