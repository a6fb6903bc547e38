#include "Datagram.h"
#include "Inbox.h"
#include "LocalWindows.h"
#include "RegisteredNames.h"
#include "RuntimeLayout.h"
#include "Transport.h"

#include <atomic>
#include <cerrno>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::winmsg {

namespace {

std::uint32_t nextSequence() {
    static std::atomic<std::uint32_t> sequence{0};
    return ++sequence;
}

// A message for another process: refused here already when the receiver
// would drop it, so the caller learns of the mistake.
Result<DatagramHeader> remoteHeader(DatagramType type, Hwnd hwnd, Uint message, WParam wParam,
                                    LParam lParam, std::size_t payloadSize) {
    DatagramHeader header;
    header.type = type;
    header.target = hwnd;
    header.message = message;
    header.wParam = wParam;
    header.lParam = lParam;
    if (RegisteredNames::isRegistered(message)) {
        const auto hash = RegisteredNames::hashOf(message);
        if (!hash) {
            return {EINVAL, {}};
        }
        header.nameHash = *hash;
    }
    if (!Datagram::acceptsFromOutside(header, payloadSize)) {
        return {EINVAL, {}};
    }
    return {0, header};
}

struct Destination {
    int error = 0;
    std::shared_ptr<Inbox> local;
    std::string path;
};

Destination locate(Hwnd hwnd) {
    if (auto inbox = LocalWindows::instance().inboxOf(hwnd)) {
        return {0, std::move(inbox), {}};
    }
    if (hwnd == 0) {
        return {ENOENT, nullptr, {}};
    }
    const auto layout = RuntimeLayout::current();
    if (!layout) {
        return {layout.error, nullptr, {}};
    }
    return {0, nullptr, layout.value.windowPath(hwnd)};
}

// The endpoint file of a dead window is removed when a delivery finds it.
int forgetIfStale(int error, const std::string& path) {
    if (error == ECONNREFUSED) {
        ::unlink(path.c_str());
    }
    return error;
}

QueuedMessage localMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam,
                           std::span<const std::byte> bytes) {
    QueuedMessage m;
    m.message = Message{hwnd, message, wParam, lParam};
    m.storage.assign(bytes.begin(), bytes.end());
    return m;
}

Status post(DatagramType type, Hwnd hwnd, Uint message, WParam wParam, LParam lParam,
            std::span<const std::byte> payload, int waitMs = kDefaultSendTimeoutMs) {
    Destination to = locate(hwnd);
    if (to.error != 0) {
        return {to.error};
    }
    if (to.local) {
        const Hwnd target = type == DatagramType::thread ? 0 : hwnd;
        to.local->push(localMessage(target, message, wParam, lParam, payload));
        return {};
    }
    auto header = remoteHeader(type, hwnd, message, wParam, lParam, payload.size());
    if (!header) {
        return {header.error};
    }
    const auto bytes = Datagram::encode(header.value, payload);
    if (!bytes) {
        return {EMSGSIZE};
    }
    const Status status =
        Transport::post(to.path, *bytes, deadlineAfter(std::chrono::milliseconds(waitMs)));
    return {forgetIfStale(status.error, to.path)};
}

Result<LResult> sendLocal(Inbox& inbox, QueuedMessage m, int timeoutMs) {
    m.message.sent = true;
    if (inbox.owner() == std::this_thread::get_id()) {
        m.bindData();
        MessageLoop* loop = MessageLoop::current();
        return {0, loop != nullptr ? loop->dispatch(m.message) : 0};
    }
    auto slot = std::make_shared<ReplySlot>();
    m.localReply = slot;
    inbox.push(std::move(m));
    LResult result = 0;
    if (!slot->waitUntil(deadlineAfter(std::chrono::milliseconds(timeoutMs)), result)) {
        return {ETIMEDOUT, 0};
    }
    return {0, result};
}

Result<LResult> send(Hwnd hwnd, Uint message, WParam wParam, LParam lParam, std::uint32_t kind,
                     std::span<const std::byte> payload, int timeoutMs) {
    Destination to = locate(hwnd);
    if (to.error != 0) {
        return {to.error, 0};
    }
    if (to.local) {
        QueuedMessage m = localMessage(hwnd, message, wParam, lParam, payload);
        m.message.kind = kind;
        return sendLocal(*to.local, std::move(m), timeoutMs);
    }
    auto header = remoteHeader(DatagramType::send, hwnd, message, wParam, lParam, payload.size());
    if (!header) {
        return {header.error, 0};
    }
    header.value.kind = kind;
    header.value.sequence = nextSequence();
    const auto bytes = Datagram::encode(header.value, payload);
    if (!bytes) {
        return {EMSGSIZE, 0};
    }
    auto result = Transport::request(to.path, *bytes, header.value.sequence,
                                     deadlineAfter(std::chrono::milliseconds(timeoutMs)));
    result.error = forgetIfStale(result.error, to.path);
    return result;
}

} // namespace

Status postMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam) {
    return post(DatagramType::post, hwnd, message, wParam, lParam, {});
}

Result<LResult> sendMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam, int timeoutMs) {
    return send(hwnd, message, wParam, lParam, 0, {}, timeoutMs);
}

Result<LResult> sendCopyData(Hwnd hwnd, WParam wParam, std::uint32_t kind,
                             std::span<const std::byte> bytes, int timeoutMs) {
    if (bytes.size() > Datagram::kMaxPayload) {
        return {EMSGSIZE, 0};
    }
    return send(hwnd, WM_COPYDATA, wParam, 0, kind, bytes, timeoutMs);
}

Status postThreadMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam,
                         std::span<const std::byte> payload) {
    if (payload.size() > Datagram::kMaxPayload) {
        return {EMSGSIZE};
    }
    return post(DatagramType::thread, hwnd, message, wParam, lParam, payload);
}

Result<int> broadcastPost(Uint message, WParam wParam, LParam lParam) {
    const auto layout = RuntimeLayout::current();
    if (!layout) {
        return {layout.error, 0};
    }
    int reached = 0;
    for (const Hwnd hwnd : layout.value.windows()) {
        // A broadcast waits for nobody: a window whose queue is full misses it.
        const Status status = post(DatagramType::post, hwnd, message, wParam, lParam, {}, 0);
        if (status.error == EINVAL) {
            return {EINVAL, reached};
        }
        reached += status ? 1 : 0;
    }
    return {0, reached};
}

Hwnd findWindow(std::string_view className) {
    const auto current = RuntimeLayout::current();
    if (!current) {
        return 0;
    }
    const RuntimeLayout& layout = current.value;
    const auto classFolder = layout.classFolder(className);
    if (!classFolder) {
        return 0;
    }
    for (const Hwnd hwnd : layout.windowsIn(*classFolder)) {
        const std::string path = layout.windowPath(hwnd);
        const int state = Transport::probe(path);
        if (state == 0) {
            return hwnd;
        }
        if (state == ENOENT || state == ECONNREFUSED) {
            forgetIfStale(state, path);
            ::unlink(layout.classEntry(*classFolder, hwnd).c_str());
        }
    }
    return 0;
}

bool isWindow(Hwnd hwnd) {
    const Destination to = locate(hwnd);
    if (to.error != 0) {
        return false;
    }
    return to.local != nullptr || Transport::probe(to.path) == 0;
}

std::uint32_t windowProcessId(Hwnd hwnd) {
    return LocalWindows::processOf(hwnd);
}

} // namespace orvane::platform::winmsg
