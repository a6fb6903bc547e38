#pragma once

// A message of the in-memory mail system, with its recipients and
// attachments (by value, embedded, OLE).

#include "orvane/platform/mapi/PropertyBag.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::mapi::memory {

class MemoryMessage {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }

    // The sender columns of a contents row.
    MemoryMessage& setSender(const std::string& name, const std::string& addressType,
                             const std::string& address, const Bytes& entryId = {});
    // A recipient row: PR_DISPLAY_NAME_A, PR_ADDRTYPE_A, PR_EMAIL_ADDRESS_A
    // and, when given, PR_ENTRYID and PR_SMTP_ADDRESS_A.
    PropertyBag& addRecipient(const std::string& name, const std::string& addressType,
                              const std::string& address, const Bytes& entryId = {},
                              const std::string& smtpAddress = {});
    // An attachment by value with its bytes; PR_ATTACH_SIZE is their size.
    PropertyBag& addAttachment(const std::string& name, std::string data);
    // An embedded message; the returned message is its contents.
    MemoryMessage& addEmbeddedMessage(const std::string& displayName);
    PropertyBag& addOleAttachment(const std::string& displayName);

    struct Attachment {
        PropertyBag props;
        std::shared_ptr<const std::string> data;
        std::shared_ptr<MemoryMessage> embedded;
    };
    const std::vector<PropertyBag>& recipients() const { return recipients_; }
    const std::deque<Attachment>& attachments() const { return attachments_; }

private:
    friend class MemoryFolder;
    Attachment& newAttachment(ULONG method);

    PropertyBag props_;
    std::vector<PropertyBag> recipients_;
    std::deque<Attachment> attachments_;
};

} // namespace orvane::platform::mapi::memory
