#include "Datagram.h"
#include "Inbox.h"
#include "LocalWindows.h"
#include "RegisteredNames.h"
#include "RuntimeLayout.h"
#include "Transport.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

namespace {

thread_local MessageLoop* currentLoop = nullptr;

// epoll tags: a window's handle (never 0), the inbox, or a timer's serial.
constexpr std::uint64_t kInboxTag = 0;
constexpr std::uint64_t kTimerTag = std::uint64_t{1} << 63;

constexpr int kDatagramsPerWake = 64;
// As many messages as a desktop thread's queue holds before posts fail.
constexpr std::size_t kQueueLimit = 10000;

// The readiness signal a parent process may wait for: one byte on the pipe
// named by ORVANE_IDLE_FD, once per process.
void signalIdleOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* value = std::getenv("ORVANE_IDLE_FD");
        if (value == nullptr) {
            return;
        }
        const std::string_view text(value);
        int fd = -1;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
        ::unsetenv("ORVANE_IDLE_FD");
        if (ec != std::errc() || end != text.data() + text.size() || fd < 0) {
            return;
        }
        // Only the starter's pipe: a stale number could name one of our own
        // files by now, and a stray byte there would corrupt it.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            return;
        }
        const char byte = 1;
        while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(fd);
    });
}

bool addToEpoll(int epoll, int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

struct WindowEntry {
    WindowProc proc;
    std::shared_ptr<UniqueFd> socket;
    std::string path;
    std::string classEntry;
};

struct TimerEntry {
    Hwnd hwnd = 0;
    std::uint64_t id = 0;
    UniqueFd fd;
    bool due = false;
};

} // namespace

struct MessageLoop::Impl {
    UniqueFd epoll;
    std::shared_ptr<Inbox> inbox;
    std::map<Hwnd, std::shared_ptr<WindowEntry>> windows;
    std::map<std::uint64_t, TimerEntry> timers; // by serial
    std::uint64_t nextTimerSerial = 1;
    std::deque<QueuedMessage> sent;
    std::deque<QueuedMessage> posted;
    // The message last handed out at each dispatch depth keeps its bytes
    // there, so a handler that runs a nested loop still has its own.
    std::vector<QueuedMessage> handedOut;
    std::size_t depth = 0;
    Transport::Received inbound;
    ThreadMessageHandler threadHandler;
    bool quit = false;
    int quitCode = 0;

    void pump(int timeoutMs);
    void takeInbox();
    void drainWindow(Hwnd hwnd);
    void acceptDatagram(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket,
                        Transport::Received& received);
    void timerFired(std::uint64_t serial);
    bool handleOneSent(MessageLoop& loop);
    bool takeReady(Message& out);
    void removeTimersOf(Hwnd hwnd);
    QueuedMessage& handOutSlot() {
        if (handedOut.size() <= depth) {
            handedOut.resize(depth + 1);
        }
        return handedOut[depth];
    }
};

void MessageLoop::Impl::pump(int timeoutMs) {
    epoll_event events[16];
    int count = ::epoll_wait(epoll.get(), events, 16, timeoutMs);
    if (count < 0) {
        return; // EINTR: the caller loops anyway
    }
    for (int i = 0; i < count; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kInboxTag) {
            takeInbox();
        } else if ((tag & kTimerTag) != 0) {
            timerFired(tag & ~kTimerTag);
        } else {
            drainWindow(static_cast<Hwnd>(tag));
        }
    }
}

void MessageLoop::Impl::takeInbox() {
    for (auto& m : inbox->takeAll()) {
        auto& queue = m.message.sent ? sent : posted;
        queue.push_back(std::move(m));
        queue.back().bindData();
    }
}

void MessageLoop::Impl::drainWindow(Hwnd hwnd) {
    const auto it = windows.find(hwnd);
    if (it == windows.end()) {
        return;
    }
    // Bounded, so a sender that keeps the socket full can neither keep the
    // loop reading forever nor grow the queue without end: what is left
    // waits in the socket, and its senders wait for room.
    const std::shared_ptr<UniqueFd> socket = it->second->socket;
    for (int taken = 0; taken < kDatagramsPerWake && sent.size() + posted.size() < kQueueLimit;
         ++taken) {
        if (!Transport::receive(socket->get(), inbound)) {
            return;
        }
        acceptDatagram(hwnd, socket, inbound);
    }
}

// Everything from outside is checked here; whatever fails a check is
// dropped without a trace, as a window would ignore a message it does not know.
void MessageLoop::Impl::acceptDatagram(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket,
                                       Transport::Received& received) {
    if (received.truncated || !received.hasCredentials || received.uid != ::geteuid()) {
        return;
    }
    const auto header = Datagram::decode(received.bytes());
    if (!header || header->target != hwnd) {
        return;
    }
    const auto payload = Datagram::payloadOf(received.bytes());
    if (!Datagram::acceptsFromOutside(*header, payload.size())) {
        return;
    }
    if (RegisteredNames::isRegistered(header->message) &&
        RegisteredNames::hashOf(header->message) != header->nameHash) {
        return;
    }
    QueuedMessage m;
    m.message.hwnd = header->type == DatagramType::thread ? 0 : hwnd;
    m.message.message = header->message;
    m.message.wParam = header->wParam;
    m.message.lParam = header->lParam;
    m.message.kind = header->kind;
    m.message.sent = header->type == DatagramType::send;
    m.storage.assign(payload.begin(), payload.end());
    if (m.message.sent) {
        m.replySocket = socket;
        m.replyTo = received.from;
        m.replyToLength = received.fromLength;
        m.sequence = header->sequence;
    }
    auto& queue = m.message.sent ? sent : posted;
    queue.push_back(std::move(m));
    queue.back().bindData();
}

void MessageLoop::Impl::timerFired(std::uint64_t serial) {
    const auto it = timers.find(serial);
    if (it == timers.end()) {
        return;
    }
    std::uint64_t expirations = 0;
    if (::read(it->second.fd.get(), &expirations, sizeof(expirations)) > 0) {
        it->second.due = true;
    }
}

bool MessageLoop::Impl::handleOneSent(MessageLoop& loop) {
    if (sent.empty()) {
        return false;
    }
    QueuedMessage m = std::move(sent.front());
    sent.pop_front();
    m.bindData();
    const LResult result = loop.dispatch(m.message);
    if (m.localReply) {
        m.localReply->complete(result);
    }
    if (m.replySocket) {
        DatagramHeader header;
        header.type = DatagramType::reply;
        header.sequence = m.sequence;
        header.target = m.message.hwnd;
        header.message = m.message.message;
        header.lParam = result;
        if (auto bytes = Datagram::encode(header, {})) {
            Transport::reply(m.replySocket->get(), m.replyTo, m.replyToLength, *bytes);
        }
    }
    return true;
}

bool MessageLoop::Impl::takeReady(Message& out) {
    if (!posted.empty()) {
        QueuedMessage& slot = handOutSlot();
        slot = std::move(posted.front());
        posted.pop_front();
        slot.bindData();
        out = slot.message;
        return true;
    }
    if (quit) {
        return false;
    }
    for (auto& [serial, timer] : timers) {
        if (!timer.due) {
            continue;
        }
        timer.due = false;
        handOutSlot() = QueuedMessage{};
        out = Message{timer.hwnd, WM_TIMER, timer.id, 0};
        return true;
    }
    return false;
}

void MessageLoop::Impl::removeTimersOf(Hwnd hwnd) {
    std::erase_if(timers, [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
}

MessageLoop::MessageLoop(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<MessageLoop>> MessageLoop::create() {
    if (currentLoop != nullptr) {
        return {EEXIST, nullptr};
    }
    auto impl = std::make_unique<Impl>();
    impl->epoll.reset(::epoll_create1(EPOLL_CLOEXEC));
    impl->inbox = Inbox::create();
    if (!impl->epoll || !impl->inbox) {
        return {errno, nullptr};
    }
    if (!addToEpoll(impl->epoll.get(), impl->inbox->fd(), kInboxTag)) {
        return {errno, nullptr};
    }
    auto loop = std::make_unique<MessageLoop>(Key{}, std::move(impl));
    currentLoop = loop.get();
    return {0, std::move(loop)};
}

MessageLoop::~MessageLoop() {
    while (!impl_->windows.empty()) {
        destroyWindow(impl_->windows.begin()->first);
    }
    // Senders in this process still waiting get a result instead of a timeout.
    impl_->takeInbox();
    for (auto& m : impl_->sent) {
        if (m.localReply) {
            m.localReply->complete(0);
        }
    }
    if (currentLoop == this) {
        currentLoop = nullptr;
    }
}

MessageLoop* MessageLoop::current() {
    return currentLoop;
}

int MessageLoop::fd() const {
    return impl_->epoll.get();
}

bool MessageLoop::getMessage(Message& out) {
    for (;;) {
        impl_->pump(0);
        if (impl_->handleOneSent(*this)) {
            continue;
        }
        if (impl_->takeReady(out)) {
            return true;
        }
        if (impl_->quit) {
            return false;
        }
        signalIdleOnce();
        impl_->pump(-1);
    }
}

bool MessageLoop::peekMessage(Message& out) {
    impl_->pump(0);
    while (impl_->handleOneSent(*this)) {
    }
    if (impl_->takeReady(out)) {
        return true;
    }
    signalIdleOnce();
    return false;
}

LResult MessageLoop::dispatch(const Message& message) {
    struct DepthGuard {
        std::size_t& depth;
        explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(impl_->depth);
    if (message.hwnd == 0) {
        if (impl_->threadHandler) {
            impl_->threadHandler(message);
        }
        return 0;
    }
    const auto it = impl_->windows.find(message.hwnd);
    if (it == impl_->windows.end()) {
        return 0;
    }
    // The procedure may destroy its own window.
    const std::shared_ptr<WindowEntry> entry = it->second;
    return entry->proc ? entry->proc(message) : 0;
}

bool MessageLoop::processPending() {
    Message message;
    while (peekMessage(message)) {
        dispatch(message);
    }
    return !impl_->quit;
}

int MessageLoop::run() {
    Message message;
    while (getMessage(message)) {
        dispatch(message);
    }
    return impl_->quitCode;
}

void MessageLoop::postQuitMessage(int code) {
    impl_->quit = true;
    impl_->quitCode = code;
    impl_->inbox->wake();
}

int MessageLoop::quitCode() const {
    return impl_->quitCode;
}

void MessageLoop::setThreadMessageHandler(ThreadMessageHandler handler) {
    impl_->threadHandler = std::move(handler);
}

Result<Window> MessageLoop::createWindow(std::string_view className, WindowProc proc) {
    const auto current = RuntimeLayout::forWindows();
    if (!current) {
        return {current.error, {}};
    }
    const RuntimeLayout& layout = current.value;
    const auto classFolder = layout.classFolder(className);
    if (!classFolder) {
        return {EINVAL, {}};
    }
    const auto hwnd = LocalWindows::instance().reserve(impl_->inbox);
    if (!hwnd) {
        return {hwnd.error, {}};
    }
    auto entry = std::make_shared<WindowEntry>();
    entry->proc = std::move(proc);
    entry->path = layout.windowPath(hwnd.value);
    entry->classEntry = layout.classEntry(*classFolder, hwnd.value);
    auto fail = [&](int error) -> Result<Window> {
        LocalWindows::instance().release(hwnd.value);
        return {error, {}};
    };
    auto socket = Transport::bind(entry->path);
    // A file under our handle can only be left over from a dead process
    // that had our pid.
    if (socket.error == EADDRINUSE && Transport::probe(entry->path) == ECONNREFUSED) {
        ::unlink(entry->path.c_str());
        socket = Transport::bind(entry->path);
    }
    if (!socket) {
        return fail(socket.error);
    }
    entry->socket = std::make_shared<UniqueFd>(std::move(socket.value));
    if (!addToEpoll(impl_->epoll.get(), entry->socket->get(), hwnd.value)) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    // The index entry comes last, so findWindow never meets an unbound window.
    if (::mkdir(classFolder->c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    UniqueFd marker(
        ::open(entry->classEntry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!marker) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    impl_->windows.emplace(hwnd.value, std::move(entry));
    return {0, Window(*this, hwnd.value)};
}

void MessageLoop::destroyWindow(Hwnd hwnd) {
    const auto it = impl_->windows.find(hwnd);
    if (it == impl_->windows.end()) {
        return;
    }
    const auto entry = it->second;
    impl_->windows.erase(it);
    ::unlink(entry->classEntry.c_str());
    ::unlink(entry->path.c_str());
    ::epoll_ctl(impl_->epoll.get(), EPOLL_CTL_DEL, entry->socket->get(), nullptr);
    impl_->removeTimersOf(hwnd);
    LocalWindows::instance().release(hwnd);
}

Status MessageLoop::setTimer(Hwnd hwnd, std::uint64_t id, unsigned intervalMs) {
    if (impl_->windows.find(hwnd) == impl_->windows.end() || intervalMs == 0) {
        return {EINVAL};
    }
    killTimer(hwnd, id);
    TimerEntry timer;
    timer.hwnd = hwnd;
    timer.id = id;
    timer.fd.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timer.fd) {
        return {errno};
    }
    itimerspec spec{};
    spec.it_interval.tv_sec = intervalMs / 1000;
    spec.it_interval.tv_nsec = static_cast<long>(intervalMs % 1000) * 1'000'000;
    spec.it_value = spec.it_interval;
    if (::timerfd_settime(timer.fd.get(), 0, &spec, nullptr) != 0) {
        return {errno};
    }
    const std::uint64_t serial = impl_->nextTimerSerial++;
    if (!addToEpoll(impl_->epoll.get(), timer.fd.get(), serial | kTimerTag)) {
        return {errno};
    }
    impl_->timers.emplace(serial, std::move(timer));
    return {};
}

void MessageLoop::killTimer(Hwnd hwnd, std::uint64_t id) {
    std::erase_if(impl_->timers, [&](const auto& entry) {
        return entry.second.hwnd == hwnd && entry.second.id == id;
    });
}

} // namespace orvane::platform::winmsg
