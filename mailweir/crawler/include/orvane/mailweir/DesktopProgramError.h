#pragma once

// What the user is told when this desktop lacks the program that does what
// was asked: "No program on this desktop <does>: ...", naming the program.

#include "orvane/mailweir/MailweirError.h"

#include <cstdint>
#include <string>

namespace orvane {

// "... <program> is not installed."
MailweirError* noDesktopProgram(std::u16string does, std::u16string program);

// "... (<type>)", with where to choose one.
MailweirError* noDesktopProgramForType(std::u16string does, std::u16string type);

// Why an address book's details of a person were not shown when the desktop
// lacked what shows a card (E_FILE_NOT_FOUND: xdg-open, E_NO_ASSOCIATION:
// a program for text/vcard); null for any other result.
MailweirError* noCardProgram(std::int32_t detailsResult);

// "Orvane failed to open the person.", caused by why: the address book's
// own words on why the desktop did not show the card.
MailweirError* cardNotShown(std::u16string why);

} // namespace orvane
