#pragma once

#include <string_view>
#include <type_traits>

namespace orvane::launcher {

// Compares code unit by code unit after folding only the ASCII letters A to Z
// to lower case; a text that is a prefix of another sorts first. Options and
// Java version names are compared this way, so "1.10.0" sorts below "1.3.1":
// version parts are never read as numbers.
template <typename Char>
int compareFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    const auto fold = [](Char c) -> unsigned {
        const auto unit = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(c));
        return unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit;
    };
    const auto common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned x = fold(a[i]);
        const unsigned y = fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

} // namespace orvane::launcher
