#include "orvane/jni/recentfiles/FileOpener.h"

#include "orvane/jni/recentfiles/ShortcutLink.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/TextEncoding.h"

#include <string>

namespace orvane::jni {

vestrel::BaseError* openFile(const std::string& path, FileOpener& opener) {
    std::uint32_t result = kOpenFileNotFound;
    vestrel::BaseError* why = nullptr;
    // A NUL would cut the path short and open another file: it names none.
    if (path.find('\0') == std::string::npos) {
        std::string file = path;
        std::string target;
        if (isShortcut(path) && resolveShortcut(path, target) == kShortcutResolved) {
            file = target;
        }
        result = opener.open(file);
        if (result <= 32) {
            why = opener.whyNotOpened();
        }
        if (result == kOpenNoAssociation) {
            result = opener.openWith(path);
        }
    }
    if (result > 32) {
        return nullptr;
    }
    auto* error =
        new vestrel::LocalizedError(u"com.vestrel.orvane.fileagent.windows", u"errOpenFileFailed");
    error->setDefaultText(
        u"Unable to open the specified file. Shell function failed with an error code of " +
        vestrel::fromNarrow(std::to_string(result), vestrel::kEncodingAscii) + u".");
    // The code is the shell's; the cause says it in the user's terms.
    error->setPreviousError(why);
    return error;
}

} // namespace orvane::jni
