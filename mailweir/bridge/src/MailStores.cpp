#include "orvane/bridge/MailStores.h"

#include "orvane/mailweir/DesktopMailClient.h"

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>
#include <orvane/platform/registry/HiveLocations.h>

namespace orvane {

std::filesystem::path mailProfileSettings() {
    return platform::registry::HiveLocations::fromEnvironment().userFolder / "mail-profiles.conf";
}

void installMailStores() {
    platform::mapi::installProvider(
        platform::mapi::maildir::MaildirProvider::fromFile(mailProfileSettings()));
    setMailClient(std::make_shared<DesktopMailClient>());
}

} // namespace orvane
