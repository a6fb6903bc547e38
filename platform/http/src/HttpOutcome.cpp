#include <cstring>
#include <orvane/platform/http/HttpOutcome.h>

namespace orvane::platform::http {
namespace {

const char* phaseName(Phase phase) {
    switch (phase) {
    case Phase::connect:
        return "connect";
    case Phase::send:
        return "send";
    case Phase::header:
        return "header";
    case Phase::body:
        return "body";
    }
    return "?";
}

const char* failureName(Failure failure) {
    switch (failure) {
    case Failure::none:
        return "ok";
    case Failure::badAddress:
        return "host does not resolve";
    case Failure::badRequest:
        return "request field not allowed";
    case Failure::refused:
        return "connection refused";
    case Failure::timedOut:
        return "timed out";
    case Failure::reset:
        return "connection reset";
    case Failure::closed:
        return "connection closed early";
    case Failure::tooLarge:
        return "answer too large";
    case Failure::badContentLength:
        return "bad Content-Length";
    case Failure::transferCoding:
        return "transfer coding not supported";
    case Failure::notOwner:
        return "listener is not this user's";
    case Failure::system:
        return "socket error";
    }
    return "?";
}

} // namespace

std::string Outcome::describe() const {
    std::string text = std::string(phaseName(phase)) + ": " + failureName(failure);
    if (systemError != 0) {
        text += std::string(" (") + std::strerror(systemError) + ")";
    }
    return text;
}

} // namespace orvane::platform::http
