#pragma once

// The texts of the string table that the legend lists and panes show.

#include <string_view>

namespace orvane::app::strings {

inline constexpr std::u16string_view kToday = u"Today";
inline constexpr std::u16string_view kYesterday = u"Yesterday";
inline constexpr std::u16string_view kUnknown = u"Unknown";
inline constexpr std::u16string_view kReplyMark = u"re: ";
inline constexpr std::u16string_view kForwardMark = u"fw: ";
inline constexpr std::u16string_view kProjectExtension = u"ovn";

} // namespace orvane::app::strings
