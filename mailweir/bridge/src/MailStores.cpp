#include "orvane/bridge/MailStores.h"

#include "orvane/mailweir/DesktopMailClient.h"

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>
#include <orvane/platform/runtime/UserFolders.h>

namespace orvane {

void installMailStores() {
    // What each folder was like when last listed only spares a start its
    // listings: it is kept with what makes starts faster.
    const std::filesystem::path cache = platform::userCacheFolder();
    platform::mapi::installProvider(platform::mapi::maildir::MaildirProvider::fromFile(
        platform::mapi::maildir::profileSettingsFile(),
        cache.empty() ? cache : cache / "mail-looks"));
    setMailClient(std::make_shared<DesktopMailClient>());
}

} // namespace orvane
