#include "orvane/app/LinkTarget.h"

#include <string>
#include <vestrel/WideText.h>

namespace orvane::app {

bool isAllowedLinkTarget(std::u16string_view target) {
    const auto colon = target.find(u':');
    if (colon == std::u16string_view::npos) {
        return false;
    }
    const std::u16string scheme = vestrel::toLowerCopy(target.substr(0, colon));
    const std::u16string_view rest = target.substr(colon + 1);
    if (scheme == u"mailto") {
        return !rest.empty();
    }
    return (scheme == u"http" || scheme == u"https") && rest.size() > 2 &&
           rest.substr(0, 2) == u"//";
}

} // namespace orvane::app
