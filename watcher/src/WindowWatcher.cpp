#include "orvane/watcher/WindowWatcher.h"

#include "orvane/watcher/EventRecords.h"
#include "orvane/watcher/OutlookAttachment.h"
#include "orvane/watcher/PdfTitle.h"
#include "orvane/watcher/ProcessFiles.h"
#include "orvane/watcher/Properties.h"
#include "orvane/watcher/TitleRules.h"
#include "orvane/watcher/WindowText.h"

#include <algorithm>
#include <cstdlib>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/platform/shell/FileStatus.h>
#include <sys/stat.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::watcher {

namespace {

namespace shell = platform::shell;
using platform::desktop::kExStyleMdiChild;
using platform::desktop::kStyleDialogFrame;
using platform::desktop::kStyleModalFrame;

constexpr int kPageLayoutApp = 1;
constexpr int kReaderApp = 6;
constexpr int kSpreadsheetApp = 9;
constexpr int kPresentationApp = 10;
constexpr int kMailClientApp = 11;
constexpr int kPresentationLaterApp = 22;

bool equalsIgnoringCase(std::u16string_view left, std::u16string_view right) {
    return vestrel::toLowerCopy(left) == vestrel::toLowerCopy(right);
}

std::string narrow(std::u16string_view text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}

std::optional<shell::FileStatus> statusOf(std::u16string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    return shell::readFileStatus(narrow(path));
}

// The last write time of the link itself, not of what it names.
std::optional<std::uint64_t> linkWriteTime(std::u16string_view path) {
    struct stat status {};
    if (path.empty() || ::lstat(narrow(path).c_str(), &status) != 0) {
        return std::nullopt;
    }
    return shell::unixTimeToFileTime(status.st_mtim.tv_sec,
                                     static_cast<std::uint32_t>(status.st_mtim.tv_nsec));
}

// Names programs give the file they write before renaming it over the
// document, and their lock files: never what a dialog saved.
bool isTemporaryFileName(std::u16string_view name) {
    const auto lower = vestrel::toLowerCopy(name);
    return lower.empty() || lower.front() == u'.' || lower.back() == u'~' ||
           lower.ends_with(u".tmp");
}

// The readings of a window title: the program's own title forms, else the
// one name the general rules give.
std::vector<ShownDocument> readingsOf(std::u16string_view title, int appId) {
    if (TitleRules::hasForms(appId)) {
        return TitleRules::readings(title, appId);
    }
    auto name = documentNameFromTitle(title, appId);
    if (name.empty()) {
        return {};
    }
    return {ShownDocument{std::move(name), {}}};
}

// The path of a file in a folder as a title shows it ("~" for the home
// folder); empty when the home folder is not known.
std::u16string pathIn(std::u16string_view folder, std::u16string_view name) {
    std::u16string path;
    if (folder.starts_with(u'~')) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return {};
        }
        path = vestrel::pathText(home) + std::u16string(folder.substr(1));
    } else {
        path = folder;
    }
    if (!path.ends_with(u'/')) {
        path.push_back(u'/');
    }
    return path + std::u16string(name);
}

// The files, in their order, whose own title is what the title shows (as
// the document's name, or that name and the extension a viewer adds).
std::vector<std::u16string> titledAsShown(const std::vector<std::u16string>& files,
                                          const std::vector<ShownDocument>& readings,
                                          std::u16string_view extension) {
    std::vector<std::u16string> found;
    for (const auto& file : files) {
        const auto own = pdfTitleOf(vestrel::pathBytes(file));
        if (own.empty()) {
            continue;
        }
        const bool shown = std::any_of(readings.begin(), readings.end(), [&](const auto& reading) {
            return reading.name == own || reading.name == own + u"." + std::u16string(extension);
        });
        if (shown) {
            found.push_back(file);
        }
    }
    return found;
}

bool isCopyPath(std::u16string_view path) {
    return !path.empty() && shell::isHandoverCopy(vestrel::pathBytes(path));
}

bool isMailLike(std::int32_t itemClass) {
    return itemClass == ItemRecord::kAppointment || itemClass == ItemRecord::kMailMessage ||
           itemClass == ItemRecord::kReport || itemClass == ItemRecord::kMeetingRequest;
}

bool isContactLike(std::int32_t itemClass) {
    return itemClass == ItemRecord::kContact || itemClass == ItemRecord::kDistributionList;
}

} // namespace

WindowWatcher::WindowWatcher(EventHookManager* manager, WindowWatcherEnvironment environment)
    : recentFiles_(environment.currentUser, environment.recentlyUsed),
      automation_(environment.automation, environment.runForeturn), manager_(manager),
      environment_(std::move(environment)), desktop_(*environment_.desktop) {
    if (manager_ != nullptr) {
        manager_->attach(this);
    }
    shellWindows_ = std::make_unique<SHWindows>(manager_, environment_.shellWindows,
                                                environment_.desktopFolders, environment_.ticks);
    executedFiles_.attachTo(manager_);
    openedFiles_.attachTo(manager_);
}

WindowWatcher::~WindowWatcher() {
    if (manager_ != nullptr) {
        manager_->detach(this);
    }
    shellWindows_.reset();
}

void WindowWatcher::onEvent(const EventHookMsg* message) {
    try {
        handle(*message);
    } catch (...) {
    }
}

void WindowWatcher::handle(const EventHookMsg& message) {
    switch (message.code) {
    case EventHookCode::foregroundIdle:
        onIdle();
        break;
    case EventHookCode::windowActivated:
        onActivated(static_cast<Hwnd>(message.data));
        break;
    case EventHookCode::windowDestroyed:
        onDestroyed(static_cast<Hwnd>(message.data));
        break;
    case EventHookCode::focusChanged:
        focusedWindow_ = static_cast<Hwnd>(message.data);
        break;
    case EventHookCode::processDetached:
        onProcessDetached(static_cast<std::uint32_t>(message.data));
        break;
    case EventHookCode::dialogNamesBegin:
        if (currentDialog_ != nullptr) {
            currentDialog_->clearNames();
            currentDialog_->namesRead = false;
        }
        break;
    case EventHookCode::dialogName:
        if (currentDialog_ != nullptr && message.value != 0) {
            currentDialog_->addName(message.valueText(), environment_.now());
            if (isInside(static_cast<Hwnd>(message.data), currentDialog_->window)) {
                currentDialog_->namesRead = true;
                if (const auto it = documentWindows_.find(currentDialog_->documentWindow);
                    it != documentWindows_.end()) {
                    dialogsShown_.insert(it->second->ownerProcess);
                }
            }
        }
        break;
    case EventHookCode::fileWritten:
        if (message.data != 0) {
            onFileWritten(message.dataText());
        }
        break;
    case EventHookCode::itemRenamed:
    case EventHookCode::itemMoved:
        // Programs save into a temporary file and rename it over the name.
        if (message.value != 0) {
            onFileWritten(message.valueText());
        }
        break;
    case EventHookCode::shortcutCreated:
        if (message.data != 0 && message.value != 0) {
            onShortcut(message.dataText(), message.valueText());
        }
        break;
    case EventHookCode::mailClientItem:
        onMailItem(message.dataAs<ItemRecord>());
        break;
    default:
        break;
    }
}

void WindowWatcher::setActiveDialogHook(Hwnd dialog, Hwnd titleSource) {
    if (environment_.setActiveDialogHook) {
        environment_.setActiveDialogHook(dialog, titleSource);
    }
}

void WindowWatcher::onActivated(Hwnd window) {
    const auto className = readClassName(desktop_, window);
    if (desktop_.parent(window) == 0 && !className.starts_with(u'#')) {
        currentDialog_ = nullptr;
        setActiveDialogHook(0, 0);
        lastActivatedWindow_ = window;
        activatedSincePass_ = true;
        AppTitle* application = applicationFor(window);
        if (currentApplication_ == nullptr ||
            currentApplication_->processId != application->processId) {
            currentApplication_ = application;
            manager_->notify(EventHookCode::applicationChanged, nullptr, nullptr);
        }
        ignoreDocuments_ = false;
        if (Properties::isShellWindowApp(application->appId)) {
            ignoreDocuments_ = true;
            shellWindows_->track(window);
        } else {
            shellWindows_->stopTracking();
            currentDocument_ = nullptr;
        }
        const auto& neverWatched = Properties::instance().neverWatchedClasses();
        if (application->appId == -1 ||
            Properties::handlingOf(application->appId) == kMailClientApp ||
            neverWatched.find(application->className) != std::u16string::npos) {
            currentDocument_ = nullptr;
            ignoreDocuments_ = true;
        }
        return;
    }
    if ((desktop_.style(window) & (kStyleDialogFrame | kStyleModalFrame)) == 0) {
        return;
    }
    if (const auto it = openDialogs_.find(window); it != openDialogs_.end()) {
        currentDialog_ = it->second.get();
        setActiveDialogHook(window, currentDialog_->titleSource);
        return;
    }
    const int kind = dialogKindFor(window);
    if (kind == 0) {
        return;
    }
    auto dialog = std::make_unique<DialogTitle>(
        window, currentDocument_ != nullptr ? currentDocument_->window : 0, kind);
    dialog->titleSource = focusedWindow_;
    dialog->openedTime = environment_.now();
    currentDialog_ = dialog.get();
    openDialogs_[window] = std::move(dialog);
    setActiveDialogHook(window, focusedWindow_);
}

AppTitle* WindowWatcher::applicationFor(Hwnd window) {
    const std::uint32_t processId = desktop_.processOf(window);
    auto& slot = applications_[processId];
    if (!slot) {
        slot = std::make_unique<AppTitle>(desktop_, processId, window);
    }
    slot->update(desktop_, window);
    return slot.get();
}

int WindowWatcher::dialogKindFor(Hwnd window) const {
    auto key = vestrel::toLowerCopy(readTitle(desktop_, window));
    if (currentApplication_ != nullptr && currentApplication_->appId == kPageLayoutApp) {
        key.insert(key.begin(), u'1');
    }
    const auto titles = Properties::instance().dialogTitles();
    const auto it = titles.find(key);
    return it == titles.end() ? 0 : static_cast<int>(it->second);
}

void WindowWatcher::onDestroyed(Hwnd window) {
    if (const auto it = documentWindows_.find(window); it != documentWindows_.end()) {
        auto record = std::move(it->second);
        documentWindows_.erase(it);
        manager_->notify(EventHookCode::documentWindowGone, record.get(), nullptr);
        closedDialogs_.remove_if(
            [&](const auto& dialog) { return dialog->documentWindow == window; });
        if (currentDocument_ == record.get()) {
            currentDocument_ = nullptr;
        }
    }
    if (const auto it = openDialogs_.find(window); it != openDialogs_.end()) {
        auto record = std::move(it->second);
        openDialogs_.erase(it);
        currentDialog_ = nullptr;
        setActiveDialogHook(0, 0);
        closedDialogs_.clear();
        record->closedTick = environment_.ticks();
        debugLine(std::string("the dialog closed, ") +
                  (record->namesRead ? "its names read" : "no names read from it"));
        closedDialogs_.push_back(std::move(record));
        scheduleLook(*closedDialogs_.back());
        manager_->notify(EventHookCode::dialogClosed, closedDialogs_.back().get(), nullptr);
    }
}

void WindowWatcher::onProcessDetached(std::uint32_t processId) {
    const auto it = applications_.find(processId);
    if (it == applications_.end()) {
        return;
    }
    if (currentApplication_ == it->second.get()) {
        currentApplication_ = nullptr;
    }
    applications_.erase(it);
    heldFiles_.erase(processId);
    dialogsShown_.erase(processId);
}

void WindowWatcher::onIdle() {
    // The program may have retitled its window after the save: cheap, and
    // not held back with the pass.
    if (DialogTitle* dialog = savingDialog(); dialog != nullptr) {
        if (!dialog->writtenFiles.empty()) {
            relateSavedFile(*dialog, false);
        }
        relateShownFile(*dialog);
    }
    if (!activatedSincePass_ && environment_.ticks() - lastTick_ <= kIdleInterval) {
        return;
    }
    activatedSincePass_ = false;
    // Timed from the pass's start: a pass slowed by a program starting cold
    // must not hold back the report that follows a retitle made meanwhile.
    lastTick_ = environment_.ticks();
    checkActiveDocument();
}

void WindowWatcher::scheduleLook(const DialogTitle& closed) {
    if (!environment_.lookAgainAfter) {
        return;
    }
    const std::uint32_t waited = environment_.ticks() - closed.closedTick;
    environment_.lookAgainAfter(waited > kSaveAfterClose ? 1 : kSaveAfterClose - waited + 1);
}

void WindowWatcher::lookAgain() {
    if (closedDialogs_.empty() || currentDialog_ != nullptr) {
        return;
    }
    DialogTitle& closed = *closedDialogs_.back();
    if (savingDialog() == &closed) {
        // Asked a moment early: the wait is not over yet.
        scheduleLook(closed);
        return;
    }
    debugLine("the wait for the dialog's save is over: the window in front is looked at again");
    // The program may have shown its save only now, after the last report.
    relateShownFile(closed);
    activatedSincePass_ = true;
    onIdle();
}

void WindowWatcher::checkActiveDocument() {
    if (ignoreDocuments_) {
        return;
    }
    if (currentApplication_ == nullptr) {
        currentDocument_ = nullptr;
        return;
    }
    const Hwnd window = findDocumentWindow(
        lastActivatedWindow_, Properties::instance().childClassOf(currentApplication_->appId));
    if (window == 0) {
        currentDocument_ = nullptr;
        return;
    }
    WindowTitle* document = nullptr;
    if (const auto it = documentWindows_.find(window); it != documentWindows_.end()) {
        document = documentShownNow(*it->second, *currentApplication_);
    }
    if (document == nullptr) {
        document = createDocument(window, *currentApplication_);
    }
    if (document == nullptr) {
        currentDocument_ = nullptr;
        return;
    }
    document->seen = true;
    if (document == currentDocument_) {
        refresh(*document);
        return;
    }
    currentDocument_ = document;
    document->activatedTime = environment_.now();
    announce(*document);
}

// A window showing the copy of a message or a person makes that item
// active, the copy of an attachment that attachment (by its URL, which no
// other item shares); any other the document, by its path or by its name.
// A document never saved is no file and no item: nothing becomes active.
void WindowWatcher::announce(const WindowTitle& document) {
    if (document.path.empty() && isUnsavedDocumentName(document.documentName)) {
        debugLine("\"" + narrow(document.documentName) +
                  "\" is a document never saved: nothing becomes active");
        return;
    }
    std::u16string id;
    if (vestrel::parseMessageUrl(document.attachmentItem, id)) {
        const MessageTexts texts{id.c_str(), u"", u""};
        manager_->notify(EventHookCode::messageActive, &texts, nullptr);
        return;
    }
    if (vestrel::parseSmtpUrl(document.attachmentItem, id)) {
        manager_->notify(EventHookCode::personActive, nullptr, id.c_str());
        return;
    }
    if (!document.attachmentFirst.empty()) {
        announced_ =
            vestrel::makeAttachmentUrl(document.attachmentFirst, document.attachmentSecond.empty()
                                                                     ? document.attachmentName
                                                                     : document.attachmentSecond);
        manager_->notify(EventHookCode::documentNamed, announced_.c_str(), nullptr);
        return;
    }
    const bool isPath = document.describe(announced_);
    manager_->notify(isPath ? EventHookCode::fileActive : EventHookCode::documentNamed,
                     announced_.c_str(), nullptr);
}

Hwnd WindowWatcher::findDocumentWindow(Hwnd topLevel,
                                       const std::optional<std::u16string>& childClass) const {
    if (childClass && !childClass->empty()) {
        if (readClassName(desktop_, topLevel) == *childClass) {
            return topLevel;
        }
        const bool mdi = *childClass == u"MDIChild";
        for (const Hwnd window : desktop_.descendants(topLevel)) {
            if (mdi ? (desktop_.exStyle(window) & kExStyleMdiChild) != 0 &&
                          desktop_.isVisible(window)
                    : readClassName(desktop_, window) == *childClass) {
                return window;
            }
        }
        return 0;
    }
    const auto children = desktop_.children(topLevel);
    const bool hasClient = std::any_of(children.begin(), children.end(), [&](Hwnd child) {
        return readClassName(desktop_, child) == u"MDIClient";
    });
    if (!hasClient) {
        return topLevel;
    }
    for (const Hwnd window : desktop_.descendants(topLevel)) {
        if ((desktop_.exStyle(window) & kExStyleMdiChild) != 0 && desktop_.isVisible(window)) {
            return window;
        }
    }
    return 0;
}

WindowTitle* WindowWatcher::createDocument(Hwnd window, AppTitle& application) {
    const auto name = documentNameFromTitle(readTitle(desktop_, window), application.appId);
    if (name.empty()) {
        return nullptr;
    }
    if (application.appId == kSpreadsheetApp && equalsIgnoringCase(name, u"PDFWriter.xla")) {
        return nullptr;
    }
    // A window titled with its program's name alone (AbiWord's, until its
    // document is read) shows no document yet.
    const auto programs = programNamesOf(application.processId);
    if (std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
            return equalsIgnoringCase(name, vestrel::pathText(program));
        })) {
        return nullptr;
    }
    if (Properties::hasDocumentAutomation(application.appId)) {
        WindowTitle* document = makeWindowTitle(application, window, {});
        if (document != nullptr) {
            refresh(*document);
        }
        return document;
    }
    FileMatch match;
    const auto source = findDocumentFile(application.processId, application.appId,
                                         readTitle(desktop_, window), match);
    if (source != FileSource::none) {
        if (WindowTitle* document = makeWindowTitle(application, window, match.path)) {
            document->viewed = source == FileSource::viewer;
            return document;
        }
    }
    return makeWindowTitle(application, window, {});
}

// The file a program without automation shows in the window, for each
// reading of its title in turn: where the title shows a folder, the file of
// the name there and nowhere else; otherwise the one found by name, unless
// the name is that of a document never saved. A viewer whose title names no
// file shows the document its process has open.
WindowWatcher::FileSource WindowWatcher::findDocumentFile(std::uint32_t processId, int appId,
                                                          std::u16string_view title,
                                                          FileMatch& match) {
    if (findTabShown(processId, appId, title, match)) {
        return FileSource::viewer;
    }
    const auto readings = readingsOf(title, appId);
    for (const auto& shown : readings) {
        if (!shown.folder.empty()) {
            if (fileInfo(pathIn(shown.folder, shown.name), match)) {
                return FileSource::titlePath;
            }
        } else if (!isUnsavedDocumentName(shown.name) &&
                   findNamedFile(processId, appId, shown.name, match)) {
            return FileSource::name;
        }
    }
    if (Properties::handlingOf(appId) == kReaderApp &&
        findViewedDocument(processId, appId, readings, match)) {
        return FileSource::viewer;
    }
    return FileSource::none;
}

// The file of this name a program shows: the one its process holds open,
// else the one its command line names (what the program itself tells comes
// before any list), else the one its file history or the shell's opening
// tells, else the one that lies in its working folder.
bool WindowWatcher::findNamedFile(std::uint32_t processId, int appId, const std::u16string& name,
                                  FileMatch& match) {
    if (findOpenFile(processId, name, match) || findCommandLineFile(processId, name, match)) {
        return true;
    }
    FileQuery query;
    query.time = environment_.now();
    query.processId = processId;
    query.name = name;
    const bool fromHistory = lookUp(appId, query, match, LookupMode::nearestAccess);
    const bool fromShell = executedFiles_.find(query, match, fromHistory);
    return fromHistory || fromShell || findStartingFile(processId, name, match);
}

// A viewer whose tabs the desktop's bus describes by their files' paths
// tells which file its tab in front shows, whatever title several of them
// share.
bool WindowWatcher::findTabShown(std::uint32_t processId, int appId, std::u16string_view title,
                                 FileMatch& match) {
    if (!environment_.shownTab || Properties::handlingOf(appId) != kReaderApp) {
        return false;
    }
    const auto path = environment_.shownTab(processId, title);
    if (!path || !fileInfo(*path, match)) {
        return false;
    }
    match.processId = processId;
    return true;
}

// A viewer may title its window with the document's own title, which names
// no file. Its document is then the one file of its kind its process holds
// open; of several (tabs), the one whose own title the window shows (of
// several of that title, the one it opened last), else the one it was last
// seen to open; with none open, the last it was seen to open, else the last
// of its kind the desktop's list says its program used.
bool WindowWatcher::findViewedDocument(std::uint32_t processId, int appId,
                                       const std::vector<ShownDocument>& readings,
                                       FileMatch& match) {
    const auto extension = Properties::instance().documentExtensionOf(appId);
    if (extension.empty()) {
        return false;
    }
    const auto open = heldInOrder(processId, extension);
    const auto lastOpenedOf = [&](const std::vector<std::u16string>& files) {
        return openedFiles_.lastOpened(processId, [&](const std::u16string& opened) {
            return std::find(files.begin(), files.end(), opened) != files.end();
        });
    };
    std::u16string path;
    if (open.size() == 1) {
        path = open.front();
    } else if (!open.empty()) {
        const auto shown = titledAsShown(open, readings, extension);
        if (shown.size() == 1) {
            path = shown.front();
        } else if (!shown.empty()) {
            path = lastOpenedOf(shown);
            if (path.empty()) {
                path = shown.back();
            }
        } else {
            path = lastOpenedOf(open);
        }
    } else {
        const auto ofKind = [&](const std::u16string& file) {
            return extensionOf(file) == extension;
        };
        path = openedFiles_.lastOpened(processId, ofKind);
        if (path.empty()) {
            path = recentFiles_.lastUsedBy(processId, ofKind);
        }
    }
    if (path.empty() || !fileInfo(path, match)) {
        return false;
    }
    match.processId = processId;
    return true;
}

// The documents of the extension the process holds open, in the order the
// watcher first saw each held (those it saw at once in the order of their
// descriptors, which the system hands out in turn); newlyHeld gets those
// not seen before.
std::vector<std::u16string> WindowWatcher::heldInOrder(std::uint32_t processId,
                                                       std::u16string_view extension,
                                                       std::vector<std::u16string>* newlyHeld) {
    const auto open = openFilesWithExtension(processId, extension);
    auto& held = heldFiles_[processId];
    std::erase_if(held, [&](const std::u16string& path) {
        return std::find(open.begin(), open.end(), path) == open.end();
    });
    for (const auto& path : open) {
        if (std::find(held.begin(), held.end(), path) != held.end()) {
            continue;
        }
        held.push_back(path);
        if (newlyHeld != nullptr) {
            newlyHeld->push_back(path);
        }
    }
    return held;
}

// A viewer that opens another document of the title it shows keeps its
// title as it brings the new one forward: that one is shown now.
WindowTitle* WindowWatcher::newlyViewed(WindowTitle& document, AppTitle& application) {
    const auto extension = Properties::instance().documentExtensionOf(application.appId);
    if (extension.empty()) {
        return nullptr;
    }
    std::vector<std::u16string> newlyHeld;
    heldInOrder(application.processId, extension, &newlyHeld);
    const auto shown =
        titledAsShown(newlyHeld, readingsOf(document.title, application.appId), extension);
    FileMatch match;
    if (shown.empty() || shown.back() == document.path || !fileInfo(shown.back(), match)) {
        return nullptr;
    }
    WindowTitle* shownNow = makeWindowTitle(application, document.window, match.path);
    if (shownNow != nullptr) {
        shownNow->viewed = true;
    }
    return shownNow;
}

// A window whose title has come to show another file than its record's
// shows that document now (another tab, a file opened or made in the same
// window), whether the title changed in front or behind other windows: it
// gets a new record, so the document is announced instead of the one it
// showed before; a copy shown again is tied to its item again. Files are
// told apart by their full path: two files of one name are only told apart
// where the title shows the folder. The one retitle that is not another
// document is a save under a new name: while the window's save dialog is
// open or has just closed, it is left to the save relations.
WindowTitle* WindowWatcher::documentShownNow(WindowTitle& document, AppTitle& application) {
    if (document.usesAutomation) {
        return &document;
    }
    const auto title = readTitle(desktop_, document.window);
    if (title == document.title) {
        // Another tab of the same title in front tells itself on the bus
        // alone.
        WindowTitle* viewedNow = nullptr;
        if (FileMatch tab; findTabShown(application.processId, application.appId, title, tab)) {
            viewedNow = tab.path == document.path
                            ? &document
                            : makeWindowTitle(application, document.window, tab.path);
            if (viewedNow != nullptr) {
                viewedNow->viewed = true;
            }
        } else if (document.viewed) {
            viewedNow = newlyViewed(document, application);
        }
        return viewedNow != nullptr ? viewedNow : &document;
    }
    const auto shown = documentNameFromTitle(title, document.appId);
    if (shown.empty()) {
        return &document;
    }
    if (awaitsSave(document.window, shown)) {
        debugLine("\"" + narrow(shown) + "\" is left to the save dialog's wait");
        return &document;
    }
    FileMatch match;
    const auto source = findDocumentFile(application.processId, application.appId, title, match);
    const bool sameName = equalsIgnoringCase(shown, document.documentName);
    if (source == FileSource::none) {
        // Not a file yet (a new document) unless the name is the record's.
        match.path.clear();
        if (sameName) {
            return &document;
        }
    } else if (match.path == document.path || (sameName && source != FileSource::titlePath)) {
        return &document;
    }
    WindowTitle* shownNow = makeWindowTitle(application, document.window, match.path);
    if (shownNow == nullptr) {
        return &document;
    }
    shownNow->viewed = source == FileSource::viewer;
    return shownNow;
}

// Whether the window's document, now shown by that name, is being saved
// under a new name: its save dialog is open, or closed a moment ago without
// its save being seen yet, and, where the dialog's names were read, the name
// is one of them (any other is another document, the dialog cancelled).
bool WindowWatcher::awaitsSave(Hwnd window, std::u16string_view shown) const {
    const DialogTitle* dialog = savingDialog();
    return dialog != nullptr && dialog->documentWindow == window &&
           dialog->kind == static_cast<std::int32_t>(DialogKind::saveAs) &&
           (dialog->namesRead ? dialog->namesFile(shown) : guessesSave(*dialog));
}

// Whether a dialog whose names were not read is taken to have saved the
// file that appears around it, as the program holds it or titles its window
// after it: only for a program whose dialogs were never read, whose desktop
// tells no widget. A program whose dialogs were read shows them to the bus;
// its dialog closed before it could be read (a person quicker than a loaded
// machine) tells nothing, and a file made and opened meanwhile is another
// document.
bool WindowWatcher::guessesSave(const DialogTitle& dialog) const {
    if (dialog.namesRead) {
        return false;
    }
    const auto it = documentWindows_.find(dialog.documentWindow);
    return it == documentWindows_.end() || dialogsShown_.count(it->second->ownerProcess) == 0;
}

// Whether the window is one of the dialog's widgets: names from elsewhere
// (the window in front before it, or the dialog's own title, on a desktop
// that tells no widget) were not read from the dialog.
bool WindowWatcher::isInside(Hwnd window, Hwnd dialog) const {
    constexpr int kMaxDepth = 64;
    window = desktop_.parent(window);
    for (int depth = 0; window != 0 && depth < kMaxDepth; ++depth) {
        if (window == dialog) {
            return true;
        }
        window = desktop_.parent(window);
    }
    return false;
}

bool WindowWatcher::lookUp(int appId, const FileQuery& query, FileMatch& match, LookupMode mode) {
    return Properties::handlingOf(appId) == kReaderApp ? openedFiles_.find(query, match, mode)
                                                       : recentFiles_.find(query, match, mode);
}

WindowTitle* WindowWatcher::makeWindowTitle(AppTitle& application, Hwnd window,
                                            const std::u16string& path) {
    if (ignoreDocuments_) {
        return nullptr;
    }
    const Hwnd topLevel = desktop_.topLevelOf(window);
    if (path.empty() && std::find(excludedWindows_.begin(), excludedWindows_.end(), topLevel) !=
                            excludedWindows_.end()) {
        return nullptr;
    }
    auto title = readTitle(desktop_, window);
    auto name = documentNameFromTitle(title, application.appId);
    auto record = std::make_unique<WindowTitle>(
        desktop_, application.processId, window, std::move(title), std::move(name), path,
        std::u16string(), std::u16string(), std::u16string());
    if (!path.empty()) {
        tieToItem(*record);
    }
    auto& slot = documentWindows_[window];
    // A record replaced here must not stay current behind the watcher's back.
    if (slot && currentDocument_ == slot.get()) {
        currentDocument_ = nullptr;
    }
    slot = std::move(record);
    return slot.get();
}

// Ties the document's file to the item it is a copy of: the item it was
// tied to before, while the copy is there, else the item its announcement
// names, which is taken once and kept for the copy's path from then on.
bool WindowWatcher::tieToItem(WindowTitle& document) {
    const auto apply = [&](const CopyTie& tie) {
        document.setPathAndAttachment(document.path, tie.attachmentName, tie.attachmentSecond,
                                      tie.attachmentFirst);
        document.attachmentItem = tie.item;
    };
    if (const auto it = copies_.find(document.path); it != copies_.end()) {
        if (statusOf(document.path)) {
            apply(it->second);
            return true;
        }
        copies_.erase(it);
    }
    OutlookAttachment attachment(document.documentName, environment_.currentUser, document.path);
    if (!attachment.found() && isCopyPath(document.path)) {
        // Taken by a watcher that ran before: the copy's folder still tells.
        attachment = OutlookAttachment::ofCopy(document.path);
    }
    if (!attachment.found()) {
        return false;
    }
    const CopyTie tie{attachment.valueName(), attachment.displayName(), attachment.entryId(),
                      attachment.itemUrl()};
    apply(tie);
    // Kept only for a copy: a document of the user's own that an
    // announcement was once taken for stays their document.
    if (!attachment.copyPath().empty() || isCopyPath(document.path)) {
        std::erase_if(copies_, [](const auto& each) { return !statusOf(each.first); });
        copies_[document.path] = tie;
    }
    return true;
}

void WindowWatcher::refresh(WindowTitle& document) {
    if (document.usesAutomation) {
        refreshByAutomation(document);
    } else {
        refreshByHistory(document);
    }
}

void WindowWatcher::refreshByAutomation(WindowTitle& document) {
    std::u16string name, fullPath;
    bool unsaved = true;
    if (!automation_.activeDocument(document.appId, name, fullPath, unsaved)) {
        document.seen = false;
        return;
    }
    if (document.path.empty()) {
        if (unsaved) {
            if ((document.appId == kPresentationApp || document.appId == kPresentationLaterApp) &&
                document.refreshName(desktop_)) {
                currentDocument_ = nullptr;
            }
        } else if (!document.seen) {
            document.refreshName(desktop_);
            const OutlookAttachment attachment(name, environment_.currentUser);
            document.setPathAndAttachment(fullPath, attachment.valueName(),
                                          attachment.displayName(), attachment.entryId());
            document.attachmentItem = attachment.itemUrl();
            currentDocument_ = nullptr;
        } else {
            document.addRelation(desktop_, fullPath, FileRelation::kSavedAsRevision);
            notifyRelations(document);
        }
        return;
    }
    if (!unsaved && fullPath != document.path) {
        document.addRelation(desktop_, fullPath, FileRelation::kSavedAsRevision);
        notifyRelations(document);
    }
}

// A document's file, once known, stays its file: whether the window shows
// another file is its title's to tell (documentShownNow) and whether it was
// saved under a new name its save dialog's. A name found again in a history
// says neither (a tab of a file made a moment ago, a file of the same name
// in another folder), so the histories only find the first file of a
// document that had none.
void WindowWatcher::refreshByHistory(WindowTitle& document) {
    if (!document.path.empty()) {
        // The copy's announcement may come after the program showed it.
        if (document.attachmentFirst.empty() && document.attachmentItem.empty() &&
            isCopyPath(document.path) && tieToItem(document)) {
            currentDocument_ = nullptr;
        }
        return;
    }
    if (isUnsavedDocumentName(document.documentName)) {
        return;
    }
    FileMatch match;
    if (findDocumentFile(document.ownerProcess, document.appId,
                         readTitle(desktop_, document.window), match) == FileSource::none) {
        return;
    }
    document.addRelation(desktop_, match.path, FileRelation::kSavedAsRevision);
    notifyRelations(document);
    currentDocument_ = nullptr;
}

void WindowWatcher::notifyRelations(WindowTitle& document) {
    if (document.path.empty()) {
        return;
    }
    if (document.pendingFirstPath) {
        if (!document.attachmentFirst.empty()) {
            raiseRelation(
                EventHookCode::attachmentRevisionRelation,
                vestrel::makeAttachmentUrl(document.attachmentFirst, document.attachmentSecond),
                vestrel::makeFileUrl(document.path));
        } else {
            const auto url = vestrel::makeFileUrl(document.path);
            manager_->notify(EventHookCode::saveSyncRelation, nullptr, url.c_str());
        }
        document.pendingFirstPath = false;
        document.clearAttachment();
        currentDocument_ = nullptr;
    }
    for (const auto& relation : document.relations) {
        if (relation->relation() == FileRelation::kSavedAsRevision ||
            relation->relation() == FileRelation::kSavedAsRendition) {
            raiseRelation(relation->relation() == FileRelation::kSavedAsRevision
                              ? EventHookCode::revisionRelation
                              : EventHookCode::renditionRelation,
                          vestrel::makeFileUrl(relation->path()),
                          vestrel::makeFileUrl(document.path));
            currentDocument_ = nullptr;
        }
    }
    document.clearRelations();
}

void WindowWatcher::raiseRelation(EventHookCode code, const std::u16string& first,
                                  const std::u16string& second) {
    manager_->notify(code, first.c_str(), second.c_str());
}

void WindowWatcher::onShortcut(const char16_t* shortcut, const char16_t* target) {
    const std::u16string targetPath(target);
    const auto name = fileNameOf(targetPath);
    const auto status = statusOf(targetPath);
    if (status && status->directory) {
        return;
    }
    if (currentDialog_ != nullptr && (!status || currentDialog_->namesTime > status->lastWrite)) {
        if (documentWindows_.count(currentDialog_->documentWindow) != 0) {
            for (auto& each : currentDialog_->names) {
                if (!each.empty() && equalsIgnoringCase(each, name)) {
                    each.clear();
                }
            }
            currentDialog_->saveTick = environment_.ticks();
        }
        return;
    }
    const auto linkWritten = linkWriteTime(shortcut);
    if (!linkWritten) {
        return;
    }
    for (const auto& dialog : closedDialogs_) {
        const auto it = documentWindows_.find(dialog->documentWindow);
        if (dialog->saveTick != 0 || it == documentWindows_.end()) {
            continue;
        }
        WindowTitle& document = *it->second;
        for (auto& each : dialog->names) {
            if (each.empty() || !equalsIgnoringCase(each, name) ||
                dialog->namesTime >= *linkWritten) {
                continue;
            }
            document.addRelation(desktop_, targetPath, dialog->kind);
            notifyRelations(document);
            each.clear();
        }
    }
}

// The dialog a file that appears now may have been saved through: the open
// one, else the last one closed a moment ago, as long as it saved nothing.
DialogTitle* WindowWatcher::savingDialog() const {
    if (currentDialog_ != nullptr) {
        return currentDialog_->saveTick == 0 ? currentDialog_ : nullptr;
    }
    if (closedDialogs_.empty()) {
        return nullptr;
    }
    DialogTitle& closed = *closedDialogs_.back();
    const bool recent = environment_.ticks() - closed.closedTick <= kSaveAfterClose;
    return closed.saveTick == 0 && recent ? &closed : nullptr;
}

// Where no shortcut tells which file a dialog saved (Linux), a file that
// appears while it is open or just after is its save once its document's
// program holds that file open, or once the document's window is titled
// after it.
void WindowWatcher::onFileWritten(std::u16string path) {
    DialogTitle* dialog = savingDialog();
    if (dialog == nullptr || isTemporaryFileName(fileNameOf(path))) {
        return;
    }
    const auto document = documentWindows_.find(dialog->documentWindow);
    if (document == documentWindows_.end()) {
        return;
    }
    if (guessesSave(*dialog) && holdsOpen(document->second->ownerProcess, path)) {
        dialog->writtenFiles.clear();
        dialog->writtenFiles.push_back(std::move(path));
        relateSavedFile(*dialog, true);
        return;
    }
    if (dialog->writtenFiles.size() < kWrittenFilesLimit) {
        dialog->writtenFiles.push_back(std::move(path));
    }
    relateSavedFile(*dialog, false);
}

// Relates the dialog's first written file that bears a name read from the
// dialog; where none was read, the first that its program holds (held) or
// that its document window is now titled after. The dialog has then saved.
void WindowWatcher::relateSavedFile(DialogTitle& dialog, bool heldByProgram) {
    const auto it = documentWindows_.find(dialog.documentWindow);
    if (it == documentWindows_.end()) {
        return;
    }
    WindowTitle& document = *it->second;
    const auto shown = documentNameFromTitle(readTitle(desktop_, document.window), document.appId);
    if (!dialog.namesRead && !guessesSave(dialog)) {
        return;
    }
    for (const auto& path : dialog.writtenFiles) {
        if (dialog.namesRead ? !dialog.namesFile(fileNameOf(path))
                             : !heldByProgram && (shown.empty() ||
                                                  !equalsIgnoringCase(fileNameOf(path), shown))) {
            continue;
        }
        const std::u16string saved = path;
        dialog.writtenFiles.clear();
        dialog.saveTick = environment_.ticks();
        document.addRelation(desktop_, saved, dialog.kind);
        notifyRelations(document);
        return;
    }
}

// The file a document window's title shows with its folder, else the one
// of the name the title shows that its program holds open; empty when
// neither names one.
std::u16string WindowWatcher::fileShownIn(const WindowTitle& document) const {
    for (const auto& shown : readingsOf(readTitle(desktop_, document.window), document.appId)) {
        FileMatch match;
        if (!shown.folder.empty() ? fileInfo(pathIn(shown.folder, shown.name), match)
                                  : findOpenFile(document.ownerProcess, shown.name, match)) {
            return match.path;
        }
    }
    return {};
}

// A file saved where no change of files is heard (outside the home folder)
// is known only by what its program shows: the dialog saved the file its
// document window is now titled after, or its program holds open, when that
// file bears a name read from the dialog and was written since the dialog
// came up. Without names read from the dialog nothing tells a save from a
// cancelled dialog followed by another document, so nothing is related.
void WindowWatcher::relateShownFile(DialogTitle& dialog) {
    if (!dialog.namesRead || dialog.saveTick != 0) {
        return;
    }
    const auto it = documentWindows_.find(dialog.documentWindow);
    if (it == documentWindows_.end()) {
        return;
    }
    WindowTitle& document = *it->second;
    const auto path = fileShownIn(document);
    if (path.empty() || path == document.path || !dialog.namesFile(fileNameOf(path))) {
        return;
    }
    const auto status = statusOf(path);
    if (!status || status->lastWrite < dialog.openedTime) {
        return;
    }
    dialog.writtenFiles.clear();
    dialog.saveTick = environment_.ticks();
    document.addRelation(desktop_, path, dialog.kind);
    notifyRelations(document);
}

void WindowWatcher::onMailItem(const ItemRecord* record) {
    if (record == nullptr) {
        manager_->notify(EventHookCode::nothingActive, nullptr, nullptr);
        return;
    }
    const auto window = static_cast<Hwnd>(record->classOrWindow);
    if (record->state == ItemRecord::kEditorActivated) {
        excludedWindows_.push_back(window);
        return;
    }
    if (record->state == ItemRecord::kEditorClosing) {
        if (const auto it = std::find(excludedWindows_.begin(), excludedWindows_.end(), window);
            it != excludedWindows_.end()) {
            excludedWindows_.erase(it);
        }
        return;
    }
    const bool hasTexts = record->hasTexts();
    if (isMailLike(record->classOrWindow)) {
        if (hasTexts) {
            const MessageTexts texts{record->entryId.c_str(), record->subject.c_str(),
                                     record->topic.c_str()};
            manager_->notify(EventHookCode::messageActive, &texts, nullptr);
        }
    } else if (isContactLike(record->classOrWindow)) {
        if (record->state == ItemRecord::kSavedItem) {
            manager_->notify(EventHookCode::personActive, record->entryId.c_str(),
                             record->subject.c_str());
        } else if (record->state == ItemRecord::kNewItem) {
            manager_->notify(EventHookCode::personActive, nullptr, record->subject.c_str());
        }
    } else {
        manager_->notify(EventHookCode::nothingActive, nullptr, nullptr);
    }
}

} // namespace orvane::watcher
