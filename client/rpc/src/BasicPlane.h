#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Replaces every character above U+FFFF in XML text with U+FFFD, both
// written out in UTF-8 and as a numeric character reference (outside
// CDATA sections, where a reference is plain text). xmlrpc-c refuses such
// characters and would fail the whole response for one of them. Bytes
// that are not valid UTF-8 are left for the parser to reject.
std::string limitToBasicPlane(std::string_view xml);

} // namespace orvane
