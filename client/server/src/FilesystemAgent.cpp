#include "orvane/server/FilesystemAgent.h"

namespace orvane {

namespace {

using vestrel::BaseError;

} // namespace

BaseError* FilesystemAgent::startTroll() {
    return startTask(kTrollTask);
}

BaseError* FilesystemAgent::isTrollComplete(bool& complete) {
    return readBool(kTrollComplete, complete);
}

BaseError* FilesystemAgent::setTrollComplete(bool complete) {
    return writeBool(kTrollComplete, complete);
}

} // namespace orvane
