#include "orvane/bridge/MailStores.h"

#include "orvane/mailweir/DesktopMailClient.h"
#include "orvane/mailweir/Logger.h"

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/maildir/MaildirProvider.h>
#include <orvane/platform/runtime/UserFolders.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

void installMailStores() {
    // What each folder was like when last listed only spares a start its
    // listings: it is kept with what makes starts faster.
    const std::filesystem::path cache = platform::userCacheFolder();
    platform::mapi::installProvider(platform::mapi::maildir::MaildirProvider::fromFile(
        platform::mapi::maildir::profileSettingsFile(),
        cache.empty() ? cache : cache / "mail-looks", [](const std::string& problem) {
            static const Logger kLogger("orvane::Mailweir::MailProfiles");
            kLogger.warn(u"The mail profiles: " +
                         vestrel::fromNarrow(problem, vestrel::kEncodingUtf8));
        }));
    setMailClient(std::make_shared<DesktopMailClient>());
}

} // namespace orvane
