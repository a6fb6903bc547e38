// Feeds arbitrary bytes to the Maildir++ folder-name decoder (IMAP's
// modified UTF-7), as folder names are read from the disk.

#include "MaildirStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::mapi::maildir;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string decoded = decodeFolderName(name);
    // Plain ASCII without "&" stands as it is.
    if (name.find('&') == std::string::npos) {
        bool ascii = true;
        for (unsigned char c : name) {
            ascii = ascii && c < 0x80;
        }
        if (ascii && decoded != name) {
            __builtin_trap();
        }
    }
    return 0;
}
