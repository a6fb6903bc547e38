// Feeds arbitrary bytes to the Maildir provider's message parser and reads
// everything the crawler would read from the result: properties,
// recipients, attachment rows and contents, embedded messages.

#include "MimeMessage.h"

#include <cstddef>
#include <cstdint>
#include <orvane/platform/mapi/IStream.h>
#include <string>

namespace {

using namespace orvane::platform::mapi;

void readMessage(const maildir::MimeMessage& message, int depth) {
    PropertyBag bag;
    message.fillProperties(bag, true);
    message.fillProperties(bag, false);
    message.recipients();
    auto rows = message.attachmentRows(FILETIME{});
    for (ULONG i = 0; i < rows.size(); ++i) {
        IStream* stream = nullptr;
        if (SUCCEEDED(message.openAttachmentData(i, &stream))) {
            char buffer[4096];
            ULONG read = 0;
            while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0) {
            }
            stream->Release();
        }
        std::shared_ptr<maildir::MimeMessage> inner;
        if (depth < 4 && SUCCEEDED(message.embeddedMessage(i, inner))) {
            readMessage(*inner, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto message =
        maildir::MimeMessage::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    readMessage(*message, 0);
    return 0;
}
