#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vestrel/HexDigits.h>

namespace orvane::platform::com {

// A class, interface or type-library identifier.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    auto operator<=>(const Guid&) const = default;

    // From the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; a
    // malformed text does not compile in a constant and throws otherwise.
    static constexpr Guid parse(std::string_view text);
    // The registry form, upper-case hexadecimal.
    std::u16string text() const;
};

namespace detail {

constexpr std::uint32_t hexValue(char c) {
    const int value = vestrel::hexDigitValue(static_cast<unsigned char>(c));
    if (value < 0) {
        throw std::invalid_argument("not a GUID");
    }
    return static_cast<std::uint32_t>(value);
}

constexpr std::uint32_t hexField(std::string_view text, std::size_t at, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        value = value << 4 | hexValue(text[at + i]);
    }
    return value;
}

} // namespace detail

constexpr Guid Guid::parse(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        throw std::invalid_argument("not a GUID");
    }
    Guid guid;
    guid.data1 = detail::hexField(text, 1, 8);
    guid.data2 = static_cast<std::uint16_t>(detail::hexField(text, 10, 4));
    guid.data3 = static_cast<std::uint16_t>(detail::hexField(text, 15, 4));
    const std::size_t starts[] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        guid.data4[i] = static_cast<std::uint8_t>(detail::hexField(text, starts[i], 2));
    }
    return guid;
}

} // namespace orvane::platform::com
