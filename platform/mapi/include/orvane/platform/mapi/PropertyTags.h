#pragma once

// Property types and the property tags the crawler reads, with their
// documented values. A tag is the property identifier in its high 16 bits
// and the type in its low 16 bits. "_A" tags carry PT_STRING8 text (UTF-8
// here), "_W" tags PT_UNICODE text; a caller may ask for either form of a
// text property.

#include "orvane/platform/mapi/MapiTypes.h"

namespace orvane::platform::mapi {

inline constexpr ULONG PT_UNSPECIFIED = 0x0000;
inline constexpr ULONG PT_NULL = 0x0001;
inline constexpr ULONG PT_I2 = 0x0002;
inline constexpr ULONG PT_LONG = 0x0003;
inline constexpr ULONG PT_R4 = 0x0004;
inline constexpr ULONG PT_DOUBLE = 0x0005;
inline constexpr ULONG PT_ERROR = 0x000A;
inline constexpr ULONG PT_BOOLEAN = 0x000B;
inline constexpr ULONG PT_OBJECT = 0x000D;
inline constexpr ULONG PT_I8 = 0x0014;
inline constexpr ULONG PT_STRING8 = 0x001E;
inline constexpr ULONG PT_UNICODE = 0x001F;
inline constexpr ULONG PT_SYSTIME = 0x0040;
inline constexpr ULONG PT_BINARY = 0x0102;
inline constexpr ULONG MV_FLAG = 0x1000;
inline constexpr ULONG PT_MV_LONG = 0x1003;
inline constexpr ULONG PT_MV_STRING8 = 0x101E;
inline constexpr ULONG PT_MV_UNICODE = 0x101F;
inline constexpr ULONG PT_MV_BINARY = 0x1102;

constexpr ULONG PROP_TAG(ULONG type, ULONG id) {
    return (id << 16) | type;
}
constexpr ULONG PROP_TYPE(ULONG tag) {
    return tag & 0xFFFF;
}
constexpr ULONG PROP_ID(ULONG tag) {
    return tag >> 16;
}
constexpr ULONG CHANGE_PROP_TYPE(ULONG tag, ULONG type) {
    return (tag & 0xFFFF0000) | type;
}

#define ORVANE_MAPI_TEXT_TAG(name, id)                                                             \
    inline constexpr ULONG name##_A = PROP_TAG(PT_STRING8, id);                                    \
    inline constexpr ULONG name##_W = PROP_TAG(PT_UNICODE, id);

// Messages.
ORVANE_MAPI_TEXT_TAG(PR_MESSAGE_CLASS, 0x001A)
ORVANE_MAPI_TEXT_TAG(PR_SUBJECT, 0x0037)
ORVANE_MAPI_TEXT_TAG(PR_SUBJECT_PREFIX, 0x003D)
ORVANE_MAPI_TEXT_TAG(PR_CONVERSATION_TOPIC, 0x0070)
ORVANE_MAPI_TEXT_TAG(PR_SENDER_NAME, 0x0C1A)
ORVANE_MAPI_TEXT_TAG(PR_SENDER_ADDRTYPE, 0x0C1E)
ORVANE_MAPI_TEXT_TAG(PR_SENDER_EMAIL_ADDRESS, 0x0C1F)
ORVANE_MAPI_TEXT_TAG(PR_NORMALIZED_SUBJECT, 0x0E1D)
ORVANE_MAPI_TEXT_TAG(PR_BODY, 0x1000)
ORVANE_MAPI_TEXT_TAG(PR_INTERNET_MESSAGE_ID, 0x1035)
inline constexpr ULONG PR_CLIENT_SUBMIT_TIME = PROP_TAG(PT_SYSTIME, 0x0039);
inline constexpr ULONG PR_SENDER_ENTRYID = PROP_TAG(PT_BINARY, 0x0C19);
inline constexpr ULONG PR_RECIPIENT_TYPE = PROP_TAG(PT_LONG, 0x0C15);
inline constexpr ULONG PR_MESSAGE_DELIVERY_TIME = PROP_TAG(PT_SYSTIME, 0x0E06);
inline constexpr ULONG PR_MESSAGE_FLAGS = PROP_TAG(PT_LONG, 0x0E07);
inline constexpr ULONG PR_MESSAGE_SIZE = PROP_TAG(PT_LONG, 0x0E08);
inline constexpr ULONG PR_PARENT_ENTRYID = PROP_TAG(PT_BINARY, 0x0E09);
inline constexpr ULONG PR_MESSAGE_RECIPIENTS = PROP_TAG(PT_OBJECT, 0x0E12);
inline constexpr ULONG PR_MESSAGE_ATTACHMENTS = PROP_TAG(PT_OBJECT, 0x0E13);
inline constexpr ULONG PR_HASATTACH = PROP_TAG(PT_BOOLEAN, 0x0E1B);

// Attachments.
ORVANE_MAPI_TEXT_TAG(PR_ATTACH_FILENAME, 0x3704)
ORVANE_MAPI_TEXT_TAG(PR_ATTACH_LONG_FILENAME, 0x3707)
ORVANE_MAPI_TEXT_TAG(PR_ATTACH_MIME_TAG, 0x370E)
inline constexpr ULONG PR_ATTACH_SIZE = PROP_TAG(PT_LONG, 0x0E20);
inline constexpr ULONG PR_ATTACH_NUM = PROP_TAG(PT_LONG, 0x0E21);
inline constexpr ULONG PR_ATTACH_DATA_BIN = PROP_TAG(PT_BINARY, 0x3701);
inline constexpr ULONG PR_ATTACH_DATA_OBJ = PROP_TAG(PT_OBJECT, 0x3701);
inline constexpr ULONG PR_ATTACH_METHOD = PROP_TAG(PT_LONG, 0x3705);

// Every object.
ORVANE_MAPI_TEXT_TAG(PR_DISPLAY_NAME, 0x3001)
ORVANE_MAPI_TEXT_TAG(PR_ADDRTYPE, 0x3002)
ORVANE_MAPI_TEXT_TAG(PR_EMAIL_ADDRESS, 0x3003)
ORVANE_MAPI_TEXT_TAG(PR_SMTP_ADDRESS, 0x39FE)
inline constexpr ULONG PR_RECORD_KEY = PROP_TAG(PT_BINARY, 0x0FF9);
inline constexpr ULONG PR_STORE_ENTRYID = PROP_TAG(PT_BINARY, 0x0FFB);
inline constexpr ULONG PR_OBJECT_TYPE = PROP_TAG(PT_LONG, 0x0FFE);
inline constexpr ULONG PR_ENTRYID = PROP_TAG(PT_BINARY, 0x0FFF);
// A contents-table column: the long-term identifier of the row's message,
// for stores whose table identifiers are not long-term themselves.
inline constexpr ULONG PR_LONGTERM_ENTRYID_FROM_TABLE = PROP_TAG(PT_BINARY, 0x6670);
inline constexpr ULONG PR_CREATION_TIME = PROP_TAG(PT_SYSTIME, 0x3007);
inline constexpr ULONG PR_LAST_MODIFICATION_TIME = PROP_TAG(PT_SYSTIME, 0x3008);
inline constexpr ULONG PR_SEARCH_KEY = PROP_TAG(PT_BINARY, 0x300B);
inline constexpr ULONG PR_DISPLAY_TYPE = PROP_TAG(PT_LONG, 0x3900);

// Message stores and folders.
inline constexpr ULONG PR_DEFAULT_STORE = PROP_TAG(PT_BOOLEAN, 0x3400);
inline constexpr ULONG PR_MDB_PROVIDER = PROP_TAG(PT_BINARY, 0x3414);
inline constexpr ULONG PR_IPM_SUBTREE_ENTRYID = PROP_TAG(PT_BINARY, 0x35E0);
inline constexpr ULONG PR_IPM_OUTBOX_ENTRYID = PROP_TAG(PT_BINARY, 0x35E2);
inline constexpr ULONG PR_IPM_WASTEBASKET_ENTRYID = PROP_TAG(PT_BINARY, 0x35E3);
inline constexpr ULONG PR_IPM_SENTMAIL_ENTRYID = PROP_TAG(PT_BINARY, 0x35E4);
inline constexpr ULONG PR_FOLDER_TYPE = PROP_TAG(PT_LONG, 0x3601);
inline constexpr ULONG PR_CONTENT_COUNT = PROP_TAG(PT_LONG, 0x3602);
inline constexpr ULONG PR_CONTENT_UNREAD = PROP_TAG(PT_LONG, 0x3603);
inline constexpr ULONG PR_SUBFOLDERS = PROP_TAG(PT_BOOLEAN, 0x360A);
inline constexpr ULONG PR_CONTAINER_HIERARCHY = PROP_TAG(PT_OBJECT, 0x360E);
inline constexpr ULONG PR_CONTAINER_CONTENTS = PROP_TAG(PT_OBJECT, 0x360F);
ORVANE_MAPI_TEXT_TAG(PR_CONTAINER_CLASS, 0x3613)

// Profiles and status rows.
inline constexpr ULONG PR_DEFAULT_PROFILE = PROP_TAG(PT_BOOLEAN, 0x3D04);
ORVANE_MAPI_TEXT_TAG(PR_PROFILE_NAME, 0x3D12)
inline constexpr ULONG PR_RESOURCE_TYPE = PROP_TAG(PT_LONG, 0x3E03);
inline constexpr ULONG PR_STATUS_CODE = PROP_TAG(PT_LONG, 0x3E04);

// Directory entries: every address of a user, the primary one prefixed
// "SMTP:", the others "smtp:".
inline constexpr ULONG PR_EMS_AB_PROXY_ADDRESSES = PROP_TAG(PT_MV_STRING8, 0x800F);
inline constexpr ULONG PR_EMS_AB_PROXY_ADDRESSES_W = PROP_TAG(PT_MV_UNICODE, 0x800F);

// Where a store that keeps each message in a file of its own (a Maildir
// store) keeps it; a provider-defined property.
ORVANE_MAPI_TEXT_TAG(PR_MESSAGE_FILE, 0x6701)

#undef ORVANE_MAPI_TEXT_TAG

} // namespace orvane::platform::mapi
