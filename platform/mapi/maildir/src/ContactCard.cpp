#include "ContactCard.h"

#include <optional>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/platform/shell/OpenFailure.h>
#include <orvane/platform/shell/TypeOpener.h>
#include <vestrel/BaseError.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>

namespace orvane::platform::mapi::maildir {

HRESULT showContactCard(const std::string& card, std::string& why) {
    const shell::TypeOpener desktop = shell::typeOpener(shell::kContactCardType);
    switch (desktop.state) {
    case shell::TypeOpener::State::noOpener:
        return E_FILE_NOT_FOUND;
    case shell::TypeOpener::State::noProgramForType:
        return E_NO_ASSOCIATION;
    case shell::TypeOpener::State::ready:
        break;
    }
    const std::optional<std::filesystem::path> copy =
        shell::privateHandoverFile(std::string(shell::kContactCardCopyName), card);
    if (!copy) {
        return MAPI_E_CALL_FAILED;
    }
    const shell::OpenFailure failure =
        shell::handToDesktop(shell::kDesktopOpener, copy->string(), shell::kContactCardType, true);
    using Cause = shell::OpenFailure::Cause;
    switch (failure.cause) {
    case Cause::none:
        return S_OK;
    case Cause::noHelper:
        return E_FILE_NOT_FOUND;
    case Cause::noProgramForType:
        return E_NO_ASSOCIATION;
    default:
        break;
    }
    // Only the text crosses the address book; the error is this call's.
    const vestrel::ReleasePool pool;
    if (const vestrel::BaseError* error = shell::openFailureError(failure)) {
        why = vestrel::toNarrow(error->getMessageWithSolution(), vestrel::kEncodingUtf8);
    }
    return MAPI_E_CALL_FAILED;
}

} // namespace orvane::platform::mapi::maildir
