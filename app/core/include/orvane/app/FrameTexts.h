#pragma once

// Texts the main frame shows or makes: its status line and the name a
// project is saved under.

#include <string>
#include <string_view>

namespace orvane::app {

// "  N message(s)/file(s)/person|people displayed" for one legend
// (LegendIndex); the singular only for exactly one item.
std::u16string legendStatusText(int legendIndex, int count);
// "  N messages, N files, N people displayed" while all three are shown.
std::u16string viewAllStatusText(int messages, int files, int people);
// The path with ".ovn" appended unless its extension already is "ovn" in
// any case.
std::u16string withProjectExtension(std::u16string_view path);

} // namespace orvane::app
