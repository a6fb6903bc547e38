#pragma once

// Where the crawler finds the user's mail: the Maildir stores named by the
// mail profile settings in the user's configuration folder.

#include <filesystem>

namespace orvane {

// $XDG_CONFIG_HOME/orvane/mail-profiles.conf (else ~/.config/orvane/...),
// beside the user's registry hive.
std::filesystem::path mailProfileSettings();

// Makes the stores of that file the mail system the crawler logs on to (a
// missing file gives a mail system without profiles), with this desktop's
// mail client.
void installMailStores();

} // namespace orvane
