#pragma once

// Where the crawler finds the user's mail: the Maildir stores named by the
// user's mail profiles (profileSettingsFile, in the user's configuration
// folder).

namespace orvane {

// Makes the stores of the profiles the mail system the crawler logs on to (a
// missing file gives a mail system without profiles), with this desktop's
// mail client.
void installMailStores();

} // namespace orvane
