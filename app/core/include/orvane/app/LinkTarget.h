#pragma once

#include <string_view>

namespace orvane::app {

// Whether a hyperlink may open the target: only web pages and mail
// addresses (http, https and mailto, in any case), so a link's text can
// never run a program or open a local file.
bool isAllowedLinkTarget(std::u16string_view target);

} // namespace orvane::app
