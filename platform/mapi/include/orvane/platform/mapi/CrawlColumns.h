#pragma once

// The contents-table columns a crawl reads of every message, in the order
// it asks for them, and the position of each. The crawler, the stores'
// contract tests and the store benchmark all ask for exactly these.

#include "orvane/platform/mapi/PropertyTags.h"

namespace orvane::platform::mapi {

enum ContentsColumn : ULONG {
    kSenderNameColumn = 0,
    kSenderEntryIdColumn,
    kSenderAddressTypeColumn,
    kSenderAddressColumn,
    kDeliveryTimeColumn,
    kBodyColumn,
    kSubjectColumn,
    kTopicColumn,
    kEntryIdColumn,
    kFlagsColumn,
    kHasAttachColumn,
    kCreationTimeColumn,
    kMessageClassColumn,
    kContentsColumnCount
};

inline constexpr ULONG kContentsColumns[kContentsColumnCount] = {PR_SENDER_NAME_A,
                                                                 PR_SENDER_ENTRYID,
                                                                 PR_SENDER_ADDRTYPE_A,
                                                                 PR_SENDER_EMAIL_ADDRESS_A,
                                                                 PR_MESSAGE_DELIVERY_TIME,
                                                                 PR_BODY_A,
                                                                 PR_SUBJECT_A,
                                                                 PR_CONVERSATION_TOPIC_A,
                                                                 PR_ENTRYID,
                                                                 PR_MESSAGE_FLAGS,
                                                                 PR_HASATTACH,
                                                                 PR_CREATION_TIME,
                                                                 PR_MESSAGE_CLASS_A};

// The whole list, ready for SetColumns and GetProps.
inline SPropTagArray contentsColumns() {
    return SPropTagArray{kContentsColumnCount, kContentsColumns};
}

} // namespace orvane::platform::mapi
