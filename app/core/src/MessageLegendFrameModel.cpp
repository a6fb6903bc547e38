#include "orvane/app/MessageLegendFrameModel.h"

#include "orvane/app/FrameTexts.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/LegendSignalCatcher.h"
#include "orvane/app/PathFunctions.h"

#include <orvane/app/ConnectionHost.h>
#include <orvane/app/LegendView.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <span>

namespace orvane::app {

namespace winmsg = platform::winmsg;

MessageLegendFrameModel::MessageLegendFrameModel(ConnectionHost& host, LegendView& legendView,
                                                 MessageLegendFrameView& frameView,
                                                 DMUI_CSettings& settings, Options options)
    : view_(frameView), settings_(settings),
      serverReadyMessage_(winmsg::registerWindowMessage(kServerReadyMessageName)) {
    LegendFlowHooks hooks = LegendFlowHooks::system([this] {
        return vestrel::Ref<VovavAroziProxy>::retain(connection_ ? connection_->proxy().get()
                                                                 : nullptr);
    });
    hooks.seekerHold = std::move(options.seekerHold);
    flow_ = std::make_unique<LegendFlow>(legendView, host.windowHandle(), std::move(hooks));
    connection_ = std::make_unique<ServerConnection>(host, std::move(options.serverUrl),
                                                     std::move(options.errorTextFolder),
                                                     std::move(options.makeLink));
    connection_->setObserver(flow_->observer());
}

MessageLegendFrameModel::~MessageLegendFrameModel() {
    close();
}

void MessageLegendFrameModel::start() {
    settings_.load();
}

void MessageLegendFrameModel::close() {
    connection_.reset();
    flow_->close(LegendFlow::kExitWait);
}

winmsg::LResult MessageLegendFrameModel::windowProc(const winmsg::Message& message) {
    if (serverReadyMessage_ != 0 && message.message == serverReadyMessage_) {
        return connection_->onServerUp(message.wParam, message.lParam);
    }
    if (message.message == LegendSignalCatcher::kServerSignalMessage) {
        return connection_->onServerSignal(message.wParam);
    }
    flow_->handleMessage(message.message, message.wParam);
    return 0;
}

void MessageLegendFrameModel::setFollowing(bool following) {
    following_ = following;
    flow_->setFollowing(following);
}

FrameCommandContext MessageLegendFrameModel::commandContext() const {
    FrameCommandContext context = view_.windowCommandContext();
    context.following = following_;
    context.advancedUI = settings_.advancedUI != 0;
    return context;
}

CommandState MessageLegendFrameModel::commandState(int command) const {
    return frameCommandState(command, commandContext());
}

void MessageLegendFrameModel::onCommand(int command) {
    if (view_.paneTakesCommand(command)) {
        view_.updateStatusText();
        return;
    }
    const FrameCommandContext context = commandContext();
    if (!frameCommandState(command, context).enabled) {
        return;
    }
    switch (command) {
    case kCmdShowMessages:
    case kCmdShowFiles:
    case kCmdShowPeople:
        view_.showLegend(command - kCmdShowMessages);
        break;
    case kCmdViewAll:
        if (context.viewAll) {
            // Leaving View All always comes back to the messages.
            view_.setViewAll(false);
            view_.showLegend(kMessageLegend);
        } else {
            view_.setViewAll(true);
        }
        break;
    case kCmdStatusWindow:
        view_.setStatusWindowVisible(!context.statusWindowVisible);
        break;
    case kCmdWatchApplications:
        setFollowing(!following_);
        break;
    case kCmdLockWindow:
        view_.pinFromLockButton();
        break;
    case kCmdFileOpen:
        openFile();
        break;
    case kCmdSaveProject:
        saveProject();
        break;
    case kCmdCopy:
        if (context.comboEditHasSelection) {
            view_.copyComboText();
        } else {
            view_.copyMessageText();
        }
        break;
    case kCmdCut:
        view_.cutComboText();
        break;
    case kCmdPaste:
        view_.pasteComboText();
        break;
    case kCmdSelectAll:
        view_.selectAllInCurrentPane();
        break;
    case kCmdAbout:
        view_.showAbout();
        break;
    case kCmdTrollOutlook:
        connection_->startMailCrawl();
        break;
    case kCmdOptions:
        view_.showOptions();
        break;
    case kCmdMakeToken:
    case kCmdNewGroup:
    case kCmdUndo:
    case kCmdRedo:
        view_.beep();
        break;
    default:
        break;
    }
}

void MessageLegendFrameModel::openFile() {
    const std::u16string path = view_.chooseFileToOpen(defaultFolder());
    if (path.empty()) {
        return;
    }
    view_.openDocument(path);
    rememberFolderOf(path);
}

void MessageLegendFrameModel::saveProject() {
    const std::u16string folder = defaultFolder();
    setFollowing(false);
    const std::u16string path = view_.chooseProjectName(folder);
    if (!path.empty()) {
        saveProjectAs(path);
    }
    setFollowing(true);
}

void MessageLegendFrameModel::saveProjectAs(const std::u16string& chosen) {
    const std::u16string path = withProjectExtension(chosen);
    view_.saveProject(path);
    rememberFolderOf(path);
}

StartPlacement MessageLegendFrameModel::startPlacement(ScreenSize screen,
                                                       const FrameMargins& margins,
                                                       std::span<const Rect> screens) {
    KVRX_CRegistry registry;
    std::optional<std::vector<std::uint8_t>> stored;
    if (registry.open(kRegistryApplication, kRegistryCompany)) {
        stored = registry.readExactBytes(kWindowStateValue, AppBarState::kRecordSize);
    }
    std::optional<std::span<const std::uint8_t>> bytes;
    if (stored) {
        bytes = std::span<const std::uint8_t>(*stored);
    }
    firstStart_ = !stored;
    return app::startPlacement(bytes, screen, margins, settings_.advancedUI != 0, screens);
}

void MessageLegendFrameModel::saveWindowState(AppBarState record) {
    record.size = AppBarState::kRecordSize;
    KVRX_CRegistry registry;
    if (registry.open(kRegistryApplication, kRegistryCompany)) {
        registry.writeBinary(kWindowStateValue, encodeAppBarState(record));
    }
}

std::u16string MessageLegendFrameModel::defaultFolder() const {
    KVRX_CRegistry registry;
    return registry.open(kRegistryApplication, kRegistryCompany)
               ? registry.readString(kDefaultPathValue, u"")
               : std::u16string();
}

void MessageLegendFrameModel::rememberFolderOf(const std::u16string& path) {
    KVRX_CRegistry registry;
    if (registry.open(kRegistryApplication, kRegistryCompany)) {
        registry.writeString(kDefaultPathValue, getPathDirectory(path));
    }
}

std::optional<ColumnWidthStore> MessageLegendFrameModel::columnWidthStore() {
    return ColumnWidthStore(
        platform::registry::RegistryKey::root(platform::registry::RootKey::currentUser));
}

} // namespace orvane::app
