#include "orvane/bridge/MailStores.h"

#include "orvane/mailweir/DesktopMailClient.h"

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>

namespace orvane {

void installMailStores() {
    platform::mapi::installProvider(platform::mapi::maildir::MaildirProvider::fromFile(
        platform::mapi::maildir::profileSettingsFile()));
    setMailClient(std::make_shared<DesktopMailClient>());
}

} // namespace orvane
