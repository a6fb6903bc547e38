#include "orvane/jni/recentfiles/XdgFileOpener.h"

#include "orvane/platform/shell/TypeOpener.h"

#include <vestrel/BaseError.h>

namespace orvane::jni {
namespace {

namespace shell = orvane::platform::shell;

std::uint32_t resultOf(const shell::OpenFailure& failure) {
    using Cause = shell::OpenFailure::Cause;
    if (failure.cause == Cause::none) {
        return kOpenStarted;
    }
    if (failure.cause == Cause::noHelper) {
        return kOpenNoAssociation;
    }
    if (!failure.status) {
        return kOpenFileNotFound;
    }
    if (failure.status->signalled) {
        return kOpenFailed;
    }
    switch (failure.status->code) {
    case 2:
        return kOpenFileNotFound;
    case 3: // no tool to open the file with
    case 4: // the tool found nothing to open it with
        return kOpenNoAssociation;
    default:
        return kOpenFailed;
    }
}

} // namespace

std::uint32_t XdgFileOpener::open(const std::string& path) {
    last_ = shell::handToDesktop(shell::kDesktopOpener, path, "", true);
    return resultOf(last_);
}

std::uint32_t XdgFileOpener::openWith(const std::string&) {
    return kOpenNoAssociation;
}

vestrel::BaseError* XdgFileOpener::whyNotOpened() {
    return shell::openFailureError(last_);
}

} // namespace orvane::jni
