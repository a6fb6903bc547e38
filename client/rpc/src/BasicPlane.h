#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Puts every character above U+FFFF of an answer, and every U+FDD0, into
// the carried form of WireText.h, whether written out in UTF-8 or as a
// numeric character reference (outside CDATA sections, where a reference
// is plain text). xmlrpc-c's parse refuses characters above U+FFFF and
// would fail the whole answer for one of them; the transport's own reader
// carries them as it reads, so this serves where xmlrpc-c's parse still
// runs beside it. Bytes that are not valid UTF-8 are left for the parser to
// reject.
std::string carryAboveBasicPlane(std::string_view xml);

// False when carryAboveBasicPlane would hand the text back unchanged: no
// byte that can start a character above U+FFFF or U+FDD0 (0xEF and up) and
// no character reference. Most answers hold neither and are parsed as they
// came, without a copy.
bool mayNeedCarrying(std::string_view xml);

// Where the first byte lies that does not belong to well-formed UTF-8.
std::optional<std::size_t> firstMalformedUtf8(std::string_view text);

} // namespace orvane
