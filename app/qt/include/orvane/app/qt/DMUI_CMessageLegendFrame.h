#pragma once

#include "orvane/app/AppBarState.h"
#include "orvane/app/ComboFrame.h"
#include "orvane/app/ConnectionHost.h"
#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/DocumentComboModel.h"
#include "orvane/app/DocumentFrame.h"
#include "orvane/app/ErrorSink.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/FrameGeometry.h"
#include "orvane/app/HelperProgram.h"
#include "orvane/app/LegendFlow.h"
#include "orvane/app/LegendFrame.h"
#include "orvane/app/LegendView.h"
#include "orvane/app/MessageLegendFrameModel.h"
#include "orvane/app/MessageLegendFrameView.h"
#include "orvane/app/ServerConnection.h"
#include "orvane/app/SignalBarHost.h"
#include "orvane/app/qt/CActiveWindowApp.h"
#include "orvane/app/qt/DMUI_CApplicationBar.h"
#include "orvane/app/qt/DMUI_CMainToolBar.h"
#include "orvane/app/qt/ListImages.h"
#include "orvane/app/qt/MainFrame.h"
#include "orvane/app/qt/MainToolBarHost.h"

#include <QStringList>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QSplitter;
class QAction;
class QTimer;
class QString;
class QMimeData;
class QEventLoop;

namespace orvane::app {

class DMUI_CConnectDlg;
class NounDragSource;
class NounDropTarget;
class DMUI_CDocumentCombo;
class DMUI_CSignalBar;
class DMUI_CStatusBar;
class DMUI_CLegendChildWnd;

// The main program's window: the toolbar with the recent-noun combo, the
// legend panes (one legend at a time, or all three as the rows of a
// splitter), the status line with its progress bar, and the floating
// status window. It holds the connection to the data server and the legend
// data flow (through its model, which also answers the server's window
// messages), and does the widget work of the commands.
class DMUI_CMessageLegendFrame : public DMUI_CApplicationBar,
                                 public MainFrame,
                                 public MainToolBarHost,
                                 public SignalBarHost,
                                 public ConnectionHost,
                                 public LegendFrame,
                                 public LegendView,
                                 public ComboFrame,
                                 public ErrorSink,
                                 public DocumentFrame,
                                 public MessageLegendFrameView {
    Q_OBJECT
public:
    using WizardFactory = std::function<std::unique_ptr<SetupWizardSheet>(
        QWidget* parent, VovavAroziProxy* proxy, bool setupPages)>;

    // A server that was not there when the program started is usually
    // there within seconds: the watcher restarts it.
    static constexpr std::chrono::milliseconds kReconnectPause{5000};

    struct Options {
        // The data server's XML-RPC endpoint and its error-text files.
        std::string serverUrl;
        std::u16string errorTextFolder;
        // Where the desktop helper program lies; the data server's home
        // ("server-home") lies beside it, whose logs tell why the server
        // did not start. Empty: no logs are read.
        std::filesystem::path programFolder;
        HelperStartHooks helperHooks = HelperStartHooks::system();
        // Makes the setup wizard; null: no wizard (a first run counts as
        // cancelled).
        WizardFactory createWizard;
        // The waits around connecting; null: the thread sleeps.
        std::function<void(std::chrono::milliseconds)> pause;
        // How long after a failed connection it is tried again.
        std::chrono::milliseconds reconnectPause{kReconnectPause};
        // Saves the project document under a path; null: none exists.
        std::function<bool(const std::u16string&)> saveProject;
        // The desktop; it outlives the frame. Null: the Qt desktop.
        DesktopShell* shell = nullptr;
        // The program's person document, which also carries the nouns
        // dragged out of the lists and dropped on the combo; it outlives the
        // frame. Null: the frame keeps one of its own.
        DMUI_COvPersonDoc* personDocument = nullptr;
    };

    DMUI_CMessageLegendFrame(CActiveWindowApp& app, Options options);
    ~DMUI_CMessageLegendFrame() override;

    // The creation sequence; false when the frame cannot be made or the
    // user cancelled the first setup wizard (the program ends).
    bool createFrame();

    // Views.
    void showLegend(int legend) override;
    void setViewAll(bool on) override;
    bool viewAll() const { return viewAll_; }
    // The shown set's pane of a legend.
    DMUI_CLegendChildWnd* paneOf(int legend) const;
    DMUI_CLegendChildWnd* singlePane(int legend) const { return single_.at(legend); }
    DMUI_CLegendChildWnd* splitPane(int legend) const { return split_.at(legend); }
    DMUI_CLegendChildWnd* currentPaneWidget() const { return current_; }
    // The pane of the other set of the same kind; null for anything else.
    DMUI_CLegendChildWnd* getTwinPane(DMUI_CLegendChildWnd* pane) const;
    void setSelectedLegend(int legend);
    void clearStatusText();
    const std::u16string& statusText() const { return statusText_; }
    void layoutPanes();

    // Commands, run by the model.
    void onCommand(int command);
    CommandState commandState(int command) const;
    void onFileOpen();
    void onSaveProject();
    void saveProjectAs(const std::u16string& chosen);
    void onTrollOutlook();
    void onOptions();
    void onDisplayChange();
    void centreIfOffScreen();
    void applySettings();
    void previewStatusTransparency(int percent);
    void restoreStatusTransparency();
    QAction* action(int command) const;

    // The connection.
    bool waitForServer();
    void waitForServerOrClose();
    // Why the data server did not start, once its logs tell; empty before.
    const QString& serverProblem() const { return serverProblem_; }
    bool activateNoun(BaseNoun* noun, bool showInCombo) override;
    // What the project and person documents ask of the frame.
    void activateNoun(BaseNoun& noun, bool showInCombo) override;
    BaseNoun* activeNoun() override;
    void setComboNoun(BaseNoun& noun, bool remember) override;
    void selectedNouns(NounVector& nouns) override;
    DMUI_COvPersonDoc& personDocument() { return *personDoc_; }
    bool isFollowing() const { return model_->following(); }
    bool isClosing() const { return closing_; }
    MessageLegendFrameModel& model() { return *model_; }
    ServerConnection& connection() { return model_->connection(); }
    LegendFlow& flow() { return model_->flow(); }
    const LegendFlow& flow() const { return model_->flow(); }
    DMUI_CDocumentCombo* combo() const { return combo_; }
    // Runs the drags out of the lists.
    const NounDragSource& dragSource() const { return *dragSource_; }
    DMUI_CStatusBar* statusWindow() const { return statusWindow_.get(); }
    QProgressBar* progressBar() const { return progressBar_; }
    DMUI_CMainToolBar* toolbar() const { return toolbar_; }
    DMUI_CConnectDlg* connectDialog() const { return connectDialog_.get(); }
    const AppBarState& barState() const { return state(); }
    int getToolbarHeight() const override;

    // MainFrame.
    QWidget* window() override { return this; }
    bool hiddenUntilServerReady() const override { return hiddenUntilReady_; }
    winmsg::LResult windowProc(const winmsg::Message& message) override;

    // ConnectionHost.
    std::uint32_t windowHandle() const override;
    void pause(std::chrono::milliseconds duration) override;
    void report(vestrel::BaseError* error) override;
    void showFrame() override;
    void closeFrame() override;
    void serverReady() override;
    void prepareForWizard() override;
    void restoreAfterWizard() override;
    void setCurrentNoun(BaseNoun* noun) override;
    void showNounInCombo(BaseNoun* noun, bool remember) override;
    // On a thread of its own while the window's events (not the user's
    // input, nor the message layer's messages) go on.
    void runServerCall(const std::function<void()>& call) override;
    bool runServerCallUnlessServerDown(const std::function<void()>& call) override;
    std::u16string serverDownReason() const override;
    void serverProblemPast() override;
    void scheduleReconnect() override;
    void afterReconnectPause(const std::function<void()>& step) override;
    // Calls to the data server under way on the window's behalf, and how
    // many have started in this process.
    static int runningServerCalls();
    static int startedServerCalls();
    std::unique_ptr<SetupWizardSheet> createWizard(VovavAroziProxy* proxy,
                                                   bool setupPages) override;

    // LegendFrame.
    bool hasMainWindow() const override { return !closing_; }
    VovavAroziProxy* proxy() override;
    bool isBusy() const override;
    void setCurrentPane(LegendChildWndModel* pane) override;
    const LegendData* firstData() const override;
    const LegendData* moreData() const override;
    LegendItemList takeReadyItems(int legend) override;
    void setLegendProgress(int index, int percent) override;
    void updateStatusText() override;
    void forwardHeaderChange(LegendChildWndModel* pane, const std::vector<int>& widths) override;
    void setTopMost(bool topMost) override;
    bool alwaysOnTop() const override;

    // LegendView.
    void clearPanes() override;
    vestrel::BaseError* showLegendDataInPanes() override;
    vestrel::BaseError* showMoreLegendDataInPanes() override;
    void startProgress(int range) override;
    void setProgressPos(int position) override;
    void hideProgress() override;
    void afterDelay(std::chrono::milliseconds delay, std::function<void()> step) override;

    // ComboFrame.
    bool hasRelatedNouns() override;
    int shownLegend() const override;

    // MessageLegendFrameView.
    FrameCommandContext windowCommandContext() const override;
    bool paneTakesCommand(int command) override;
    void setStatusWindowVisible(bool visible) override;
    void pinFromLockButton() override;
    std::u16string chooseFileToOpen(const std::u16string& folder) override;
    std::u16string chooseProjectName(const std::u16string& folder) override;
    void openDocument(const std::u16string& path) override;
    bool saveProject(const std::u16string& path) override;
    void copyComboText() override;
    void copyMessageText() override;
    void cutComboText() override;
    void pasteComboText() override;
    void selectAllInCurrentPane() override;
    void showAbout() override;
    void showOptions() override;
    void beep() override;

    // MainToolBarHost.
    CommandTarget& commandTarget() override { return *model_; }
    QWidget* createCombo(QWidget* toolbar) override;
    void bringFrameToFront() override { forceForeground(); }

    // SignalBarHost.
    std::optional<int> currentHeaderHeight() const override;
    bool frameHasMenu() const override { return true; }

    // The application bar's hooks.
    void getDockSize(int& horizontal, int& vertical) const override;
    Rect besideBarRect() const override;
    void onEdgeChanged(int edge) override;
    int onEdgeChanging(int edge) override;
    // The signal bar and the status window.
    bool isOwnWindow(WindowId window) const override;
    DMUI_CSignalBar* signalBar() const { return signalBar_.get(); }

    // ErrorSink: errors reported while the frame builds itself.
    void queueError(vestrel::BaseError* error) override;
    void postErrorQueued() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gives the shown legend's list the focus unless a field has it.
    void focusShownList();
    // What the window manager is told of the frame docked or floating.
    void tellWindowManagerEdge(int edge);
    bool createLegendPanes();
    void createMenus();
    void createStatusBar();
    void placeAtStart();
    void applySizeLimits();
    FrameMargins frameMargins();
    ScreenSize screenSize() const;
    int legendOf(const DMUI_CLegendChildWnd* pane) const;
    bool isInShownSet(const DMUI_CLegendChildWnd* pane) const;
    void updateActions();
    void writeWindowState();
    void lookForServerProblem();
    // Whether the clipboard holds text, kept from its change signal.
    void readClipboard();
    // The waiting dialog now: through the splash when it still waits,
    // directly when it has gone (a first connection outlasted it).
    void openConnectDialogNow();
    // The worker of runServerCall; with mayLeave, the call is left once the
    // server is known not to serve. False when it was left.
    bool runOnWorker(const std::function<void()>& call, bool mayLeave);
    // Opens files dropped anywhere on the window as documents.
    void openDroppedFiles(const QStringList& files);
    // At first start the status window moves where the frame leaves it free.
    void placeStatusWindowClear();
    // The same, with the frames the window manager gave both windows.
    void keepStatusWindowClear();
    // The widgets and native windows whose moves and exposes call it.
    std::vector<QObject*> statusWindowPlaceWatch();
    // A screen added, removed or resized runs onDisplayChange.
    void followDisplayChanges();
    // Where the file dialogs start: the folder last used, else Documents.
    static QString dialogFolder(const std::u16string& folder);
    vestrel::BaseError* showInPanes(vestrel::BaseError* (LegendChildWndModel::*show)());

    CActiveWindowApp& app_;
    Options options_;
    DMUI_CSettings& settings_;
    ListImages images_;
    std::unique_ptr<MessageLegendFrameModel> model_;
    std::unique_ptr<DMUI_CStatusBar> statusWindow_;
    // At first start, until the window manager has framed both windows.
    bool statusWindowUnframed_ = false;
    std::unique_ptr<DMUI_CSignalBar> signalBar_;
    std::unique_ptr<DMUI_CConnectDlg> connectDialog_;
    // The nouns being dragged out of the lists or dropped on the combo.
    std::unique_ptr<DMUI_COvPersonDoc> ownPersonDoc_;
    DMUI_COvPersonDoc* personDoc_ = nullptr;
    std::unique_ptr<NounDragSource> dragSource_;
    NounDropTarget* dropTarget_ = nullptr;
    DMUI_CMainToolBar* toolbar_ = nullptr;
    DMUI_CDocumentCombo* combo_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QWidget* paneArea_ = nullptr;
    QSplitter* splitter_ = nullptr;
    std::array<DMUI_CLegendChildWnd*, 3> single_{};
    std::array<DMUI_CLegendChildWnd*, 3> split_{};
    DMUI_CLegendChildWnd* current_ = nullptr;
    std::map<int, QAction*> actions_;
    std::u16string statusText_;
    // While the frame waits hidden for the server, its logs are read for
    // the reason it does not come; only logs written since the frame began.
    QTimer* problemTimer_ = nullptr;
    std::filesystem::file_time_type startedAt_;
    QString serverProblem_;
    // Tries a failed connection again.
    QTimer* reconnectTimer_ = nullptr;
    bool clipboardHasText_ = false;
    // The wait of a call that is left once the server is known not to serve.
    QEventLoop* leavableCall_ = nullptr;
    bool viewAll_ = false;
    bool closing_ = false;
    bool hiddenUntilReady_ = false;
    bool progressShown_ = false;
    int selectedLegend_ = 0;
};

} // namespace orvane::app
