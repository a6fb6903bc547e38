#pragma once

#include <string>

namespace orvane::app {

// The program's string table: the texts its windows and errors show, by
// their resource number. Empty for a number the table does not hold.
std::u16string loadString(int id);

} // namespace orvane::app
