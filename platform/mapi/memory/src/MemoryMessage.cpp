#include "orvane/platform/mapi/memory/MemoryMessage.h"

#include "orvane/platform/mapi/Mapi.h"

#include <memory>
#include <variant>

namespace orvane::platform::mapi::memory {

MemoryMessage& MemoryMessage::setSender(const std::string& name, const std::string& addressType,
                                        const std::string& address, const Bytes& entryId) {
    props_.set(PR_SENDER_NAME_A, name)
        .set(PR_SENDER_ADDRTYPE_A, addressType)
        .set(PR_SENDER_EMAIL_ADDRESS_A, address);
    if (!entryId.empty()) {
        props_.set(PR_SENDER_ENTRYID, entryId);
    }
    return *this;
}

PropertyBag& MemoryMessage::addRecipient(const std::string& name, const std::string& addressType,
                                         const std::string& address, const Bytes& entryId,
                                         const std::string& smtpAddress) {
    PropertyBag row;
    row.set(PR_DISPLAY_NAME_A, name)
        .set(PR_ADDRTYPE_A, addressType)
        .set(PR_EMAIL_ADDRESS_A, address)
        .set(PR_RECIPIENT_TYPE, LONG{MAPI_TO});
    if (!entryId.empty()) {
        row.set(PR_ENTRYID, entryId);
    }
    if (!smtpAddress.empty()) {
        row.set(PR_SMTP_ADDRESS_A, smtpAddress);
    }
    recipients_.push_back(std::move(row));
    return recipients_.back();
}

MemoryMessage::Attachment& MemoryMessage::newAttachment(ULONG method) {
    auto& attachment = attachments_.emplace_back();
    auto number = static_cast<LONG>(attachments_.size() - 1);
    attachment.props.set(PR_ATTACH_NUM, number)
        .set(PR_ATTACH_METHOD, static_cast<LONG>(method))
        .set(PR_RECORD_KEY, Bytes{'A', static_cast<BYTE>(number)})
        .set(PR_CREATION_TIME, props_.find(PR_CREATION_TIME) != nullptr
                                   ? std::get<FILETIME>(props_.find(PR_CREATION_TIME)->value)
                                   : fileTimeFromUnixSeconds(0));
    props_.set(PR_HASATTACH, true);
    props_.set(
        PR_MESSAGE_FLAGS,
        static_cast<LONG>(static_cast<ULONG>(props_.number(PR_MESSAGE_FLAGS)) | MSGFLAG_HASATTACH));
    return attachment;
}

PropertyBag& MemoryMessage::addAttachment(const std::string& name, std::string data) {
    auto& attachment = newAttachment(ATTACH_BY_VALUE);
    attachment.props.set(PR_DISPLAY_NAME_A, name)
        .set(PR_ATTACH_LONG_FILENAME_A, name)
        .set(PR_ATTACH_FILENAME_A, name)
        .set(PR_ATTACH_SIZE, static_cast<LONG>(data.size()));
    attachment.data = std::make_shared<const std::string>(std::move(data));
    return attachment.props;
}

MemoryMessage& MemoryMessage::addEmbeddedMessage(const std::string& displayName) {
    auto& attachment = newAttachment(ATTACH_EMBEDDED_MSG);
    if (!displayName.empty()) {
        attachment.props.set(PR_DISPLAY_NAME_A, displayName);
    }
    attachment.props.set(PR_ATTACH_SIZE, LONG{0});
    attachment.embedded = std::make_shared<MemoryMessage>();
    attachment.embedded->props_.set(PR_MESSAGE_CLASS_A, std::string("IPM.Note"));
    return *attachment.embedded;
}

PropertyBag& MemoryMessage::addOleAttachment(const std::string& displayName) {
    auto& attachment = newAttachment(ATTACH_OLE);
    attachment.props.set(PR_DISPLAY_NAME_A, displayName).set(PR_ATTACH_SIZE, LONG{0});
    attachment.data = std::make_shared<const std::string>();
    return attachment.props;
}

} // namespace orvane::platform::mapi::memory
