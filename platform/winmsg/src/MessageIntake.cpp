#include "MessageIntake.h"

#include "Datagram.h"
#include "RegisteredNames.h"

#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

constexpr int kDatagramsPerWake = 64;

} // namespace

void MessageIntake::takeInbox(Inbox& inbox) {
    for (auto& m : inbox.takeAll()) {
        enqueue(std::move(m));
    }
}

void MessageIntake::drainWindow(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket) {
    for (int taken = 0; taken < kDatagramsPerWake && !full(); ++taken) {
        if (!Transport::receive(socket->get(), inbound_)) {
            return;
        }
        accept(hwnd, socket);
    }
}

// Everything from outside is checked here; whatever fails a check is
// dropped without a trace, as a window would ignore a message it does not know.
void MessageIntake::accept(Hwnd hwnd, const std::shared_ptr<UniqueFd>& socket) {
    const Transport::Received& received = inbound_;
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
    enqueue(std::move(m));
}

void MessageIntake::enqueue(QueuedMessage message) {
    bytes_ += message.storage.size();
    auto& queue = message.message.sent ? sent_ : posted_;
    queue.push_back(std::move(message));
    queue.back().bindData();
}

std::optional<QueuedMessage> MessageIntake::takeFrom(std::deque<QueuedMessage>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    QueuedMessage m = std::move(queue.front());
    queue.pop_front();
    bytes_ -= m.storage.size();
    m.bindData();
    return m;
}

std::optional<QueuedMessage> MessageIntake::takeSent() {
    return takeFrom(sent_);
}

std::optional<QueuedMessage> MessageIntake::takePosted() {
    return takeFrom(posted_);
}

std::deque<QueuedMessage> MessageIntake::takeAllSent() {
    for (const auto& m : sent_) {
        bytes_ -= m.storage.size();
    }
    return std::exchange(sent_, {});
}

bool MessageIntake::full() const {
    return sent_.size() + posted_.size() >= limits_.messages || bytes_ >= limits_.bytes;
}

} // namespace orvane::platform::winmsg
