#include "orvane/watcher/ServerBridge.h"

#include "orvane/watcher/EventRecords.h"
#include "orvane/watcher/ShellUtilities.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <orvane/model/FileInstance.h>
#include <orvane/model/HasRendition.h>
#include <orvane/model/HasRevision.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <orvane/model/SaveSync.h>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/platform/shell/FileStatus.h>
#include <orvane/rpc/RpcTransport.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vestrel/NounUrl.h>
#include <vestrel/NumberText.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::watcher {

namespace process = platform::process;
using vestrel::BaseError;
using vestrel::Ref;

namespace {

constexpr std::size_t kMaxTopicLength = 255;
// The data server runs on this machine: an answer that has not come within a few seconds will
// not come, and the watcher's one thread must stay free to end within its own stop time.
constexpr platform::http::Timeouts kLocalServerTimeouts{.connect = std::chrono::seconds(2),
                                                        .send = std::chrono::seconds(5),
                                                        .header = std::chrono::seconds(5),
                                                        .body = std::chrono::seconds(5),
                                                        .total = std::chrono::seconds(8)};

bool isEmpty(const char16_t* text) {
    return text == nullptr || text[0] == 0;
}

std::u16string_view view(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

bool isZero(const vestrel::DateTime& date) {
    return date == vestrel::DateTime();
}

Ref<FileInstance> newFile() {
    return Ref<FileInstance>::adopt(new FileInstance);
}

// A name or path as the data server stores and shows it: a byte that is
// not UTF-8, and a control character (a line break in a file's name breaks
// every line a program writes it into), shows as U+FFFD.
std::u16string storedText(std::u16string_view text) {
    auto stored = vestrel::pathDisplayText(text);
    for (char16_t& unit : stored) {
        if (unit < 0x20 || unit == 0x7F) {
            unit = u'\uFFFD';
        }
    }
    return stored;
}

// A file noun with its name, path and URL. The URL keeps the path's exact
// bytes; name and path are texts.
Ref<FileInstance> fileAt(std::u16string_view path, std::u16string_view name) {
    auto file = newFile();
    file->setName(storedText(name));
    file->setURL(vestrel::makeFileUrl(path));
    file->setPath(storedText(path));
    return file;
}

// A browser's page of a web server, named by its address ("http://...",
// any scheme but a local file's): no path on this machine.
bool isWebAddress(std::u16string_view location) {
    const auto end = location.find(u"://");
    if (end == std::u16string_view::npos || end == 0 || location.substr(0, end) == u"file") {
        return false;
    }
    return std::all_of(
        location.begin(), location.begin() + static_cast<std::ptrdiff_t>(end), [](char16_t unit) {
            return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                   (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.';
        });
}

// A page is an item by its address, kept escaped as the browser gave it
// (a control character escaped too), and named by the last part of its
// path, else its server; it has no path.
Ref<FileInstance> webPageAt(std::u16string_view address) {
    std::u16string url;
    for (const char16_t unit : address) {
        if (unit < 0x20 || unit == 0x7F) {
            static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
            url += {u'%', kDigits[unit >> 4], kDigits[unit & 0xF]};
        } else {
            url.push_back(unit);
        }
    }
    auto where = address.substr(address.find(u"://") + 3);
    where = where.substr(0, where.find_first_of(u"?#"));
    if (const auto slash = where.rfind(u'/');
        slash != std::u16string_view::npos && slash + 1 < where.size()) {
        where = where.substr(slash + 1);
    } else {
        where = where.substr(0, where.find(u'/'));
    }
    auto page = newFile();
    page->setURL(url);
    page->setName(storedText(vestrel::urlUnescape(where)));
    return page;
}

// As fileAt, with what the file itself tells: its size and its times, as
// the Files legend shows them.
Ref<FileInstance> fileWithDetailsAt(std::u16string_view path) {
    auto file = fileAt(path, fileNameOf(path));
    if (const auto status = platform::shell::readFileStatus(vestrel::pathBytes(path))) {
        if (status->created != 0) {
            file->setCreationDate(platform::shell::fileTimeToDateTime(status->created));
        }
        file->setLastModified(platform::shell::fileTimeToDateTime(status->lastWrite));
        file->setSize(static_cast<std::int64_t>(status->size));
    }
    return file;
}

// The texts of the active-document events are names and paths as they
// stand (a "%20" in them is part of the name), except a local file URL,
// such as a browser's page, which stands for its path.
std::u16string documentText(std::u16string_view text) {
    if (const auto path = vestrel::fileUrlPath(vestrel::pathBytes(text))) {
        return vestrel::pathText(*path);
    }
    return std::u16string(text);
}

// A copy handed to a desktop program (an opened attachment, a message or a
// person's card) is never a document of its own: the watcher makes the
// item it was made for active, or leaves the active item as it is.
bool isCopy(std::u16string_view path) {
    if (!platform::shell::isHandoverCopy(vestrel::pathBytes(path))) {
        return false;
    }
    debugLine("\"" + vestrel::toNarrow(path, vestrel::kEncodingUtf8) +
              "\" is a copy handed to a program, not a document");
    return true;
}

bool isCopyUrl(const char16_t* url) {
    const auto path = url == nullptr ? std::nullopt : vestrel::parseFileUrl(url);
    return path && isCopy(vestrel::pathText(*path));
}

} // namespace

std::filesystem::path startupProgramIn(const std::filesystem::path& programFolder) {
    return programFolder / "server-home" / "bin" / "startup";
}

std::function<bool(std::string_view)> startupLauncher(const std::filesystem::path& startup) {
    return [startup](std::string_view option) {
        process::SpawnOptions options;
        options.workingFolder = startup.parent_path();
        options.standardInput = process::Stream::null;
        options.standardOutput = process::Stream::null;
        options.standardError = process::Stream::null;
        return !process::startDetached(startup, {std::string(option)}, options);
    };
}

std::uint32_t tickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::u16string stripTopic(std::u16string_view topic) {
    std::u16string stripped;
    for (const char16_t c : topic) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            continue;
        }
        if (stripped.size() == kMaxTopicLength) {
            break;
        }
        stripped.push_back(c);
    }
    return stripped;
}

ServerBridge::ServerBridge(EventHookManager* hub, ServerBridgeEnvironment environment)
    : hub_(hub), environment_(std::move(environment)) {
    if (hub_ != nullptr) {
        hub_->attach(this);
    }
    proxy_ = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    setTransportTimeouts(kLocalServerTimeouts);
    connect();
    startWindow_ = now();
    if (connected_) {
        ready_ = true;
    } else {
        startServer();
        lost();
    }
    vestrel::drainMainReleasePool();
}

ServerBridge::~ServerBridge() {
    if (hub_ != nullptr) {
        hub_->detach(this);
    }
    try {
        stopServer(false);
    } catch (...) {
    }
    current_.reset();
    proxy_.reset();
}

BaseError* ServerBridge::connect() {
    BaseError* error = environment_.serverUrl.empty()
                           ? proxy_->attachToDefaultInterface()
                           : proxy_->attachToInterface(environment_.serverUrl.c_str());
    connected_ = error == nullptr;
    if (connected_) {
        followServer();
    }
    return error;
}

// The server that answers, or the one a start is bringing up, is the one to
// follow, so that its end is noticed even before it answered; one followed
// already stays followed until it ends.
void ServerBridge::followServer() {
    if (!environment_.findServer) {
        return;
    }
    const auto pid = environment_.findServer();
    if (!pid || (*pid == followedPid_ && followed_)) {
        return;
    }
    platform::UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));
    if (!fd) {
        return;
    }
    followed_ = std::move(fd);
    followedPid_ = *pid;
    ++followGeneration_;
}

void ServerBridge::say(const std::string& line) const {
    if (environment_.say) {
        environment_.say(line);
    } else {
        std::fprintf(stderr, "orvhelper: %s\n", line.c_str());
    }
}

void ServerBridge::serverEnded() {
    if (!followed_) {
        return;
    }
    followed_.reset();
    ++followGeneration_;
    // Until a new server publishes its own, the files name a port anyone
    // may take now.
    const auto port = environment_.publishedPort ? environment_.publishedPort() : std::nullopt;
    if (port && environment_.removeServerFiles) {
        environment_.removeServerFiles(*port);
    }
    if (ending_) {
        return;
    }
    const std::string which = "the data server (process " + std::to_string(followedPid_) + ")";
    const std::uint32_t time = now();
    if (ended_ && time - lastEnd_ < kEndMemory) {
        endPause_ = std::min(std::max(endPause_ * 2, kFirstEndPause), kLongestEndPause);
    } else {
        endPause_ = 0;
    }
    ended_ = true;
    lastEnd_ = time;
    ready_ = false;
    connected_ = false;
    if (endPause_ == 0) {
        say(which + " ended; it is started again");
        restartServer();
        lost();
        return;
    }
    say(which + " ended again; it is started again in " + std::to_string(endPause_ / 1000) + " s");
    restartDue_ = true;
    restartAt_ = time + endPause_;
    retryDelay_ = kFirstRetry;
    if (environment_.scheduleRetry) {
        environment_.scheduleRetry(endPause_);
    }
}

// A server that ended is started again whatever the limit on starts says:
// the growing pause keeps one that keeps ending from being started over and
// over.
void ServerBridge::restartServer() {
    restartDue_ = false;
    lastStart_ = now();
    if (!environment_.launch || !environment_.launch("-start")) {
        say("the data server cannot be started");
    }
}

bool ServerBridge::startServer() {
    const std::uint32_t time = now();
    if (time - startWindow_ >= kStartWindow) {
        startWindow_ = time;
        startCount_ = 0;
    } else if (startCount_ >= kStartsPerWindow) {
        startFailed_ = true;
        return false;
    }
    ++startCount_;
    lastStart_ = time;
    if (!environment_.launch || !environment_.launch("-start")) {
        startFailed_ = true;
        return false;
    }
    return true;
}

void ServerBridge::stopServer(bool force) {
    ending_ = true;
    if (!force && environment_.mainProgramRunning && environment_.mainProgramRunning()) {
        return;
    }
    if (environment_.launch && environment_.launch("-stop") && environment_.awaitServerEnd) {
        environment_.awaitServerEnd();
    }
}

void ServerBridge::onEvent(const EventHookMsg* message) {
    try {
        if (!ready_) {
            ready_ = message->code == EventHookCode::serverReady;
        } else if (!connected_) {
            if (now() - lastCheck_ > kCheckInterval) {
                lastCheck_ = now();
                connect();
            }
        } else if (!startFailed_) {
            BaseError* error = handle(*message);
            if (error != nullptr || now() - lastCheck_ > kCheckInterval) {
                checkLiveness();
            }
        }
    } catch (...) {
    }
    vestrel::drainMainReleasePool();
}

void ServerBridge::checkLiveness() {
    bool alive = false;
    if (proxy_->isAlive(alive) != nullptr && !alive) {
        ready_ = false;
        // A server that answers the reconnection is up after all: starting
        // another one would only fight it for the store.
        if (connect() == nullptr) {
            ready_ = true;
        } else {
            startServer();
            lost();
        }
    }
    lastCheck_ = now();
}

// The server no longer answers: a running server never broadcasts that it
// is ready again, so the bridge tries it on its own.
void ServerBridge::lost() {
    retryDelay_ = kFirstRetry;
    if (environment_.scheduleRetry) {
        environment_.scheduleRetry(retryDelay_);
    }
}

// A start the limit allows, without the refusal that disables the bridge.
bool ServerBridge::mayStart() const {
    return now() - startWindow_ >= kStartWindow || startCount_ < kStartsPerWindow;
}

void ServerBridge::retry() {
    try {
        // A start brings a server up: followed from now on, even before it
        // answers.
        followServer();
        if (ending_ || retryDelay_ == 0 || (ready_ && connected_)) {
            retryDelay_ = 0;
        } else if (restartDue_) {
            if (static_cast<std::int32_t>(now() - restartAt_) >= 0) {
                restartServer();
                lost();
            } else if (environment_.scheduleRetry) {
                environment_.scheduleRetry(restartAt_ - now());
            }
        } else if (connect() == nullptr) {
            ready_ = true;
            retryDelay_ = 0;
            lastCheck_ = now();
        } else {
            if (now() - lastStart_ >= kStartPatience && mayStart()) {
                startServer();
            }
            retryDelay_ = std::min(retryDelay_ * 2, kLongestRetry);
            if (environment_.scheduleRetry) {
                environment_.scheduleRetry(retryDelay_);
            }
        }
    } catch (...) {
    }
    vestrel::drainMainReleasePool();
}

BaseError* ServerBridge::handle(const EventHookMsg& message) {
    switch (message.code) {
    case EventHookCode::itemRenamed:
    case EventHookCode::itemMoved:
        return modifyFile(message.dataText(), message.valueText());
    case EventHookCode::itemDeleted:
        return trashFile(message.dataText());
    case EventHookCode::itemRestored:
        return addFile(message.dataText());
    case EventHookCode::documentWindowGone:
    case EventHookCode::nothingActive:
        return clearActive();
    case EventHookCode::documentNamed:
        return setActiveFileByName(message.dataText());
    case EventHookCode::fileActive:
        return setActiveFileByPath(message.dataText());
    case EventHookCode::fileRecordActive:
        return setActiveFileRecord(message);
    case EventHookCode::messageActive:
        return setActiveMessage(message);
    case EventHookCode::personActive:
        return setActivePerson(message.valueText());
    case EventHookCode::revisionRelation:
    case EventHookCode::renditionRelation:
    case EventHookCode::saveSyncRelation:
    case EventHookCode::attachmentRevisionRelation:
        return relateFiles(message.dataText(), message.valueText(), message.code);
    default:
        return nullptr;
    }
}

BaseError* ServerBridge::modifyFile(const char16_t* oldPath, const char16_t* newPath) {
    if (oldPath == nullptr || newPath == nullptr || isCopy(newPath)) {
        return nullptr;
    }
    const auto file = fileWithDetailsAt(newPath);
    return proxy_->modifyNoun(vestrel::makeFileUrl(oldPath), file.get());
}

BaseError* ServerBridge::trashFile(const char16_t* path) {
    if (isEmpty(path)) {
        return nullptr;
    }
    auto file = newFile();
    file->setURL(vestrel::makeFileUrl(path));
    return proxy_->moveNounToTrash(file.get());
}

BaseError* ServerBridge::addFile(const char16_t* path) {
    if (isEmpty(path) || isCopy(path)) {
        return nullptr;
    }
    const auto file = fileWithDetailsAt(path);
    return proxy_->addNoun(file.get(), false);
}

BaseError* ServerBridge::clearActive() {
    if (!current_) {
        return nullptr;
    }
    BaseError* error = proxy_->clearActiveNoun(current_.get());
    current_.reset();
    return error;
}

// The server may refuse the noun (a name it holds nothing by): the item
// active before then stays active, and the bridge still holds it, so that
// the end of its window clears it.
BaseError* ServerBridge::setActive(BaseNoun* noun) {
    BaseNoun* result = nullptr;
    BaseError* error = proxy_->setActiveNoun(noun, result);
    if (error == nullptr || result != nullptr) {
        current_.reset();
    }
    if (result != nullptr) {
        current_ = Ref<BaseNoun>::retain(result);
    }
    return error;
}

// A document known only by its name (a program that shows no path) is a
// file noun with that name alone, which the server finds among what it
// holds; when it holds nothing by that name, the item active before stays.
// A local file URL, such as a browser's page, is that file; an attachment's
// URL (the copy of an attachment a program shows) is that attachment, which
// no name could tell from another attachment of the same name.
BaseError* ServerBridge::setActiveFileByName(const char16_t* name) {
    if (isEmpty(name)) {
        return nullptr;
    }
    if (vestrel::fileUrlPath(vestrel::pathBytes(view(name)))) {
        return setActiveFileByPath(name);
    }
    std::u16string messageId, attachmentName;
    if (vestrel::parseAttachmentUrl(view(name), messageId, attachmentName)) {
        auto attachment = newFile();
        attachment->setURL(name);
        attachment->setName(attachmentName);
        return setActive(attachment.get());
    }
    auto file = newFile();
    file->setName(storedText(view(name)));
    return setActive(file.get());
}

BaseError* ServerBridge::setActiveFileByPath(const char16_t* path) {
    if (isEmpty(path)) {
        return nullptr;
    }
    const std::u16string document = documentText(path);
    if (isCopy(document)) {
        return nullptr;
    }
    const auto file = fileWithDetailsAt(document);
    return setActive(file.get());
}

BaseError* ServerBridge::setActiveFileRecord(const EventHookMsg& message) {
    const auto* record = message.dataAs<DocumentFileRecord>();
    if (record == nullptr || isEmpty(record->location)) {
        return nullptr;
    }
    const std::u16string_view location(record->location);
    const std::u16string path =
        record->escaped ? vestrel::urlUnescape(location) : std::u16string(location);
    if (isCopy(path)) {
        return nullptr;
    }
    const auto file = isWebAddress(location) ? webPageAt(location) : fileAt(path, fileNameOf(path));
    if (record->size != -1) {
        file->setSize(record->size);
    }
    if (!isZero(record->created)) {
        file->setCreationDate(record->created);
    }
    if (!isZero(record->modified)) {
        file->setLastModified(record->modified);
    }
    return setActive(file.get());
}

BaseError* ServerBridge::setActiveMessage(const EventHookMsg& message) {
    const auto* texts = message.dataAs<MessageTexts>();
    if (texts == nullptr) {
        return nullptr;
    }
    auto noun = Ref<Message>::adopt(new Message);
    if (!isEmpty(texts->subject)) {
        noun->setSubject(texts->subject);
    }
    if (!isEmpty(texts->entryId)) {
        noun->setURL(vestrel::makeMessageUrl(texts->entryId));
    } else if (!isEmpty(texts->topic)) {
        noun->setTopic(stripTopic(texts->topic));
    } else {
        noun->setBoolProperty("tmp.IsNewMessage", true);
    }
    noun->setStringProperty("Type", Message::kClassName);
    return setActive(noun.get());
}

BaseError* ServerBridge::setActivePerson(const char16_t* name) {
    if (isEmpty(name)) {
        return nullptr;
    }
    auto person = Ref<Person>::adopt(new Person);
    person->setName(name);
    person->setStringProperty("Type", Person::kClassName);
    return setActive(person.get());
}

BaseError* ServerBridge::relateFiles(const char16_t* first, const char16_t* second,
                                     EventHookCode code) {
    if ((first == nullptr && second == nullptr) || isCopyUrl(first) || isCopyUrl(second)) {
        return nullptr;
    }
    auto source = newFile();
    if (first != nullptr && code != EventHookCode::saveSyncRelation) {
        source->setURL(first);
    }
    auto destination = newFile();
    if (second != nullptr) {
        destination->setURL(second);
    }
    Ref<BaseRelation> relation;
    if (code == EventHookCode::renditionRelation) {
        relation = Ref<BaseRelation>::adopt(new HasRendition(source.get(), destination.get()));
    } else if (code == EventHookCode::saveSyncRelation) {
        relation = Ref<BaseRelation>::adopt(new SaveSync(source.get(), destination.get()));
    } else {
        relation = Ref<BaseRelation>::adopt(new HasRevision(source.get(), destination.get()));
    }
    return proxy_->establishRelationship(relation.get());
}

} // namespace orvane::watcher
