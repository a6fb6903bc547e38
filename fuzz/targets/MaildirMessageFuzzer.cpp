// Feeds arbitrary bytes to the Maildir provider's message parser and reads
// everything the crawler would read from the result: properties,
// recipients, attachment rows and contents, embedded messages. The class
// read from the header block alone must be the one the whole message gives.

#include "MimeMessage.h"

#include <cstddef>
#include <cstdint>
#include <orvane/platform/mapi/IStream.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

    PropertyBag whole;
    message->fillProperties(whole, false);
    const int fd = ::memfd_create("message", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    for (std::size_t written = 0; written < size;) {
        const ssize_t wrote = ::write(fd, data + written, size - written);
        if (wrote <= 0) {
            ::close(fd);
            return 0;
        }
        written += static_cast<std::size_t>(wrote);
    }
    ::lseek(fd, 0, SEEK_SET);
    if (maildir::MimeMessage::headedClass(fd) !=
        std::get<std::string>(whole.find(PR_MESSAGE_CLASS_A)->value)) {
        __builtin_trap();
    }
    return 0;
}
