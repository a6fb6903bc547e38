#pragma once

#include <QIcon>

namespace orvane::app {

inline constexpr int kProgramIconResource = 128;

// The program's icon (picture 128); empty when it cannot be decoded.
QIcon programIcon();

} // namespace orvane::app
