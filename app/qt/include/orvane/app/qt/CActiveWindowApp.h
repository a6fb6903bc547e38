#pragma once

#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/SingleInstanceLock.h"
#include "orvane/app/qt/DesktopOpener.h"
#include "orvane/app/qt/MainFrame.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <vector>
#include <vestrel/ReleasePool.h>

class QSocketNotifier;
class QWidget;

namespace vestrel {
class ReleasePool;
}

namespace orvane::app {

namespace winmsg = platform::winmsg;

// The main program's application object. It keeps the program a single
// instance per user, hands a document that a second copy was asked to open
// to the first one, installs the error reporter and the main thread's
// release pool (drained whenever the event loop goes idle), creates the main
// frame, and opens the help file.
//
// Single instance: an exclusive lock in the runtime folder comes first, so
// two copies started at once cannot both go on. The loser waits for the
// winner's window of class "OrvaneOneAndOnly", asks it to come to the front
// and, when it was given a document, posts thread message 1029 with the
// path as its payload; then it ends. The clipboard is never touched.
class CActiveWindowApp : public QObject {
    Q_OBJECT
public:
    using FrameFactory = std::function<std::unique_ptr<MainFrame>(CActiveWindowApp&)>;

    struct Options {
        FrameFactory createFrame;
        // Adds the document templates (project, then person).
        std::function<void(DMUI_CDocManager&)> addDocumentTemplates;
        DesktopOpener opener = defaultDesktopOpener();
        // Shows reported errors; null: the error dialog.
        ErrorDisplay* errorDisplay = nullptr;
        // Where the lock file lives; empty: the runtime folder.
        std::filesystem::path lockFolder;
        // The folder of the help file; empty: the program's own folder.
        std::filesystem::path programFolder;
        // How long a second copy waits for the first one's window.
        std::chrono::milliseconds markerWait{std::chrono::seconds(20)};
        // Run once at the very end of the copy that ran (never by a second
        // copy), when its window is gone: ends the programs it leads.
        std::function<void()> endCompanions;
    };

    static constexpr char kWindowClassName[] = "OrvaneOneAndOnly";
    // Registered message that asks the first instance to come to the front.
    static constexpr char kActivateMessageName[] = "OrvaneActivate";
    static constexpr unsigned kHelpCommand = 57670;
    static constexpr unsigned kHelpContext = 1;
    static constexpr unsigned kHelpContents = 11;
    static constexpr int kExitCode = 1;
    // A second copy's, once it brought the first to the front.
    static constexpr int kHandedOverExitCode = 0;

    explicit CActiveWindowApp(Options options);
    ~CActiveWindowApp() override;

    // The one application object while it exists.
    static CActiveWindowApp* instance();

    // initInstance, the event loop, exitInstance; the exit code: exitInstance's,
    // or kHandedOverExitCode for a second copy that reached the first.
    int run(const QStringList& arguments);
    // The start-up sequence; false ends the program (another instance runs,
    // or the frame could not be made). arguments: the command line after the
    // program name.
    bool initInstance(const QStringList& arguments);
    int exitInstance();
    // Closes the main window the way its close box does; nothing while there
    // is no frame (before it was made, or when making it failed).
    void closeMainWindow();

    // With the lock held by another copy: activates it and hands it the
    // document; false when its window never appeared.
    bool activatePreviousInstance(const std::optional<QString>& documentPath);
    // Thread message 1029: opens the handed-over path if it names a regular
    // file.
    void onOpenFromOtherInstance(const winmsg::Message& message);

    // The help command: the help file's contents.
    void onHelp();
    // Opens the help pages ("help/index.html" in the program's folder) with
    // the desktop's viewer for context help and the contents; a missing file
    // (named, with what brings it back) or a failed open is reported.
    void winHelp(unsigned long data, unsigned command);
    // The application's message boxes; type 0 (OK), 1 (OK, Cancel) or 4
    // (Yes, No); answers 1 OK, 2 Cancel, 6 Yes, 7 No.
    int doMessageBox(const QString& prompt, unsigned type, int promptId);

    DMUI_CDocManager& docManager() { return docManager_; }
    MainFrame* mainFrame() const { return frame_.get(); }
    winmsg::MessageLoop* messageLoop() const { return loop_.get(); }
    // The frame's window in the message layer ("OrvaneOneAndOnly").
    winmsg::Hwnd frameWindowHandle() const { return marker_.hwnd(); }
    vestrel::ReleasePool* releasePool() const { return releasePool_.get(); }
    // While held, the message layer's messages wait in their queue (the
    // window is in a call to the data server or waits for it), and the
    // main thread's pool is not drained; both go on once released.
    void holdMessages(bool hold);
    // The pool of a finished call on another thread: drained with the main
    // thread's pool, so what the call answered lives as long as what the
    // window thread made itself.
    void adoptPool(std::unique_ptr<vestrel::ReleasePool> pool);

    // The document path of a command line: its first argument that is not
    // an option.
    static std::optional<QString> documentArgument(const QStringList& arguments);

    const bool isWindowsXP = false;
    // The clipboard and drag formats, as MIME types.
    const QString nounClipboardFormat = QStringLiteral("application/x-orvane-noun");
    const QString fileGroupDescriptorClipboardFormat = QStringLiteral("text/uri-list");
    const QString fileContentsClipboardFormat = QStringLiteral("text/uri-list");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startMessageLoop();
    winmsg::LResult markerProc(const winmsg::Message& message);
    void raiseFrame();
    void reportError(int stringId);
    std::filesystem::path helpFilePath() const;

    Options options_;
    SingleInstanceLock lock_;
    // This copy is the one that runs, so its end is the system's end.
    bool companionsToEnd_ = false;
    // Another copy runs and was brought to the front.
    bool handedOver_ = false;
    std::unique_ptr<ErrorDisplay> ownDisplay_;
    std::unique_ptr<DMUI_CErrorReporter> reporter_;
    std::unique_ptr<vestrel::ReleasePool> releasePool_;
    std::unique_ptr<winmsg::MessageLoop> loop_;
    winmsg::Window marker_;
    winmsg::Uint activateMessage_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    int messagesHeld_ = 0;
    std::vector<std::unique_ptr<vestrel::ReleasePool>> adoptedPools_;
    DMUI_CDocManager docManager_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace orvane::app
