// The String arguments the server hands the mail agent's natives: message
// and attachment URLs turned into entry identifiers, and the folder record
// after "FoldersOf:". Each String arrives as its modified UTF-8 bytes,
// widened one unit per byte.
#include "orvane/mailweir/EntryIdUrls.h"
#include "orvane/server/FolderRecord.h"
#include "vestrel/NounUrl.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ReleasePool pool;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u16string argument;
    vestrel::assignCString(argument, bytes.c_str(), vestrel::kEncodingAscii);

    if (auto id = orvane::entryIdFromUrl(argument)) {
        // Two hexadecimal digits per byte, nothing else.
        auto text = orvane::entryIdTextFromUrl(argument);
        if (!text || text->size() != id->size() * 2) {
            __builtin_trap();
        }
    }
    std::u16string messageId;
    std::u16string part;
    if (vestrel::parseAttachmentUrl(argument, messageId, part)) {
        orvane::entryIdFromHex(vestrel::toNarrow(messageId, vestrel::kEncodingAscii));
    }
    orvane::decodeFolderRecord(argument);
    return 0;
}
