#pragma once

// Window properties as another X client left them, decoded without the X
// connection: the bytes, the property's type and its format come from a
// program the system does not control, so every reader here accepts any
// length, any bytes and a format that does not fit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane::platform::desktop {

// The longest title kept; a longer one is cut (the watcher keeps far less).
inline constexpr std::size_t kMaxTitleUnits = 4096;

// How a text property is encoded, by its type atom.
enum class TextType {
    utf8,   // UTF8_STRING
    latin1, // STRING
    other,  // COMPOUND_TEXT or anything else: its ASCII bytes only
};

// A title: cut at the first NUL and at kMaxTitleUnits; malformed UTF-8
// gives U+FFFD; an 8-bit format is required, else the title is empty.
std::u16string decodeTitle(TextType type, int format, std::span<const std::uint8_t> bytes);

struct WindowClass {
    std::u16string instance;
    std::u16string className;
};

// WM_CLASS: the instance name and the class name, each NUL-terminated; a
// missing class name is the instance name.
WindowClass decodeWindowClass(int format, std::span<const std::uint8_t> bytes);

// A list of 32-bit values (windows, atoms, cardinals); empty unless the
// format is 32. A trailing partial value is dropped.
std::vector<std::uint32_t> decodeCardinals(int format, std::span<const std::uint8_t> bytes);

} // namespace orvane::platform::desktop
