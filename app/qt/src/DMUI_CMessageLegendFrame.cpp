#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/FrameTexts.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/OptionsHost.h"
#include "orvane/app/PeopleChildWndModel.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/app/ServerStartProblem.h"
#include "orvane/app/qt/CAboutDlg.h"
#include "orvane/app/qt/DMUI_CConnectDlg.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_COptionsDlg.h"
#include "orvane/app/qt/DMUI_CSignalBar.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/app/qt/DMUI_CStatusBar.h"
#include "orvane/app/qt/DroppedFiles.h"
#include "orvane/app/qt/LocaleDateFormat.h"
#include "orvane/app/qt/NounDragSource.h"
#include "orvane/app/qt/NounDropTarget.h"
#include "orvane/app/qt/NounMimeData.h"
#include "orvane/app/qt/QtDesktopShell.h"
#include "orvane/app/qt/QtGeometry.h"
#include "orvane/app/qt/X11Window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <orvane/platform/runtime/UserFolders.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <thread>

namespace orvane::app {
namespace {

constexpr int kStatusPaneChars = 40;
constexpr int kProblemLookMs = 1000;
// File times come from a coarser clock than the frame's start.
constexpr auto kFileClockSlack = std::chrono::seconds(1);

QString toQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Menu texts use '&' for the mnemonic and '\t' before the shortcut.
struct MenuItem {
    int command;
    const char* text;
    QKeySequence::StandardKey key;
};

// A progress bar paints itself at once for every new value, and the rest of
// the window that waits to be painted with it, before the legend it counts
// is even shown. Its new value is painted with the rest of the window on the
// loop's next turn instead.
void setBarValue(QProgressBar& bar, int value) {
    if (bar.value() == value) {
        return;
    }
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::unique_ptr<LegendChildWndModel> makePane(int legend, LegendFrame* frame) {
    switch (legend) {
    case kFileLegend:
        return std::make_unique<FileChildWndModel>(frame);
    case kPeopleLegend:
        return std::make_unique<PeopleChildWndModel>(frame);
    default:
        return std::make_unique<MessageChildWndModel>(frame);
    }
}

} // namespace

namespace {

// The given desktop, or the process's Qt desktop, which outlives every
// bar registered with it.
DesktopShell& shellOf(DMUI_CMessageLegendFrame::Options& options) {
    static QtDesktopShell desktop;
    if (options.shell == nullptr) {
        options.shell = &desktop;
    }
    return *options.shell;
}

} // namespace

DMUI_CMessageLegendFrame::DMUI_CMessageLegendFrame(CActiveWindowApp& app, Options options)
    : DMUI_CApplicationBar(shellOf(options), DMUI_CSettings::getInstance()), app_(app),
      options_(std::move(options)), settings_(DMUI_CSettings::getInstance()) {
    setObjectName(QStringLiteral("DMUI_CMessageLegendFrame"));
    setWindowTitle(QStringLiteral("Orvane"));
    // Files dropped on the frame are opened as documents.
    setAcceptDrops(true);
    startedAt_ = std::filesystem::file_time_type::clock::now() - kFileClockSlack;
    // Asking the clipboard is a round trip to the display's server: its
    // state is read when it changes, not for every command's state.
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, &DMUI_CMessageLegendFrame::readClipboard);
    readClipboard();
    problemTimer_ = new QTimer(this);
    problemTimer_->setInterval(kProblemLookMs);
    connect(problemTimer_, &QTimer::timeout, this, &DMUI_CMessageLegendFrame::lookForServerProblem);
    reconnectTimer_ = new QTimer(this);
    reconnectTimer_->setSingleShot(true);
    reconnectTimer_->setInterval(options_.reconnectPause);
    connect(reconnectTimer_, &QTimer::timeout, this, [this] { connection().reconnect(); });
    MessageLegendFrameModel::Options modelOptions;
    modelOptions.serverUrl = options_.serverUrl;
    modelOptions.errorTextFolder = options_.errorTextFolder;
    model_ = std::make_unique<MessageLegendFrameModel>(*this, *this, *this, settings_,
                                                       std::move(modelOptions));
    personDoc_ = options_.personDocument;
    if (personDoc_ == nullptr) {
        ownPersonDoc_ = std::make_unique<DMUI_COvPersonDoc>(static_cast<DocumentFrame&>(*this));
        personDoc_ = ownPersonDoc_.get();
    }
    dragSource_ = std::make_unique<NounDragSource>(*personDoc_, this);
}

DMUI_CMessageLegendFrame::~DMUI_CMessageLegendFrame() {
    closing_ = true;
    DMUI_CSplashScreen::setConnectDialogRunner(nullptr);
    // The panes and side windows may still read the flow while they go.
    model_->close();
    statusWindow_.reset();
    // The panes go with the window; the icon cache must not keep our images.
    if (DMUI_CIconCache::shared().iconSource() == &images_) {
        DMUI_CIconCache::shared().setIconSource(nullptr);
    }
}

bool DMUI_CMessageLegendFrame::createFrame() {
    DMUI_CErrorReporter::setDeferDisplay(true, this);
    struct DeferEnd {
        ~DeferEnd() {
            if (DMUI_CErrorReporter::isDeferDisplay()) {
                DMUI_CErrorReporter::setDeferDisplay(false, nullptr);
            }
        }
    } deferEnd;
    model_->start();
    installLocaleDateFormat();
    DMUI_CIconCache::shared().setIconSource(&images_);

    toolbar_ = new DMUI_CMainToolBar(*this, settings_, this);
    addToolBar(toolbar_);
    if (!toolbar_->create()) {
        return false;
    }
    createStatusBar();
    setParameters(kFrameEdgeFlags, 1, 1);
    createMenus();
    applySizeLimits();
    placeAtStart();

    signalBar_ = std::make_unique<DMUI_CSignalBar>(*this, *this);
    statusWindow_ = std::make_unique<DMUI_CStatusBar>(*model_, this, settings_);
    if (model_->firstStart()) {
        placeStatusWindowClear();
    }
    if (model_->firstStart() && settings_.advancedUI == 0) {
        // The status window shows with the floating frame. A window
        // manager's frames are known only once it has taken both windows
        // in: the place is checked again then.
        statusWindowUnframed_ = true;
        statusWindow_->winId();
        for (QObject* watched : statusWindowPlaceWatch()) {
            watched->installEventFilter(this);
        }
    }
    followDisplayChanges();
    DMUI_CSplashScreen::showSplashScreen(nullptr);
    DMUI_CSplashScreen::setConnectDialogRunner([this] { waitForServerOrClose(); });
    if (!createLegendPanes()) {
        return false;
    }
    if (isPinned()) {
        toolbar_->setButtonChecked(kCmdLockWindow, true);
    }
    if (vestrel::BaseError* error =
            startHelperProgram(options_.programFolder, options_.helperHooks);
        error != nullptr) {
        report(error);
    }
    clearStatusText();
    hideProgress();
    showLegend(kMessageLegend);
    DMUI_CErrorReporter::setDeferDisplay(false, nullptr);

    // The server's logs are read while the first connection is tried too:
    // a port held by a program that never answers keeps it waiting.
    problemTimer_->start();
    const bool splashWaiting = DMUI_CSplashScreen::state().isShown();
    if (vestrel::BaseError* error = connection().connectToServer(); error != nullptr) {
        if (error->getId() == ServerConnection::kSetupCancelledId) {
            return false;
        }
        DMUI_CSplashScreen::holdSplashScreen(true);
        hide();
        hiddenUntilReady_ = true;
        if (!serverProblem_.isEmpty() ||
            (splashWaiting && !DMUI_CSplashScreen::state().isShown())) {
            // Known already, or the splash that would give up waiting has
            // gone meanwhile: the user is told at once, not after the wait.
            QTimer::singleShot(0, this, [this] { openConnectDialogNow(); });
        }
    } else {
        problemTimer_->stop();
        showFrame();
    }
    if (settings_.advancedUI == 0) {
        centreIfOffScreen();
    }
    model_->setFollowing(true);
    return true;
}

void DMUI_CMessageLegendFrame::createStatusBar() {
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusText"));
    statusBar()->addWidget(statusLabel_, 1);
    auto* progressPane = new QWidget(this);
    progressPane->setFixedWidth(fontMetrics().horizontalAdvance(QString(kStatusPaneChars, ' ')));
    auto* layout = new QGridLayout(progressPane);
    layout->setContentsMargins(0, 0, 0, 0);
    progressBar_ = new QProgressBar(progressPane);
    progressBar_->setObjectName(QStringLiteral("progress"));
    progressBar_->setTextVisible(false);
    progressBar_->setMaximumHeight(fontMetrics().height());
    layout->addWidget(progressBar_, 0, 0);
    statusBar()->addPermanentWidget(progressPane);
}

void DMUI_CMessageLegendFrame::createMenus() {
    auto addMenu = [this](const char* title, std::initializer_list<MenuItem> items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (const MenuItem& item : items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            if (item.key != QKeySequence::UnknownKey) {
                action->setShortcut(item.key);
            }
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { onCommand(command); });
            actions_[command] = action;
        }
        connect(menu, &QMenu::aboutToShow, this, &DMUI_CMessageLegendFrame::updateActions);
        return menu;
    };
    QMenu* file = addMenu("&File", {{kCmdFileOpen, "&Open", QKeySequence::Open},
                                    {kCmdSaveProject, "&Save Project", QKeySequence::Save},
                                    {0, "", QKeySequence::UnknownKey}});
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    addMenu("&Edit", {{kCmdCut, "Cu&t", QKeySequence::Cut},
                      {kCmdCopy, "&Copy", QKeySequence::Copy},
                      {kCmdPaste, "&Paste", QKeySequence::Paste},
                      {0, "", QKeySequence::UnknownKey},
                      {kCmdSelectAll, "Select &All", QKeySequence::SelectAll},
                      {0, "", QKeySequence::UnknownKey},
                      {kCmdOptions, "&Options...", QKeySequence::UnknownKey}});
    addMenu("&View", {{kCmdShowMessages, "&Messages", QKeySequence::UnknownKey},
                      {kCmdShowFiles, "&Files", QKeySequence::UnknownKey},
                      {kCmdShowPeople, "&People", QKeySequence::UnknownKey},
                      {kCmdViewAll, "&View All", QKeySequence::UnknownKey},
                      {0, "", QKeySequence::UnknownKey},
                      {kCmdStatusWindow, "&Status Window", QKeySequence::UnknownKey}});
    QMenu* help = addMenu("&Help", {{kCmdAbout, "&About Orvane", QKeySequence::UnknownKey}});
    QAction* contents = new QAction(QStringLiteral("Orvane &Help"), help);
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this, [this] { app_.onHelp(); });
    help->insertAction(help->actions().value(0), contents);
    for (const int command :
         {kCmdShowMessages, kCmdShowFiles, kCmdShowPeople, kCmdViewAll, kCmdStatusWindow}) {
        actions_[command]->setCheckable(true);
    }
}

QAction* DMUI_CMessageLegendFrame::action(int command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

void DMUI_CMessageLegendFrame::updateActions() {
    for (const auto& [command, action] : actions_) {
        const CommandState state = commandState(command);
        action->setEnabled(state.enabled);
        if (action->isCheckable()) {
            action->setChecked(state.checked);
        }
    }
}

ScreenSize DMUI_CMessageLegendFrame::screenSize() const {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return ScreenSize{screen.width(), screen.height()};
}

FrameMargins DMUI_CMessageLegendFrame::frameMargins() {
    winId();
    return shell().frameMargins(barWindowId());
}

void DMUI_CMessageLegendFrame::applySizeLimits() {
    const FrameMargins margins = frameMargins();
    const MinMaxSizes sizes = frameMinMaxSizes(screenSize(), margins);
    setMinimumSize(sizes.minTrackWidth - margins.left - margins.right,
                   sizes.minTrackHeight - margins.top - margins.bottom);
    setMaximumSize(sizes.maxWidth - margins.left - margins.right,
                   sizes.maxHeight - margins.top - margins.bottom);
}

void DMUI_CMessageLegendFrame::placeAtStart() {
    std::vector<Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(toRect(screen->geometry()));
    }
    const StartPlacement placement = model_->startPlacement(screenSize(), frameMargins(), screens);
    if (placement.moveTo) {
        const FrameMargins m = frameMargins();
        const Rect& window = *placement.moveTo;
        expectMoveTo(QPoint(window.left, window.top));
        setGeometry(window.left + m.left, window.top + m.top, window.width() - m.left - m.right,
                    window.height() - m.top - m.bottom);
    }
    // The bar docks, floats at its rectangle, or stays unregistered.
    restoreState(placement.state);
}

void DMUI_CMessageLegendFrame::placeStatusWindowClear() {
    // Not yet shown, the windows have no frames of their own: both get the
    // frame's margins.
    const FrameMargins m = frameMargins();
    const QRect frame = geometry();
    const QPoint at = statusWindow_->pos();
    const Point clear =
        statusWindowClearOf(Rect{frame.left() - m.left, frame.top() - m.top,
                                 frame.right() + 1 + m.right, frame.bottom() + 1 + m.bottom},
                            Rect{at.x(), at.y(), at.x() + statusWindow_->width() + m.left + m.right,
                                 at.y() + statusWindow_->height() + m.top + m.bottom});
    statusWindow_->move(clear.x, clear.y);
}

std::vector<QObject*> DMUI_CMessageLegendFrame::statusWindowPlaceWatch() {
    // A window that the window manager frames where it stands does not
    // move: its native window is exposed then.
    return {this, QWidget::windowHandle(), statusWindow_.get(), statusWindow_->windowHandle()};
}

bool DMUI_CMessageLegendFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (statusWindowUnframed_ &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose)) {
        const auto watchedOnes = statusWindowPlaceWatch();
        if (std::find(watchedOnes.begin(), watchedOnes.end(), watched) != watchedOnes.end()) {
            keepStatusWindowClear();
        }
    }
    return DMUI_CApplicationBar::eventFilter(watched, event);
}

void DMUI_CMessageLegendFrame::keepStatusWindowClear() {
    const QWindow* frameWindow = QWidget::windowHandle();
    const QWindow* statusWindow = statusWindow_ ? statusWindow_->windowHandle() : nullptr;
    if (frameWindow == nullptr || statusWindow == nullptr || !isVisible() ||
        !statusWindow_->isVisible()) {
        return;
    }
    // The frames the window manager drew, as the native windows know them
    // now: a title bar taller than the margins guessed before showing
    // leaves the status window's lower buttons under the frame.
    const QRect frame = frameWindow->frameGeometry();
    const QRect status = statusWindow->frameGeometry();
    const Point clear = statusWindowClearOf(
        Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
        Rect{status.left(), status.top(), status.right() + 1, status.bottom() + 1});
    if (!frameWindow->frameMargins().isNull() && !statusWindow->frameMargins().isNull()) {
        statusWindowUnframed_ = false;
        for (QObject* watched : statusWindowPlaceWatch()) {
            watched->removeEventFilter(this);
        }
    }
    if (clear.x != status.left() || clear.y != status.top()) {
        statusWindow_->move(clear.x, clear.y);
    }
}

void DMUI_CMessageLegendFrame::writeWindowState() {
    AppBarState record = state();
    // A floating frame may have been moved by the window manager too.
    if (record.edge == kEdgeFloating && isVisible()) {
        record.floatingRect = barWindowRect();
    }
    model_->saveWindowState(record);
}

QWidget* DMUI_CMessageLegendFrame::createCombo(QWidget* toolbar) {
    combo_ = new DMUI_CDocumentCombo(*this, this, toolbar);
    dropTarget_ = new NounDropTarget(*personDoc_, combo_); // the combo owns it
    dropTarget_->setFileDrop([this](const QStringList& files) { openDroppedFiles(files); });
    combo_->initialize();
    combo_->loadHistory();
    return combo_;
}

std::optional<int> DMUI_CMessageLegendFrame::currentHeaderHeight() const {
    if (current_ == nullptr || current_->headerWidget() == nullptr) {
        return std::nullopt;
    }
    return current_->headerWidget()->height();
}

void DMUI_CMessageLegendFrame::getDockSize(int& horizontal, int& vertical) const {
    if (signalBar_) {
        horizontal = signalBar_->offsets().x;
        vertical = signalBar_->offsets().y;
    }
}

int DMUI_CMessageLegendFrame::onEdgeChanging(int edge) {
    if (signalBar_) {
        signalBar_->setSide(edge);
    }
    return 0;
}

void DMUI_CMessageLegendFrame::hideEvent(QHideEvent* event) {
    DMUI_CApplicationBar::hideEvent(event);
    if (signalBar_) {
        signalBar_->hide();
    }
}

void DMUI_CMessageLegendFrame::moveEvent(QMoveEvent* event) {
    DMUI_CApplicationBar::moveEvent(event);
    // The signal bar stays beside the frame's place, not beside places
    // reported after the frame has left them.
    if (signalBar_ && placeCurrent()) {
        signalBar_->positionBar(true);
    }
}

void DMUI_CMessageLegendFrame::resizeEvent(QResizeEvent* event) {
    DMUI_CApplicationBar::resizeEvent(event);
    // A size reported with a place the frame has left (the window manager's
    // late confirmation of an earlier slide frame) leaves the signal bar
    // where the frame stands.
    if (signalBar_ && placeCurrent()) {
        signalBar_->positionBar(true);
    }
}

Rect DMUI_CMessageLegendFrame::besideBarRect() const {
    if (!signalBar_ || !signalBar_->isVisible()) {
        return {};
    }
    return toRect(signalBar_->frameGeometry());
}

void DMUI_CMessageLegendFrame::onEdgeChanged(int edge) {
    // The boxes follow the edge once a move ends: the window manager may
    // leave a drag of the title bar to decorate the window anew.
    if (appBar().pendingEdge() != kEdgeNone) {
        return;
    }
    tellWindowManagerEdge(edge);
}

void DMUI_CMessageLegendFrame::tellWindowManagerEdge(int edge) {
    const bool floating = edge == kEdgeFloating;
    // Docked, the frame is on every desktop, as its signal bar is.
    x11SetOnEveryDesktop(*this, !floating);
    // Docked, the frame has no minimise and maximise boxes. Some window
    // managers draw them whatever the window's hints say (openbox does), so
    // the docked frame is a toolbar window to them, which has neither; they
    // look at its type again with its new hints. Qt writes the type with
    // every change of the flags, from the property it is given; the window
    // made before that property has its type written here. The window
    // manager is told on the window it has: a new one would be shown anew,
    // and lose the focus the bar has (and hide it).
    constexpr int kToolbarWindowType = 0x8; // Qt's xcb type bit of a toolbar
    QWindow* native = QWidget::windowHandle();
    if (native != nullptr) {
        native->setProperty("_q_xcb_wm_window_type",
                            floating ? QVariant() : QVariant(kToolbarWindowType));
        x11SetToolbarType(*this, !floating);
    }
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowMinMaxButtonsHint, floating);
    if (flags == windowFlags()) {
        return;
    }
    overrideWindowFlags(flags);
    if (native != nullptr) {
        native->setFlags(flags);
    }
}

bool DMUI_CMessageLegendFrame::isOwnWindow(WindowId window) const {
    return window != 0 && (window == QtDesktopShell::idOf(signalBar_.get()) ||
                           window == QtDesktopShell::idOf(statusWindow_.get()));
}

bool DMUI_CMessageLegendFrame::createLegendPanes() {
    paneArea_ = new QWidget(this);
    auto* layout = new QGridLayout(paneArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Vertical, paneArea_);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setChildrenCollapsible(false);
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        auto* pane = new DMUI_CLegendChildWnd(makePane(legend, this),
                                              MessageLegendFrameModel::columnWidthStore(), images_,
                                              splitter_);
        pane->setMinimumHeight(30);
        split_[legend] = pane;
        splitter_->addWidget(pane);
    }
    layout->addWidget(splitter_, 0, 0);
    splitter_->hide();
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        auto* pane = new DMUI_CLegendChildWnd(makePane(legend, this),
                                              MessageLegendFrameModel::columnWidthStore(), images_,
                                              paneArea_);
        single_[legend] = pane;
        layout->addWidget(pane, 0, 0);
        if (!pane->isCreated() || !split_[legend]->isCreated()) {
            return false;
        }
    }
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        for (DMUI_CLegendChildWnd* pane : {single_[legend], split_[legend]}) {
            pane->listWidget()->setDragHandler(dragSource_->handlerFor(pane->listWidget()));
            if (dropTarget_ != nullptr) {
                dropTarget_->addList(pane->listWidget());
            }
        }
    }
    setCentralWidget(paneArea_);
    viewAll_ = false;
    return true;
}

void DMUI_CMessageLegendFrame::layoutPanes() {
    if (single_[kMessageLegend] == nullptr) {
        return;
    }
    paneArea_->layout()->activate();
}

int DMUI_CMessageLegendFrame::getToolbarHeight() const {
    return toolbar_ != nullptr && toolbar_->isVisible() ? toolbar_->height() : 0;
}

DMUI_CLegendChildWnd* DMUI_CMessageLegendFrame::paneOf(int legend) const {
    if (legend < kMessageLegend || legend > kPeopleLegend) {
        return nullptr;
    }
    return viewAll_ ? split_[legend] : single_[legend];
}

int DMUI_CMessageLegendFrame::legendOf(const DMUI_CLegendChildWnd* pane) const {
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        if (pane != nullptr && (pane == single_[legend] || pane == split_[legend])) {
            return legend;
        }
    }
    return kNoLegend;
}

bool DMUI_CMessageLegendFrame::isInShownSet(const DMUI_CLegendChildWnd* pane) const {
    const int legend = legendOf(pane);
    return legend != kNoLegend && paneOf(legend) == pane;
}

DMUI_CLegendChildWnd* DMUI_CMessageLegendFrame::getTwinPane(DMUI_CLegendChildWnd* pane) const {
    const int legend = legendOf(pane);
    if (legend == kNoLegend) {
        return nullptr;
    }
    if (viewAll_) {
        return pane == split_[legend] ? single_[legend] : nullptr;
    }
    return pane == single_[legend] ? split_[legend] : nullptr;
}

void DMUI_CMessageLegendFrame::showLegend(int legend) {
    if (viewAll_ || legend < kMessageLegend || legend > kPeopleLegend) {
        return;
    }
    // A list with the focus that is hidden hands it on to the next field
    // in the tab order, the combo's: the shown legend's list takes it.
    const bool listFocused = current_ != nullptr && current_->isAncestorOf(focusWidget());
    for (int other = kMessageLegend; other <= kPeopleLegend; ++other) {
        single_[other]->setVisible(other == legend);
    }
    splitter_->hide();
    current_ = single_[legend];
    if (listFocused) {
        current_->listWidget()->setFocus(Qt::OtherFocusReason);
    }
    setSelectedLegend(legend);
    updateStatusText();
}

void DMUI_CMessageLegendFrame::setViewAll(bool on) {
    const int currentLegend = legendOf(current_);
    viewAll_ = on;
    // The current pane's twin of the new set takes its place: a hidden pane
    // would leave the frame with no shown pane, and a name typed into the
    // combo with no pane to give it a kind.
    if (currentLegend != kNoLegend) {
        current_ = paneOf(currentLegend);
    }
    if (on) {
        const int statusHeight = statusBar()->isVisible() ? statusBar()->height() : 0;
        const int row =
            viewAllRowHeight(height() - menuBar()->height(), getToolbarHeight(), statusHeight);
        for (DMUI_CLegendChildWnd* pane : single_) {
            pane->hide();
        }
        splitter_->show();
        splitter_->setSizes({row, row, row});
        clearPanes();
        for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
            split_[legend]->pane().copyPaneState(single_[legend]->pane());
            split_[legend]->relayout();
        }
        updateStatusText();
    } else {
        clearPanes();
        for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
            single_[legend]->pane().copyPaneState(split_[legend]->pane());
            single_[legend]->relayout();
        }
        updateStatusText();
        layoutPanes();
    }
}

void DMUI_CMessageLegendFrame::setSelectedLegend(int legend) {
    selectedLegend_ = legend;
    // The toolbar's legend buttons draw the shown legend as pressed, also
    // when it was chosen elsewhere (the status window, the signal bar).
    if (toolbar_ != nullptr) {
        toolbar_->update();
    }
    if (signalBar_) {
        signalBar_->setSelectedLegend(legend);
    }
    if (statusWindow_) {
        statusWindow_->setSelectedLegend(legend);
        statusWindow_->update();
    }
}

void DMUI_CMessageLegendFrame::updateStatusText() {
    if (viewAll_) {
        statusText_ = viewAllStatusText(split_[kMessageLegend]->pane().list()->itemCount(),
                                        split_[kFileLegend]->pane().list()->itemCount(),
                                        split_[kPeopleLegend]->pane().list()->itemCount());
    } else if (current_ != nullptr) {
        statusText_ = legendStatusText(legendOf(current_), current_->pane().list()->itemCount());
    } else {
        statusText_.clear();
    }
    if (statusLabel_ != nullptr) {
        statusLabel_->setText(toQString(statusText_));
    }
}

void DMUI_CMessageLegendFrame::clearStatusText() {
    statusText_.clear();
    if (statusLabel_ != nullptr) {
        statusLabel_->clear();
    }
}

CommandState DMUI_CMessageLegendFrame::commandState(int command) const {
    return model_->commandState(command);
}

FrameCommandContext DMUI_CMessageLegendFrame::windowCommandContext() const {
    FrameCommandContext context;
    context.viewAll = viewAll_;
    context.currentKind = isInShownSet(current_) ? legendOf(current_) : kNoLegend;
    context.currentHasSelection =
        current_ != nullptr && current_->pane().list()->selectedCount() > 0;
    context.statusWindowVisible = statusWindow_ && statusWindow_->isVisible();
    context.effectiveEdge = effectiveEdge();
    context.pinned = isPinned();
    if (combo_ != nullptr) {
        context.comboHasSelectedEntry = combo_->currentIndex() >= 0;
        context.comboEditHasFocus = combo_->comboHasFocus();
        context.comboEditHasSelection = combo_->comboHasSelection();
    }
    const DMUI_CLegendChildWnd* messages = paneOf(kMessageLegend);
    context.messageTextHasSelection =
        messages != nullptr && messages->isCreated() &&
        const_cast<DMUI_CLegendChildWnd*>(messages)->listWidget()->hasPreviewSelection();
    context.clipboardHasText = clipboardHasText_;
    return context;
}

void DMUI_CMessageLegendFrame::readClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    clipboardHasText_ = data != nullptr && data->hasText();
}

void DMUI_CMessageLegendFrame::onCommand(int command) {
    model_->onCommand(command);
}

bool DMUI_CMessageLegendFrame::paneTakesCommand(int command) {
    return current_ != nullptr && current_->pane().onCommand(command);
}

void DMUI_CMessageLegendFrame::setStatusWindowVisible(bool visible) {
    if (statusWindow_) {
        statusWindow_->setVisible(visible);
    }
}

void DMUI_CMessageLegendFrame::pinFromLockButton() {
    setPinned(toolbar_->isButtonChecked(kCmdLockWindow));
}

void DMUI_CMessageLegendFrame::copyComboText() {
    combo_->copyText();
}

void DMUI_CMessageLegendFrame::copyMessageText() {
    if (DMUI_CLegendChildWnd* messages = paneOf(kMessageLegend)) {
        messages->listWidget()->copyPreviewSelection();
    }
}

void DMUI_CMessageLegendFrame::cutComboText() {
    combo_->cutText();
}

void DMUI_CMessageLegendFrame::pasteComboText() {
    combo_->pasteText();
}

void DMUI_CMessageLegendFrame::selectAllInCurrentPane() {
    if (current_ != nullptr) {
        current_->pane().list()->selectAll();
        current_->listWidget()->invalidate();
    }
}

void DMUI_CMessageLegendFrame::showAbout() {
    CAboutDlg about(this);
    about.exec();
}

void DMUI_CMessageLegendFrame::showOptions() {
    onOptions();
}

void DMUI_CMessageLegendFrame::beep() {
    QApplication::beep();
}

QString DMUI_CMessageLegendFrame::dialogFolder(const std::u16string& folder) {
    // Before the first save the dialogs start where the user keeps documents,
    // not in whatever folder the program was started from.
    return folder.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          : toQString(folder);
}

namespace {

QString projectFilter() {
    return QStringLiteral("Orvane project files (*.ovn);;Person Files (*.psn);;All files (*)");
}

} // namespace

std::u16string DMUI_CMessageLegendFrame::chooseFileToOpen(const std::u16string& folder) {
    return QFileDialog::getOpenFileName(this, toQString(loadString(57702)), dialogFolder(folder),
                                        projectFilter())
        .toStdU16String();
}

std::u16string DMUI_CMessageLegendFrame::chooseProjectName(const std::u16string& folder) {
    return QFileDialog::getSaveFileName(this, toQString(loadString(57702)), dialogFolder(folder),
                                        projectFilter())
        .toStdU16String();
}

void DMUI_CMessageLegendFrame::openDocument(const std::u16string& path) {
    app_.docManager().openDocumentFile(path);
}

bool DMUI_CMessageLegendFrame::saveProject(const std::u16string& path) {
    return options_.saveProject && options_.saveProject(path);
}

void DMUI_CMessageLegendFrame::onFileOpen() {
    model_->openFile();
}

void DMUI_CMessageLegendFrame::onSaveProject() {
    model_->saveProject();
}

void DMUI_CMessageLegendFrame::saveProjectAs(const std::u16string& chosen) {
    model_->saveProjectAs(chosen);
}

void DMUI_CMessageLegendFrame::onTrollOutlook() {
    connection().startMailCrawl();
}

void DMUI_CMessageLegendFrame::onDisplayChange() {
    if (!statusWindow_) {
        return;
    }
    const QPoint at = statusWindow_->frameGeometry().topLeft();
    if (const auto moved = statusWindowAfterDisplayChange(screenSize(), Point{at.x(), at.y()})) {
        statusWindow_->move(moved->x, moved->y);
    }
}

void DMUI_CMessageLegendFrame::followDisplayChanges() {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this,
                &DMUI_CMessageLegendFrame::onDisplayChange);
        connect(screen, &QScreen::availableGeometryChanged, this,
                &DMUI_CMessageLegendFrame::onDisplayChange);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        onDisplayChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this,
            &DMUI_CMessageLegendFrame::onDisplayChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this,
            &DMUI_CMessageLegendFrame::onDisplayChange);
}

void DMUI_CMessageLegendFrame::centreIfOffScreen() {
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect frame = frameGeometry();
    const auto centred =
        app::centreIfOffScreen(Rect{desktop.left(), desktop.top(), desktop.left() + desktop.width(),
                                    desktop.top() + desktop.height()},
                               Rect{frame.left(), frame.top(), frame.left() + frame.width(),
                                    frame.top() + frame.height()});
    if (centred) {
        expectMoveTo(QPoint(centred->left, centred->top));
        move(centred->left, centred->top);
    }
}

void DMUI_CMessageLegendFrame::applySettings() {
    const WaitCursor wait;
    if (signalBar_) {
        signalBar_->setVisible(settings_.advancedUI != 0 && isVisible());
    }
    toolbar_->loadButtons();
    if (settings_.advancedUI == 0 && effectiveEdge() != kEdgeFloating) {
        // Without auto-hide the bar only floats, where the person sees it
        // docked (not where it was dragged to the edge from, nor where a
        // slide has it at the moment).
        appBar().floatOnScreen();
    }
    if (statusWindow_) {
        statusWindow_->setVisible(settings_.advancedUI == 0 && isVisible());
        statusWindow_->setOpacity(true);
    }
    setTopMost(settings_.alwaysOnTop != 0);
    layoutPanes();
    update();
    centreIfOffScreen();
}

namespace {

// What the options dialog asks of the frame, and what taking over its
// settings puts into effect.
class FrameOptions : public OptionsHost, public SettingsEffects {
public:
    explicit FrameOptions(DMUI_CMessageLegendFrame& frame) : frame_(frame) {}

    void previewStatusOpacity(int transparency) override {
        frame_.previewStatusTransparency(transparency);
    }
    void restoreStatusOpacity() override { frame_.restoreStatusTransparency(); }
    void runSetupWizard() override { frame_.connection().runSetupWizard(true); }
    void applyAlwaysOnTop() override { frame_.applySettings(); }
    void applyAdvancedUI() override { frame_.applySettings(); }
    void applyStatusTransparency() override { frame_.restoreStatusTransparency(); }
    void showMessage(const std::u16string& text) override {
        QMessageBox::information(&frame_, QStringLiteral("Orvane"),
                                 QString::fromStdU16String(text));
    }

private:
    DMUI_CMessageLegendFrame& frame_;
};

} // namespace

void DMUI_CMessageLegendFrame::onOptions() {
    FrameOptions options(*this);
    runOptionsCommand(this, settings_, options, options);
}

void DMUI_CMessageLegendFrame::activateNoun(BaseNoun& noun, bool showInCombo) {
    activateNoun(&noun, showInCombo);
}

BaseNoun* DMUI_CMessageLegendFrame::activeNoun() {
    return flow().activeNoun();
}

void DMUI_CMessageLegendFrame::setComboNoun(BaseNoun& noun, bool remember) {
    combo_->setCurrentNoun(&noun, remember);
}

void DMUI_CMessageLegendFrame::selectedNouns(NounVector& nouns) {
    if (current_ != nullptr && current_->pane().list() != nullptr) {
        current_->pane().list()->getSelectedNouns(nouns);
    }
}

void DMUI_CMessageLegendFrame::previewStatusTransparency(int percent) {
    if (statusWindow_) {
        statusWindow_->previewOpacity(percent);
    }
}

void DMUI_CMessageLegendFrame::restoreStatusTransparency() {
    if (statusWindow_) {
        statusWindow_->setOpacity(true);
    }
}

bool DMUI_CMessageLegendFrame::waitForServer() {
    hide();
    if (statusWindow_) {
        statusWindow_->hide();
    }
    connectDialog_.reset();
    connectDialog_ = std::make_unique<DMUI_CConnectDlg>(this);
    if (!serverProblem_.isEmpty()) {
        connectDialog_->showProblem(serverProblem_);
    }
    const int result = connectDialog_->doModal();
    // Only the server's announcement shows the frame; a dialog ended any
    // other way (the program ending under it) is no connection either.
    if (result != DMUI_CConnectDlg::kOk) {
        connectDialog_.reset();
        return false;
    }
    showFrame();
    connectDialog_.reset();
    return true;
}

void DMUI_CMessageLegendFrame::waitForServerOrClose() {
    // The splash's time may run out, or the server's log be read, while a
    // connection is being made: the server has announced itself, or the
    // first attempt is still under way and tells of its failure when it
    // ends. A dialog opened now would run inside that connection and keep
    // it from ending, so that the announcement it waits for never came.
    if (connection().connecting()) {
        return;
    }
    if (!waitForServer()) {
        // The hidden frame is no last visible window whose close would end
        // the loop, and a quit asks every window first (the status window
        // only hides): the program's loop ends here.
        close();
        QCoreApplication::exit(0);
    }
}

bool DMUI_CMessageLegendFrame::activateNoun(BaseNoun* noun, bool showInCombo) {
    return connection().activateNoun(noun, showInCombo);
}

winmsg::LResult DMUI_CMessageLegendFrame::windowProc(const winmsg::Message& message) {
    return model_->windowProc(message);
}

std::uint32_t DMUI_CMessageLegendFrame::windowHandle() const {
    return app_.frameWindowHandle();
}

void DMUI_CMessageLegendFrame::afterDelay(std::chrono::milliseconds delay,
                                          std::function<void()> step) {
    QTimer::singleShot(delay, this, std::move(step));
}

void DMUI_CMessageLegendFrame::pause(std::chrono::milliseconds duration) {
    if (options_.pause) {
        options_.pause(duration);
        return;
    }
    // The window's events go on while it waits.
    QEventLoop wait;
    QTimer::singleShot(duration, &wait, &QEventLoop::quit);
    app_.holdMessages(true);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    app_.holdMessages(false);
}

namespace {

std::atomic<int> runningCalls{0};
std::atomic<int> startedCalls{0};

} // namespace

int DMUI_CMessageLegendFrame::runningServerCalls() {
    return runningCalls;
}

int DMUI_CMessageLegendFrame::startedServerCalls() {
    return startedCalls;
}

void DMUI_CMessageLegendFrame::runServerCall(const std::function<void()>& call) {
    runOnWorker(call, false);
}

bool DMUI_CMessageLegendFrame::runServerCallUnlessServerDown(const std::function<void()>& call) {
    return runOnWorker(call, true);
}

namespace {

// What a call's worker shares with the window thread. The worker holds it
// too, so a call the window has left still has it.
struct WorkerCall {
    std::mutex mutex;
    bool done = false;
    bool left = false;
    QEventLoop* waiting = nullptr; // valid while not left
    std::unique_ptr<vestrel::ReleasePool> pool;
};

} // namespace

bool DMUI_CMessageLegendFrame::runOnWorker(const std::function<void()>& call, bool mayLeave) {
    if (closing_) {
        // The window is going: nobody waits on it any more.
        call();
        return true;
    }
    ++startedCalls;
    ++runningCalls;
    app_.holdMessages(true);
    QEventLoop loop;
    auto shared = std::make_shared<WorkerCall>();
    shared->waiting = &loop;
    std::thread worker([shared, call] {
        shared->pool = std::make_unique<vestrel::ReleasePool>();
        call();
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        if (shared->left) {
            // Nobody reads what it left.
            shared->pool.reset();
            return;
        }
        QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const auto serverDown = [&] { return mayLeave && !serverProblem_.isEmpty(); };
    if (mayLeave) {
        leavableCall_ = &loop;
    }
    bool left = false;
    // The program's end may stop the loop early; the call is waited for,
    // unless it may be left.
    for (;;) {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->done) {
                break;
            }
            if (serverDown()) {
                shared->left = left = true;
                shared->waiting = nullptr;
                break;
            }
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (mayLeave) {
        leavableCall_ = nullptr;
    }
    if (left) {
        worker.detach();
    } else {
        worker.join();
        // What the call left for its caller (its answers, its errors) lives
        // on until the window thread's own pool is drained.
        app_.adoptPool(std::move(shared->pool));
    }
    app_.holdMessages(false);
    --runningCalls;
    return !left;
}

void DMUI_CMessageLegendFrame::report(vestrel::BaseError* error) {
    if (error != nullptr) {
        error->report();
    }
}

void DMUI_CMessageLegendFrame::showFrame() {
    show();
    raise();
}

void DMUI_CMessageLegendFrame::closeFrame() {
    close();
}

void DMUI_CMessageLegendFrame::lookForServerProblem() {
    if (options_.programFolder.empty() || !serverProblem_.isEmpty()) {
        problemTimer_->stop();
        return;
    }
    const auto logs = platform::userStateFolder();
    const auto problem = readServerStartProblem(logs, startedAt_);
    if (!problem) {
        return;
    }
    problemTimer_->stop();
    const std::string text = serverStartProblemText(*problem, logs);
    // Whoever started the program from a terminal reads it there too.
    std::fprintf(stderr, "orvane: %s\n", text.c_str());
    serverProblem_ = QString::fromStdString(text);
    if (leavableCall_ != nullptr) {
        // The first connection need not wait for a server that will not
        // come; the frame then tells why.
        leavableCall_->quit();
    }
    if (connectDialog_ && connectDialog_->isVisible()) {
        connectDialog_->showProblem(serverProblem_);
    } else if (hiddenUntilReady_) {
        openConnectDialogNow();
    }
}

std::u16string DMUI_CMessageLegendFrame::serverDownReason() const {
    return serverProblem_.toStdU16String();
}

void DMUI_CMessageLegendFrame::serverProblemPast() {
    problemTimer_->stop();
    serverProblem_.clear();
}

void DMUI_CMessageLegendFrame::scheduleReconnect() {
    if (closing_) {
        return;
    }
    reconnectTimer_->start();
    // A waiting dialog due while this try ran was not opened, so as not to
    // run inside it: it is opened now.
    const auto waitingUnseen = [this] {
        return hiddenUntilReady_ && !isVisible() && !connectDialog_ &&
               !DMUI_CSplashScreen::state().isShown();
    };
    if (waitingUnseen()) {
        QTimer::singleShot(0, this, [this, waitingUnseen] {
            if (waitingUnseen()) {
                openConnectDialogNow();
            }
        });
    }
}

void DMUI_CMessageLegendFrame::afterReconnectPause(const std::function<void()>& step) {
    if (!closing_) {
        QTimer::singleShot(options_.reconnectPause, this, step);
    }
}

void DMUI_CMessageLegendFrame::openConnectDialogNow() {
    if (DMUI_CSplashScreen::state().isShown()) {
        DMUI_CSplashScreen::giveUpWaiting();
    } else if (!connectDialog_) {
        waitForServerOrClose();
    }
}

void DMUI_CMessageLegendFrame::serverReady() {
    problemTimer_->stop();
    if (hiddenUntilReady_) {
        DMUI_CSplashScreen::holdSplashScreen(false);
        showFrame();
        DMUI_CSplashScreen::hideSplashScreen();
        hiddenUntilReady_ = false;
    }
    if (connectDialog_ && connectDialog_->isVisible()) {
        connectDialog_->accept();
    }
}

void DMUI_CMessageLegendFrame::prepareForWizard() {
    setTopMost(false);
    hide();
    if (statusWindow_) {
        statusWindow_->hide();
    }
}

void DMUI_CMessageLegendFrame::restoreAfterWizard() {
    if (alwaysOnTop()) {
        setTopMost(true);
    }
}

void DMUI_CMessageLegendFrame::setCurrentNoun(BaseNoun* noun) {
    flow().setCurrentNoun(noun);
}

void DMUI_CMessageLegendFrame::showNounInCombo(BaseNoun* noun, bool remember) {
    if (combo_ != nullptr) {
        combo_->setCurrentNoun(noun, remember);
    }
}

std::unique_ptr<SetupWizardSheet> DMUI_CMessageLegendFrame::createWizard(VovavAroziProxy* proxy,
                                                                         bool setupPages) {
    return options_.createWizard ? options_.createWizard(this, proxy, setupPages) : nullptr;
}

VovavAroziProxy* DMUI_CMessageLegendFrame::proxy() {
    return connection().proxy().get();
}

bool DMUI_CMessageLegendFrame::isBusy() const {
    return flow().busy();
}

void DMUI_CMessageLegendFrame::setCurrentPane(LegendChildWndModel* pane) {
    for (DMUI_CLegendChildWnd* widget :
         {single_[0], single_[1], single_[2], split_[0], split_[1], split_[2]}) {
        if (widget != nullptr && &widget->pane() == pane) {
            current_ = widget;
            if (isInShownSet(widget)) {
                setSelectedLegend(legendOf(widget));
            }
            return;
        }
    }
}

const LegendData* DMUI_CMessageLegendFrame::firstData() const {
    return &flow().firstData();
}
const LegendData* DMUI_CMessageLegendFrame::moreData() const {
    return &flow().moreData();
}

LegendItemList DMUI_CMessageLegendFrame::takeReadyItems(int legend) {
    return flow().takeReadyItems(legend);
}

void DMUI_CMessageLegendFrame::setLegendProgress(int index, int percent) {
    if (signalBar_) {
        signalBar_->setLevel(index, percent);
    }
    if (toolbar_ != nullptr) {
        toolbar_->setLevel(index, percent);
    }
    if (statusWindow_) {
        statusWindow_->setLevel(index, percent);
    }
}

void DMUI_CMessageLegendFrame::forwardHeaderChange(LegendChildWndModel* pane,
                                                   const std::vector<int>& widths) {
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        if (single_[legend] != nullptr && &single_[legend]->pane() == pane) {
            split_[legend]->takeColumnWidths(widths);
        } else if (split_[legend] != nullptr && &split_[legend]->pane() == pane) {
            single_[legend]->takeColumnWidths(widths);
        }
    }
}

void DMUI_CMessageLegendFrame::setTopMost(bool topMost) {
    shell().setTopmost(barWindowId(), topMost);
}

bool DMUI_CMessageLegendFrame::alwaysOnTop() const {
    return settings_.alwaysOnTop != 0;
}

void DMUI_CMessageLegendFrame::clearPanes() {
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        if (DMUI_CLegendChildWnd* pane = paneOf(legend)) {
            pane->pane().clearPane();
        }
    }
    clearStatusText();
}

vestrel::BaseError*
DMUI_CMessageLegendFrame::showInPanes(vestrel::BaseError* (LegendChildWndModel::*show)()) {
    std::vector<DMUI_CLegendChildWnd*> order;
    if (current_ != nullptr) {
        order.push_back(current_);
    }
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        if (paneOf(legend) != current_) {
            order.push_back(paneOf(legend));
        }
    }
    for (DMUI_CLegendChildWnd* pane : order) {
        if (vestrel::BaseError* error = (pane->pane().*show)(); error != nullptr) {
            return error;
        }
    }
    return nullptr;
}

vestrel::BaseError* DMUI_CMessageLegendFrame::showLegendDataInPanes() {
    return showInPanes(&LegendChildWndModel::displayLegendData);
}

vestrel::BaseError* DMUI_CMessageLegendFrame::showMoreLegendDataInPanes() {
    return showInPanes(&LegendChildWndModel::displayMoreLegendData);
}

void DMUI_CMessageLegendFrame::startProgress(int range) {
    progressBar_->setRange(0, range);
    setBarValue(*progressBar_, 0);
    progressBar_->show();
    progressShown_ = true;
}

void DMUI_CMessageLegendFrame::setProgressPos(int position) {
    if (progressShown_) {
        setBarValue(*progressBar_, position);
    }
}

void DMUI_CMessageLegendFrame::hideProgress() {
    progressBar_->hide();
    progressShown_ = false;
}

bool DMUI_CMessageLegendFrame::hasRelatedNouns() {
    const auto lock = flow().lock();
    return flow().hasRelatedNouns();
}

int DMUI_CMessageLegendFrame::shownLegend() const {
    return isInShownSet(current_) ? legendOf(current_) : kNoLegend;
}

void DMUI_CMessageLegendFrame::queueError(vestrel::BaseError* error) {
    flow().queueError(error);
}

void DMUI_CMessageLegendFrame::postErrorQueued() {
    // A frame without its window has nobody left to show the error to.
    (void)winmsg::postMessage(windowHandle(), kErrorQueuedMessage, 0, 0);
}

void DMUI_CMessageLegendFrame::closeEvent(QCloseEvent* event) {
    const WaitCursor wait;
    closing_ = true;
    reconnectTimer_->stop();
    flow().close(LegendFlow::kExitWait);
    writeWindowState();
    if (combo_ != nullptr) {
        combo_->saveHistory();
    }
    if (statusWindow_) {
        statusWindow_->hide();
    }
    DMUI_CSplashScreen::hideSplashScreen();
    event->accept();
}

bool DMUI_CMessageLegendFrame::event(QEvent* event) {
    // A window made anew (Qt does so for some changes of the flags) has
    // none of what the window manager was told on the old one; it is told
    // again before the new window is mapped.
    if (event->type() == QEvent::WinIdChange) {
        tellWindowManagerEdge(effectiveEdge());
    }
    return DMUI_CApplicationBar::event(event);
}

void DMUI_CMessageLegendFrame::changeEvent(QEvent* event) {
    DMUI_CApplicationBar::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Told before Qt gives the focus to the window's first field.
        focusShownList();
    }
    if (event->type() == QEvent::PaletteChange) {
        // New system colours: the signal bar redraws its shape and finds its
        // place again; the status window repaints with them.
        if (signalBar_) {
            signalBar_->refresh();
        }
        if (statusWindow_) {
            statusWindow_->update();
        }
    }
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        // Maximised, the frame fills the right two thirds of the screen.
        QTimer::singleShot(0, this, [this] {
            const FrameMargins m = frameMargins();
            const MinMaxSizes sizes = frameMinMaxSizes(screenSize(), m);
            expectMoveTo(QPoint(sizes.maxPosition.x, sizes.maxPosition.y));
            setGeometry(sizes.maxPosition.x + m.left, sizes.maxPosition.y + m.top,
                        sizes.maxWidth - m.left - m.right, sizes.maxHeight - m.top - m.bottom);
        });
    }
}

void DMUI_CMessageLegendFrame::focusShownList() {
    // Until the person picks a field, the shown legend's list has the focus
    // when the window becomes active, not the first field in the tab order:
    // the combo's edit field would blink its caret while nobody types. (The
    // list that had it loses it when another legend takes its place.)
    const QWidget* focused = focusWidget();
    if ((focused == nullptr || !focused->isVisible()) && current_ != nullptr) {
        current_->listWidget()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void DMUI_CMessageLegendFrame::showEvent(QShowEvent* event) {
    DMUI_CApplicationBar::showEvent(event);
    // Before the window is mapped, when the window manager reads it.
    tellWindowManagerEdge(effectiveEdge());
    focusShownList();
    // The signal bar goes with the auto-hiding frame; the status window
    // keeps the floating one company.
    if (signalBar_ && settings_.advancedUI != 0) {
        signalBar_->positionBar(true);
        signalBar_->show();
    }
    if (statusWindow_ && settings_.advancedUI == 0) {
        statusWindow_->show();
    }
}

void DMUI_CMessageLegendFrame::dragEnterEvent(QDragEnterEvent* event) {
    takeDroppedFiles(event);
}

void DMUI_CMessageLegendFrame::dragMoveEvent(QDragMoveEvent* event) {
    takeDroppedFiles(event);
}

void DMUI_CMessageLegendFrame::dropEvent(QDropEvent* event) {
    openDroppedFiles(takeDroppedFiles(event));
}

void DMUI_CMessageLegendFrame::openDroppedFiles(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // Opened once the drop is answered: the program that dragged them waits
    // for that answer, and an open may ask the user something first.
    QTimer::singleShot(0, this, [this, files] {
        for (const QString& file : files) {
            app_.docManager().openDocumentFile(file.toStdU16String());
        }
        raise();
        activateWindow();
    });
}

void DMUI_CMessageLegendFrame::focusInEvent(QFocusEvent* event) {
    if (current_ != nullptr) {
        current_->setFocus();
    }
    DMUI_CApplicationBar::focusInEvent(event);
}

} // namespace orvane::app
