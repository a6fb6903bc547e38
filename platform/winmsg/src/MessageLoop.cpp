#include "Datagram.h"
#include "Inbox.h"
#include "LoopTimers.h"
#include "LoopWindows.h"
#include "MessageIntake.h"
#include "Transport.h"

#include <cerrno>
#include <orvane/platform/runtime/ReadinessSignal.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <sys/epoll.h>

namespace orvane::platform::winmsg {

namespace {

thread_local MessageLoop* currentLoop = nullptr;

// epoll tags: a window's handle (never 0), the inbox, or a timer's serial.
constexpr std::uint64_t kInboxTag = 0;

// processPending hands back to the caller's own event loop after this many
// messages, so a flood of posts cannot hold that loop for ever.
constexpr int kMessagesPerPending = 256;

} // namespace

struct MessageLoop::Impl {
    UniqueFd epoll;
    std::shared_ptr<Inbox> inbox;
    std::unique_ptr<LoopWindows> windows;
    std::unique_ptr<LoopTimers> timers;
    MessageIntake intake;
    // The message last handed out at each dispatch depth keeps its bytes
    // there, so a handler that runs a nested loop still has its own.
    std::vector<QueuedMessage> handedOut;
    std::size_t depth = 0;
    ThreadMessageHandler threadHandler;
    bool quit = false;
    int quitCode = 0;

    void pump(int timeoutMs);
    bool handleOneSent(MessageLoop& loop);
    bool takeReady(Message& out);
    QueuedMessage& handOutSlot() {
        if (handedOut.size() <= depth) {
            handedOut.resize(depth + 1);
        }
        return handedOut[depth];
    }
};

void MessageLoop::Impl::pump(int timeoutMs) {
    epoll_event events[16];
    const int count = ::epoll_wait(epoll.get(), events, 16, timeoutMs);
    if (count < 0) {
        return; // EINTR: the caller loops anyway
    }
    for (int i = 0; i < count; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kInboxTag) {
            intake.takeInbox(*inbox);
        } else if ((tag & LoopTimers::kTag) != 0) {
            timers->fired(tag & ~LoopTimers::kTag);
        } else if (const auto window = windows->find(static_cast<Hwnd>(tag))) {
            intake.drainWindow(static_cast<Hwnd>(tag), window->socket);
        }
    }
}

bool MessageLoop::Impl::handleOneSent(MessageLoop& loop) {
    auto m = intake.takeSent();
    if (!m) {
        return false;
    }
    const LResult result = loop.dispatch(m->message);
    if (m->localReply) {
        m->localReply->complete(result);
    }
    if (m->replySocket) {
        DatagramHeader header;
        header.type = DatagramType::reply;
        header.sequence = m->sequence;
        header.target = m->message.hwnd;
        header.message = m->message.message;
        header.lParam = result;
        if (auto bytes = Datagram::encode(header, {})) {
            Transport::reply(m->replySocket->get(), m->replyTo, m->replyToLength, *bytes);
        }
    }
    return true;
}

bool MessageLoop::Impl::takeReady(Message& out) {
    if (auto m = intake.takePosted()) {
        QueuedMessage& slot = handOutSlot();
        slot = std::move(*m);
        slot.bindData();
        out = slot.message;
        return true;
    }
    if (quit) {
        return false;
    }
    if (auto timer = timers->takeDue()) {
        handOutSlot() = QueuedMessage{};
        out = *timer;
        return true;
    }
    return false;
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
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kInboxTag;
    if (::epoll_ctl(impl->epoll.get(), EPOLL_CTL_ADD, impl->inbox->fd(), &event) != 0) {
        return {errno, nullptr};
    }
    impl->windows = std::make_unique<LoopWindows>(impl->epoll.get(), impl->inbox);
    impl->timers = std::make_unique<LoopTimers>(impl->epoll.get());
    auto loop = std::make_unique<MessageLoop>(Key{}, std::move(impl));
    currentLoop = loop.get();
    return {0, std::move(loop)};
}

MessageLoop::~MessageLoop() {
    for (const Hwnd hwnd : impl_->windows->handles()) {
        destroyWindow(hwnd);
    }
    // Senders in this process still waiting get a result instead of a timeout.
    impl_->intake.takeInbox(*impl_->inbox);
    for (auto& m : impl_->intake.takeAllSent()) {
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
        ReadinessSignal::ofProcess().signal();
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
    ReadinessSignal::ofProcess().signal();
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
    // The procedure may destroy its own window; the entry outlives that.
    const auto window = impl_->windows->find(message.hwnd);
    if (!window || !window->proc) {
        return 0;
    }
    return window->proc(message);
}

bool MessageLoop::processPending() {
    Message message;
    for (int handled = 0; handled < kMessagesPerPending; ++handled) {
        if (!peekMessage(message)) {
            return !impl_->quit;
        }
        dispatch(message);
    }
    // More may be queued here, where fd() does not show it: a wake keeps
    // fd() readable, so the caller comes back after its own events.
    impl_->inbox->wake();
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
    const auto hwnd = impl_->windows->create(className, std::move(proc));
    if (!hwnd) {
        return {hwnd.error, {}};
    }
    return {0, Window(*this, hwnd.value)};
}

void MessageLoop::destroyWindow(Hwnd hwnd) {
    if (impl_->windows->destroy(hwnd)) {
        impl_->timers->killAllOf(hwnd);
    }
}

Status MessageLoop::setTimer(Hwnd hwnd, std::uint64_t id, unsigned intervalMs) {
    if (!impl_->windows->find(hwnd) || intervalMs == 0) {
        return {EINVAL};
    }
    return impl_->timers->set(hwnd, id, intervalMs);
}

void MessageLoop::killTimer(Hwnd hwnd, std::uint64_t id) {
    impl_->timers->kill(hwnd, id);
}

} // namespace orvane::platform::winmsg
