#pragma once

#include <cstdint>
#include <span>

namespace orvane::app {

// The bytes of the program's picture resource of type "TGA" with this
// number (see art/make_art.py for the pictures); empty when there is none.
std::span<const std::uint8_t> findTgaResource(int number);

} // namespace orvane::app
