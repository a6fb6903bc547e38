#include "ContactCard.h"

#include <optional>
#include <orvane/platform/process/UserProgram.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <orvane/platform/shell/TypeOpener.h>

namespace orvane::platform::mapi::maildir {

HRESULT showContactCard(const std::string& card) {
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
    return process::startUserProgram(desktop.opener, {copy->string()}) ? MAPI_E_CALL_FAILED : S_OK;
}

} // namespace orvane::platform::mapi::maildir
