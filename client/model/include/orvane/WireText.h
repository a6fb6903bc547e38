#pragma once

// Text bound for an XML-RPC value. xmlrpc-c accepts only what an XML-RPC
// peer can parse back: no C0 control other than TAB, LF and CR, no
// surrogate, nothing above U+FFFD. Every character outside that set becomes
// U+FFFD here, so one odd character never fails a whole call.

#include <string>
#include <string_view>

namespace orvane {

// The UTF-16 text with every character that XML-RPC cannot carry replaced
// by U+FFFD (a surrogate pair counts as one character).
std::u16string toWireText(std::u16string_view text);

// toWireText, encoded as UTF-8.
std::string toWireUtf8(std::u16string_view text);

} // namespace orvane
